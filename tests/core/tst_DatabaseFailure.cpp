/*
 * Checks how raw database error texts become what the user sees: a named cause, the wording of a
 * box, a verdict on whether the connection is lost, and the title and icon of the box. One test
 * provokes genuine SQLite errors through a helper that runs a statement on a short-lived
 * connection and returns the driver's text; the others start from literal texts or thrown
 * exceptions. The box tests read back the list that Prompt keeps of shown boxes. That list is
 * shared state, so they clear it before showing anything.
 */
#include "RecordingPrompter.h"
#include "TestRegistry.h"

#include "fun_DatabaseFailure.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text SQLite gives for sql on a connection to file, as EDatabaseError
// carries it.
QString Failure(const QString &file, const QString &sql, const QString &options = QString(),
                const QString &before = QString())
{
    QString text;
    {
        // The connection name is fixed, which works because it is removed again before the
        // function returns. The inner block matters: db and q must be destroyed before
        // removeDatabase() runs, otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("failure"));
        db.setDatabaseName(file);
        // Connect options have to be set before open(); Qt does not apply them to a connection
        // that is already open.
        db.setConnectOptions(options);
        if (!db.open()) {
            // A connection that cannot be opened yields its error in the same way as a failing
            // statement, so callers need not know which of the two failed.
            text = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!before.isEmpty())
                q.exec(before);
            // A statement that succeeds leaves text empty, and the test relies on that to tell
            // success from failure.
            if (!q.exec(sql))
                text = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("failure"));
    return text;
}

} // namespace

