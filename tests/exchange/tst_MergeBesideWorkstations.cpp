// A branch's package merged at the head office while other workstations of
// the head office save, delete and edit bills (processes of their own, the
// documents tests' posting worker): the merge completes, nothing is taken out
// of the totals twice, and every totals table holds what the lines hold.
#include "DataTransferUnit.h"
#include "MergeFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WorkerProcesses.h"
#include "cls_Com.h"
#include "dmd_DataModule.h"
#include "fun_BillSave.h"
#include "fun_SqlDialect.h"
#include "fun_CarryOver.h"
#include "fun_PeriodCode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace ExchangeFixture;
using namespace WorkerProcesses;

namespace {

bool Waits(int pid)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT granted"), {pid})
               .toInt() > 0;
}

// Every row of the tables a merge writes, as the server holds them.
QStringList ServerRows()
{
    QStringList rows;
    for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
        rows << TestDatabase::ServerValue(QStringLiteral("SELECT string_agg(t::text, ';' ORDER BY t::text) FROM %1 t")
                                              .arg(CurTable(QLatin1String(t))))
                    .toString();
    return rows;
}

// The workstation of server process pid holds where a trigger of the given
// kind on the stock-in lines (or the table given) fires for it (the rows that when selects) until
// this session waits for a lock.
void HoldCommitUntilWaited(int pid, const QString &when, const QString &deferral, const QString &rows,
                           const QString &table = CurTable("clrk"))
{
    const int self = SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    ExecSql(QStringLiteral("CREATE FUNCTION take_gate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF pg_backend_pid() = %1 THEN FOR i IN 1..400 LOOP EXIT WHEN EXISTS "
                           "(SELECT 1 FROM pg_locks WHERE pid = %2 AND NOT granted AND locktype <> 'advisory'); "
                           "PERFORM pg_sleep(0.025); END LOOP; END IF; RETURN NULL; END $$")
                .arg(pid)
                .arg(self));
    ExecSql(QStringLiteral("CREATE %1TRIGGER take_gate %2 ON %3 %4 FOR EACH ROW WHEN (%5) EXECUTE FUNCTION take_gate()")
                .arg(deferral.isEmpty() ? QString() : QStringLiteral("CONSTRAINT "), when, table, deferral, rows));
}

