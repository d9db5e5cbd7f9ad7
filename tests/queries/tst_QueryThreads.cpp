// The connections of the query threads: a cancelled statement stops on the
// database, a session that the server ended is made again, and the server
// counts them as this computer's.
#include "StatFixture.h"
#include "TestRegistry.h"
#include "WindowChecks.h"

#include "cls_QueryRunner.h"
#include "dmd_DataModule.h"
#include "fun_CarryOver.h"
#include "fun_Prompt.h"
#include "fun_SqlDialect.h"
#include "fun_DatabaseFailure.h"
#include "fun_QueryDescriptions.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_QueriesWindows.h"
#include "gui_QueryConditionDialog.h"
#include "gui_QueryResultWindow.h"
#include "gui_ResultGrid.h"
#include "gui_StatWindow.h"
#include "gui_StatWindows.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlError>
#include <QtTest>
#include <QtWidgets>

using namespace StatFixture;

namespace {

std::vector<TLine> Lines()
{
    auto l = [](TKind k, const char *bill, const char *date, const char *store, const char *mat,
                double q, double a) {
        return TLine{k, bill, date, store, "", mat, q, a};
    };
    return {l(TKind::Opening, "", "20030101", "01", "0101", 10, 100),
            l(TKind::In, "R1", "20030105", "01", "0101", 5, 50),
            l(TKind::Out, "C1", "20030120", "01", "0101", 2, 20),
            l(TKind::In, "R2", "20030203", "01", "0101", 4, 44)};
}

bool Server()
{
    return DM.Kind() == TDM::kServer;
}

// Statements on a connection of the test's own to the program's database.
QSqlQuery OnOwnConnection(const QString &sql)
{
    const QString name = QStringLiteral("test-side");
    if (!QSqlDatabase::contains(name))
        QSqlDatabase::cloneDatabase(DM.g_conn, name);
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.databaseName() != DM.g_conn.databaseName()) {
        db.close();
        db.setDatabaseName(DM.g_conn.databaseName());
    }
    if (!db.isOpen())
        db.open();
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    return q;
}

// The program's other sessions on the server.
int OtherSessions()
{
    QSqlQuery q = OnOwnConnection(QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
        "AND backend_type = 'client backend' AND pid <> pg_backend_pid()"));
    return q.next() ? q.value(0).toInt() : -1;
}

// The sessions of this database other than the program's, the test's and
// the one asking: the query threads'.
QString QueryThreadSessions(int programSession, int testSession)
{
    return QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() "
                          "AND backend_type = 'client backend' AND pid <> pg_backend_pid() "
                          "AND pid NOT IN (%1, %2)")
        .arg(programSession)
        .arg(testSession);
}

// Asked on a connection of its own: a transaction sees the server's
// sessions as they were at its first look.
int SessionCount(const QString &from)
{
    return TestDatabase::ServerValue(QStringLiteral("SELECT count(*) ") + from).toInt();
}

