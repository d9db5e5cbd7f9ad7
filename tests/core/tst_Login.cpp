/*
 * Tests sign-on against a test database, partly by calling CheckSignOn directly and partly by
 * driving the login window through UserLogin. Tests open a new or empty database, set parameters,
 * settings or operators, and then compare the result with the signed-on globals and the stored
 * passwords. Window tests install a closure with SetLoginWindow and queue scripts that act as the
 * user, one script per showing, before they call UserLogin. Messages, showings and status bar
 * refreshes are recorded in shared state that init() empties, so counts start from zero.
 */
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "frm_Login.h"
#include "fun_CreateDatabase.h"
#include "fun_DataVersion.h"
#include "fun_Login.h"
#include "fun_Password.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QPasswordDigestor>
#include <QScopeGuard>
#include <QtTest>

namespace {
// Stores password exactly as given, so the caller decides whether the row holds a hash, clear text
// or nothing. The name is built from the code: "ab1" gives "操作员ab1", which checkSignOn compares.
void AddOperator(const QString &code, const QString &password, const QString &store = QString())
{
    ExecSql("INSERT INTO tb200301_czyda (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES (?, ?, ?, ?)",
            {code, QStringLiteral("操作员") + code, password, store});
}

// Types into the login window and presses its OK button.
DialogRunner::Script TypeAndConfirm(const QString &code, const QString &password)
{
    // Captures copies, because the script runs after this function has returned and its reference
    // parameters may be gone.
    return [=](QDialog &d) {
        // The cast is unchecked, so this script may only be queued for a showing of TFrmLogin.
        auto &login = static_cast<TFrmLogin &>(d);
        login.edtbm->setEditText(code);
        login.edtKl->setText(password);
        QTest::mouseClick(login.btnOK, Qt::LeftButton);
    };
}
// Notes what the login window offers, types password over it unless that
// is null, and presses its OK button.
DialogRunner::Script NoteOfferAndConfirm(TFrmLogin &login, QString &code, QString &offered,
                                         const QString &password = QString())
{
    // The window and both result strings are captured by reference and must outlive the queued
    // script; password is copied. The offer is read first, since typing would overwrite it.
    return [&login, &code, &offered, password](QDialog &) {
        code = login.edtbm->currentText();
        offered = login.edtKl->text();
        // Null and empty differ here: the default QString() leaves the offered password in place,
        // while a non-null "" would clear the box.
        if (!password.isNull())
            login.edtKl->setText(password);
        QTest::mouseClick(login.btnOK, Qt::LeftButton);
    };
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending.
class tst_Login : public QObject
{
    Q_OBJECT

    int m_refreshes = 0;
    // Receives the messages UserLogin sends through the prompter passed to it. These are separate
    // from Prompt::Shown(), where the login window's own refusals appear.
    TRecordingPrompter m_prompter;

private Q_SLOTS:
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        // The lambda holds this, so cleanupTestCase() takes it out again before the test object
        // goes.
        SetStatusBarRefresher([this] { ++m_refreshes; });
    }
    void init()
    {
        // Qt Test calls init() before each test function and each data row. A failed check leaves
        // its test early, so scripts or records may remain from the run before and have to be
        // dropped here.
        Prompt::ClearShown();
        m_prompter = {};
        DialogRunner::Clear();
        m_refreshes = 0;
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        SetStatusBarRefresher({});
        // The closure installed last may refer to a TFrmLogin that was local to a finished test,
        // so it is replaced by an empty one.
        SetLoginWindow({});
        TestDatabase::CloseAndDrop();
    }

    void checkSignOn_data()
    {
        QTest::addColumn<QString>("pwd"); // PWD as stored; "-" keeps the seeded one
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("signedOnAs");
        // The enum values travel as int because QTEST needs the tested value and the column to
        // have the same type; checkSignOn casts its result the same way.
        const int ok = int(TSignOnResult::Accepted), badCode = int(TSignOnResult::WrongCode),
                  badPassword = int(TSignOnResult::WrongPassword);
        QTest::newRow("admin") << "-"
                               << "ADMIN"
                               << "QW487" << ok << "ADMIN";
        // For the administrator, blanks around both code and password are dropped, and the code is
        // matched in any case.
        QTest::newRow("admin, any case, blanks") << "-"
                                                 << " admin "
                                                 << " QW487 " << ok << "ADMIN";
        // Folding of case stops at the code: the password must match exactly.
        QTest::newRow("admin, lower-case password") << "-"
                                                    << "ADMIN"
                                                    << "qw487" << badPassword << "";
        // With PWD empty the built-in password applies. The next row shows that an empty PWD does
        // not make an empty password valid.
        QTest::newRow("admin, PWD empty, default") << ""
                                                   << "Admin"
                                                   << "QW487" << ok << "ADMIN";
        QTest::newRow("admin, PWD empty, empty typed") << ""
                                                       << "ADMIN"
                                                       << "" << badPassword << "";
        QTest::newRow("admin, changed password") << "NEWPW1"
                                                 << "ADMIN"
                                                 << "NEWPW1" << ok << "ADMIN";
        QTest::newRow("admin, changed, lower case") << "NEWPW1"
                                                    << "ADMIN"
                                                    << "newpw1" << badPassword << "";
        QTest::newRow("000") << "-"
                             << "000"
                             << "000" << ok << "000";
        // Operators are treated more strictly than the administrator: a blank after the password
        // counts, and in the next row a blank before the code makes it unknown.
        QTest::newRow("000, trailing blank") << "-"
                                             << "000"
                                             << "000 " << badPassword << "";
        QTest::newRow("000 typed with a blank") << "-"
                                                << " 000"
                                                << "000" << badCode << "";
        QTest::newRow("unknown code") << "-"
                                      << "999"
                                      << "999" << badCode << "";
        // An operator whose stored password is empty signs on with an empty one, unlike the
        // administrator. A single blank is not empty and is refused.
        QTest::newRow("empty stored password") << "-"
                                               << "101"
                                               << "" << ok << "101";
        QTest::newRow("empty stored, blank typed") << "-"
                                                   << "101"
                                                   << " " << badPassword << "";
        // The row is stored as "ab1". Typed as "ab1" or "AB1" it is found, and both ways the
        // signed-on code becomes "AB1".
        QTest::newRow("lower-case code") << "-"
                                         << "ab1"
                                         << "Pw" << ok << "AB1";
        QTest::newRow("lower-case code, other case") << "-"
                                                     << "AB1"
                                                     << "Pw" << ok << "AB1";
    }
    void checkSignOn()
    {
        QFETCH(QString, pwd);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, signedOnAs);
        PELLAM_OPEN_NEW_DB();
        // Three cases: "-" writes nothing, an empty pwd stores an empty PWD, and "NEWPW1" is
        // stored as its hash.
        if (pwd != u"-")
            SetSysParam("PWD", pwd.isEmpty() ? QString() : HashPassword(pwd));
        AddOperator("101", QString());
        AddOperator("ab1", HashPassword("Pw"), "01");
        QTEST(int(CheckSignOn(code, password)), "result");
        // For refused rows signedOnAs is empty, so this also checks that a refusal leaves nobody
        // signed on.
        QCOMPARE(g_sOperatorCode, signedOnAs);
        if (signedOnAs == u"ADMIN") {
            QCOMPARE(g_sOperatorName, QString("管理员"));
            QVERIFY(g_sOperatorStore.isEmpty());
        }
        if (signedOnAs == u"AB1") {
            // The name comes from the stored row and keeps its lower-case "ab1", although the
            // signed-on code is in upper case.
            QCOMPARE(g_sOperatorName, QString("操作员ab1"));
            QCOMPARE(g_sOperatorStore, QString("01"));
        }
    }

