#include "fun_PeriodRestore.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "WorkFolder.h"
#include "dmd_DataModule.h"
#include "fun_CurrentPeriod.h"
#include "fun_DataVersion.h"
#include "fun_PeriodCode.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "fun_WideValues.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtNumeric>

#include <limits>

namespace {

const QString kBadArchive = QStringLiteral("备份数据不正确，请检查！");

// A failure the operator is told about; the transaction rolls back.
struct ERestoreRefused
{
    QString text;
};

[[noreturn]] void Refuse(const QString &text)
{
    throw ERestoreRefused{text};
}

// An archive unpacked into a folder of the restore's own, its manifest read
// and every table it names checked.
struct TArchive
{
    QString file;
    QString folder;
    QString period;
    QString version;
    QStringList tables; // in manifest order

    QString Member(const QString &table) const { return QDir(folder).filePath(table); }
};

// The manifest member: the period's when the caller knows the period, else
// the one member named by a period code.
QString FindManifest(const QString &folder, const QString &period)
{
    static const QRegularExpression re(QStringLiteral("^\\d{6}\\.txt$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!re.match(name).hasMatch() || !IsPeriodCode(name.left(6)))
            continue;
        if (period.isEmpty() || name.left(6) == period)
            found << name;
    }
    return found.size() == 1 ? found.first() : QString();
}

TArchive OpenArchive(const QString &archiveFile, const QString &folder, const QString &period)
{
    const QString name = QFileInfo(archiveFile).fileName();
    const TFileResult unpacked = UnpackVrxFile(archiveFile, folder, kVrxOverwrite,
                                               kVrxMaxUnpackedBytes, QStringLiteral("正在解压..."));
    if (!unpacked)
        Refuse(kBadArchive + QStringLiteral("\n") + name + QStringLiteral("：") + unpacked.error);

    TArchive a;
    a.file = archiveFile;
    a.folder = folder;
    const QString manifest = FindManifest(folder, period);
    if (manifest.isEmpty())
        Refuse(kBadArchive + QStringLiteral("\n") + name + QStringLiteral("：缺少清单文件"));
    a.period = manifest.left(6);

    QStringList lines;
    if (const TFileResult r = ReadListFile(QDir(folder).filePath(manifest), &lines); !r)
        Refuse(kBadArchive + QStringLiteral("\n") + r.error);
    if (lines.size() < 2 || lines.at(0) != kBackupMark)
        Refuse(kBadArchive);
    a.version = lines.at(1);
    if (GetVersionPart(a.version, 1) == 0)
        Refuse(kBadArchive + QStringLiteral("\n") + name + QStringLiteral("：没有数据版本"));
    if (!IsDataVersion(a.version))
        Refuse(kBadArchive + QStringLiteral("\n%1：数据版本 %2 无法识别").arg(name, a.version));
    if (CompareDataVersion(g_sProgramVersion, a.version))
        Refuse(QStringLiteral("备份数据 %1 的数据版本为 %2，比本程序的数据版本 %3 新，"
                              "无法恢复，请先升级本程序！")
                   .arg(name, a.version, g_sProgramVersion));

    QSet<QString> seen;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString &table = lines.at(i);
        if (!IsAllowedTableName(table))
            Refuse(kBadArchive + QStringLiteral("\n%1：表名 %2 不是本系统的表").arg(name, table));
        if (!IsGlobalTable(table) && TablePeriod(table) != a.period)
            Refuse(kBadArchive +
                   QStringLiteral("\n%1：表 %2 不属于业务期 %3").arg(name, table, a.period));
        if (seen.contains(table.toLower()))
            Refuse(kBadArchive + QStringLiteral("\n%1：表 %2 出现了两次").arg(name, table));
        seen.insert(table.toLower());
        if (!QFileInfo(a.Member(table)).isFile())
            Refuse(kBadArchive + QStringLiteral("\n%1：缺少表 %2 的数据").arg(name, table));
        a.tables << table;
    }
    return a;
}

// Every value of the members that are to be loaded (those loads takes) is
// held to its column's width in the schema, before a table is touched:
// SQLite would store a longer one, and the server's refusal names neither
// field nor row. A longer one refuses the archive by table, field and, in a
// bill's lines, the bill and line (WideValueBill), as a merge refuses a
// package; its value is read past, never held.
void RequireFittingValues(const TArchive &a, const std::function<bool(const QString &table)> &loads)
{
    const QString name = QFileInfo(a.file).fileName();
    for (const QString &table : a.tables) {
        const TTableDef *def = loads(table) ? FindTableDef(table) : nullptr;
        if (!def)
            continue;
        RecordSetFile::TRowReader reader;
        if (const QString e = reader.Open(a.Member(table)); !e.isEmpty())
            Refuse(kBadArchive + QStringLiteral("\n") + name + QStringLiteral("：") + e);
        reader.LimitWidths(ColumnWidths(*def));
        QVariantList row;
        for (qint64 read = 0;; ++read) {
            const int more = reader.Next(row);
            if (more == 0)
                break;
            if (more > 0)
                continue;
            const QString wide = reader.WideColumn();
            if (wide.isEmpty())
                Refuse(kBadArchive + QStringLiteral("\n") + name + QStringLiteral("：") + reader.Error());
            const QString bill = WideValueBill(a.Member(table), table, wide, read);
            Refuse(kBadArchive + QStringLiteral("\n%1：表 %2 中%3的%4，无法恢复")
                                     .arg(name, table, bill.isEmpty() ? QStringLiteral("数据") : bill,
                                          WideValueField(table, wide)));
        }
    }
}

// What the desktop database's disk takes for each byte an archive unpacks
// to: the rows with their indexes (measured at 1.3 times the archive's bytes
// for bill lines, once for long texts; a text in indexed columns is kept again
// in each index), and every page of them again in the write-ahead log, which
// keeps them until the restore's transaction ends.
constexpr qint64 kDatabaseBytesPerArchiveByte = 4;

// Refused, naming the archive, when a disk cannot take what the archives
// unpack to (one at a time, in the work folder) together with what the
// database grows by until the last of them is restored; asked before anything
// is written. A server's disk cannot be asked from here: on a server only the
// work folder's disk is checked, and the server refuses what its disk cannot
// take when it comes to it.
void RequireRoom(const QStringList &archiveFiles, const QString &workFolder)
{
    const QString database =
        DM.Kind() == TDM::kDesktop ? QFileInfo(DM.g_conn.databaseName()).absolutePath() : QString();
    const bool shared = !database.isEmpty() && OnSameDisk(workFolder, database);
    qint64 growth = 0;
    for (const QString &archive : archiveFiles) {
        QString error;
        const qint64 declared = VrxDeclaredBytes(archive, &error);
        if (declared < 0)
            Refuse(kBadArchive + QStringLiteral("\n") + error);
        qint64 more = 0;
        if (!database.isEmpty() && (qMulOverflow(declared, kDatabaseBytesPerArchiveByte, &more) ||
                                    qAddOverflow(growth, more, &growth)))
            growth = std::numeric_limits<qint64>::max();
        auto require = [&](const QString &folder, qint64 need) {
            const qint64 free = FreeDiskBytes(folder);
            if (free >= 0 && need > free)
                Refuse(QStringLiteral("备份数据 %1 恢复时需要约 %2 字节的磁盘空间，"
                                      "%3 所在的磁盘只剩 %4 字节，无法恢复！")
                           .arg(QFileInfo(archive).fileName())
                           .arg(need)
                           .arg(QDir::toNativeSeparators(folder))
                           .arg(free));
        };
        qint64 together = 0;
        if (shared) {
            require(workFolder, qAddOverflow(declared, growth, &together)
                                    ? std::numeric_limits<qint64>::max()
                                    : together);
        } else {
            require(workFolder, declared);
            if (!database.isEmpty())
                require(database, growth);
        }
    }
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool Contains(const QStringList &tables, const QString &table)
{
    return tables.contains(table, Qt::CaseInsensitive);
}

// The table takes exactly the member's rows: none when the member has none.
void Refill(const QString &table, const QString &file)
{
    ExecSql(QStringLiteral("DELETE FROM %1").arg(table));
    const TFileResult r = RecordSetFile::ReplaceTable(DM.g_conn, table, file);
    if (!r)
        throw EDatabaseError(r.error);
}

void CreatePeriodTableNamed(const QString &table, const QString &period)
{
    const TTableDef *def = FindPeriodTableDef(table.mid(9));
    if (!def)
        throw EDatabaseError(QStringLiteral("no definition of %1").arg(table));
    CreatePeriodTable(*def, period);
}

// The global tables rebuilt empty; with a period, that period's tables too.
void RebuildTables(const QString &period)
{
    for (const QString &table : SqlDialect::TableNames())
        if (IsGlobalTable(table) || (!period.isEmpty() && TablePeriod(table) == period))
            SqlDialect::DropTable(table);
    CreateBaseTables();
    CreatePrintTables();
    if (!period.isEmpty())
        CreatePeriodTables(period);
    CreateContractTables();
}

// One period of a range restore, inside the restore's transaction. True when
// the global tables were restored with it.
bool RestoreOne(const TArchive &a, bool withEnvironment, const TSafekeepingProgress &progress)
{
    const bool current = a.period == g_sCurPeriod;
    const bool environment = current || withEnvironment;
    RequireFittingValues(a, [&](const QString &table) { return environment || !IsGlobalTable(table); });
    if (environment)
        RebuildTables(current ? a.period : QString());
    const QStringList live = SqlDialect::TableNames();
    for (qsizetype i = 0; i < a.tables.size(); ++i) {
        const QString &table = a.tables.at(i);
        if (IsGlobalTable(table)) {
            if (!environment)
                continue;
            Refill(table, a.Member(table));
            // The tables were made by this program's schema: an older archive's
            // parameters must not ask for an upgrade of them at the next start.
            if (SameName(table, QStringLiteral("tbSysMsg")) &&
                CompareDataVersion(a.version, g_sProgramVersion))
                SetSysParam(QStringLiteral("SJKBBH"), g_sProgramVersion);
        } else {
            if (!Contains(live, table))
                CreatePeriodTableNamed(table, a.period);
            Refill(table, a.Member(table));
        }
        if (progress)
            progress(int((i + 1) * 100 / a.tables.size()));
    }
    if (environment)
        SqlDialect::SyncContractIdentities();
    return environment;
}

// The coding levels ("...JB") of the saved system parameters into the live ones.
void RestoreCodingLevels(const QString &file)
{
    RecordSetFile::TRecordSet set;
    if (const TFileResult r = RecordSetFile::Read(file, set); !r)
        throw EDatabaseError(r.error);
    const int name = set.ColumnIndex(QStringLiteral("f_Csmc"));
    const int value = set.ColumnIndex(QStringLiteral("f_Csz"));
    if (name < 0 || value < 0)
        Refuse(kBadArchive);
    for (const QVariantList &row : set.rows) {
        const QString n = row.at(name).toString();
        if (n.toUpper().contains(QLatin1String("JB")))
            ExecSql(QStringLiteral("UPDATE tbSysMsg SET f_Csz = ? WHERE f_Csmc = ?"),
                    {row.at(value).toString(), n});
    }
}

TRestoreRun Failed(const QString &message)
{
    TRestoreRun run;
    run.message = message;
    return run;
}

// Runs the work of a restore: what the checks or the database refuse becomes
// the run's message (the work's transaction has rolled back by then).
TRestoreRun Attempt(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EPeriodChanged &e) {
        // Rolled back: the workstation goes on in the period the database has now.
        AdoptCurrentPeriod(e.Current());
        return Failed(e.Text());
    } catch (const ERestoreRefused &e) {
        return Failed(e.text);
    } catch (const EDatabaseError &e) {
        return Failed(e.Text());
    }
    TRestoreRun run;
    run.ok = true;
    return run;
}

QString ArchiveFile(const QString &folder, const QString &period)
{
    return QDir(folder).filePath(period + QStringLiteral(".Vrx"));
}

} // namespace

