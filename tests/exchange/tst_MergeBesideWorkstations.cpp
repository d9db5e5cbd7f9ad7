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

#include <QDir>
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

} // namespace

class tst_MergeBesideWorkstations : public QObject, public TPackageFolders
{
    Q_OBJECT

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
    // victim, and the totals hold what the lines hold.
    void mergeBesideSavingWorkstations()
    {
        const int lines = DM.Kind() == TDM::kServer ? 1500 : 300;
        SeedBranch("02", lines);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        const int batch = MergeBatchLines();
        SetMergeBatchLines(100);
        const QString mode = QStringLiteral("period:%1-%2:M0000").arg(Day(0), Day(4));
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= 6; ++w)
            running.push_back(StartWorker(w, 300, mode));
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
            QStringList log;
            const TFileResult merged =
                MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; });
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
        QCOMPARE(saved, 6 * 300);
        CompareTotalsWithLines();
    }
};

PELLAM_DB_TEST(tst_MergeBesideWorkstations)
#include "tst_MergeBesideWorkstations.moc"
