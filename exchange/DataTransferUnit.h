#pragma once
// The exchange package: the head office's master data going down, a branch's
// stock totals and bill lines going up. Built from the shared connection into
// record-set files and one ".Vrx" archive, unpacked into a folder of its own,
// and merged into the database in one transaction. GUI-free; the outcome is a
// result value, and lines for the exchange log go to the caller's callback.
#include "FileResult.h"
#include "cls_Com.h"

#include <QString>
#include <QStringList>
#include <functional>

using TExchangeLog = std::function<void(const QString &line)>;
// Told while a package is built: the step under way and how far the whole
// build has come, 0 to 100. A window that passes one keeps its progress display
// moving; it is called on the builder's thread between two steps.
using TPackageProgress = std::function<void(const QString &step, int percent)>;
// How a status panel shows it: "正在压缩... 60%".
QString PackageProgressText(const QString &step, int percent);

// The periods of tbxtjzq that overlap the range, each followed by ";".
QString GetPeriodsInRange(const QString &start, const QString &end);
int CountChar(const QString &text, QChar c);

// Builds packageFolder/SendDataFile.Vrx from the items of one kind (Comm.ini
// kinds: 0 head office, 1 branch) for the periods of the range. Whatever lies
// in tableFolder (Setup.Cfg, qmr.txt) travels with it; the folder is empty
// afterwards. An empty item list packs the system parameters without the
// password. Fails, writing no package, when no period overlaps the range or
// an item is not of the kind.
TFileResult BuildPackage(const QString &start, const QString &end, const QString &items,
                         int kind, const QString &tableFolder, const QString &packageFolder,
                         const TPackageProgress &progress = {});

// Unpacks archiveFolder/SendDataFile.Vrx, a package of the partner's kind
// (kAnyItems when the caller does not know which), into targetFolder,
// emptied first. The package's list file is read from the archive first and
// checked before anything is written: the package is refused, naming the
// first member that fails, when its list names a file that is neither one
// of the package's own (ddd.txt, Setup.Cfg, qmr.txt, tbsysmsg: each at most
// once and in this spelling) nor a table of an item of the kind, a file
// twice, or a table of a period this side does not hold within the list's
// dates or, where the caller gives the range it asked for (askedStart to
// askedEnd), within that range; so is a package with a member the list
// does not name. What is unpacked is the listed members, bounded by their
// declared sizes against UnpackedPackageBytes() and the free disk.
TFileResult UnpackPackage(const QString &archiveFolder, const QString &targetFolder, int kind = kAnyItems,
                          const QString &askedStart = QString(), const QString &askedEnd = QString());

// Merges an unpacked package of the partner's kind in one transaction. code is
// the partner's store-room code as this side knows it: a branch's lines and
// totals are taken only for it and replace only its rows of the range. The
// range is the one this side asked for (askedStart to askedEnd), cut to the
// package's own where that is narrower; a branch's package must give one.
// A head office's package may be merged over its own range (both empty).
// Every table name of the package is checked, and every table read and
// checked, before anything is written: a table that is not of the kind, a
// row of another store room or outside the range, or a value longer than its
// column's width in the schema (refused as its row is read, named by table
// and column) refuses the whole package. A bill line that exists already
// refuses it too. Lines are merged a batch at a time (MergeBatchLines), and
// no row is wider than the schema allows, so memory does not grow with their
// number or their size:
// the partner's lines that are replaced are taken out of the totals and the
// received ones posted, as their bills' saves do, summed by row; the rows are
// posted after every line is written, in the saves' one order, so the merge
// and workstations saving at the same time do not deadlock. A received
// totals row replaces its key's row but for the movements of the exchanged
// bill kinds, which stay as the local lines posted them: every totals table
// holds what the lines hold. Where the merge changes a period before the
// current one, every later period opens, in the same transaction, as the
// carry-over would have opened it (but for a table the package carries for
// it). The log tells how many lines of which bills were removed and how many
// were received in their place, and names the local transfer bills of the
// range into or out of the partner's store room whose figures the received
// totals rows replaced (transfer lines are not exchanged). Refusals are told
// to log; the database is left as it was. So is a merge that the database
// ended half way (a deadlock, a lost connection, a full disk): the log is
// told why in the operator's words, and that nothing of it stayed.
TFileResult MergePackage(const QString &code, const QString &folder, int kind, const QString &askedStart,
                         const QString &askedEnd, const TExchangeLog &log = {});

// What the manual load says of a package that did not load: "手工加载失败",
// then why, as the merge told the log (without the log's mark).
QString ManualLoadFailedText(const QString &mergeError);

// The lines a merge reads, writes and posts at a time; a test sets a small
// number to run several batches.
int MergeBatchLines();
void SetMergeBatchLines(int lines);

// The start and end dates of an unpacked package's list file; false when it
// has none.
bool ReadPackageDates(const QString &folder, QString &start, QString &end);