// The temporary folder belongs to the test object, so the database files made by one step stay
// available to the next and vanish with the object.
class tst_DatabaseFailure : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Failures made for real on SQLite files: each is named in Chinese, with
    // the database's text kept as detail.
    void realFailuresAreNamed()
    {
        const QString file = m_dir.filePath("a.db");
        // Creates the table and at the same time checks that success gives an empty text. Without
        // the table the INSERTs below would fail because t does not exist, not because of the
        // access mode or the lock.
        QCOMPARE(Failure(file, "CREATE TABLE t (a INTEGER)"), QString());

        // Read-only.
        QString text = Failure(file, "INSERT INTO t VALUES (1)", "QSQLITE_OPEN_READONLY");
        QCOMPARE(DatabaseFailureCause(text), QStringLiteral("数据库文件只读"));

        // Held by another workstation.
        {
            // The holder needs its own connection name because Failure() opens a second connection
            // while this one is still alive.
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(file);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            // BEGIN EXCLUSIVE takes the lock at once. A plain BEGIN would put off locking until
            // the first access, and the INSERT from the other connection would go through.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            // With a busy timeout of 0 the INSERT fails immediately instead of waiting out the
            // driver's default timeout.
            text = Failure(file, "INSERT INTO t VALUES (1)", "QSQLITE_BUSY_TIMEOUT=0");
            q.exec("ROLLBACK");
            holder.close();
        }
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(DatabaseFailureCause(text), QStringLiteral("数据库正被其他工作站使用，请稍后重试"));

        // Damaged header.
        const QString damaged = m_dir.filePath("damaged.db");
        {
            // The block closes the file when f goes out of scope, so the bytes are on disk before
            // SQLite reads them.
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        // SQLite does not look at the header when it opens a file, so reading sqlite_master is
        // what brings the error out. 8192 bytes of 'x' do not start with SQLite's header string.
        text = Failure(damaged, "SELECT * FROM sqlite_master");
        QCOMPARE(DatabaseFailureCause(text), QStringLiteral("数据库文件已损坏"));

        // A folder that does not exist.
        text = Failure(m_dir.filePath("none/x.db"), "SELECT 1");
        // SQLite creates a file that is absent but not its folder, so here open() itself fails and
        // the text comes from the connection, not from a query.
        QCOMPARE(DatabaseFailureCause(text), QStringLiteral("无法打开数据库文件：文件夹不存在或不可写入"));
    }

    void boxTexts_data()
    {
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("box");
        // A recognised cause comes first, then a blank line, then the untouched database text. The
        // driver's ending "Unable to fetch row" shows that the cause is found within a longer
        // text, not by comparing the whole of it.
        QTest::newRow("disk full") << "database or disk is full Unable to fetch row"
                                   << "磁盘空间不足\n\n数据库信息：database or disk is full Unable to fetch row";
        // An English text with no known cause still gets a Chinese heading, and the original stays
        // readable as detail.
        QTest::newRow("unknown English") << "no such column: f_x"
                                         << "数据库操作失败\n\n数据库信息：no such column: f_x";
        // A message already in Chinese is shown as it is, with neither heading nor detail line.
        QTest::newRow("the program's own text") << "会计期间代码无效" << "会计期间代码无效";
    }
    void boxTexts()
    {
        QFETCH(QString, databaseText);
        QFETCH(QString, box);
        QCOMPARE(DatabaseErrorBoxText(databaseText), box);
    }

    // The server's words for a connection it dropped or is dropping, as the
    // driver hands them over (the state in brackets), mean a lost
    // connection; a statement's own faults do not.
    void connectionLossTexts_data()
    {
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<bool>("lost");
        QTest::newRow("administrator") << "FATAL:  terminating connection due to administrator command\n(57P01) "
                                          "QPSQL: Unable to create query" << true;
        QTest::newRow("shutting down") << "FATAL:  the database system is shutting down\n(57P03) QPSQL: Unable to "
                                          "prepare statement" << true;
        // This row carries no state in brackets, so the wording alone has to be enough.
        QTest::newRow("starting up") << "FATAL:  the database system is starting up QPSQL: Unable to connect" << true;
        QTest::newRow("crash") << "WARNING:  terminating connection because of crash of another server process "
                                  "(57P02)" << true;
        // Here the state follows the message directly, without a line break, while other rows have
        // one in between. Both layouts must be recognised.
        QTest::newRow("connection exception state") << "ERROR:  connection failure(08006) QPSQL: Unable to create "
                                                       "query" << true;
        QTest::newRow("closed socket") << "server closed the connection unexpectedly\n\tThis probably means the "
                                          "server terminated abnormally" << true;
        QTest::newRow("no connection") << "no connection to the server\n QPSQL: Unable to create query" << true;
        // The ending "Unable to create query" also occurs in rows that do mean a lost connection,
        // so it must not decide the matter.
        QTest::newRow("duplicate key") << "ERROR:  duplicate key value violates unique constraint \"pk\"\n(23505) "
                                          "QPSQL: Unable to create query" << false;
        QTest::newRow("deadlock") << "ERROR:  deadlock detected\n(40P01) QPSQL: Unable to create query" << false;
        // The bracketed number is part of a quoted input value and is followed by more text. It
        // must not be taken for the state the driver adds.
        QTest::newRow("number in a text") << "ERROR:  invalid input syntax for type integer: \"(08001)\"x" << false;
        QTest::newRow("desktop") << "database is locked Unable to fetch row" << false;
    }
    void connectionLossTexts()
    {
        QFETCH(QString, databaseText);
        QFETCH(bool, lost);
        QCOMPARE(IsConnectionLossFailure(databaseText), lost);
    }

    // A step message gets the cause of the failure raised last.
    void stepMessagesGetTheLastCause()
    {
        // The handler passes nothing on: throwing the exception is enough for
        // LastDatabaseFailure() to return its text afterwards.
        try {
            throw EDatabaseError(QStringLiteral("database is locked"));
        } catch (const EDatabaseError &) {
        }
        QCOMPARE(WithDatabaseCause(QStringLiteral("保存到货物入库表时出错"), LastDatabaseFailure()),
                 QStringLiteral("保存到货物入库表时出错：数据库正被其他工作站使用，请稍后重试\n\n"
                                "数据库信息：database is locked"));
        // With no failure text the step message comes back unchanged, without a colon or a detail
        // part.
        QCOMPARE(WithDatabaseCause(QStringLiteral("数据写库错误"), QString()), QStringLiteral("数据写库错误"));
    }

    // A box whose title names its kind has that kind's icon wherever it is
    // shown: through the boxes and through any prompter a unit is handed
    // (here the recording one). "没有数据，无法保存！" titled "错误" shows
    // the error icon, not the information icon.
    void titleNamesTheIcon_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        using I = Prompt::Icon;
        // In the first four rows the title overrules the icon asked for: "错误" asked as Information
        // is shown as Error. "提示" and an ordinary caption keep the icon asked for, and so does a
        // question, even under "错误".
        QTest::newRow("error told as information") << "错误" << int(I::Information) << int(I::Error);
        QTest::newRow("error told as a warning") << "错误" << int(I::Warning) << int(I::Error);
        QTest::newRow("fatal") << "致命错误" << int(I::Information) << int(I::Error);
        QTest::newRow("warning told as information") << "警告" << int(I::Information) << int(I::Warning);
        QTest::newRow("a notice informs") << "提示" << int(I::Information) << int(I::Information);
        QTest::newRow("a notice may warn") << "提示" << int(I::Warning) << int(I::Warning);
        QTest::newRow("a question under 错误") << "错误" << int(I::Question) << int(I::Question);
        QTest::newRow("a window's caption") << "货物档案" << int(I::Warning) << int(I::Warning);
    }
    void titleNamesTheIcon()
    {
        QFETCH(QString, title);
        QFETCH(int, asked);
        QFETCH(int, shown);
        const QString text = QStringLiteral("没有数据，无法保存！");
        Prompt::ClearShown();
        TRecordingPrompter recording;
        for (const TPrompter &p : {BoxPrompter(), recording.Prompter()}) {
            if (asked == int(Prompt::Icon::Question))
                p.Ask(text, title, Prompt::Buttons::YesNo, Prompt::Answer::No, Prompt::Icon(asked));
            else
                p.Message(text, title, Prompt::Icon(asked));
        }
        Prompt::Message(text, title, Prompt::Icon(asked));
        // The same box has gone out three ways. BoxPrompter() and the direct Prompt::Message()
        // each add to Prompt's list, which makes 2, and the recording prompter keeps its own list
        // of 1.
        QCOMPARE(Prompt::Shown().size(), 2);
        QCOMPARE(recording.shown.size(), 1);
        for (const Prompt::TShown &box : {Prompt::Shown().at(0), Prompt::Shown().at(1), recording.shown.at(0)}) {
            QCOMPARE(box.title, title);
            QCOMPARE(int(box.icon), shown);
        }
    }

    // A failure of waiting for another workstation is one box wherever it
    // comes up: a window slot's guard shows it as the entry windows and the
    // browsers do, whatever title the slot gives its other failures.
    void busyFailureIsOneBox()
    {
        const Prompt::TShown busy = DatabaseBusyNotice();
        QCOMPARE(busy.text, QStringLiteral("数据库正被其他工作站使用，请稍后重试"));
        QCOMPARE(busy.title, QStringLiteral("提示"));
        QCOMPARE(int(busy.icon), int(Prompt::Icon::Information));
        // A deadlock reported by the server counts as waiting for another workstation, just like
        // SQLite's lock message.
        for (const QString &databaseText : {QStringLiteral("database is locked"),
                                            QStringLiteral("ERROR:  deadlock detected\n(40P01)")}) {
            Prompt::ClearShown();
            // GuardSlot() catches the exception and returns false. The title "错误" passed here must
            // give way to the one from the busy notice.
            QVERIFY(!GuardSlot([&] { throw EDatabaseError(databaseText); }, QStringLiteral("错误")));
            QCOMPARE(Prompt::Shown().size(), 1);
            // Only the beginning is compared, so further text may follow the notice.
            QVERIFY2(Prompt::Shown().at(0).text.startsWith(busy.text), qPrintable(Prompt::Shown().at(0).text));
            QCOMPARE(Prompt::Shown().at(0).title, busy.title);
            QCOMPARE(int(Prompt::Shown().at(0).icon), int(busy.icon));
        }
        // Any other failure keeps the slot's title.
        Prompt::ClearShown();
        // No title is passed, so the "错误" expected below is GuardSlot()'s default.
        GuardSlot([] { throw EDatabaseError(QStringLiteral("database or disk is full")); });
        QCOMPARE(Prompt::Shown().at(0).title, QStringLiteral("错误"));
        QCOMPARE(int(Prompt::Shown().at(0).icon), int(Prompt::Icon::Error));
        Prompt::ClearShown();
    }
};

PELLAM_TEST(tst_DatabaseFailure)
#include "tst_DatabaseFailure.moc"
