/*
 * Checks who may do what in the program and how module use is logged, each time against a newly
 * opened database. The functions under test read the current operator, store room and database
 * name from globals, so a test first opens the database, then sets those globals, then calls. A
 * refusal shows up twice, as the return value and as a recorded prompt, and the tests compare
 * both. The sign-on handler and the test clock outlive a single test and have to be put back.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"

#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_SeedData.h"
#include "var_GlobeUnit.h"

#include <QtTest>

class tst_Rights : public QObject
{
    Q_OBJECT

    static int Count(const QString &sql) { return SelectValue(sql).toInt(); }

private Q_SLOTS:
    // Qt Test calls init() before every test function and every data row, so a prompt counted in
    // one row cannot come from the row before.
    void init() { Prompt::ClearShown(); }
    void cleanupTestCase()
    {
        // A failing QCOMPARE returns from its test at once and skips the resets at that test's
        // end. These two run in any case, so neither handler nor clock leaks into the next test
        // class.
        SetSignOnHandler({});
        SetTestNow({});
        TestDatabase::CloseAndDrop();
    }

    void rightCodeByCaption()
    {
        PELLAM_OPEN_NEW_DB();
        QCOMPARE(GetRightCode("入库明细查询"), QString("020103"));
        // Spaces around the caption do not matter to the lookup. An unknown caption gives an empty
        // code, not an exception.
        QCOMPARE(GetRightCode("  入库单录入 "), QString("020101"));
        QCOMPARE(GetRightCode("没有这个命令"), QString());
    }

    void rebuildKeepsOtherGrants()
    {
        PELLAM_OPEN_NEW_DB();
        // Two traces are planted before the rebuild: a grant of another operator, which must
        // survive, and edited captions, which must be overwritten from the catalogue.
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('007', '020101')");
        ExecSql("UPDATE tbqx SET f_qxmc = 'edited'");
        RebuildRightsList();
        // Run twice to show that a rebuild replaces rows and does not add to them: both counts for
        // the catalogue and for '000' stay at 67, and the one grant of '007' is neither lost nor
        // doubled.
        RebuildRightsList();
        QCOMPARE(Count("SELECT COUNT(*) FROM tbqx"), 67);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '000'"), 67);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '007'"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbqx WHERE f_qxmc = 'edited'"), 0);
        // Levels and leaf flags as the catalogue defines them.
        QCOMPARE(Count("SELECT f_jb FROM tbqx WHERE f_qxbm = '0801'"), 1);
        // The level cannot be taken from the length of the code: the four-digit 0801 above stands
        // at level 1, while the six-digit 030208 stands at level 3.
        QCOMPARE(Count("SELECT f_jb FROM tbqx WHERE f_qxbm = '030208'"), 3);
        QCOMPARE(Count("SELECT f_mj FROM tbqx WHERE f_qxbm = '0303'"), 0);
        QCOMPARE(Count("SELECT f_mj FROM tbqx WHERE f_qxbm = '9'"), 1);
    }

    void checkRight_data()
    {
        QTest::addColumn<QString>("dbName");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("store");
        // The database is looked at before the operator's rights: '000' holds 020101, yet is
        // refused here, and with the message about the database.
        QTest::newRow("no database") << "" << "000" << "020101" << false << "请先建立数据库" << "";
        QTest::newRow("admin any") << "OrvaneCK" << "ADMIN" << "020101" << true << "" << "";
        // The administrator passes in either letter case and even with an empty right code,
        // whereas '000' in the rows below is refused the empty code.
        QTest::newRow("admin empty code") << "OrvaneCK" << "admin" << "" << true << "" << "";
        QTest::newRow("000 holds all") << "OrvaneCK" << "000" << "0611" << true << "" << "";
        QTest::newRow("000 empty code") << "OrvaneCK" << "000" << "" << false
                                        << "您没有进行这项操作的权限！" << "";
        QTest::newRow("without the row") << "OrvaneCK" << "007" << "020101" << false
                                          << "您没有进行这项操作的权限！" << "";
        QTest::newRow("with the row") << "OrvaneCK" << "007" << "020102" << true << "" << "";
        // An operator bound to a store room holds his rights and no more.
        QTest::newRow("bound, without the row") << "OrvaneCK" << "007" << "020101" << false
                                                << "您没有进行这项操作的权限！" << "0001";
        QTest::newRow("bound, with the row") << "OrvaneCK" << "007" << "020102" << true << "" << "0001";
    }
    void checkRight()
    {
        QFETCH(QString, dbName);
        QFETCH(QString, operatorCode);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        QFETCH(QString, message);
        QFETCH(QString, store);
        PELLAM_OPEN_NEW_DB();
        // The only grant '007' gets. Rows asking for 020102 therefore find a right and rows asking
        // for 020101 find none, with or without a store room.
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('007', '020102')");
        // Set after the database is opened, so that nothing done while opening can replace the
        // values of the row.
        g_sDBName = dbName;
        g_sOperatorCode = operatorCode;
        g_sOperatorStore = store;
        QCOMPARE(CheckRight(right, BoxPrompter()), granted);
        if (message.isEmpty()) {
            QVERIFY(Prompt::Shown().isEmpty());
        } else {
            QCOMPARE(Prompt::Shown().size(), 1);
            QCOMPARE(Prompt::Shown().at(0).text, message);
        }
    }

    // The server ended the program's session: the connection is broken, not
    // closed. Checks take it for the database it is, and the next statement
    // opens it again; under a transaction every statement says the connection
    // was lost, never that there is no database.
    void brokenConnectionIsNoMissingDatabase()
    {
        if (TestDatabase::Kind() != TDM::kServer)
            QSKIP("only a server session can be ended");
        PELLAM_OPEN_NEW_DB();
        g_sOperatorCode = "000";
        // Turns the outcome of a statement into a word that QCOMPARE can show: "lost", "ran", or
        // the text of any other database error, so a message about a missing database would be
        // visible in the failure.
        const auto lost = [](const char *sql) {
            try {
                ExecSql(QString::fromLatin1(sql));
            } catch (const EConnectionLost &) {
                return QStringLiteral("lost");
            } catch (const EDatabaseError &e) {
                return e.Text();
            }
            return QStringLiteral("ran");
        };
        QCOMPARE(TestDatabase::EndServerSessions(), QString());
        QCOMPARE(lost("SELECT 1"), QString("lost"));
        QVERIFY(!DM.IsOpen());
        QVERIFY(CheckRight("020101", BoxPrompter()));
        QVERIFY(Prompt::Shown().isEmpty());
        QCOMPARE(lost("SELECT 1"), QString("ran"));

        {
            TTransaction transaction;
            QCOMPARE(TestDatabase::EndServerSessions(), QString());
            QCOMPARE(lost("SELECT 1"), QString("lost"));
            // Asked twice on purpose. Outside a transaction the second statement reopens the
            // connection and runs, as above; inside one it must go on failing, because a new
            // session would not hold the work done before the break.
            QCOMPARE(lost("SELECT 1"), QString("lost"));
        }
        QCOMPARE(lost("SELECT 1"), QString("ran"));
    }

    void checkRightSignsOnFirst()
    {
        PELLAM_OPEN_NEW_DB();
        int asked = 0;
        SetSignOnHandler([&] { ++asked; }); // a cancelled sign-on
        // The cancelled sign-on leaves no operator, so the right is refused, but silently: the
        // user has just seen the sign-on and gets no second message.
        QVERIFY(!CheckRight("020101", BoxPrompter()));
        QCOMPARE(asked, 1);
        QVERIFY(Prompt::Shown().isEmpty());
        // This handler fills in the operator, and the same CheckRight call then goes on to grant
        // the right. The counter moves from 1 to 2, so it asks once per call.
        SetSignOnHandler([&] {
            ++asked;
            g_sOperatorCode = "000";
            g_sOperatorName = "管理员";
        });
        QVERIFY(CheckRight("020101", BoxPrompter()));
        QCOMPARE(asked, 2);
        // The handler refers to the local counter, so it has to be removed before this function
        // returns.
        SetSignOnHandler({});
    }

    void operationLog()
    {
        PELLAM_OPEN_NEW_DB();
        g_sOperatorCode = "000";
        // Log times are kept to the minute: 09:30:45 on 5 January 2003 is stored as 200301050930.
        // The period 200301 is part of the name of the log table.
        SetTestNow(QDateTime(QDate(2003, 1, 5), QTime(9, 30, 45)));
        LogModuleEnter(" 020101 ");
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_qxbm = '020101' AND "
                       "f_jrsj = '200301050930' AND f_tcsj = '' AND f_czybm = '000'"), 1);
        LogModuleExit("020102"); // no open entry: nothing changes
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_tcsj <> ''"), 0);
        SetTestNow(QDateTime(QDate(2003, 1, 5), QTime(10, 2)));
        LogModuleExit("020101");
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_tcsj = '200301051002'"), 1);
        // Of two open entries the later one is closed.
        LogModuleEnter("020101");
        SetTestNow(QDateTime(QDate(2003, 1, 5), QTime(10, 5)));
        LogModuleEnter("020101");
        // The entries of 10:02 and 10:05 are both open here, and that of 09:30 is already closed.
        // The exit stamps the entry of 10:05 and leaves f_tcsj of the other one empty.
        LogModuleExit("020101");
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_jrsj = '200301051002' AND f_tcsj = ''"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_jrsj = '200301051005' AND f_tcsj = '200301051005'"), 1);
        SetTestNow({});
    }
};

PELLAM_DB_TEST(tst_Rights)
#include "tst_Rights.moc"
