// The database server restarts under open connections: the program's own,
// and those of workstations saving at that moment.
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WorkerProcesses.h"
#include "test_paths.h"

#include "dmd_DataModule.h"
#include "fun_BillSave.h"
#include "fun_DatabaseFailure.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_instore.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace PostingFixture;

namespace {

const QString kScript = QStringLiteral(PELLAM_SOURCE_DIR "/scripts/pg-test-server.sh");
const QString kWorker = QStringLiteral(PELLAM_BINARY_DIR "/tests/documents/posting_worker");

TInStoreRecords Bill(const QString &billNo)
{
    TInStoreRecords lines;
    for (const char *m : {"M1", "M2"}) {
        TInStoreRecord &r = lines.Add();
        r.BillNo = billNo;
        r.BillDate = QStringLiteral("20030112");
        r.StoreCode = QStringLiteral("01");
        r.MaterialCode = QString::fromLatin1(m);
        r.Qty = r.StandardQty = 3;
        r.Amount = 7.5;
    }
    return lines;
}

} // namespace

class tst_ServerRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A server of this suite's own: restarting the shared one would cut off
    // the suites running beside it.
    void initTestCase()
    {
        if (TestDatabase::Kind() != TDM::kServer)
            QSKIP("only the database server restarts");
        if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST")) {
            QVERIFY(!qEnvironmentVariableIsSet("PELLAM_REQUIRE_PG"));
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        }
        // Below /tmp itself: the server runs as its own user, who must reach it.
        m_dir = QStringLiteral("/tmp/pellam-restart-%1").arg(QCoreApplication::applicationPid());
        const QString out = Script(QStringLiteral("start"));
        QVERIFY2(out.startsWith(QStringLiteral("export ")), qPrintable(out));
        for (const QString &assignment : out.trimmed().mid(7).split(u' ', Qt::SkipEmptyParts)) {
            const QByteArray name = assignment.section(u'=', 0, 0).toLocal8Bit();
            m_shared.append({name, qgetenv(name.constData())});
            qputenv(name.constData(), assignment.section(u'=', 1).toUtf8());
        }
    }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"M1", "M2", "M3", "M4", "M5", "M6"});
    }
    void cleanupTestCase()
    {
        TestDatabase::CloseAndDrop();
        if (!m_dir.isEmpty())
            Script(QStringLiteral("stop"));
        // Suites run after this one in the same process use the shared server.
        for (const auto &[name, value] : std::as_const(m_shared))
            qputenv(name.constData(), value);
    }

    // The connection the server dropped is opened again by the next save,
    // which succeeds; a single statement meeting the dropped connection says
    // so, and the one after it works again.
    void saveAfterARestartSucceeds()
    {
        QCOMPARE(SaveInStoreBill(Bill(QStringLiteral("R1")), false, QString()), -1);
        QVERIFY(Restart());
        QCOMPARE(SaveInStoreBill(Bill(QStringLiteral("R2")), false, QString()), -1);

        QVERIFY(Restart());
        try {
            SelectValue(QStringLiteral("SELECT 1"));
            QFAIL("a statement on the dropped connection succeeded");
        } catch (const EConnectionLost &e) {
            QCOMPARE(e.Text(), kConnectionLostText);
        }
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1")
                                 .arg(CurTable(QStringLiteral("clrk"))))
                     .toInt(),
                 2);
        const QStringList diffs = TotalsDifferFromBills(2);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // The session the server ended is opened anew with the bound on its
    // waits: behind a table another workstation holds longer than that, a
    // statement of the new session is told busy within the bound.
    void reopenedSessionBoundsItsWaits()
    {
        QVERIFY2(TestDatabase::EndServerSessions().isEmpty(), "the sessions did not end");
        try {
            SelectValue(QStringLiteral("SELECT 1"));
            QFAIL("a statement on the ended session succeeded");
        } catch (const EConnectionLost &) {
        }
        const QString table = CurTable(QStringLiteral("clrk"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);

        auto holder = WorkerProcesses::StartWorker(1, 0, QStringLiteral("lock:%1:30").arg(table));
        QVERIFY(WorkerProcesses::ReadLine(*holder).startsWith(QStringLiteral("pid ")));
        QCOMPARE(WorkerProcesses::ReadLine(*holder), QStringLiteral("held"));
        QElapsedTimer waited;
        waited.start();
        QString failure;
        try {
            SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        } catch (const EDatabaseError &e) {
            failure = e.Text();
        }
        const qint64 elapsed = waited.elapsed();
        holder->closeWriteChannel();
        QVERIFY(WorkerProcesses::Finish(*holder).contains(QStringLiteral("released")));
        QVERIFY2(IsDatabaseBusyFailure(failure), qPrintable(failure));
        QVERIFY2(elapsed < SqlDialect::kLockWaitMs + 5000, qPrintable(QString::number(elapsed)));
    }

    // Two workstations save, edit and delete while the server restarts: each
    // save cut off is either whole or absent, and they go on once it is back.
    void savesCutOffByARestartAreWholeOrAbsent()
    {
        const int operations = 60;
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 1; w <= 2; ++w) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(kWorker, {QStringLiteral("pg"), DM.g_conn.databaseName(), QString::number(w),
                               QString::number(operations)});
            workers.push_back(std::move(p));
        }
        QProcess &first = *workers.front();
        QByteArray seen;
        while (!seen.contains("saved 15\n") && first.waitForReadyRead(60000))
            seen += first.readAll();
        QVERIFY(Restart());
        for (auto &p : workers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            seen += p->readAll();
        }
        QVERIFY2(seen.contains(QStringLiteral("saved %1\ndone").arg(operations).toLatin1()),
                 seen.right(200).constData());
        // This process's own connection went too: the first statement says so.
        try {
            SelectValue(QStringLiteral("SELECT 1"));
        } catch (const EConnectionLost &) {
        }
        QCOMPARE(
            SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE f_scbz = '0'")
                            .arg(CurTable(QStringLiteral("clrk"))))
                .toInt(),
            2 * operations / 2);
        const QStringList diffs = TotalsDifferFromBills(5);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // A save the server cuts off while it waits for a lock (the server's
    // "terminating connection due to administrator command") says the
    // connection is lost, not which table it was writing; the next one
    // goes through.
    void aSaveCutOffMidwayReportsTheLostConnection()
    {
        const QString table = CurTable(QStringLiteral("clyhj"));
        const QString database = DM.g_conn.databaseName();
        std::atomic<int> stage{0}; // 1 locked, 2 cut off, -1 failed
        std::thread other([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cutter"));
                db.setHostName(qEnvironmentVariable("PELLAM_TEST_PG_HOST"));
                db.setPort(qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT"));
                db.setUserName(qEnvironmentVariable("PELLAM_TEST_PG_USER", QStringLiteral("postgres")));
                db.setDatabaseName(database);
                QSqlQuery q(db);
                if (!db.open() || !q.exec(QStringLiteral("BEGIN")) ||
                    !q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table))) {
                    stage = -1;
                } else {
                    stage = 1;
                    // The save waits for the lock: the server ends its session.
                    for (int i = 0; i < 500 && stage == 1; ++i) {
                        q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                              "WHERE datname = current_database() AND wait_event_type = 'Lock' "
                                              "AND pid <> pg_backend_pid()"));
                        if (q.next() && q.value(0).toBool())
                            stage = 2;
                        else
                            QThread::msleep(20);
                    }
                    q.exec(QStringLiteral("ROLLBACK"));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("cutter"));
        });
        QVERIFY(QTest::qWaitFor([&] { return stage != 0; }, 10000));
        const int step = SaveInStoreBill(Bill(QStringLiteral("C1")), false, QString());
        other.join();
        QCOMPARE(stage.load(), 2);
        QCOMPARE(step, kStepConnectionLost);
        QCOMPARE(SaveRefusalMessage(step), kConnectionLostText);
        QCOMPARE(SaveInStoreBill(Bill(QStringLiteral("C2")), false, QString()), -1);
        const QStringList diffs = TotalsDifferFromBills(2);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // Saves go on while the server restarts three times: each one either
    // goes through or says the connection was lost, never a table step.
    void everySaveARestartCutsOffSaysSo()
    {
        int saved = 0, lost = 0, n = 0;
        QStringList others;
        for (int restart = 0; restart < 3; ++restart) {
            QProcess p;
            p.start(QStringLiteral("bash"), {kScript, QStringLiteral("restart"), m_dir});
            QVERIFY(p.waitForStarted());
            while (p.state() != QProcess::NotRunning) {
                const int step = SaveInStoreBill(Bill(QStringLiteral("S%1").arg(++n)), false, QString());
                if (step == -1)
                    ++saved;
                else if (step == kStepConnectionLost)
                    ++lost;
                else
                    others << QStringLiteral("S%1: %2 %3").arg(n).arg(step).arg(LastDatabaseFailure());
                p.waitForFinished(0);
            }
            QCOMPARE(p.exitCode(), 0);
        }
        QVERIFY2(others.isEmpty(), qPrintable(others.join('\n')));
        QVERIFY(lost > 0);
        QVERIFY(SaveInStoreBill(Bill(QStringLiteral("S0")), false, QString()) == -1);
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1")
                                 .arg(CurTable(QStringLiteral("clrk"))))
                     .toInt(),
                 saved + 1);
        const QStringList diffs = TotalsDifferFromBills(2);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

private:
    QString Script(const QString &command)
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {kScript, command, m_dir});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return QString::fromLocal8Bit(p.readAllStandardError());
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    bool Restart()
    {
        const QString out = Script(QStringLiteral("restart"));
        if (!out.isEmpty())
            qWarning("%s", qPrintable(out));
        return out.isEmpty();
    }

    QString m_dir;
    QList<QPair<QByteArray, QByteArray>> m_shared; // the shared server's settings
};

PELLAM_DB_TEST(tst_ServerRestart)
#include "tst_ServerRestart.moc"