    // "AdminPassword=" left empty in the deployment settings is no setting:
    // neither a new database made with it nor one whose password is emptied
    // lets the administrator in without the built-in password.
    void emptyAdminSettingIsNoSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void emptyAdminSettingIsNoSetting()
    {
        QFETCH(QString, setting);
        // Starts from an empty database because the setting must be in place before
        // CreateDatabaseContent reads it.
        PELLAM_OPEN_EMPTY_DB();
        QVERIFY(Registry::WriteString(kDeploymentKey, "AdminPassword", setting));
        // A failed check returns from the function at once, so a guard removes the setting; left
        // behind, it would affect databases created by later tests.
        const auto unset =
            qScopeGuard([] { Registry::DeleteValue(kDeploymentKey, "AdminPassword"); });
        // An empty string returned means that the content was created without an error.
        QCOMPARE(CreateDatabaseContent("200301", "测试单位"), QString());
        LoadSysParams();
        // The first pass tests the database as created, the second the same database after its PWD
        // has been emptied.
        for (const bool emptied : {false, true}) {
            if (emptied)
                SetSysParam("PWD", QString());
            QCOMPARE(int(CheckSignOn("ADMIN", "")), int(TSignOnResult::WrongPassword));
            // In the "blanks" row this types the three blanks themselves, which must not have
            // become the password.
            QCOMPARE(int(CheckSignOn("ADMIN", setting)), int(TSignOnResult::WrongPassword));
            QCOMPARE(int(CheckSignOn("ADMIN", "QW487")), int(TSignOnResult::Accepted));
        }
        // Sign-on can rewrite a stored password as a hash, so this makes sure that accepting the
        // built-in one left PWD empty.
        QCOMPARE(GetSysParam("PWD"), QString()); // the default stays in the program
    }

