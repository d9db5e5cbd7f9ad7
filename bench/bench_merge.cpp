// The merge of a branch's package at the head office, first and again (its
// lines then replace the ones the first merge wrote), against the bare
// statements it must issue: the inserts of the package's rows, and for the
// second the deletion of the lines it replaces. Time and the process's peak
// memory during each merge, on a SQLite file and on PostgreSQL when a server
// is named (see BenchCommon.h).
//
//   bench_merge [lines [folder]]   # stock-in lines of the branch's store room, 300,000 by default
#include "BenchCommon.h"
#include "DataTransferUnit.h"
#include "ExchangeFixture.h"
#include "RecordSetFile.h"
#include "cls_Com.h"

#include <QDir>
#include <QFile>

using namespace ExchangeFixture;

namespace {

// The peak resident memory from here on: Linux clears the mark on request.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        Bench::Fail(QStringLiteral("cannot reset the peak memory"));
}

long PeakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

// lines stock-in lines of store room 02 over the first five days, bills of
// ten lines over 50 materials, and the totals that go with them.
void SeedBranchLines(int lines)
{
    TTransaction t;
    Bench::Run(Bench::Numbers(lines) +
                   QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, "
                                  "f_pc, f_sl, f_bzsl, f_dj, f_je, f_clsl) SELECT CASE i % 5 WHEN 0 THEN ? WHEN 1 "
                                  "THEN ? WHEN 2 THEN ? WHEN 3 THEN ? ELSE ? END, 'D1', 'M' || "
                                  "substr('0000' || (i % 50), -5), 'S1', '02R' || substr('00000000' || (i / 10), "
                                  "-9), i % 10 + 1, '02', 'A', 'P1', 1 + i % 7, 1 + i % 7, 2, 2 * (1 + i % 7), 17 "
                                  "FROM n")
                       .arg(CurTable("clrk")),
               {Day(0), Day(1), Day(2), Day(3), Day(4)});
    for (const char *totals : {"clrhj", "clrpc"})
        Bench::Run(QStringLiteral("INSERT INTO %1 (f_rq, f_ckbm, f_cwbm, f_clbm%3, f_rksl, f_rkje) SELECT f_rkrq, "
                                  "f_ckbm, f_cwbm, f_clbm%3, SUM(f_bzsl), SUM(f_je) FROM %2 GROUP BY f_rkrq, "
                                  "f_ckbm, f_cwbm, f_clbm%3")
                       .arg(CurTable(QLatin1String(totals)), CurTable("clrk"),
                            QLatin1String(totals) == QLatin1String("clrpc") ? QStringLiteral(", f_pc") : QString()));
    for (const char *totals : {"clyhj", "clypc"}) {
        const bool batch = QLatin1String(totals) == QLatin1String("clypc");
        Bench::Run(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm%3, f_rksl, f_rkje) SELECT f_ckbm, f_cwbm, "
                                  "f_clbm%3, SUM(f_bzsl), SUM(f_je)%4 FROM %2 GROUP BY f_ckbm, f_cwbm, f_clbm%3")
                       .arg(CurTable(QLatin1String(totals)), CurTable("clrk"),
                            batch ? QStringLiteral(", f_pc") : QString(),
                            batch ? QStringLiteral(", MAX(f_rkrq), '', 0") : QString())
                       .replace(QStringLiteral("f_rkje) SELECT"), batch ? QStringLiteral("f_rkje, f_rkrq, f_scrq, f_bzq) SELECT")
                                                                      : QStringLiteral("f_rkje) SELECT")));
    }
    t.Commit();
}

// The rows of every table file of the package inserted with one prepared
// statement per table, read a batch at a time as the merge reads them.
void BareInserts(const QString &folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        if (!name.startsWith(QLatin1String("tb")) || name == QLatin1String("tbsysmsg"))
            continue;
        RecordSetFile::TRowReader file;
        if (!file.Open(QDir(folder).filePath(name)).isEmpty())
            Bench::Fail(name);
        QStringList names;
        for (const auto &c : file.Columns())
            names << c.name;
        QSqlQuery q(DM.g_conn);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(name, names.join(u','), QStringLiteral("?,").repeated(names.size()).chopped(1)));
        QVariantList row;
        while (file.Next(row) == 1) {
            for (const QVariant &v : row)
                q.addBindValue(v);
            if (!q.exec())
                Bench::Fail(q.lastError().text());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int lines = Bench::CountArg(argc, argv, 1, 300000);
    auto dir = Bench::WorkFolder(argc, argv, 2);
    const QString parts = dir->filePath(QStringLiteral("parts"));
    const QString in = parts + QStringLiteral("/in");
    QString error;

    if (!DM.OpenDesktop(dir->filePath(QStringLiteral("branch.db")), &error))
        Bench::Fail(error);
    Bench::CreateContent();
    SeedBranchLines(lines);
    const QString start = Day(0), end = Day(9);
    if (!BuildPackage(start, end, QStringLiteral("clrhj;clyhj;clrk;"), kBranchItems, parts + QStringLiteral("/tables"), parts)
             .ok)
        Bench::Fail(QStringLiteral("build"));
    DM.Close();
    if (!UnpackPackage(parts, in).ok)
        Bench::Fail(QStringLiteral("unpack"));
    std::printf("package of %d stock-in lines: %lld bytes\n", lines,
                QFileInfo(parts + QStringLiteral("/SendDataFile.Vrx")).size());

    Bench::OnBothKinds(*dir, QStringLiteral("merge"), [&](const char *kind, const Bench::TOpen &open) {
        // The bare statements on a database of their own.
        open(1);
        Bench::CreateContent();
        SeedHeadOffice(100);
        const double bareFirst = Bench::Seconds([&] {
            TTransaction t;
            BareInserts(in);
            t.Commit();
        });
        const double bareAgain = Bench::Seconds([&] {
            TTransaction t;
            Bench::Run(QStringLiteral("DELETE FROM %1 WHERE f_ckbm = '02' AND f_rkrq >= ? AND f_rkrq <= ?").arg(CurTable("clrk")),
                       {start, end});
            for (const char *totals : {"clrhj", "clrpc", "clyhj", "clypc"})
                Bench::Run(QStringLiteral("DELETE FROM %1 WHERE f_ckbm = '02'").arg(CurTable(QLatin1String(totals))));
            BareInserts(in);
            t.Commit();
        });
        DM.Close();

        open(2);
        Bench::CreateContent();
        SeedHeadOffice(100);
        for (int round = 1; round <= 2; ++round) {
            ResetPeak();
            bool ok = false;
            const double merge = Bench::Seconds([&] { ok = MergePackage(QStringLiteral("02"), in, kBranchItems, start, end).ok; });
            if (!ok)
                Bench::Fail(QStringLiteral("merge"));
            const double bare = round == 1 ? bareFirst : bareAgain;
            std::printf("%s, %d lines, %s: merge %.2f s, peak %ld MB; bare statements %.2f s; %.2f times\n", kind, lines,
                        round == 1 ? "first" : "replacing", merge, PeakMb(), bare, merge / bare);
        }
    });
    return 0;
}