QStringList BuildRestorePeriodList(const QString &start, const QString &end, const QString &folder,
                                   QString *message, TRangeField *field)
{
    auto lastOfYear = [&](int year) {
        const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
        int last = 0;
        for (const QString &name :
             QDir(folder).entryList({y + QStringLiteral("??.Vrx")}, QDir::Files))
            if (IsPeriodCode(name.left(6)))
                last = std::max(last, name.mid(4, 2).toInt());
        return last;
    };
    return BuildPeriodRange(start, end, lastOfYear, message, field);
}

TRestoreRun RestorePeriods(const QStringList &periods, const QString &folder, bool withEnvironment,
                           const TSafekeepingProgress &progress)
{
    if (periods.isEmpty())
        return Failed(QString());
    for (const QString &period : periods)
        if (!IsPeriodCode(period) || !QFileInfo(ArchiveFile(folder, period)).isFile())
            return Failed(QStringLiteral("没有业务期") + period +
                          QStringLiteral("的备份数据，无法恢复！"));
    TWorkFolder work(kRestoreWorkPrefix);
    if (!work.isValid())
        return Failed(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));

    QString last;
    QStringList archives;
    for (const QString &period : periods)
        archives << ArchiveFile(folder, period);
    const TRestoreRun run = Attempt([&] {
        RequireRoom(archives, work.path());
        TTransaction t;
        // Which period is current decides what is rebuilt; no save commits
        // into a table half restored.
        RequireCurrentPeriod(g_sCurPeriod, TPeriodLock::Exclusive);
        for (const QString &period : periods) {
            const TArchive a =
                OpenArchive(ArchiveFile(folder, period), work.filePath(period), period);
            if (RestoreOne(a, withEnvironment, progress))
                last = period;
            QDir(a.folder).removeRecursively(); // made by this restore, inside its own folder
        }
        t.Commit();
    });
    if (!run.ok)
        return run;
    if (!last.isEmpty()) {
        try {
            LoadSysParams();
        } catch (const std::exception &) {
            // The restore is committed; the parameters are read again at the next start.
        }
        AdoptCurrentPeriod(last);
        RefreshMainStatusBar();
    }
    return run;
}