    // The same for the first password of operator "000".
    void emptyOperatorSettingIsNoSetting_data() { emptyAdminSettingIsNoSetting_data(); }
    void emptyOperatorSettingIsNoSetting()
    {
        QFETCH(QString, setting);
        PELLAM_OPEN_EMPTY_DB();
        QVERIFY(Registry::WriteString(kDeploymentKey, "InitialOperatorPassword", setting));
        const auto unset = qScopeGuard(
            [] { Registry::DeleteValue(kDeploymentKey, "InitialOperatorPassword"); });
        QCOMPARE(CreateDatabaseContent("200301", "测试单位"), QString());
        LoadSysParams();
        // An empty setting must not give "000" an empty stored password, because an operator with
        // one is let in by typing nothing.
        QCOMPARE(int(CheckSignOn("000", "")), int(TSignOnResult::WrongPassword));
        QCOMPARE(int(CheckSignOn("000", setting)), int(TSignOnResult::WrongPassword));
        QCOMPARE(int(CheckSignOn("000", "000")), int(TSignOnResult::Accepted));
    }

    // A first password the deployer set for operator "000" is, like the
    // administrator's, in the settings in the clear no longer than its first
    // use: the new database's operator has it, the settings keep its hash,
    // and the first sign-on window offers the code but not the password.
    void operatorSettingIsKeptAsAHash()
    {
        PELLAM_OPEN_EMPTY_DB();
        const QString clear = QStringLiteral("Erst-3x");
        QVERIFY(Registry::WriteString(kDeploymentKey, "InitialOperatorPassword", clear));
        const auto unset = qScopeGuard(
            [] { Registry::DeleteValue(kDeploymentKey, "InitialOperatorPassword"); });
        QCOMPARE(CreateDatabaseContent("200301", "测试单位"), QString());
        LoadSysParams();

        // Read after creation, which has replaced the clear text under the same name with its
        // hash.
        const QString setting = Registry::ReadString(kDeploymentKey, "InitialOperatorPassword");
        QVERIFY2(IsPasswordHash(setting), qPrintable(setting));
        QVERIFY(VerifyPassword(clear, setting));
        // Searches the raw settings file, so the clear text would be found under any other key as
        // well.
        QFile file(Registry::File());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(clear.toUtf8()));

