/*
 * Runs menu commands by name through RunLauncher and checks what each one leaves behind: the
 * dialogs shown, the messages, the log rows and the stored settings. No user is present, so a test
 * queues a script for each expected dialog before the launcher runs, and the script inspects the
 * dialog and closes it. Launchers are registered once for the whole class, while the database, the
 * operator and the recorded dialogs and messages are renewed before every test, which lets the
 * tests compare absolute counts.
 */
#include "StandIns.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "MDISystemForm.h"
#include "frm_About.h"
#include "frm_ReConnected.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_ReConnected.h"
#include "fun_Rights.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_SystemWindowsII.h"
#include "var_GlobeUnit.h"

#include <QStyle>
#include <QtTest>
#include <QtWidgets>

namespace {
// Counts the log rows of the current period whatever their right code, so a zero proves that
// nothing at all was logged.
int AllLogRows()
{
    return SelectValue(QString("SELECT COUNT(*) FROM %1").arg(CurTable("czrz"))).toInt();
}

// An unset variable and an empty one both count as having no server.
bool HavePgServer()
{
    return !qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST");
}

// Joins host and port as one server text, for example "db:5432", the form that is also typed into
// the dialog.
QString PgServer()
{
    return qEnvironmentVariable("PELLAM_TEST_PG_HOST") + ':' +
           qEnvironmentVariable("PELLAM_TEST_PG_PORT");
}

QString PgUser()
{
    // The fallback applies only when the variable is unset; one set to empty text gives an empty
    // user.
    return qEnvironmentVariable("PELLAM_TEST_PG_USER", "postgres");
}
} // namespace

