#pragma once
// Print-scheme archives: the bill layouts (the print tables "tbPrn...") or the
// report layouts ("tbStdPrn...") of the database packed into one ".Vrx" named
// after the scheme ("单据打印方案2003-01-15.Vrx"), with a list file, the scheme
// name + ".txt", naming one table per line; and the import that puts the
// layouts of such an archive in place of the live ones.
//
// GUI-free; runs on DM.g_conn. Failures come back as texts.
#include "FileResult.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

enum class TSchemeKind
{
    Bill = 0,
    Report = 1
};

// The folder last used by the export.
// The names of the private working folders of scheme exports and imports,
// below the system's temporary folder (see WorkFolder.h).
inline const QString kSchemeExportPrefix = QStringLiteral("pellam-scheme-export");
inline const QString kSchemeImportPrefix = QStringLiteral("pellam-scheme-import");

inline const QString kPrintSchemeKey = QStringLiteral("Software\\Orvane\\Vantry\\PRINTSCHEME");

// "单据打印方案" or "报表打印方案" followed by the date as "yyyy-MM-dd".
QString SchemeName(TSchemeKind kind, const QDate &date);
// The tables of the database that hold schemes of the kind, in the order the
// database lists them.
QStringList SchemeTables(TSchemeKind kind);
// The print dictionary (sources, bill kinds, head and line data items): the
// program's own, never replaced by an import.
bool IsDictionaryTable(const QString &table);

// Percent done, 0 to 100.
using TSchemeProgress = std::function<void(int percent)>;

// Writes folder/SchemeName(kind, date).Vrx (the folder and those above it
// that are missing made readable by their owner only);
// an earlier archive of that name is replaced only when the new one is complete.
TFileResult ExportScheme(TSchemeKind kind, const QString &folder, const QDate &date,
                         const TSchemeProgress &progress = {});

// Replaces the layout tables of the kind by those of the archive, in one
// transaction; a table saved without rows keeps its live rows. The list file
// is the one whose name ends the archive's file name (a copy renamed
// "旧的单据打印方案2003-01-15.Vrx" still finds "单据打印方案2003-01-15.txt").
// Refused, changing nothing: an archive that cannot be unpacked, a list
// naming a table that is no table of this system, a member it names missing.
// Dictionary tables and tables of the other kind in the list are passed over.
TFileResult ImportScheme(TSchemeKind kind, const QString &archiveFile,
                         const TSchemeProgress &progress = {});
