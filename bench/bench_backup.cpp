// Period backup and restore at size: a period of 1,000,000 bill lines (60%
// stock-in, 40% stock-out) over 20,000 materials, backed up into its archive
// and restored from it, each beside its floor:
//
//   backup  against writing the same tables' record-set files and packing
//           them with the system's `zip -6` (the archive's deflate level);
//   restore against the system's `unzip` of the archive plus bare inserts of
//           the rows (one prepared INSERT per row in one transaction, which
//           is also how the period is filled).
//
//   bench_backup [lines [folder]]   (1,000,000 lines; a temporary folder)
//
// Runs on a SQLite file in the folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server. Prints the
// seconds, the ratios and the process's peak memory after each step.
#include "BenchCommon.h"
#include "RecordSetFile.h"
#include "fun_PeriodBackup.h"
#include "fun_PeriodRestore.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QProcess>
#include <sys/resource.h>

namespace {

constexpr int kMaterials = 20000;
const QString kCur = QStringLiteral("200312");

using Bench::Fail;
using Bench::Seconds;

long PeakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

QString T(const char *suffix)
{
    return PeriodTable(kCur, QString::fromLatin1(suffix));
}

QString Date(int i)
{
    return QStringLiteral("200312%1").arg(i % 30 + 1, 2, 10, QLatin1Char('0'));
}
QString Material(int i)
{
    return QStringLiteral("M%1").arg(qint64(i % kMaterials) * 7919 % kMaterials);
}
QString Text(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

// Rows 0 .. n-1 of a period table through one prepared INSERT that binds
// every column, as a restore must: the columns named take the values of row
// i in that order, every other column its default.
void InsertRows(const char *suffix, int n, const QStringList &columns,
                const std::function<QVariantList(int)> &values)
{
    const TTableDef *def = FindPeriodTableDef(QLatin1String(suffix));
    QStringList names, marks;
    QVariantList row;
    std::vector<int> at(size_t(columns.size()), -1); // where columns[k] goes in the row
    for (const TColumnDef &c : def->columns) {
        const int k = int(columns.indexOf(c.name.toLower()));
        if (k >= 0)
            at[size_t(k)] = int(names.size());
        names << c.name;
        marks << QStringLiteral("?");
        const QString d = c.defaultSql;
        if (d.startsWith(u'\''))
            row << QVariant(d.mid(1, d.size() - 2));
        else if (!d.isEmpty())
            row << QVariant(d.toDouble());
        else
            row << (c.type.startsWith(QLatin1String("varchar")) ? QVariant(QStringLiteral(""))
                                                                : QVariant(0));
    }
    if (std::find(at.begin(), at.end(), -1) != at.end())
        Fail(QStringLiteral("a column the bench fills is not in %1").arg(T(suffix)));
    QSqlQuery q(DM.g_conn);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(T(suffix), names.join(u','), marks.join(u','))))
        Fail(q.lastError().text());
    for (int i = 0; i < n; ++i) {
        const QVariantList v = values(i);
        for (size_t k = 0; k < at.size(); ++k)
            row[at[k]] = v.at(qsizetype(k));
        for (int c = 0; c < names.size(); ++c)
            q.bindValue(c, row.at(c));
        if (!q.exec())
            Fail(q.lastError().text());
    }
}

// The period's rows, every one through the bare prepared insert.
void FillPeriod(int lines)
{
    TTransaction t;
    InsertRows("clda", kMaterials, {"f_clbm", "f_clmc", "f_jb", "f_mj"}, [](int i) {
        return QVariantList{Text("M", i), Text("材料", i), 1, 1};
    });
    const QStringList common = {"f_bmbm", "f_clbm", "f_dnxh", "f_ckbm", "f_cwbm",
                                "f_pc",   "f_sl",   "f_bzsl", "f_scbz"};
    auto values = [](int i, double qty) {
        return QVariantList{Text("D", i % 10),
                            Material(i),
                            i % 10,
                            Text("0", i % 3 + 1),
                            i % 2 ? QStringLiteral("") : QStringLiteral("A1"),
                            Text("P", i % 3),
                            qty,
                            qty,
                            i % 100 == 7 ? QStringLiteral("1") : QStringLiteral("0")};
    };
    const int in = lines * 6 / 10, out = lines - in;
    InsertRows("clrk", in, common + QStringList{"f_rkrq", "f_gysbm", "f_djh", "f_je"}, [&](int i) {
        return values(i, i % 7 + 1) +
               QVariantList{Date(i), Text("G", i % 50), Text("R", i / 10), (i % 7 + 1) * 2.5};
    });
    InsertRows("clck", out, common + QStringList{"f_ckrq", "f_cklxbm", "f_djh", "f_dj", "f_cb"},
               [&](int i) {
                   return values(i, i % 3 + 1) +
                          QVariantList{Date(i), 0, Text("O", i / 10), 2.5, (i % 3 + 1) * 2.5};
               });
    t.Commit();
}

