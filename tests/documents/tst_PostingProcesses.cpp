#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "test_paths.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QProcess>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace PostingFixture;

namespace {

const QString kWorker = QStringLiteral(PELLAM_BINARY_DIR "/tests/documents/posting_worker");

std::unique_ptr<QProcess> StartWorker(int worker, int operations)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(kWorker, {TestDatabase::KindName(), DM.g_conn.databaseName(), QString::number(worker),
                       QString::number(operations)});
    return p;
}

// The worker's next output line; empty when it ended without one.
QString ReadLine(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(60000))
            return QString();
    return QString::fromLatin1(p.readLine()).trimmed();
}

// Waits until the statement yields a non-zero count; false when that never
// happens within a minute.
bool WaitFor(const QString &sql, const QVariantList &params)
{
    for (int i = 0; i < 6000; ++i) {
        if (SelectValue(sql, params).toInt() != 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class tst_PostingProcesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"M1", "M2", "M3", "M4", "M5", "M6"});
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Four workstations save, edit and delete bills over the same keys at once.
    void concurrentWorkersKeepTotalsEqualToBills()
    {
        const int operations = 60;
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 1; w <= 4; ++w)
            workers.push_back(StartWorker(w, operations));
        for (auto &p : workers) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            const QString out = QString::fromLatin1(p->readAll());
            // Every save took its row locks in the one order: none was a
            // deadlock victim (nor timed out on the file lock) and retried.
            QVERIFY2(out.endsWith(QStringLiteral("saved %1\ndone 0\n").arg(operations)),
                     qPrintable(out.right(200)));
        }
        // Per ten operations a worker leaves five stock-in bills (one of them
        // edited) and two live stock-out bills (the third deleted).
        QCOMPARE(
            SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE f_scbz = '0'")
                            .arg(CurTable("clrk")))
                .toInt(),
            4 * operations / 2);
        QCOMPARE(
            SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE f_scbz = '0'")
                            .arg(CurTable("clck")))
                .toInt(),
            4 * operations / 5);
        const QStringList diffs = TotalsDifferFromBills(5);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // A workstation killed in the middle of a save leaves no part of that bill.
    void killedSaveLeavesNoPartOfTheBill()
    {
        if (DM.Kind() == TDM::kServer) {
            // Hold the period totals so that the save stops inside step 2,
            // after its lines, the latest prices and the daily totals are written.
            const QStringList before = Snapshot();
            QVERIFY(DM.g_conn.transaction());
            ExecSql(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(CurTable("clyhj")));
            auto worker = StartWorker(1, 1);
            const QString pidLine = ReadLine(*worker);
            QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
            const int pid = pidLine.mid(4).toInt();
            QVERIFY(WaitFor(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT "
                                           "granted AND relation = ?::regclass"),
                            {pid, CurTable("clyhj")}));
            worker->kill();
            QVERIFY(worker->waitForFinished(60000));
            DM.g_conn.rollback();
            // The server ends the session of the dead workstation, without commit.
            QVERIFY(WaitFor(QStringLiteral("SELECT CASE WHEN COUNT(*) = 0 THEN 1 ELSE 0 END FROM "
                                           "pg_stat_activity WHERE pid = ?"),
                            {pid}));
            QCOMPARE(Snapshot(), before);
            return;
        }
        // The database file: killed at whatever point of its loop the worker
        // has reached, which is nearly always inside a save.
        auto worker = StartWorker(1, 1000000);
        QString line;
        do
            line = ReadLine(*worker);
        while (!line.isEmpty() && line != u"saved 30");
        QCOMPARE(line, QStringLiteral("saved 30"));
        worker->kill();
        QVERIFY(worker->waitForFinished(60000));
        const QStringList diffs = TotalsDifferFromBills(5);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
        QVERIFY(
            SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clrk"))).toInt() >=
            5 * 15);
    }
};

PELLAM_DB_TEST(tst_PostingProcesses)
#include "tst_PostingProcesses.moc"