        g_sOperatorCode.clear();
        TFrmLogin login;
        SetLoginWindow([&] { return login.Run(); });
        QString offeredCode, offeredPassword;
        // The script notes the offer first and then types the clear password, so the sign-on
        // succeeds although no password was offered.
        DialogRunner::QueueScript(NoteOfferAndConfirm(login, offeredCode, offeredPassword, clear));
        QVERIFY(UserLogin(m_prompter.Prompter()));
        QCOMPARE(offeredCode, QString("000"));
        QCOMPARE(offeredPassword, QString());
        QCOMPARE(g_sOperatorCode, QString("000"));
        // The hash found in the settings must not work as a password itself.
        QCOMPARE(int(CheckSignOn("000", setting)), int(TSignOnResult::WrongPassword));
        QCOMPARE(int(CheckSignOn("000", clear.toUpper())), int(TSignOnResult::WrongPassword));
        QCOMPARE(int(CheckSignOn("000", clear)), int(TSignOnResult::Accepted));
    }

    // A password kept in an older form (a hash of fewer iterations, or the
    // clear text of an older database) becomes a hash of the program's own
    // strength at its next successful sign-on, and only then.
    void signOnRehashesOlderForms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("oldHash"); // else the clear text
        QTest::newRow("operator, 20,000 iterations") << "101" << "pw" << true;
        QTest::newRow("administrator, clear text") << "ADMIN" << "SECRET" << false;
    }
    void signOnRehashesOlderForms()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, oldHash);
        PELLAM_OPEN_NEW_DB();
        // Its destructor puts the iteration count back to 1000 however the test ends, including an
        // early return from a failed check.
        struct TStrength
        {
            ~TStrength() { SetPasswordIterationsForTests(1000); }
        } restore;
        // The old hash is made with 20,000 iterations; the 0 set afterwards selects the program's
        // own count, kPasswordIterations, for the sign-on under test.
        SetPasswordIterationsForTests(20000);
        const QString old = oldHash ? HashPassword(password) : password;
        SetPasswordIterationsForTests(0);
        const bool admin = code == u"ADMIN";
        if (admin)
            SetSysParam("PWD", old);
        else
            AddOperator(code, old);
        // Queries anew at each call, so the stored form can be compared before and after a
        // sign-on.
        const auto stored = [&] {
            return admin ? GetSysParam("PWD")
                         : SelectValue("SELECT f_czykl FROM tb200301_czyda WHERE f_czybm = ?",
                                       {code})
                               .toString();
        };
        // A wrong password must leave the stored form untouched; the rewrite needs the right
        // password, since a hash cannot be made without it.
        QCOMPARE(int(CheckSignOn(code, password + "x")), int(TSignOnResult::WrongPassword));
        QCOMPARE(stored(), old);
        QCOMPARE(int(CheckSignOn(code, password)), int(TSignOnResult::Accepted));
        const QString now = stored();
        QVERIFY2(now.startsWith(QStringLiteral("PBKDF2-SHA256$%1$").arg(kPasswordIterations)),
                 qPrintable(now));
        // Sets a floor, so lowering the constant fails here even though the prefix check above
        // would follow it.
        QVERIFY(kPasswordIterations >= 600000);
        // The new form must count as current, or it would be rewritten at every sign-on.
        QVERIFY(!PasswordNeedsRehash(now));
        QVERIFY(VerifyPassword(password, now));
    }

    // Hashes that an older installation derived with Qt's digestor verify
    // against the derivation of today.
    void olderInstallationsHashesVerify()
    {
        const QByteArray salt = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                  "密码Pw", salt, 20000, 32);
        // The stored form is scheme, iterations, salt and key, joined by "$", with the last two in
        // upper-case hex; toHex() yields lower case.
        const QString stored = "PBKDF2-SHA256$20000$" + salt.toHex().toUpper() + '$' +
                               key.toHex().toUpper();
        QVERIFY(VerifyPassword("密码Pw", stored));
        QVERIFY(!VerifyPassword("密码pw", stored));
        SetPasswordIterationsForTests(0);
        // The answer is kept in a variable so that the count is back at 1000 before QVERIFY can
        // return early.
        const bool weak = PasswordNeedsRehash(stored);
        SetPasswordIterationsForTests(1000);
        QVERIFY(weak);
    }

    void adminIsNeverOffered()
    {
        PELLAM_OPEN_NEW_DB();
        AddOperator("101", "x");
        QStringList codes = LoginOperatorCodes();
        // Sorted because the test does not depend on the order in which the codes are returned.
        codes.sort();
        QCOMPARE(codes, QStringList({"000", "101"}));
    }

    void firstRunOffersOperator000Once()
    {
        PELLAM_OPEN_NEW_DB();
        TFrmLogin login;
        SetLoginWindow([&] { return login.Run(); });
        QString offeredCode, offeredPassword;
        // No password is passed, so OK is pressed on the offer as it stands, which proves that the
        // offered pair really signs on.
        DialogRunner::QueueScript(NoteOfferAndConfirm(login, offeredCode, offeredPassword));
        QVERIFY(UserLogin(m_prompter.Prompter()));
        QCOMPARE(offeredCode, QString("000"));
        QCOMPARE(offeredPassword, InitialOperatorPassword());
        QCOMPARE(g_sOperatorCode, QString("000"));
        // The flag stays true for this run, while FIRSTRUN is already "0" in the database, so the
        // next UserLogin call finds no first run.
        QVERIFY(g_bFirstRun);
        QCOMPARE(GetSysParam("FIRSTRUN"), QString("0"));
        QCOMPARE(m_refreshes, 1);

        // Later showings open empty, with the list refilled.
        g_sOperatorCode.clear();
        DialogRunner::QueueScript([&](QDialog &d) {
            offeredCode = login.edtbm->currentText();
            offeredPassword = login.edtKl->text();
            // Still one entry after the second filling: the list is replaced, not appended to.
            QCOMPARE(login.edtbm->count(), 1);
            d.reject();
        });
        // UserLogin returns true after Cancel too. Whether someone signed on shows in
        // g_sOperatorCode, not in the return value.
        QVERIFY(UserLogin(m_prompter.Prompter()));
        QVERIFY(offeredCode.isEmpty());
        QVERIFY(offeredPassword.isEmpty());
        QVERIFY(!g_bFirstRun);
        QVERIFY(g_sOperatorCode.isEmpty());
        QCOMPARE(DialogRunner::Shown().size(), 2); // one showing each: Cancel stops at once
    }

    void refusalsCountThreeTries()
    {
        PELLAM_OPEN_NEW_DB();
        TFrmLogin login;
        SetLoginWindow([&] { return login.Run(); });
        DialogRunner::QueueScript(TypeAndConfirm("999", "x"));
        DialogRunner::QueueScript(TypeAndConfirm("000", "wrong"));
        DialogRunner::QueueScript(TypeAndConfirm("ADMIN", "wrong"));
        // These credentials are valid, so a fourth showing would sign "000" on and fail the checks
        // below.
        DialogRunner::QueueScript(TypeAndConfirm("000", "000")); // never shown
        QVERIFY(UserLogin(m_prompter.Prompter()));
        QVERIFY(g_sOperatorCode.isEmpty());
        QCOMPARE(DialogRunner::Shown().size(), 3);
        QCOMPARE(Prompt::Shown().size(), 3);
        // The trailing blanks belong to the message and are compared with it.
        QCOMPARE(Prompt::Shown().at(0).text, QString("工号错误!           "));
        QCOMPARE(Prompt::Shown().at(1).text, QString("密码错误!            "));
        QCOMPARE(Prompt::Shown().at(1).title, QString("操作员登陆"));
        QCOMPARE(int(Prompt::Shown().at(1).icon), int(Prompt::Icon::Error));
        QCOMPARE(m_refreshes, 0);
        DialogRunner::Clear();
    }

    // As an operator signs on: keys only, each one sent where the focus is.
    void signOnByKeysAlone()
    {
        PELLAM_OPEN_NEW_DB();
        // Without this the window would open with "000" filled in, as on a first run, and not with
        // empty boxes.
        SetSysParam("FIRSTRUN", "0");
        AddOperator("101", HashPassword("pw"));
        TFrmLogin login;
        SetLoginWindow([&] { return login.Run(); });
        // Looks the focus up at each call, because Return moves it from box to box.
        const auto focused = [] { return QApplication::focusWidget(); };
        DialogRunner::QueueScript([&](QDialog &d) {
            // Keyboard focus exists only in an active window; before that focusWidget() may be
            // null.
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QCOMPARE(focused(), login.edtbm);
            QTest::keyClicks(focused(), "101");
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY(d.isVisible());
            QCOMPARE(focused(), login.edtKl);
            // A default Close button would take the Return pressed in a box and end the dialog.
            QVERIFY(!login.btnClose->isDefault());
            QTest::keyClicks(focused(), "pw");
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY(d.isVisible());
            QCOMPARE(focused(), login.btnOK);
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY(!d.isVisible());
        });
        QVERIFY(UserLogin(m_prompter.Prompter()));
        QCOMPARE(g_sOperatorCode, QString("101"));
        QVERIFY(Prompt::Shown().isEmpty());
        QCOMPARE(m_refreshes, 1);

        // Enter in the code box of a later showing is no cancel either; Esc is.
        g_sOperatorCode.clear();
        DialogRunner::QueueScript([&](QDialog &d) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // Key_Enter is the keypad's key and distinct from Key_Return above; it must move on
            // even from an empty code box.
            QTest::keyClick(focused(), Qt::Key_Enter);
            QVERIFY(d.isVisible());
            QCOMPARE(focused(), login.edtKl);
            QTest::keyClick(focused(), Qt::Key_Escape);
            QVERIFY(!d.isVisible());
        });
        QVERIFY(UserLogin(m_prompter.Prompter()));
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(g_sOperatorCode.isEmpty());
        QCOMPARE(DialogRunner::Shown().size(), 2);
    }

    void databaseErrorIsReportedNotTakenAsSuccess()
    {
        PELLAM_OPEN_NEW_DB();
        TFrmLogin login;
        login.Run(); // filled while the tables were there (no script: closed at once)
        // Makes the operator query fail, although "000" with password "000" is a valid pair in a
        // new database.
        ExecSql("DROP TABLE tb200301_czyda");
        login.edtbm->setEditText("000");
        login.edtKl->setText("000");
        QTest::mouseClick(login.btnOK, Qt::LeftButton);
        // The failure ends like a refusal, with one message and nobody signed on.
        QCOMPARE(login.result(), int(TFrmLogin::ResultNo));
        QVERIFY(g_sOperatorCode.isEmpty());
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().last().title, QString("操作员登陆"));
    }

    void newerDatabaseEndsBeforeTheLoginWindow()
    {
        PELLAM_OPEN_NEW_DB();
        // Gives the data a version above the program's, which UserLogin checks before it asks for
        // the window.
        SetSysParam("SJKBBH", "9.0.0");
        int shown = 0;
        SetLoginWindow([&] {
            ++shown;
            return TLoginAnswer::Cancel;
        });
        // Here UserLogin returns false, whereas Cancel and three refusals return true in the tests
        // above.
        QVERIFY(!UserLogin(m_prompter.Prompter()));
        QCOMPARE(shown, 0);
        QCOMPARE(m_prompter.shown.size(), 1);
        QVERIFY(m_prompter.shown.last().text.contains("低于数据版本(9.0.0)"));
        // The version message goes through the prompter passed in, so nothing may appear in the
        // Prompt record.
        QVERIFY(Prompt::Shown().isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
PELLAM_DB_TEST(tst_Login)
#include "tst_Login.moc"