TRestoreRun RestoreArchives(const QString &archiveFile, const TSafekeepingProgress &progress)
{
    if (!archiveFile.trimmed().endsWith(QLatin1String(".Vrx"), Qt::CaseInsensitive))
        return Failed(QStringLiteral("请正确选择备份数据！"));
    TWorkFolder work(kRestoreWorkPrefix);
    if (!work.isValid())
        return Failed(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));
    const QString current = g_sCurPeriod;
    return Attempt([&] {
        RequireRoom({archiveFile.trimmed()}, work.path());
        const TArchive a = OpenArchive(archiveFile.trimmed(), work.path(), QString());
        // The master data and the kit contents, and the coding levels.
        const auto suffixOf = [](const QString &table) {
            return TablePeriod(table).isEmpty() ? QString() : table.mid(9).toLower();
        };
        const auto masterData = [&](const QString &table) {
            return suffixOf(table) == u"tcnr" || suffixOf(table).contains(QLatin1String("da"));
        };
        RequireFittingValues(a, [&](const QString &table) {
            return masterData(table) || SameName(table, QStringLiteral("tbSysMsg"));
        });
        TTransaction t;
        RequireCurrentPeriod(current, TPeriodLock::Exclusive);
        for (qsizetype i = 0; i < a.tables.size(); ++i) {
            const QString &table = a.tables.at(i);
            const QString suffix = suffixOf(table);
            if (SameName(table, QStringLiteral("tbSysMsg"))) {
                RestoreCodingLevels(a.Member(table));
            } else if (suffix == u"tcnr") {
                Refill(PeriodTable(current, suffix), a.Member(table));
            } else if (masterData(table)) {
                const QString target = PeriodTable(current, suffix);
                for (const QString &live : SqlDialect::TableNames())
                    if (SameName(live, target))
                        SqlDialect::DropTable(live);
                CreatePeriodTableNamed(target, current);
                Refill(target, a.Member(table));
            }
            if (progress)
                progress(int((i + 1) * 100 / a.tables.size()));
        }
        t.Commit();
    });
}
