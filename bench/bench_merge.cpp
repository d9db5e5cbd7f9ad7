// The merge of a branch's package at the head office, first and again (its
// lines then replace the ones the first merge wrote), against the bare
// statements it must issue: the inserts of the package's rows, and for the
// second the deletion of the lines it replaces. Time and the process's peak
// memory during each merge, on a SQLite file and on PostgreSQL when a server
// is named (see BenchCommon.h).
//
//   bench_merge [lines [folder]]   # stock-in lines of the branch's store room, 300,000 by default
//   bench_merge distinct [lines]   # the same, each line of its own material: as many totals rows
//   bench_merge suppliers [lines]  # the same on 50 materials, each line of its own supplier: as many
//                                  # payables rows (supplier-days, supplier-departments)
//
// Beside saving workstations, on the server only (PELLAM_TEST_PG_*; fsync on
// as a real server has it: PELLAM_PG_FSYNC=on scripts/pg-test-server.sh):
//
//   bench_merge beside [lines [tries [workstations [takes]]]]   # 20,000; 3; 8; 0
//
// merges the package tries times (the first writes its lines, the others
// replace them) while the workstations save ten-line stock-in and stock-out
// bills without pause, half of them of the branch's store room, of the
// package's materials, days, supplier and department; with takes 1 every
// other operation of theirs instead edits or deletes a stock-in bill of the
// package (of the branch's store room, as a first merge before them wrote
// it; the tries merges then all replace). Prints each
// merge's time and outcome, how many succeeded, and the workstations' bills
// saved, edited and deleted, those gone meanwhile, saves told to repeat (the
// server ended them as deadlock victims or lock waits), saves that failed
// otherwise and the longest save. A workstation is this program started
// again as "bench_merge station <database> <n> <stop file> <bills to take>":
// it prints "ready", works from "go" on its input until the stop file exists
// and prints "done <saved> <failed> <longest in ms> <taken> <gone> <repeat>".
#include "BenchCommon.h"
#include "DataTransferUnit.h"
#include "ExchangeFixture.h"
#include "RecordSetFile.h"
#include "cls_Com.h"
#include "fun_BillSave.h"
#include "fun_DatabaseFailure.h"
#include "fun_instore.h"
#include "fun_output.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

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
// ten lines over materials materials (M00000 ...; M000000000 ... beyond
// 100,000), of supplier S1 or with ownSuppliers each of its own (S000000000
// ...), and the totals that go with them.
void SeedBranchLines(int lines, int materials = 50, bool ownSuppliers = false)
{
    TTransaction t;
    const int digits = materials > 100000 ? 9 : 5;
    Bench::Run(Bench::Numbers(lines) +
                   QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, "
                                  "f_pc, f_sl, f_bzsl, f_dj, f_je, f_clsl) SELECT CASE i % 5 WHEN 0 THEN ? WHEN 1 "
                                  "THEN ? WHEN 2 THEN ? WHEN 3 THEN ? ELSE ? END, 'D1', 'M' || "
                                  "substr('00000000' || (i % %2), -%3), %4, '02R' || substr('00000000' || (i / 10), "
                                  "-9), i % 10 + 1, '02', 'A', 'P1', 1 + i % 7, 1 + i % 7, 2, 2 * (1 + i % 7), 17 "
                                  "FROM n")
                       .arg(CurTable("clrk"))
                       .arg(materials)
                       .arg(digits)
                       .arg(ownSuppliers ? QStringLiteral("'S' || substr('00000000' || i, -9)") : QStringLiteral("'S1'")),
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

// One merge of the package unpacked in folder: its time, and the process's
// peak memory during it in peak.
double MeasuredMerge(const QString &folder, const QString &start, const QString &end, long &peak)
{
    ResetPeak();
    bool ok = false;
    const double seconds = Bench::Seconds([&] { ok = MergePackage(QStringLiteral("02"), folder, kBranchItems, start, end).ok; });
    if (!ok)
        Bench::Fail(QStringLiteral("merge"));
    peak = PeakMb();
    return seconds;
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

// The branch's package of lines stock-in lines, built on a SQLite file in
// the folder and unpacked: where it lies unpacked and the range it covers.
struct TBranchPackage
{
    QString in, start, end;
};
TBranchPackage BranchPackage(const QTemporaryDir &dir, int lines, int materials = 50, bool ownSuppliers = false)
{
    const QString parts = dir.filePath(QStringLiteral("parts"));
    QString error;
    if (!DM.OpenDesktop(dir.filePath(QStringLiteral("branch.db")), &error))
        Bench::Fail(error);
    Bench::CreateContent();
    SeedBranchLines(lines, materials, ownSuppliers);
    const TBranchPackage package{parts + QStringLiteral("/in"), Day(0), Day(9)};
    if (!BuildPackage(package.start, package.end, QStringLiteral("clrhj;clyhj;clrk;"), kBranchItems,
                      parts + QStringLiteral("/tables"), parts)
             .ok)
        Bench::Fail(QStringLiteral("build"));
    // Unpacked where its periods are: the unpack checks the list against them.
    if (!UnpackPackage(parts, package.in).ok)
        Bench::Fail(QStringLiteral("unpack"));
    DM.Close();
    return package;
}

// One workstation of the head office: ten-line bills, stock-in and stock-out
// alternately, every other one of the branch's store room 02; with bills,
// every other operation edits or deletes one of the package's stock-in bills
// (02R000000000 to bills - 1) instead.
int Station(const QString &database, int n, const QString &stopFile, int bills)
{
    QString error;
    if (!DM.OpenServer(Bench::ServerAddress(database), &error))
        Bench::Fail(error);
    LoadSysParams();
    g_bAllowNegativeStock = true;
    QRandomGenerator rnd(static_cast<quint32>(n * 7919 + 3));
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    int saved = 0, failed = 0, taken = 0, gone = 0, repeat = 0;
    qint64 longest = 0;
    for (int i = 0; !QFile::exists(stopFile); ++i) {
        const QString date = Day(rnd.bounded(5));
        const bool take = bills > 0 && i % 2 == 1;
        const QString store = take || i % 4 < 2 ? QStringLiteral("02") : QStringLiteral("01");
        const QString billNo = take ? QStringLiteral("02R%1").arg(rnd.bounded(bills), 9, 10, QLatin1Char('0'))
                                    : QStringLiteral("W%1_%2").arg(n).arg(i);
        const bool edit = take && rnd.bounded(2) == 0;
        TInStoreRecords in;
        ToutStoreRecords out;
        auto fill = [&](TBillLine &r) {
            r.BillNo = billNo;
            r.BillDate = date;
            r.StoreCode = store;
            r.MaterialCode = QStringLiteral("M%1").arg(rnd.bounded(50), 5, 10, QLatin1Char('0'));
            r.PositionCode = rnd.bounded(2) ? QStringLiteral("A") : QString();
            r.BatchNo = rnd.bounded(2) ? QStringLiteral("P1") : QString();
            r.Qty = r.StandardQty = rnd.bounded(5) + 1;
            r.UnitPrice = 2;
            r.Amount = r.Qty * 2;
        };
        for (int l = 0; l < 10; ++l) {
            if (i % 2 == 0 || take) {
                TInStoreRecord &r = in.Add();
                fill(r);
                r.DepartmentCode = QStringLiteral("D1");
                r.SupplierCode = QStringLiteral("S1");
                r.TaxRate = 17;
                r.StandardUnitPrice = 2;
            } else {
                ToutStoreRecord &r = out.Add();
                fill(r);
                r.DepartmentCode = QStringLiteral("D1");
            }
        }
        QElapsedTimer t;
        t.start();
        int step = -1;
        if (take && !edit) {
            try {
                step = DeleteInStoreBill(g_sCurPeriod, billNo) ? -1 : kStepBillGone;
            } catch (const EDatabaseError &e) {
                step = IsDatabaseBusyFailure(e.Text()) ? kStepDatabaseBusy : 0;
            }
        } else if (i % 2 == 0 || take) {
            step = SaveInStoreBill(in, edit, edit ? billNo : QString());
        } else {
            step = SaveOutStoreBill(out, false, QString());
        }
        longest = std::max(longest, t.elapsed());
        if (step == -1)
            ++(take ? taken : saved);
        else if (step == kStepBillGone)
            ++gone;
        else if (step == kStepDatabaseBusy)
            ++repeat;
        else
            ++failed;
    }
    std::printf("done %d %d %lld %d %d %d\n", saved, failed, static_cast<long long>(longest), taken, gone, repeat);
    std::fflush(stdout);
    return 0;
}

int Beside(int lines, int tries, int stations, bool takes)
{
    if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST"))
        Bench::Fail(QStringLiteral("no server: set PELLAM_TEST_PG_HOST, _PORT and _USER"));
    auto dir = Bench::WorkFolder();
    const auto [in, start, end] = BranchPackage(*dir, lines);
    const QString database = QStringLiteral("pellam_bench_beside_%1").arg(QCoreApplication::applicationPid());
    QString error = Bench::AdminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database));
    if (!error.isEmpty())
        Bench::Fail(error);
    if (!DM.OpenServer(Bench::ServerAddress(database), &error))
        Bench::Fail(error);
    Bench::CreateContent();
    SeedHeadOffice(100);

    // The package's bills are there to edit and delete from the start.
    if (takes && !MergePackage(QStringLiteral("02"), in, kBranchItems, start, end).ok)
        Bench::Fail(QStringLiteral("merge"));
    const QString stop = dir->filePath(QStringLiteral("stop"));
    std::vector<std::unique_ptr<QProcess>> running;
    for (int n = 0; n < stations; ++n) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("station"), database, QString::number(n), stop,
                  QString::number(takes ? lines / 10 : 0)});
        running.push_back(std::move(p));
    }
    for (auto &p : running)
        if (!p->waitForReadyRead(120000) || !p->readLine().startsWith("ready"))
            Bench::Fail(QStringLiteral("a workstation did not start"));
    for (auto &p : running) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    std::printf("PostgreSQL, %d stock-in lines beside %d saving workstations%s:\n", lines, stations,
                takes ? " that also edit and delete the package's bills" : "");
    int succeeded = 0;
    for (int round = 1; round <= tries; ++round) {
        TFileResult r;
        const double seconds = Bench::Seconds([&] { r = MergePackage(QStringLiteral("02"), in, kBranchItems, start, end); });
        succeeded += r.ok;
        std::printf("  merge %d (%s): %.2f s, %s\n", round, round == 1 && !takes ? "first" : "replacing", seconds,
                    r.ok ? "done" : qPrintable(QStringLiteral("failed: ") + r.error.simplified().left(300)));
    }
    QFile(stop).open(QIODevice::WriteOnly);
    int saved = 0, failed = 0, taken = 0, gone = 0, repeat = 0;
    long long longest = 0;
    for (auto &p : running) {
        if (!p->waitForFinished(600000) || p->exitCode() != 0)
            Bench::Fail(QStringLiteral("a workstation failed"));
        const QStringList done = QString::fromLatin1(p->readAll()).trimmed().split(u' ');
        saved += done.value(1).toInt();
        failed += done.value(2).toInt();
        longest = std::max(longest, done.value(3).toLongLong());
        taken += done.value(4).toInt();
        gone += done.value(5).toInt();
        repeat += done.value(6).toInt();
    }
    std::printf("  merges succeeded: %d of %d; workstations: %d bills saved, %d edited or deleted, %d gone meanwhile, "
                "%d told to repeat, %d failed otherwise, longest save %lld ms\n",
                succeeded, tries, saved, taken, gone, repeat, failed, longest);
    DM.Close();
    Bench::AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    return 0;
}