// The server ends every session of the program (as a restart does).
void EndEverySession()
{
    OnOwnConnection(QStringLiteral(
        "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

const char kProbe[] = "pellam_cancel_probe";

// A statement that reads the database and returns its one row only after
// minutes, as a grouped report over a large database does.
QString LongStatement()
{
    if (Server())
        return QStringLiteral("SELECT pg_sleep(600) AS %1").arg(QLatin1String(kProbe));
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                          "WHERE x < 1000000000000) "
                          "SELECT count(*) AS %1 FROM c WHERE x < (SELECT count(*) FROM tbxtjzq)")
        .arg(QLatin1String(kProbe));
}

// True while the long statement runs. The server lists it; on the desktop
// file its snapshot holds back the log: a write after it began cannot be
// checkpointed into the file until the statement ends.
bool LongStatementRuns()
{
    if (Server()) {
        QSqlQuery q = OnOwnConnection(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                           "AND query LIKE '%%1%' AND pid <> pg_backend_pid()")
                .arg(QLatin1String(kProbe)));
        return q.next() && q.value(0).toInt() > 0;
    }
    ExecSql(QStringLiteral("INSERT INTO probe (x) VALUES (1)"));
    QSqlQuery q = ExecSql(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    return q.next() && q.value(2).toInt() < q.value(1).toInt();
}

} // namespace

class tst_QueryThreads : public QObject
{
    Q_OBJECT
    std::unique_ptr<QMdiArea> m_area;

    // The report window once the run it started has ended.
    TStatWindow *StatDone()
    {
        auto *w = qobject_cast<TStatWindow *>(FormVariable(QStringLiteral("TfrmJCCStat")));
        if (w && w->IsRunning()) {
            QSignalSpy done(w, &TStatWindow::statisticsDone);
            done.wait(20000);
        }
        return w;
    }


    // "查询" of the report over January and February, as the operator does it.
    static QStringList RepeatStatistics(TStatWindow *w)
    {
        // A try that failed before its dialog leaves no script for the next.
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>("edtBeginDate")->setText("2003.01.01");
            d.findChild<QLineEdit *>("edtEndDate")->setText("2003.02.28");
            d.findChild<QPushButton *>("btnOk")->click();
        });
        w->sgdview->Close();
        QSignalSpy done(w, &TStatWindow::statisticsDone);
        w->findChild<QAction *>("btnSearch")->trigger();
        if (w->IsRunning())
            done.wait(20000);
        return ShownTexts();
    }

    // "条件" of the stock-in query over the year.
    static QStringList RepeatQuery(TQueryResultWindow *w)
    {
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::QueueScript([](QDialog &d) {
            static_cast<TQueryConditionDialog &>(d).SetDates("2003.01.01", "2003.12.31");
            static_cast<TQueryConditionDialog &>(d).btnOkClick();
        });
        w->sgdview->Close();
        QSignalSpy done(w, &TQueryResultWindow::queryDone);
        w->findChild<QAction *>("btnsearch")->trigger();
        if (w->IsRunning())
            done.wait(20000);
        return ShownTexts();
    }

