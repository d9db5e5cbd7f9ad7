#pragma once
// Period backup archives: one ".Vrx" per period in the backup folder, named by
// the period code. An archive holds its manifest, the period code + ".Txt"
// (line 1 kBackupMark, line 2 the data version of the program that wrote it,
// then one table name per line in the order saved), and one record-set file
// per table named exactly as the table: the period's 27 tables, the period
// list up to the period, the system parameters with the period as current
// one, and the other global tables (rights, print schemes, contract tables).
//
// GUI-free; runs on DM.g_conn. Failures come back as texts for the operator.
#include "FileResult.h"

#include <QString>
#include <QStringList>
#include <functional>

inline const QString kBackupMark = QStringLiteral("Orvane数据备份");

// The names of the private working folders of backups and restores, below
// the system's temporary folder (see WorkFolder.h).
inline const QString kBackupWorkPrefix = QStringLiteral("pellam-backup");
inline const QString kRestoreWorkPrefix = QStringLiteral("pellam-restore");

// Settings of the last backup folder, shared by backup and restore.
inline const QString kBackupPathKey = QStringLiteral("Software\\Orvane\\Vantry\\PATH");
inline const QString kBackupPathValue = QStringLiteral("BackupPath");

// A folder below the user's data folder for backups and exported schemes
// (created when first used), never a drive or file-system root.
QString DefaultSafekeepingFolder(const QString &name);

// Names read from archives and lists: a table of one period ("tb200312_clrk"
// gives "200312") or a global table (base, print, contract). Both are names
// the allow-list of the schema accepts; any other name is neither.
QString TablePeriod(const QString &table);
bool IsGlobalTable(const QString &table);

// Which end of a range a message is about, so the dialog can focus it.
enum class TRangeField
{
    None,
    Start,
    End
};

// The periods from start to end, both six-digit codes with a period number
// 01-99: within a year the numbers from the start's (01 in later years) up to
// the end's in the end's year, and up to lastOfYear(year) in the years before
// it (at least the first number, so a year with no period is reported as its
// period 01). Empty with message and field set when the range is refused.
QStringList BuildPeriodRange(const QString &start, const QString &end,
                             const std::function<int(int year)> &lastOfYear, QString *message,
                             TRangeField *field = nullptr);
// BuildPeriodRange over the periods of the period list tbxtjzq. Throws EDatabaseError.
QStringList BuildBackupPeriodList(const QString &start, const QString &end, QString *message,
                                  TRangeField *field = nullptr);

// Whether tbxtjzq holds the period. Throws EDatabaseError.
bool PeriodExists(const QString &period);

// Percent of the current step done, 0 to 100.
using TSafekeepingProgress = std::function<void(int percent)>;

// Writes the archive of one period into folder (created when missing), read
// in one read-only snapshot (TPeriodSnapshot) so that saves of other
// workstations during the backup are all in it or all out of it, and no
// carry-over, return or restore runs meanwhile. The archive is packed under a
// temporary name and replaces an earlier one only when complete; on failure
// the earlier one stays as it was. Fails with "期：P不存在，请检查" when the
// period list lacks the period.
TFileResult BackupPeriod(const QString &period, const QString &folder,
                         const TSafekeepingProgress &progress = {});

// Asked for a period whose archive exists already: true to replace it.
using TOverwriteQuestion = std::function<bool(const QString &period)>;

struct TBackupRun
{
    int saved = 0;   // archives written
    QString message; // the text that ended the run early, for the operator
};

// Backs up the periods in order until one fails; the archives written before
// stay. A period whose archive exists is asked about and skipped on No.
TBackupRun BackupPeriods(const QStringList &periods, const QString &folder,
                         const TOverwriteQuestion &overwrite,
                         const TSafekeepingProgress &progress = {});

// The lines of a manifest or list file (UTF-8, CR LF or LF), trimmed, empty
// lines dropped. Refused: a missing file, one larger than maxBytes.
TFileResult ReadListFile(const QString &file, QStringList *lines, qint64 maxBytes = 1024 * 1024);