class tst_SystemLaunchers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before any launcher runs, since an unscripted modal dialog would wait for a
        // user.
        DialogRunner::SetScripted(true);
        SetTestNow(QDateTime(QDate(2003, 1, 20), QTime(9, 0)));
        RegisterCoreLaunchers();
        RegisterSystemWindowsII();
    }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        // Some tests switch to operator 101, so the signed-on operator is set again before each
        // test.
        g_sOperatorCode = "000";
        g_sOperatorName = "测试员";
        Prompt::ClearShown();
        DialogRunner::Clear();
    }
    void cleanupTestCase()
    {
        // Scripted dialogs and the fixed clock are global state and are undone here.
        DialogRunner::SetScripted(false);
        SetTestNow({});
        TestDatabase::CloseAndDrop();
    }

    void clearOldDataIsLoggedAroundItsDialog()
    {
        QVERIFY(IsLauncherLive("OpenClearOldData"));
        // A QPointer turns null when its object is destroyed, which lets the test see the dialog
        // being freed.
        QPointer<QWidget> shown;
        DialogRunner::QueueScript([&](QDialog &d) {
            shown = &d;
            // Checked while the dialog is up: the entry is written before it opens and stays open
            // until it closes.
            QCOMPARE(StandIn::OpenLogRows("9"), 1);
            d.reject();
        });
        QVERIFY(RunLauncher("OpenClearOldData", "9"));
        QCOMPARE(DialogRunner::Shown(), QStringList({"frmClearOldData"}));
        QVERIFY(shown.isNull()); // freed after it closed
        // Still one row, now closed, so leaving the dialog completes the first entry instead of
        // adding another.
        QCOMPARE(StandIn::LogRows("9"), 1);
        QCOMPARE(StandIn::OpenLogRows("9"), 0);
    }

    void withoutTheRightNothingIsCreatedOrLogged()
    {
        g_sOperatorCode = "101";
        RunLauncher("OpenClearOldData", "9");
        QCOMPARE(DialogRunner::Shown(), QStringList());
        QCOMPARE(AllLogRows(), 0);
        // The refusal is reported to the operator in exactly one message.
        QCOMPARE(Prompt::Shown().size(), 1);
    }

    // About and reconnection need no right and write no entry; the About
    // box is kept for the rest of the run.
    void aboutAndReconnectionForAnyOperator()
    {
        g_sOperatorCode = "101";
        // Edition 0 selects the single-user product name; edition 1, checked below, gives the
        // network name.
        g_iEdition = 0;
        QPointer<QDialog> first;
        DialogRunner::QueueScript([&](QDialog &d) {
            first = &d;
            // Casting to a reference throws if another kind of dialog was shown, so a wrong window
            // cannot pass unnoticed.
            auto &box = dynamic_cast<TAboutBox &>(d);
            QCOMPARE(box.lblName->text(), QString("Orvane仓储管理软件单机版 "));
            QCOMPARE(box.lblversion->text(), ReleaseText());
            d.accept();
        });
        QVERIFY(RunLauncher("OpenAbout", ""));
        DialogRunner::QueueScript([&](QDialog &d) {
            // The second call has to show the same object as the first, not a new box.
            QCOMPARE(&d, first.data());
            d.accept();
        });
        RunLauncher("OpenAbout", "");
        QVERIFY(first);
        QCOMPARE(AboutProgramName(1), QString("Orvane仓储管理软件网络版 "));

        g_sDBServer = "dbhost";
        g_sDBUser = "sa";
        DialogRunner::QueueScript([](QDialog &d) {
            auto &r = dynamic_cast<TfrmReConnected &>(d);
            QCOMPARE(r.Edit1->text(), QString("dbhost"));
            QCOMPARE(r.Edit2->text(), QString("sa"));
            QCOMPARE(r.Edit3->echoMode(), QLineEdit::Password);
            // The mask character comes from the widget's style, so the style has to be asked for
            // it.
            QCOMPARE(r.Edit3->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, r.Edit3),
                     int(u'*'));
            // Leaves through the button that stores nothing; the empty DBServerName below confirms
            // it.
            r.BitBtn2->click();
        });
        QVERIFY(RunLauncher("OpenReConnected", ""));
        QCOMPARE(DialogRunner::Shown(), QStringList({"AboutBox", "AboutBox", "frmReConnected"}));
        QCOMPARE(AllLogRows(), 0);
        QVERIFY(Prompt::Shown().isEmpty());
        QCOMPARE(ReadDBConfig("DBServerName"), QString());
    }

    // A login that does not connect keeps the dialog open and stores
    // nothing; one that does is stored with the password sealed.
    void reconnectionTestsTheLoginFirst()
    {
        if (!HavePgServer())
            QSKIP("no PostgreSQL server for the tests");
        // This login has to succeed first, otherwise the refusals below would prove nothing.
        QVERIFY(TestConnection(PgUser(), QString(), PgServer()));
        QVERIFY(!TestConnection("no_such_role_x", "pw", PgServer()));
        QVERIFY(!TestConnection(PgUser(), QString(), "127.0.0.1:1"));
        // Options cannot be smuggled in through what was typed.
        QVERIFY(!TestConnection(PgUser() + " dbname=postgres", QString(), PgServer()));

        TfrmReConnected dialog;
        dialog.show();
        dialog.Edit1->setText(PgServer());
        dialog.Edit2->setText("no_such_role_x");
        dialog.Edit3->setText("secret1");
        dialog.BitBtn1->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().last().text, QString("无效的连接参数！"));
        // The failed attempt must not have written even the user name.
        QCOMPARE(ReadDBConfig("UserName"), QString());

        dialog.Edit2->setText(PgUser());
        // The user was admitted above with an empty password, so the test server has to accept
        // this login whatever password is given.
        dialog.Edit3->setText("secret2");
        dialog.BitBtn1->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ReadDBConfig("DBServerName"), PgServer());
        QCOMPARE(ReadDBConfig("UserName"), PgUser());
        QVERIFY(!ReadDBConfig("UserPassword").contains("secret2"));
        QCOMPARE(g_sDBPassword, QString("secret2"));
        QCOMPARE(g_sDBUser, PgUser());
    }

    // The designer command refills the print dictionary, shows the designer
    // and is logged around it.
    void printDesignerRefillsTheDictionary()
    {
        // Emptied first, so the five rows counted at the end can only come from the launcher.
        ExecSql("DELETE FROM tbPrnInv");
        DialogRunner::QueueScript([](QDialog &d) {
            QCOMPARE(d.objectName(), QString("frmPrintDesigner"));
            QCOMPARE(d.findChild<QComboBox *>("cbKind")->count(), 5);
            QCOMPARE(StandIn::OpenLogRows("060501"), 1);
            d.reject();
        });
        QVERIFY(RunLauncher("OpenPrintParam", "060501"));
        QCOMPARE(DialogRunner::Shown(), QStringList({"frmPrintDesigner"}));
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbPrnInv").toInt(), 5);
        QCOMPARE(StandIn::LogRows("060501"), 1);
        QCOMPARE(StandIn::OpenLogRows("060501"), 0);
    }

    // Carry-over and the system parameters: logged around the dialog, which
    // frees itself, so every call shows a fresh one.
    void carryOverAndParametersShowAFreshDialog_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("rightCode");
        QTest::addColumn<QString>("windowClass");
        // The right code is also the code under which the log entry is written.
        QTest::newRow("carry-over") << "OpenCarryOver" << "0607" << "TFrmCarry";
        QTest::newRow("parameters") << "OpenSysMsg" << "0603" << "TFrmSysMsg";
    }
    void carryOverAndParametersShowAFreshDialog()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, rightCode);
        QFETCH(QString, windowClass);
        int created = 0;
        // A plain dialog takes the place of the real window, and the factory counts how often the
        // launcher asks for one.
        RegisterWindow(windowClass, [&](const TWindowArgs &) {
            ++created;
            auto *d = new QDialog;
            d->setObjectName(windowClass);
            // Closing such a dialog only schedules its deletion, which is carried out later.
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        for (int i = 0; i < 2; ++i) {
            DialogRunner::QueueScript([](QDialog &d) { d.close(); });
            QVERIFY(RunLauncher(launcher, rightCode));
            // No event loop is running between the calls, so the pending deletion is carried out
            // here, before the next round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(created, 2);
        QCOMPARE(StandIn::LogRows(rightCode), 2);
        QCOMPARE(StandIn::OpenLogRows(rightCode), 0);
        // The factory refers to local variables of this test, so it must not stay registered after
        // they are gone.
        UnregisterWindow(windowClass);
    }

    void operatorManagementAndPasswordChange()
    {
        StandIn::Register("TFrmOpPower");
        QMdiArea area;
        // The launcher places its window in this area, so it has to be set before the first call.
        SetMdiArea(&area);
        QVERIFY(RunLauncher("OpenOpPowerEdit", "0601"));
        QVERIFY(RunLauncher("OpenOpPowerEdit", "0601"));
        // The second call reuses the open window, yet it is logged again.
        QCOMPARE(area.subWindowList().size(), 1);
        QCOMPARE(StandIn::LogRows("0601"), 2); // at every call
        // The area is a local variable, so the global reference to it is cleared before it goes
        // out of scope.
        SetMdiArea(nullptr);

        int shown = 0;
        RegisterWindow("TFrmChangePassWord", [](const TWindowArgs &) {
            auto *d = new QDialog;
            d->setObjectName("TFrmChangePassWord");
            return d;
        });
        // Four answers are queued but only three are used: the launcher stops after the third
        // request to try again.
        for (int i = 0; i < 4; ++i)
            DialogRunner::QueueScript([&](QDialog &d) {
                ++shown;
                d.done(kChangePasswordAgain);
            });
        QVERIFY(RunLauncher("OpenChangePassWord", ""));
        QCOMPARE(shown, 3);
        // Drops the unused fourth answer, which would otherwise be given to the next dialog.
        DialogRunner::Clear();
        DialogRunner::QueueScript([&](QDialog &d) {
            ++shown;
            d.accept();
        });
        RunLauncher("OpenChangePassWord", "");
        QCOMPARE(shown, 4);
        // Both rows come from operator management; changing the password writes none.
        QCOMPARE(AllLogRows(), 2);
    }
};

PELLAM_DB_TEST(tst_SystemLaunchers)
#include "tst_SystemLaunchers.moc"