// Whether the server process pid comes to sleep in the gate within ten seconds.
bool SleepsInTheGate(int pid)
{
    for (int i = 0; i < 1000; ++i) {
        if (SelectValue(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND wait_event = 'PgSleep'"),
                        {pid})
                .toInt() > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class tst_MergeBesideWorkstations : public QObject, public TPackageFolders
{
    Q_OBJECT

    // The branch's package of lines lines of each kind, merged once into an
    // empty head office: its lines and totals there as a merge leaves them.
    void MergedOnce(int lines = 30)
    {
        SeedBranch("02", lines);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        QVERIFY(MergePackage("02", In(), kBranchItems, Day(0), Day(4)).ok);
    }

    // The package in In() merged over the range again and again, a few
    // lines at a time, three times at least and for as long as six
    // workstations save count bills each in the worker's mode: every merge
    // completes and no save becomes a deadlock victim.
    void MergeWhileSaving(const QString &mode, int count, const QString &start, const QString &end)
    {
        const int batch = MergeBatchLines();
        SetMergeBatchLines(100);
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= 6; ++w)
            running.push_back(StartWorker(w, count, mode));
        for (auto &p : running) {
            const QString pid = ReadLine(*p);
            QVERIFY2(pid.startsWith(QStringLiteral("pid ")), qPrintable(pid));
        }
        QStringList failures;
        int merges = 0;
        auto stillSaving = [&] {
            return std::any_of(running.begin(), running.end(),
                               [](const auto &p) { return p->state() == QProcess::Running; });
        };
        do {
            const TFileResult merged = MergePackage("02", In(), kBranchItems, start, end);
            ++merges;
            if (!merged.ok)
                failures << merged.error;
        } while (merges < 3 || (stillSaving() && merges < 30));
        SetMergeBatchLines(batch);
        QStringList output;
        for (auto &p : running)
            output << Finish(*p);
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 merges failed: %3")
                                                    .arg(failures.size())
                                                    .arg(merges)
                                                    .arg(failures.join(u'\n'))));
        int saved = 0;
        for (const QString &line : output) {
            if (line.startsWith(u"saved "))
                ++saved;
            // A save tried again after a failure (a deadlock victim) says
            // "done 1" or more. The database file lets a save wait for its one
            // writer only so long; then the save is tried again.
            else if (DM.Kind() == TDM::kServer || !line.startsWith(u"done "))
                QVERIFY2(line == QStringLiteral("done 0"), qPrintable(line));
        }
        QCOMPARE(saved, 6 * count);
    }

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Clear();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // A workstation deletes or edits a bill of the branch's store room that
    // the merge is replacing: it waits until the merge is committed and is
    // then told that the bill is gone; the bill's lines are taken out of the
    // totals once, by the merge. The merge holds its commit until the other
    // workstation waits (a trigger deferred to the commit; the workstation
    // starts when the merge's commit lets advisory lock 4901 go).
    void takingBackABillTheMergeReplaces_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("bill");
        QTest::newRow("delete stock-in") << "delete" << "HQR1";
        QTest::newRow("edit stock-in") << "edit" << "HQR1";
        QTest::newRow("delete stock-out") << "delete" << "HQC1";
        QTest::newRow("edit stock-out") << "edit" << "HQC1";
    }
    void takingBackABillTheMergeReplaces()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        QFETCH(QString, op);
        QFETCH(QString, bill);
        g_bAllowNegativeStock = true;
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00001", 10, 20, 17}, {"M00002", 5, 15, 13}}), -1);
        QCOMPARE(SaveOut("02C1", Day(2), "M00001", 4, 8), -1);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00009", 7, 70, 13}, {"M00001", 3, 9, 17}}), -1);
        QCOMPARE(SaveOut("HQC1", Day(3), "M00002", 2, 6), -1);

        auto worker = StartWorker(1, 0, QStringLiteral("take"));
        const QString pidLine = ReadLine(*worker);
        QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
        const int pid = pidLine.mid(4).toInt();
        ExecSql(QStringLiteral("SELECT pg_advisory_lock(4901)"));
        ExecSql(QStringLiteral("CREATE FUNCTION merge_gate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF EXISTS (SELECT 1 FROM pg_locks WHERE pid = pg_backend_pid() AND locktype = "
                               "'advisory' AND granted) THEN PERFORM pg_advisory_unlock(4901); END IF; "
                               "FOR i IN 1..400 LOOP EXIT WHEN EXISTS "
                               "(SELECT 1 FROM pg_locks WHERE pid = %1 AND NOT granted AND locktype <> "
                               "'advisory'); PERFORM pg_sleep(0.025); END LOOP; RETURN NULL; END $$")
                    .arg(pid));
        for (const char *t : {"clrk", "clck"})
            ExecSql(QStringLiteral("CREATE CONSTRAINT TRIGGER merge_gate AFTER DELETE ON %1 DEFERRABLE "
                                   "INITIALLY DEFERRED FOR EACH ROW WHEN (OLD.f_djh = '%2') EXECUTE "
                                   "FUNCTION merge_gate()")
                        .arg(CurTable(t), bill));
        worker->write(QStringLiteral("%1 %2\n").arg(op, bill).toLatin1());
        QVERIFY(worker->waitForBytesWritten(10000));
        for (int i = 0; i < 1000 && !Waits(pid); ++i)
            QThread::msleep(10);
        QStringList log;
        const TFileResult merged =
            MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; });
        // A gate that never opened must not hold the next test.
        ExecSql(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        QVERIFY2(merged.ok, qPrintable(merged.error));
        QCOMPARE(ReadLine(*worker), QStringLiteral("gone ") + bill);
        const QString rest = EndInput(*worker);
        QVERIFY2(rest.isEmpty(), qPrintable(rest));
        QCOMPARE(Count("clrk", "WHERE f_djh LIKE 'HQ%' AND f_scbz = '0'"), 0);
        QCOMPARE(Count("clck", "WHERE f_djh LIKE 'HQ%' AND f_scbz = '0'"), 0);
        CompareTotalsWithLines();
    }

    // The bound on a workstation's lock waits is the saves' own: a merge
    // that meets a bill of its range whose lines another workstation holds
    // for longer than the bound waits for them and then merges.
    void mergeWaitsBeyondTheBoundOfSaves()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the desktop file's busy timeout bounds every writer alike");
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00001", 10, 20, 17}}), -1);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00009", 7, 70, 13}}), -1);
        auto holder = StartWorker(
            1, 0, QStringLiteral("hold:clrk:HQR1:%1").arg(SqlDialect::kLockWaitMs / 1000 + 4));
        QVERIFY(ReadLine(*holder).startsWith(QStringLiteral("pid ")));
        QCOMPARE(ReadLine(*holder), QStringLiteral("held"));
        QElapsedTimer waited;
        waited.start();
        const TFileResult merged = MergePackage("02", In(), kBranchItems, Day(0), Day(4));
        QVERIFY2(merged.ok, qPrintable(merged.error));
        QVERIFY(waited.elapsed() > SqlDialect::kLockWaitMs);
        QVERIFY(Finish(*holder).contains(QStringLiteral("released")));
        QCOMPARE(Count("clrk", "WHERE f_djh = 'HQR1' AND f_scbz = '0'"), 0);
        CompareTotalsWithLines();
    }

    // A workstation takes back a bill of the range (deletes it, or edits it
    // and writes its lines anew in the range) and holds its commit until the
    // merge waits for the bill's lines (a trigger deferred to the commit):
    // the merge's batch comes back short, and it goes on removing all the
    // same. Every local line of the range goes, the package's bills come in
    // without a refusal, and the log counts the lines removed.
    void takeBackHeldUntilTheMergeWaits_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("removed");
        // 02R000001, 02R000002 and HQR1; the edit's five new lines too.
        QTest::newRow("delete") << "delete" << 22;
        QTest::newRow("edit") << "edit" << 27;
    }
    void takeBackHeldUntilTheMergeWaits()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        QFETCH(QString, op);
        QFETCH(int, removed);
        g_bAllowNegativeStock = true;
        MergedOnce();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00009", 7, 70, 13}, {"M00001", 3, 9, 17}}), -1);

        auto worker = StartWorker(1, 0, QStringLiteral("take:%1-%2:02").arg(Day(0), Day(4)));
        const QString pidLine = ReadLine(*worker);
        QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
        const int pid = pidLine.mid(4).toInt();
        HoldCommitUntilWaited(pid, QStringLiteral("AFTER UPDATE OR DELETE"), QStringLiteral("DEFERRABLE INITIALLY DEFERRED"),
                              QStringLiteral("OLD.f_djh = '02R000000'"));
        worker->write(QStringLiteral("%1 02R000000\n").arg(op).toLatin1());
        QVERIFY(worker->waitForBytesWritten(10000));
        QVERIFY(SleepsInTheGate(pid));
        const int batch = MergeBatchLines();
        SetMergeBatchLines(10);
        QStringList log;
        const TFileResult merged =
            MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; });
        SetMergeBatchLines(batch);
        QVERIFY2(merged.ok, qPrintable(merged.error));
        QCOMPARE(ReadLine(*worker), op == QLatin1String("delete") ? QStringLiteral("deleted 02R000000")
                                                                  : QStringLiteral("edited 02R000000"));
        const QString rest = EndInput(*worker);
        QVERIFY2(rest.isEmpty(), qPrintable(rest));
        QCOMPARE(Count("clrk", "WHERE f_scbz = '0'"), 30);
        QCOMPARE(Count("clrk", "WHERE f_scbz = '0' AND f_djh NOT LIKE '02R%'"), 0);
        QCOMPARE(Count("clck", "WHERE f_scbz = '0'"), 30);
        CompareTotalsWithLines();
        const QString stockIn = log.filter(QStringLiteral("本地入库单")).value(0);
        QVERIFY2(stockIn.startsWith(QStringLiteral("============== 本地入库单共%1行被删除").arg(removed)),
                 qPrintable(log.join(u'\n')));
    }

    // Workstations delete and edit stock-in bills of the range, every one of
    // them once a round, while the merge replaces the range, three rounds:
    // every merge completes and no deletion or edit is ended as a deadlock
    // victim (tried again), whatever order the lines lie in.
    void takingBackBillsBesideMerges()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        g_bAllowNegativeStock = true;
        MergedOnce(1000);
        if (QTest::currentTestFailed())
            return;
        constexpr int kWorkers = 4;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= kWorkers; ++w) {
            running.push_back(StartWorker(w, 0, QStringLiteral("take:%1-%2:02").arg(Day(0), Day(4))));
            const QString pid = ReadLine(*running.back());
            QVERIFY2(pid.startsWith(QStringLiteral("pid ")), qPrintable(pid));
        }
        QStringList failures;
        for (int round = 0; round < 3; ++round) {
            // The workstations start with the merge: each waits for the
            // advisory lock this session holds until then.
            ExecSql(QStringLiteral("SELECT pg_advisory_lock(4901)"));
            for (int bill = 0; bill < 100; ++bill)
                running[size_t(bill % kWorkers)]->write(QStringLiteral("%1 02R%2\n")
                                                             .arg((bill + round) % 2 ? "edit" : "delete")
                                                             .arg(bill, 6, 10, QChar(u'0'))
                                                             .toLatin1());
            for (auto &p : running)
                QVERIFY(p->waitForBytesWritten(10000));
            QThread::msleep(200);
            ExecSql(QStringLiteral("SELECT pg_advisory_unlock(4901)"));
            const TFileResult merged = MergePackage("02", In(), kBranchItems, Day(0), Day(4));
            if (!merged.ok)
                failures << merged.error;
            for (int bill = 0; bill < 100; ++bill) {
                const QString line = ReadLine(*running[size_t(bill % kWorkers)]);
                QVERIFY2(!line.isEmpty() && line.endsWith(QStringLiteral(" 02R%1").arg(bill, 6, 10, QChar(u'0'))),
                         qPrintable(line));
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        for (auto &p : running) {
            p->closeWriteChannel();
            QCOMPARE(Finish(*p), QStringList{"done 0"});
        }
        // What the last merge left, and what the workstations took back and
        // wrote after it.
        CompareTotalsWithLines();
    }

    // The server ends a merge half way, as a deadlock victim or by ending its
    // session: nothing of it stays, and the exchange log and the manual load
    // say so in words an operator can act on.
    void mergeEndedByTheServerSaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("deadlock") << "RAISE EXCEPTION 'deadlock detected' USING ERRCODE = '40P01'"
                                  << "数据库正被其他工作站使用，请稍后重试";
        QTest::newRow("session ended") << "PERFORM pg_terminate_backend(pg_backend_pid())"
                                       << "与数据库服务器的连接已中断，请重试";
    }
    void mergeEndedByTheServerSaysWhy()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the server's failures");
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        SeedBranch("02", 30);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00009", 7, 70, 13}}), -1);
        const QStringList before = ServerRows();
        ExecSql(QStringLiteral("CREATE FUNCTION merge_fault() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %1; "
                               "RETURN NULL; END $$")
                    .arg(fault));
        ExecSql(QStringLiteral("CREATE TRIGGER merge_fault AFTER INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                               "merge_fault()")
                    .arg(CurTable("clrk")));
        QStringList log;
        const TFileResult merged =
            MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; });
        QVERIFY(!merged.ok);
        const QString ended = QStringLiteral("数据加载中断，本次加载的数据已全部撤回：") + cause;
        QVERIFY2(log.size() == 1 && log.front().startsWith(QStringLiteral("============== ") + ended),
                 qPrintable(log.join(u'\n')));
        QVERIFY2(ManualLoadFailedText(merged.error).startsWith(QStringLiteral("手工加载失败：") + ended),
                 qPrintable(ManualLoadFailedText(merged.error)));
        ExecSql(QStringLiteral("DROP TRIGGER merge_fault ON %1").arg(CurTable("clrk")));
        QCOMPARE(ServerRows(), before);
    }

    // Workstations of the head office save stock-in and stock-out bills of
    // the branch's store room and of its own, of the package's materials and
    // days, while the branch's package is merged again and again, a few
    // lines at a time: every merge completes, no save becomes a deadlock
    // victim, and the totals hold what the lines hold. As a real branch's,
    // the package's period totals hold rows of keys it has no line of in the
    // range (no position), which the workstations save to meanwhile: the
    // merge takes them in the one key order with the rest.
    void mergeBesideSavingWorkstations()
    {
        const int lines = DM.Kind() == TDM::kServer ? 1500 : 300;
        SeedBranch("02", lines);
        for (int m = 1; m <= 6; ++m) {
            const QString material = QStringLiteral("M%1").arg(m, 5, 10, QChar(u'0'));
            ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_qcsl, f_qcje) VALUES ('02', '', ?, 5, 10)")
                        .arg(CurTable("clyhj")),
                    {material});
            for (const char *batch : {"", "B"})
                ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_pc, f_qcsl, f_qcje, f_rkrq, f_scrq, "
                                       "f_bzq) VALUES ('02', '', ?, ?, 5, 10, ?, '', 0)")
                            .arg(CurTable("clypc")),
                        {material, QLatin1String(batch), Day(0)});
        }
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        MergeWhileSaving(QStringLiteral("period:%1-%2:M0000").arg(Day(0), Day(4)), 300, Day(0), Day(4));
        if (QTest::currentTestFailed())
            return;
        CompareTotalsWithLines();
    }

    // The head office has carried the branch's period over, and its
    // workstations save bills of the branch's store room and of its own in
    // the new period while the branch's package for the closed period is
    // merged again and again: every merge completes, no save becomes a
    // deadlock victim, and the new period opens with what the closed
    // period's lines leave, its own bills on top.
    void mergeIntoAClosedPeriodBesideSavingWorkstations()
    {
        const QString first = g_sCurPeriod;
        SeedBranch("02", DM.Kind() == TDM::kServer ? 1500 : 300);
        const QString start = Day(0), end = Day(4), carry = Day(10);
        QVERIFY(BuildPackage(start, end, "clrhj;clyhj;clrk;clck;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        QVERIFY(CarryOver(first, NextPeriod(first, carry), carry).ok);
        MergeWhileSaving(QStringLiteral("period:%1-%2:M0000").arg(Day(0), Day(4)), 200, start, end);
        if (QTest::currentTestFailed())
            return;
        CompareOpeningsWithLines(first);
    }

    // A workstation edits a stock-in bill of the head office's own store
    // room and moves it to a later day: it takes the payables row of the
    // old day and then that of the new one, and holds its commit in between
    // until the merge waits. The merge, whose sums spill, posts its
    // payables rows of both days in the saves' key order: it waits for the
    // workstation's first row and takes the second after it, so both
    // complete, neither as a deadlock victim.
    void spilledPayablesBesideAnEditTakeTheSavesOrder()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        const QString early = Day(0), late = Day(4);
        QCOMPARE(SaveIn("02R1", early, {{"M00001", 10, 20, 17}, {"M00002", 5, 15, 13}}), -1);
        QCOMPARE(SaveIn("02R2", late, {{"M00001", 2, 4, 17}}), -1);
        QCOMPARE(SaveIn("02R3", late, {{"M00003", 3, 9, 13}}, "02", "S2"), -1);
        QVERIFY(BuildPackage(early, late, kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QCOMPARE(SaveIn("HQ01", early, {{"M00004", 1, 3, 17}}, "01"), -1);

        // Its new lines are dated late, of either supplier.
        auto worker = StartWorker(1, 0, QStringLiteral("take:%1-%1:01").arg(late));
        const QString pidLine = ReadLine(*worker);
        QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
        const int pid = pidLine.mid(4).toInt();
        HoldCommitUntilWaited(pid, QStringLiteral("AFTER UPDATE"), QString(),
                              QStringLiteral("OLD.f_rq = '%1' AND OLD.f_gysbm = 'S1'").arg(early), CurTable("yfrhj"));
        worker->write("edit HQ01\n");
        QVERIFY(worker->waitForBytesWritten(10000));
        QVERIFY(SleepsInTheGate(pid));
        SetHeldSumRowsForTests(1);
        const TFileResult merged = MergePackage("02", In(), kBranchItems, early, late);
        SetHeldSumRowsForTests(0);
        QVERIFY2(merged.ok, qPrintable(merged.error));
        QCOMPARE(ReadLine(*worker), QStringLiteral("edited HQ01"));
        worker->closeWriteChannel();
        QCOMPARE(Finish(*worker), QStringList{"done 0"});
        CompareTotalsWithLines();
    }

    // Another workstation starts to carry the period over while the
    // branch's package is merged into it: the carry-over waits for the
    // merge (on the server the merge holds its commit until it does), and
    // the next period opens with the merged figures.
    void carryOverStartedDuringAMergeWaitsForIt()
    {
        const QString first = g_sCurPeriod;
        SeedBranch("02", 300);
        const QString start = Day(0), end = Day(4), carry = Day(10);
        QVERIFY(BuildPackage(start, end, "clrhj;clyhj;clrk;clck;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        const bool server = DM.Kind() == TDM::kServer;
        if (server)
            ExecSql(QStringLiteral("SELECT pg_advisory_lock(4901)"));
        auto worker = StartWorker(1, 0, QStringLiteral("carry:%1:%2:%3:during").arg(first, NextPeriod(first, carry), carry));
        const QString pidLine = ReadLine(*worker);
        QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
        if (server) {
            // The carry-over starts as the merge comes to its commit, and the
            // merge commits once the carry-over waits.
            ExecSql(QStringLiteral("CREATE FUNCTION carry_gate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "PERFORM pg_advisory_unlock(4901); FOR i IN 1..400 LOOP IF EXISTS (SELECT 1 FROM "
                                   "pg_locks WHERE pid = %1 AND NOT granted AND NOT (locktype = 'advisory' AND "
                                   "objid = 4901)) THEN RETURN NULL; END IF; PERFORM pg_sleep(0.025); END LOOP; "
                                   "RAISE EXCEPTION 'the carry-over ran beside the merge'; END $$")
                        .arg(pidLine.mid(4).toInt()));
            ExecSql(QStringLiteral("CREATE CONSTRAINT TRIGGER carry_gate AFTER INSERT ON %1 DEFERRABLE INITIALLY "
                                   "DEFERRED FOR EACH ROW WHEN (NEW.f_djh = '02R000000' AND NEW.f_dnxh = 1) EXECUTE "
                                   "FUNCTION carry_gate()")
                        .arg(CurTable("clrk")));
        }
        const TFileResult merged = MergePackage("02", In(), kBranchItems, start, end);
        if (server)
            ExecSql(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        QVERIFY2(merged.ok, qPrintable(merged.error));
        const QStringList out = Finish(*worker);
        QVERIFY2(out.contains(QStringLiteral("carried")), qPrintable(out.join(u'\n')));
        QCOMPARE(PeriodsFrom(first).size(), 2);
        CompareOpeningsWithLines(first);
    }

    // An opening-stock bill of the branch's store room is saved in the new
    // period while the branch's package for the closed period is merged,
    // and its workstation holds its commit until the merge waits for it:
    // the new period opens with the closed period's closing and the bill.
    void openingStockSavedWhileTheMergeFollows()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        const QString first = g_sCurPeriod;
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00001", 10, 20, 17}}), -1);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00001", 3, 9, 17}}), -1);
        const QString start = Day(0), end = Day(4), carry = Day(10);
        QVERIFY(CarryOver(first, NextPeriod(first, carry), carry).ok);

        auto worker = StartWorker(1, 0, QStringLiteral("opening"));
        const QString pidLine = ReadLine(*worker);
        QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
        const int pid = pidLine.mid(4).toInt();
        HoldCommitUntilWaited(pid, QStringLiteral("AFTER INSERT"), QStringLiteral("DEFERRABLE INITIALLY DEFERRED"),
                              QStringLiteral("NEW.f_djh = 'QC1'"), CurTable("clkccsh"));
        worker->write(QStringLiteral("QC1 %1 02 M00001 4 8\n").arg(Day(1)).toLatin1());
        QVERIFY(worker->waitForBytesWritten(10000));
        QVERIFY(SleepsInTheGate(pid));
        const TFileResult merged = MergePackage("02", In(), kBranchItems, start, end);
        QVERIFY2(merged.ok, qPrintable(merged.error));
        QCOMPARE(ReadLine(*worker), QStringLiteral("saved QC1"));
        const QString rest = EndInput(*worker);
        QVERIFY2(rest.isEmpty(), qPrintable(rest));
        CompareOpeningsWithLines(first);
        QCOMPARE(Sum(QStringLiteral("SELECT f_qcsl FROM %1 WHERE f_ckbm = '02' AND f_clbm = 'M00001'").arg(CurTable("clyhj"))),
                 14.0);
    }
};

PELLAM_DB_TEST(tst_MergeBesideWorkstations)
#include "tst_MergeBesideWorkstations.moc"