void Program(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Fail(program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

// What the backup writes, done bare: every table it saves as a record-set
// file, then `zip` at the archive's level.
double BareBackup(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const double write = Seconds([&] {
        for (const QString &table : SqlDialect::TableNames())
            if (TablePeriod(table) == kCur || IsGlobalTable(table))
                if (const TFileResult r =
                        RecordSetFile::SaveTable(DM.g_conn, table, QDir(folder).filePath(table));
                    !r)
                    Fail(r.error);
    });
    const QString zip = folder + QStringLiteral(".zip");
    QFile::remove(zip);
    const double pack = Seconds([&] {
        Program(QStringLiteral("zip"), {"-q", "-6", "-j", "-r", zip, folder});
    });
    std::printf("    bare: record-set files %.2f s + zip %.2f s\n", write, pack);
    return write + pack;
}

qint64 Lines()
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("clrk"))).toLongLong() +
           SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("clck"))).toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = Bench::CountArg(argc, argv, 1, 1000000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    std::printf("period backup and restore, %d lines\n", lines);

    Bench::OnBothKinds(
        *dir, QStringLiteral("backup"), [&](const char *kind, const Bench::TOpen &open) {
            open(1);
            Bench::CreateContent(kCur);
            const double fill = Seconds([&] { FillPeriod(lines); });
            std::printf("%s\n  fill (bare inserts of the rows): %.2f s, peak %ld MB\n", kind, fill,
                        PeakMegabytes());

            const QString folder =
                dir->filePath(QStringLiteral("archives-%1").arg(QLatin1String(kind)));
            double backup = 0;
            backup = Seconds([&] {
                if (const TFileResult r = BackupPeriod(kCur, folder); !r)
                    Fail(r.error);
            });
            const qint64 archiveBytes = QFileInfo(QDir(folder).filePath(kCur + ".Vrx")).size();
            std::printf("  backup: %.2f s, archive %.1f MB, peak %ld MB\n", backup,
                        archiveBytes / 1e6, PeakMegabytes());
            const double bareBackup = BareBackup(dir->filePath(QStringLiteral("bare")));
            std::printf("  backup / bare = %.2f\n", backup / bareBackup);

            const QString unpacked = dir->filePath(QStringLiteral("unzipped"));
            QDir(unpacked).removeRecursively();
            const double unzip = Seconds([&] {
                Program(QStringLiteral("unzip"),
                        {"-q", "-o", QDir(folder).filePath(kCur + ".Vrx"), "-d", unpacked});
            });
            QDir(unpacked).removeRecursively();

            // The restore of the current period rebuilds it whole.
            ExecSql(QStringLiteral("DELETE FROM %1").arg(T("clck")));
            const double restore = Seconds([&] {
                const TRestoreRun run = RestorePeriods({kCur}, folder, false);
                if (!run.ok)
                    Fail(run.message);
            });
            if (Lines() != lines)
                Fail(QStringLiteral("the restore brought back %1 lines").arg(Lines()));
            std::printf("  restore: %.2f s, peak %ld MB\n", restore, PeakMegabytes());
            std::printf("    bare: unzip %.2f s + inserts %.2f s\n", unzip, fill);
            std::printf("  restore / bare = %.2f\n", restore / (unzip + fill));
            std::fflush(stdout);
        });
    return 0;
}
