/*
 * Drives the program's start from an empty folder or server to an open database, then the backup
 * and deletion of an account set. No real dialog appears: functions handed to SetBootstrapUi
 * answer in the user's place, m_prompter records the message boxes, and the end handler counts
 * requests to end the program. Before each test init resets the globals and gives it a work folder
 * of its own, which is both current folder and home of the registry file. Tests for the desktop
 * file skip themselves on a server run and the other way round.
 */
#include "BusyHold.h"
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "SecretStore.h"
#include "dmd_DataModule.h"
#include "fun_Bootstrap.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class tst_Bootstrap : public QObject
{
    Q_OBJECT

    int m_endRequests = 0;
    TRecordingPrompter m_prompter;
    // How often the start period was asked for; a start that finds an existing database must not
    // raise it.
    int m_asked = 0;
    QList<bool> m_setupCalls; // the createDatabase flag of each server dialog
    // Replaced in init, which deletes the previous test's folder with all its files. By then
    // cleanup has closed the database and left the folder.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_oldCurrent;
    // Databases that may still exist on the server. Kept across tests, unlike the counters, so
    // that cleanupTestCase can drop what a failed test left.
    QStringList m_serverDatabases;

    bool Desktop() const { return TestDatabase::Kind() == TDM::kDesktop; }

    // The rights of operator 101 that a desktop copy holds; -1 when it does not read.
    static int OperatorRightsInCopy(const QString &copy)
    {
        // Stays -1 when the file does not open or the query fails, which keeps an unreadable copy
        // apart from a readable one without such rows.
        int count = -1;
        {
            // A connection name of its own leaves the program's open connection alone.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "backup_check");
            db.setDatabaseName(copy);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '101'") && q.next())
                    count = q.value(0).toInt();
            }
        }
        // Must come after the inner block: Qt wants the database and query objects gone before
        // their connection is removed.
        QSqlDatabase::removeDatabase("backup_check");
        return count;
    }

    QString TestServer() const
    {
        // Gives host:port, the form ServerAddress takes apart. The tests that need a real server
        // check the host variable before they call this.
        return qEnvironmentVariable("PELLAM_TEST_PG_HOST") + u':' +
               qEnvironmentVariable("PELLAM_TEST_PG_PORT");
    }

    QString NewServerDatabaseName()
    {
        // The process number keeps test runs on the same server apart, and the list size keeps
        // names within a run apart. A name is taken off the list only after its database is gone,
        // so its number may be used again.
        const QString name = QStringLiteral("pellam_boot_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(m_serverDatabases.size());
        m_serverDatabases << name;
        return name;
    }

    // The server dialog as a user fills it in.
    void AnswerServerSetup(const QString &server, const QString &database, int year)
    {
        TBootstrapUi ui;
        // Runs later, inside OpenOrCreateDatabase, so the arguments are captured by copy and not
        // by reference.
        ui.showServerSetup = [=, this](bool createDatabase) {
            m_setupCalls << createDatabase;
            TServerSettings s;
            s.server = server;
            s.database = database;
            s.user = QStringLiteral("postgres");
            s.password = QStringLiteral("s3cret");
            s.year = year;
            s.period = 1;
            s.company = QStringLiteral("总部仓库");
            // The values reach the program through the stored settings; returning true only says
            // that the dialog was confirmed.
            StoreServerSettings(s);
            return true;
        };
        SetBootstrapUi(ui);
    }

    void AnswerStartPeriod(const QString &period, bool ok = true)
    {
        TBootstrapUi ui;
        ui.askStartPeriod = [=, this] {
            // The period and company are set even when ok is false, so the cancelling test shows
            // that the return value decides and not the globals.
            ++m_asked;
            g_sCurPeriod = period;
            g_sCompanyName = QStringLiteral("测试单位");
            return ok;
        };
        SetBootstrapUi(ui);
    }

    int ServerDatabaseCount(const QString &name)
    {
        // The -1 for an unreachable server satisfies neither the check for 0 nor the one for more
        // than 0, so it cannot pass for a dropped database.
        if (!ProbeServer())
            return -1;
        // pg_database lists the databases of the whole server, so the one asked about need not be
        // open or even exist.
        return SelectValue("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {name}).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        SetProgramEndHandler([this] { ++m_endRequests; });
        // The wait does nothing, so repeated attempts do not slow the run.
        SetBootstrapWait([](int) {});
        m_oldCurrent = QDir::currentPath();
    }
    void init()
    {
        TestDatabase::CloseAndDrop();
        ResetGlobals();
        m_endRequests = m_asked = 0;
        m_setupCalls.clear();
        Prompt::ClearShown();
        m_prompter = {};
        m_work = std::make_unique<QTemporaryDir>();
        // The desktop database is expected in a database folder below the current one, so this
        // keeps it inside the work folder.
        QDir::setCurrent(m_work->path());
        // Settings that one test stores end with its folder and cannot steer the next test.
        Registry::SetFile(m_work->path() + QStringLiteral("/registry.ini"));
        g_iEdition = Desktop() ? TDM::kDesktop : TDM::kServer;
    }
    void cleanup()
    {
        DM.Close();
        QDir::setCurrent(m_oldCurrent);
        // Takes back the answering functions, which hold this test's values.
        SetBootstrapUi({});
        g_iEdition = TDM::kDesktop;
    }
    void cleanupTestCase()
    {
        if (!Desktop() && !m_serverDatabases.isEmpty()) {
            // Named again here because init has reset the globals and a test may have pointed them
            // at another server.
            g_sDBServer = TestServer();
            g_sDBUser = QStringLiteral("postgres");
            // Databases already gone count 0 and are passed over.
            for (const QString &name : std::as_const(m_serverDatabases))
                if (ServerDatabaseCount(name) > 0)
                    DeleteAccountSet(name, m_prompter.Prompter());
        }
        DM.Close();
        // The handler captured this object, so it is withdrawn before the object goes.
        SetProgramEndHandler({});
        SetBootstrapWait({});
    }

    void startPeriodCode_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("code");
        // Four digits of year followed by two of period.
        QTest::newRow("first") << 2003 << 1 << "200301";
        // A period above 12 is valid and keeps its two digits.
        QTest::newRow("thirteenth") << 2003 << 13 << "200313";
        // Both parts are padded with zeros: 999 becomes 0999 and 2 becomes 02. Table names rely on
        // the fixed six digits.
        QTest::newRow("short year") << 999 << 2 << "099902";
    }
    void startPeriodCode()
    {
        QFETCH(int, year);
        QFETCH(int, period);
        QTEST(StartPeriodCode(year, period), "code");
    }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Without a port the PostgreSQL default 5432 is used.
        QTest::newRow("name") << "dbhost"
                              << "dbhost" << 5432;
        // Blanks around the whole entry are dropped before it is divided.
        QTest::newRow("name and port") << " dbhost:6543 "
                                       << "dbhost" << 6543;
        // A host that begins with a slash is the folder of a Unix socket; the port still follows
        // the colon.
        QTest::newRow("socket folder") << "/run/pg:7001"
                                       << "/run/pg" << 7001;
        // The brackets mark where the address ends and are not part of the host.
        QTest::newRow("v6 with port") << "[::1]:6000"
                                      << "::1" << 6000;
        // Several colons without brackets are read as one address, so the final 1 is not mistaken
        // for a port.
        QTest::newRow("bare v6") << "fe80::1"
                                 << "fe80::1" << 5432;
        // What follows the colon is not a number, so the whole entry stays the host and the port
        // falls back to the default.
        QTest::newRow("not a port") << "dbhost:abc"
                                    << "dbhost:abc" << 5432;
    }
    void serverAddress()
    {
        QFETCH(QString, server);
        // Server and user are taken from the globals; only the database name is an argument.
        g_sDBServer = server;
        g_sDBUser = "u";
        g_sDBPassword = "p";
        const TServerAddress a = ServerAddress("OrvaneCK");
        QTEST(a.host, "host");
        QTEST(a.port, "port");
        QCOMPARE(a.database, QString("OrvaneCK"));
        QCOMPARE(a.user, QString("u"));
    }

    void firstStartCreatesTheDesktopDatabase()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        AnswerStartPeriod("200301");
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        QCOMPARE(m_asked, 1);
        QVERIFY(QFileInfo::exists(m_work->path() + "/database/OrvaneCK.db"));
        // Only the owner may read the stock: the file, its log and its folder.
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        // QFile::permissions also reports the current user's own rights in separate bits. The mask
        // drops those and keeps owner, group and others, so a single right for group or others
        // fails the comparison.
        QCOMPARE(QFile::permissions(m_work->path() + "/database/OrvaneCK.db") & 0x70FF, owner);
        // SQLite normally removes this log when the last connection closes, so it has to be looked
        // at while the database is open.
        QCOMPARE(QFile::permissions(m_work->path() + "/database/OrvaneCK.db-wal") & 0x70FF, owner);
        // A folder needs the execute right as well, or its owner could not enter it.
        QCOMPARE(QFile::permissions(m_work->path() + "/database") & 0x70FF, owner | QFile::ExeOwner);
        QCOMPARE(DesktopDatabaseFile(), m_work->path() + "/database/OrvaneCK.db");
        QCOMPARE(g_sCurPeriod, QString("200301"));
        QCOMPARE(g_sCompanyName, QString("测试单位"));
        QCOMPARE(g_sDBName, QString("OrvaneCK"));
        QCOMPARE(DM.Kind(), int(TDM::kDesktop));
        // The period code is part of the table name, so this shows that the tables were made for
        // the period answered in the dialog.
        QVERIFY(SqlDialect::TableNames().contains("tb200301_clrk", Qt::CaseInsensitive));
        QCOMPARE(GetSysParam("DWMC"), QString("测试单位"));

        // The next start opens it without asking.
        DM.Close();
        // With the globals reset and the dialog count still 1 below, the period can only have come
        // from the file.
        ResetGlobals();
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        QCOMPARE(m_asked, 1);
        QCOMPARE(g_sCurPeriod, QString("200301"));
        QCOMPARE(m_endRequests, 0);
    }

    void cancelledStartPeriodEndsWithoutTouchingTheDisk()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        AnswerStartPeriod("200301", false);
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        QCOMPARE(m_endRequests, 1);
        // Not even the folder may exist, so the question has to come before anything is created.
        QVERIFY(!QFileInfo::exists(m_work->path() + "/database"));
        QVERIFY(!DM.IsOpen());
    }

    void failedCreationLeavesNoFileBehind()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        AnswerStartPeriod("2003"); // not a period: the tables cannot be named
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        QCOMPARE(m_endRequests, 1);
        QCOMPARE(m_prompter.shown.last().text, QString("数据库建立失败,请删除数据库文件重试！"));
        // A leftover file would send the next start down the path for existing databases, where it
        // fails without asking for a period.
        QVERIFY(!QFileInfo::exists(DesktopDatabaseFile()));
    }

    void unusableFilesOnOpening()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        // A file without parameters ends the program after its message.
        QDir().mkpath("database");
        // Leaves an empty file. SQLite opens that as a database without tables, so the failure
        // comes only when the parameters are read.
        QFile(DesktopDatabaseFile()).open(QIODevice::WriteOnly);
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        QCOMPARE(m_prompter.shown.last().text, QString("数据库初始化失败,请删除数据库文件重试！"));
        QCOMPARE(m_endRequests, 1);
        DM.Close();

        // One that cannot be opened at all says why and ends the program.
        QFile::remove(DesktopDatabaseFile());
        // A folder now stands under the file's name, which SQLite cannot open.
        QDir().mkpath(DesktopDatabaseFile());
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        QVERIFY2(m_prompter.shown.last().text.startsWith("无法打开数据库 "),
                 qPrintable(m_prompter.shown.last().text));
        // The counter runs on through the test: one request for each of the two failed starts.
        QCOMPARE(m_endRequests, 2);
        // Something existed under the database name both times, so creation and its question were
        // never reached.
        QCOMPARE(m_asked, 0);
        QVERIFY(!DM.IsOpen());
    }

    // A damaged header and a folder that cannot be made each get their own
    // cause, not the write-ahead log's message, and the program ends.
    void openingFailuresSayTheirCause()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        QDir().mkpath("database");
        {
            QFile damaged(DesktopDatabaseFile());
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // These bytes lack the header of an SQLite file, so it is refused as damaged, unlike
            // the empty file in unusableFilesOnOpening.
            damaged.write(QByteArray(4096, 'x'));
        }
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        QString text = m_prompter.shown.last().text;
        QVERIFY2(text.contains("：数据库文件已损坏"), qPrintable(text));
        QVERIFY2(!text.contains("预写日志"), qPrintable(text));
        QCOMPARE(m_endRequests, 1);
        QVERIFY(!DM.IsOpen());

        // The folder's place is taken by a regular file: nothing can be created.
        QVERIFY(QDir("database").removeRecursively());
        {
            QFile blocker("database");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        AnswerStartPeriod("200301");
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        text = m_prompter.shown.last().text;
        QVERIFY2(text.contains("：无法打开数据库文件：文件夹不存在或不可写入"), qPrintable(text));
        QVERIFY2(!text.contains("预写日志"), qPrintable(text));
        QCOMPARE(m_endRequests, 2);
        // The file in the way is not the program's own and must survive the failed start.
        QVERIFY(QFileInfo("database").isFile());
    }

    void backupAndDeleteTheDesktopAccountSet()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        AnswerStartPeriod("200301");
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        // Marks the data, so that the copy can be recognised by its content.
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('101', '0401')");

        const QString copy = m_work->path() + "/database/OrvaneCK.000";
        // An empty file has no tables, so had it been left in place the count below would be -1
        // instead of 1.
        QFile(copy).open(QIODevice::WriteOnly); // an older copy is overwritten
        QVERIFY(BackupDesktopDatabase());
        // As private as the database.
        QCOMPARE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        // The row was written just before the backup and may still stand in the write-ahead log; a
        // copy of the main file alone could miss it.
        QCOMPARE(OperatorRightsInCopy(copy), 1);

        QVERIFY(DeleteAccountSet("OrvaneCK", m_prompter.Prompter()));
        QVERIFY(!QFileInfo::exists(DesktopDatabaseFile()));
        // Deleting the account set removes the database but leaves its backup.
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(!DM.IsOpen());
    }

    // While another workstation writes to the desktop file (its write lock
    // held) the account set is not deleted under it: told in the one busy
    // box, the file and its rows stay and the program works on with it; the
    // hold gone, the deletion goes through.
    void desktopAccountSetInUseIsNotDeleted()
    {
        if (!Desktop())
            QSKIP("the desktop file; the server ends the other sessions first");
        AnswerStartPeriod("200301");
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('101', '0401')");
        {
            BusyHold::THold hold("tbczyqx");
            // Without the lock the refusal below would prove nothing.
            QVERIFY(hold.Held());
            // Boxes from the start are dropped, so that BusyBoxFault judges only those of this
            // deletion.
            m_prompter.shown.clear();
            QVERIFY(!DeleteAccountSet("OrvaneCK", m_prompter.Prompter()));
            // Released before the checks, so that a failing one does not leave the lock in the
            // way.
            QVERIFY(hold.Release());
            const QString fault = BusyHold::BusyBoxFault(m_prompter.shown);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QVERIFY(QFileInfo::exists(DesktopDatabaseFile()));
        QVERIFY(DM.IsOpen());
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '101'").toInt(), 1);
        QVERIFY(DeleteAccountSet("OrvaneCK", m_prompter.Prompter()));
        QVERIFY(!QFileInfo::exists(DesktopDatabaseFile()));
    }

    // A copy that fails on the way, with the disk full (a file-size limit
    // ends the write) or with its statement failing (its work name taken),
    // leaves the previous copy as it was and no partial file beside it.
    void failedBackupKeepsThePreviousCopy_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full") << true;
        QTest::newRow("statement fails") << false;
    }
    void failedBackupKeepsThePreviousCopy()
    {
        if (!Desktop())
            QSKIP("the desktop file");
        QFETCH(bool, diskFull);
        AnswerStartPeriod("200301");
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        const QString copy = m_work->path() + "/database/OrvaneCK.000";
        QVERIFY(BackupDesktopDatabase());
        QFile previous(copy);
        QVERIFY(previous.open(QIODevice::ReadOnly));
        // The bytes of the good copy, compared after the failed attempt.
        const QByteArray whole = previous.readAll();
        previous.close();
        // Added after the first copy, so only a later one can contain it; the count at the end
        // tells the two apart.
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('101', '0401')");

        const QString work = copy + ".tmp";
        constexpr rlim_t kLimit = 64 * 1024;
        // The copy must be well above the limit, here more than 256 KiB against 64 KiB, or the
        // write might finish and the backup succeed.
        QVERIFY(whole.size() > 4 * qint64(kLimit));
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the backup can report.
        const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
        // A failed QVERIFY returns at once, so the guard puts back the limit and signal handling,
        // which hold for the whole process and would upset later tests.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, oldSignal);
            QDir(work).removeRecursively();
        });
        if (diskFull) {
            // Only the soft limit is lowered. An ordinary process could not raise the hard one
            // again.
            const rlimit small{kLimit, old.rlim_max};
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        } else {
            // A folder that is not empty takes the work name, so it can be neither written as a
            // file nor removed by a plain delete.
            QVERIFY(QDir().mkpath(work + "/taken"));
        }
        QVERIFY(!BackupDesktopDatabase());
        // Lifted at once, since the limit would also hit the later backup.
        QVERIFY(setrlimit(RLIMIT_FSIZE, &old) == 0);

        QVERIFY(previous.open(QIODevice::ReadOnly));
        QVERIFY(previous.readAll() == whole);
        previous.close();
        // In the other case the work name belongs to the folder made above, so its presence says
        // nothing about a partial file.
        if (diskFull)
            QVERIFY(!QFileInfo::exists(work));
        // The database goes on, and the next copy takes its rows.
        QDir(work).removeRecursively();
        QVERIFY(BackupDesktopDatabase());
        QCOMPARE(OperatorRightsInCopy(copy), 1);
    }

    void firstStartCreatesTheServerDatabase()
    {
        if (Desktop())
            QSKIP("the database server");
        if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST"))
            QSKIP("no PostgreSQL server for the tests");
        const QString name = NewServerDatabaseName();
        // The workstation knows the server, the database is not there yet.
        WriteDBConfig("DBServerName", TestServer());
        WriteDBConfig("UserName", "postgres");
        // The stored settings name a database the server does not have, which has to lead to the
        // setup dialog and not to the end of the program.
        WriteDBConfig("DBName", name);
        AnswerServerSetup(TestServer(), name, 2003);

        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        // Asked once, and with the flag set to create the database.
        QCOMPARE(m_setupCalls, QList<bool>({true}));
        QCOMPARE(DM.Kind(), int(TDM::kServer));
        QCOMPARE(DM.g_conn.databaseName(), name);
        QCOMPARE(g_sCurPeriod, QString("200301"));
        QCOMPARE(GetSysParam("DWMC"), QString("总部仓库"));
        QVERIFY(SqlDialect::TableNames().contains("tb200301_clrk", Qt::CaseInsensitive));
        // Cleared once the database is filled; failedFillLeavesNoEmptyDatabase shows the opposite
        // case.
        QCOMPARE(ReadDBConfig("DBCreate"), QString("0"));
        // The password is kept sealed and read back in the clear.
        QVERIFY(SecretStore::IsProtected(ReadDBConfig("UserPassword")));
        QVERIFY(!ReadDBConfig("UserPassword").contains("s3cret"));
        // Reads the stored settings back into the globals, so the comparison covers unsealing as
        // well.
        LoadDBConfig();
        QCOMPARE(g_sDBPassword, QString("s3cret"));

        // The next start connects without asking.
        DM.Close();
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())), int(TBootstrapResult::Opened));
        QCOMPARE(m_setupCalls.size(), 1);

        QVERIFY(DeleteAccountSet(name, m_prompter.Prompter()));
        QCOMPARE(ServerDatabaseCount(name), 0);
        // Taken off the list only after the server confirmed it is gone; a failure before this
        // leaves it for cleanupTestCase.
        m_serverDatabases.removeAll(name);
    }

    void failedFillLeavesNoEmptyDatabase()
    {
        if (Desktop())
            QSKIP("the database server");
        if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST"))
            QSKIP("no PostgreSQL server for the tests");
        const QString name = NewServerDatabaseName();
        WriteDBConfig("DBCreate", "1");
        LoadDBConfig(); // as the server dialog finds it
        TServerSettings s;
        s.server = TestServer();
        s.database = name;
        s.user = "postgres";
        s.year = 10000; // no period code of six digits: the tables cannot be named
        s.period = 1;
        StoreServerSettings(s);
        // Called directly, without the dialog and its repeated attempts, so that a single failure
        // can be examined.
        QVERIFY(!CreateServerDatabase());
        QCOMPARE(ServerDatabaseCount(name), 0);
        // The wish to create stays recorded, as the database still does not exist.
        QCOMPARE(ReadDBConfig("DBCreate"), QString("1"));
    }

    void unreachableServerEndsAfterThreeAttempts()
    {
        if (Desktop())
            QSKIP("the database server");
        // The leading slash makes this a socket folder, and one that does not exist in the fresh
        // work folder, so connecting fails without any network.
        const QString nowhere = m_work->path() + "/no-server:5999";
        AnswerServerSetup(nowhere, "OrvaneCK", 2003);
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        QCOMPARE(m_setupCalls.size(), 3);
        QCOMPARE(m_endRequests, 1);
        const auto &shown = m_prompter.shown;
        // One box for each of the three failed attempts and a last one before the program ends.
        QCOMPARE(shown.size(), 4);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shown.at(i).text, QString("数据库建立失败,请检查参数是否正确！"));
        QCOMPARE(shown.last().text, QString("您提供的数据服务器连接信息错误，程序被终止！"));
        QCOMPARE(shown.last().title, QString("致命错误"));
        QCOMPARE(int(shown.last().icon), int(Prompt::Icon::Error));
    }

    void cancelledServerSetupEndsTheProgram()
    {
        if (Desktop())
            QSKIP("the database server");
        TBootstrapUi ui;
        ui.showServerSetup = [this](bool createDatabase) {
            m_setupCalls << createDatabase;
            return false;
        };
        SetBootstrapUi(ui);
        QCOMPARE(int(OpenOrCreateDatabase(m_prompter.Prompter())),
                 int(TBootstrapResult::EndProgram));
        // A cancelled dialog is final, unlike a failed connection, which brings it up again.
        QCOMPARE(m_setupCalls.size(), 1);
        QCOMPARE(m_endRequests, 1);
        // The user chose to stop, so no error is shown.
        QVERIFY(m_prompter.shown.isEmpty());
    }
};

PELLAM_DB_TEST(tst_Bootstrap)
#include "tst_Bootstrap.moc"