// The merge of lines stock-in lines each of its own material (or with
// suppliers, on 50 materials each of its own supplier), first and replacing:
// its time and peak memory, on each kind of database.
int Distinct(int lines, bool suppliers)
{
    auto dir = Bench::WorkFolder();
    const auto [in, start, end] = BranchPackage(*dir, lines, suppliers ? 50 : lines, suppliers);
    const char *what = suppliers ? "suppliers" : "materials";
    std::printf("package of %d stock-in lines of as many %s: %lld bytes\n", lines, what,
                QFileInfo(dir->filePath(QStringLiteral("parts/SendDataFile.Vrx"))).size());
    Bench::OnBothKinds(*dir, QStringLiteral("distinct"), [&](const char *kind, const Bench::TOpen &open) {
        open(1);
        Bench::CreateContent();
        SeedHeadOffice(100);
        for (int round = 1; round <= 2; ++round) {
            long peak = 0;
            const double merge = MeasuredMerge(in, start, end, peak);
            std::printf("%s, %d lines of %d %s, %s: merge %.2f s, peak %ld MB\n", kind, lines, lines, what,
                        round == 1 ? "first" : "replacing", merge, peak);
        }
    });
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 6 && QByteArray(argv[1]) == "station") {
        const auto dir = Bench::WorkFolder();
        return Station(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                       QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]).toInt());
    }
    if (argc >= 2 && QByteArray(argv[1]) == "beside")
        return Beside(Bench::CountArg(argc, argv, 2, 20000), Bench::CountArg(argc, argv, 3, 3),
                      Bench::CountArg(argc, argv, 4, 8), argc > 5 && QByteArray(argv[5]) == "1");
    if (argc >= 2 && (QByteArray(argv[1]) == "distinct" || QByteArray(argv[1]) == "suppliers"))
        return Distinct(Bench::CountArg(argc, argv, 2, 1000000), QByteArray(argv[1]) == "suppliers");
    const int lines = Bench::CountArg(argc, argv, 1, 300000);
    auto dir = Bench::WorkFolder(argc, argv, 2);
    const auto [in, start, end] = BranchPackage(*dir, lines);
    // What the package takes unpacked, too, for the bound on a package's
    // expansion (UnpackedMegabytes).
    qint64 unpacked = 0;
    for (const QFileInfo &f : QDir(in).entryInfoList(QDir::Files))
        unpacked += f.size();
    std::printf("package of %d stock-in lines: %lld bytes, unpacked %lld bytes\n", lines,
                QFileInfo(dir->filePath(QStringLiteral("parts/SendDataFile.Vrx"))).size(), unpacked);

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
            long peak = 0;
            const double merge = MeasuredMerge(in, start, end, peak);
            const double bare = round == 1 ? bareFirst : bareAgain;
            std::printf("%s, %d lines, %s: merge %.2f s, peak %ld MB; bare statements %.2f s; %.2f times\n", kind, lines,
                        round == 1 ? "first" : "replacing", merge, peak, bare, merge / bare);
        }
    });
    return 0;
}