private Q_SLOTS:
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        RegisterCoreLaunchers();
        RegisterStatWindows();
        RegisterQueriesWindows();
    }
    void init()
    {
        const QString e = StatFixture::Open();
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        Write(Lines());
        g_sOperatorCode = QStringLiteral("ADMIN");
        g_sOperatorName = QStringLiteral("测试员");
        Prompt::ClearShown();
        DialogRunner::Clear();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1000, 700);
        m_area->show();
        SetMdiArea(m_area.get());
    }
    void cleanup()
    {
        if (m_area)
            m_area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMdiArea(nullptr);
        m_area.reset();
        QSqlDatabase::database(QStringLiteral("test-side"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("test-side"));
        TestDatabase::CloseAndDrop();
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        SetTestNow({});
    }

    // "取消" stops the statement on the database, not only the waiting for
    // it; the next run starts and ends at once.
    void cancelStopsTheStatement()
    {
        if (!Server())
            ExecSql(QStringLiteral("CREATE TABLE probe (x integer)"));
        TQueryRunner runner;
        QSignalSpy done(&runner, &TQueryRunner::finished);
        runner.Start(LongStatement(), {}, TQueryRunner::WholeResult);
        QTRY_VERIFY_WITH_TIMEOUT(LongStatementRuns(), 30000);
        runner.Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!LongStatementRuns(), 20000);
        // The thread whose statement stopped is idle again and its
        // connection sound: the runs after go to it or to another.
        for (int i = 0; i < 3; ++i) {
            runner.Start(QStringLiteral("SELECT f_jzq FROM tbxtjzq ORDER BY f_jzq"), {},
                         TQueryRunner::WholeResult);
            QVERIFY(done.wait(20000));
            QCOMPARE(done.takeFirst().at(0).toString(), QString());
            QCOMPARE(runner.TakeResult().RowCount(), qsizetype(3));
        }
        QCOMPARE(done.size(), 0);
    }

    // A query thread's server session compiles no statement to machine
    // code: that compilation does not look for a cancel, so a report
    // cancelled during it kept the server busy for a second and more. Also
    // on a session made afresh after the server ended the first one.
    void queryThreadSessionCompilesNothing()
    {
        if (!Server())
            QSKIP("a server setting");
        TQueryRunner runner;
        QSignalSpy done(&runner, &TQueryRunner::finished);
        const QString sql = QStringLiteral("SELECT current_setting('jit') AS jit");
        for (int i = 0; i < 2; ++i) {
            if (i == 1)
                EndEverySession();
            runner.Start(sql, {}, TQueryRunner::WholeResult);
            QVERIFY(done.wait(20000));
            QCOMPARE(done.takeFirst().at(0).toString(), QString());
            const TResultTable rows = runner.TakeResult();
            QCOMPARE(rows.RowCount(), qsizetype(1));
            QCOMPARE(rows.Text(0, 0), QStringLiteral("off"));
        }
    }

    // With every session of the program ended on the server (a restart),
    // repeating a query or a report works: the first try may tell the lost
    // connection, the next one shows the rows. A window whose thread kept
    // its session's copy works at once once the program has reconnected.
    void sessionsEndedOnTheServer()
    {
        if (!Server())
            QSKIP("the desktop file has no sessions to end");
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>("edtBeginDate")->setText("2003.01.01");
            d.findChild<QLineEdit *>("edtEndDate")->setText("2003.02.28");
            d.findChild<QPushButton *>("btnOk")->click();
        });
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *stat = StatDone();
        QVERIFY(stat);
        TQueryResultWindow *query = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.12.31");
        QVERIFY(query);
        const qsizetype statRows = stat->sgdview->Model()->rowCount();
        const qsizetype queryRows = query->sgdview->Model()->rowCount();
        QCOMPARE(statRows, 1);
        QCOMPARE(queryRows, 2);
        QVERIFY(Prompt::Shown().isEmpty());

        for (const bool queryFirst : {true, false}) {
            QVERIFY(OtherSessions() >= 2); // the program's and a query thread's
            EndEverySession();
            QCOMPARE(OtherSessions(), 0);
            const auto first = [&] { return queryFirst ? RepeatQuery(query) : RepeatStatistics(stat); };
            const auto second = [&] { return queryFirst ? RepeatStatistics(stat) : RepeatQuery(query); };
            const QStringList told = first();
            QVERIFY2(told.isEmpty() || told == QStringList{kConnectionLostText},
                     qPrintable(told.join(u'|')));
            if (!told.isEmpty())
                QCOMPARE(first(), QStringList());
            QCOMPARE(second(), QStringList());
            QCOMPARE(stat->sgdview->Model()->rowCount(), statRows);
            QCOMPARE(query->sgdview->Model()->rowCount(), queryRows);
        }
    }

    // The server ends the query threads' sessions only (an administrator):
    // the program's own goes on. The next run makes its thread's session
    // anew and shows its rows; nothing is said.
    void queryThreadSessionEndedOnTheServer()
    {
        if (!Server())
            QSKIP("the desktop file has no sessions to end");
        TQueryResultWindow *query = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.12.31");
        QVERIFY(query);
        QCOMPARE(query->sgdview->Model()->rowCount(), 2);
        const int programSession = SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        QSqlQuery testSession = OnOwnConnection(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(testSession.next());
        const QString threadSessions = QueryThreadSessions(programSession, testSession.value(0).toInt());

        // Every query thread takes a session of this database: runs that
        // wait together on a lock of the test's hold one thread each, more of
        // them than this process has threads.
        constexpr int kRuns = 8;
        QVERIFY(!OnOwnConnection(QStringLiteral("BEGIN")).lastError().isValid());
        OnOwnConnection(QStringLiteral("LOCK TABLE tbxtjzq IN ACCESS EXCLUSIVE MODE"));
        std::vector<std::unique_ptr<TQueryRunner>> runners;
        std::vector<std::unique_ptr<QSignalSpy>> ended;
        for (int i = 0; i < kRuns; ++i) {
            runners.push_back(std::make_unique<TQueryRunner>());
            ended.push_back(std::make_unique<QSignalSpy>(runners.back().get(), &TQueryRunner::finished));
            runners.back()->Start(QStringLiteral("SELECT f_jzq FROM tbxtjzq"), {}, TQueryRunner::WholeResult);
        }
        QTRY_COMPARE_WITH_TIMEOUT(SessionCount(threadSessions + QStringLiteral(" AND wait_event_type = 'Lock'")),
                                  kRuns, 20000);
        OnOwnConnection(QStringLiteral("COMMIT"));
        for (int i = 0; i < kRuns; ++i) {
            QVERIFY(ended[size_t(i)]->size() == 1 || ended[size_t(i)]->wait(20000));
            QCOMPARE(ended[size_t(i)]->at(0).at(0).toString(), QString());
        }

        QCOMPARE(TestDatabase::ServerExec(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) ") + threadSessions),
                 QString());
        QTRY_COMPARE_WITH_TIMEOUT(SessionCount(threadSessions), 0, 20000);
        QCOMPARE(SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toInt(), programSession);

        QCOMPARE(RepeatQuery(query), QStringList());
        QCOMPARE(query->sgdview->Model()->rowCount(), 2);
    }

    // Behind a table another workstation holds longer than the bound, a
    // query thread's statement ends at the bound as the program connection's
    // does, and the window tells it in the busy box.
    void queryBehindAHeldTableIsToldBusyWithinTheBound()
    {
        if (!Server())
            QSKIP("a read of the desktop file does not wait for its writers");
        QVERIFY(!OnOwnConnection(QStringLiteral("BEGIN")).lastError().isValid());
        QVERIFY(!OnOwnConnection(QStringLiteral("LOCK TABLE tbxtjzq IN ACCESS EXCLUSIVE MODE"))
                     .lastError()
                     .isValid());
        TQueryRunner runner;
        QSignalSpy ended(&runner, &TQueryRunner::finished);
        QElapsedTimer waited;
        waited.start();
        runner.Start(QStringLiteral("SELECT f_jzq FROM tbxtjzq"), {}, TQueryRunner::WholeResult);
        const bool done = ended.wait(SqlDialect::kLockWaitMs + 20000);
        const qint64 elapsed = waited.elapsed();
        OnOwnConnection(QStringLiteral("COMMIT"));
        QVERIFY(done || ended.wait(20000));
        const QString error = ended.at(0).at(0).toString();
        QVERIFY2(IsDatabaseBusyFailure(error), qPrintable(error));
        QVERIFY2(elapsed < SqlDialect::kLockWaitMs + 5000, qPrintable(QString::number(elapsed)));
        Prompt::ClearShown();
        Prompt::Message(RunFailureText(error, QStringLiteral("查询出错")), QStringLiteral("提示"),
                        Prompt::Icon::Warning);
        const Prompt::TShown busy = DatabaseBusyNotice();
        QCOMPARE(Prompt::Shown().at(0).text, busy.text);
        QCOMPARE(int(Prompt::Shown().at(0).icon), int(busy.icon));
        Prompt::ClearShown();
    }

    // A report leaves its thread's session open; the carry-over's look for
    // other computers on the server does not take it for one.
    void queryThreadsAreThisComputer()
    {
        if (!Server())
            QSKIP("the desktop file has no sessions");
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QPushButton *>("btnOk")->click();
        });
        RunLauncher("OpenJCCStat", "0401");
        QVERIFY(StatDone());
        QVERIFY(OtherSessions() >= 2);
        QCOMPARE(OtherHosts(), QStringList());
        QVERIFY(CheckOtherHosts(BoxPrompter()));
        QCOMPARE(ShownTexts(), QStringList());
    }
};

PELLAM_DB_TEST(tst_QueryThreads)
#include "tst_QueryThreads.moc"
