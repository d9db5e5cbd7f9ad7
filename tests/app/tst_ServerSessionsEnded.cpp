// The server ends every session of the program (a restart, an administrator)
// while its windows are open: the commands that open the windows and the
// actions in them work when repeated; at most the first try says the
// connection was lost. Only a server session can be ended: PostgreSQL only.
#include "../documents/EntryFixture.h"
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "frm_DepartmentArchives.h"
#include "frm_MDIMain.h"
#include "frm_inputinstore.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_BillBrowser.h"
#include "gui_BillBrowserWindows.h"
#include "gui_BillWindows.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_MasterDataWindows.h"
#include "gui_ProgramHooks.h"

#include <QtTest>
#include <QtWidgets>

namespace {

void TypeField(QWidget &w, const char *name, const QString &text)
{
    auto *e = w.findChild<QLineEdit *>(QLatin1String(name));
    e->setFocus();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

void TypeCell(TBillEntryWindow &w, const QString &text)
{
    w.edtCELLS->selectAll();
    QTest::keyClicks(w.edtCELLS, text);
    QTest::keyClick(w.edtCELLS, Qt::Key_Return);
}

// The action, and once more when the first try said the connection was
// lost (it may say nothing else): the action is done then, and nothing said.
QString Repeated(const std::function<void()> &action, const std::function<bool()> &done)
{
    Prompt::ClearShown();
    action();
    if (!ShownMessages().isEmpty()) {
        if (ShownMessages() != QStringList{kConnectionLostText})
            return QStringLiteral("the first try said: ") + ShownMessages().join(u'|');
        Prompt::ClearShown();
        action();
    }
    if (!ShownMessages().isEmpty())
        return QStringLiteral("the repeat said: ") + ShownMessages().join(u'|');
    if (!done())
        return QStringLiteral("not done");
    return QString();
}

} // namespace

class tst_ServerSessionsEnded : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (TestDatabase::Kind() != TDM::kServer)
            QSKIP("only a server session can be ended");
        RegisterCoreLaunchers();
        RegisterBillWindows();
        RegisterBillBrowserWindows();
        RegisterMasterDataWindows();
        DialogRunner::SetScripted(true);
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        SetTestNow(QDateTime());
        TestDatabase::CloseAndDrop();
    }

    // An entry window saves, a browser goes to a bill, an archive saves, and
    // each is opened from the menu, every time after the server ended all
    // the program's sessions.
    void everyWindowRepeatsItsAction()
    {
        ENTRY_OPEN_DB();
        QStringList failures;
        {
            TFrmOrvaneTessik w;
            TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
            w.resize(1024, 768);
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            const auto check = [&](const QString &what, const QString &failure) {
                if (!failure.isEmpty())
                    failures << what + QStringLiteral(": ") + failure;
            };
            const auto open = [&](const char *action, const char *window) {
                failures << TestDatabase::EndServerSessions();
                check(QLatin1String(action),
                      Repeated([&] { w.Action(QLatin1String(action))->trigger(); },
                               [&] { return FormVariable(QLatin1String(window)) != nullptr; }));
                return FormVariable(QLatin1String(window));
            };

            auto *entry = qobject_cast<Tfrminputstore *>(open("inputinstoreAction", "Tfrminputstore"));
            QVERIFY2(entry, qPrintable(failures.join(u'\n')));
            const auto typeBill = [&] {
                TypeField(*entry, "edtbm", "101");
                TypeField(*entry, "edtckmc", "31");
                TypeField(*entry, "edtywy", "21");
                TypeField(*entry, "edtgys", "401");
                TypeField(*entry, "edtrklx", "0");
                TypeCell(*entry, "501");
                TypeCell(*entry, "");
                TypeCell(*entry, "10");
                TypeCell(*entry, "2.5");
            };
            const auto save = [&] {
                Prompt::QueueAnswer(Prompt::Answer::Yes);
                entry->RunCommand(TBillEntryWindow::cmSave);
            };
            const auto bills = [] {
                return TestDatabase::ServerValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1")
                                                     .arg(CurTable(QStringLiteral("clrk"))))
                    .toInt();
            };
            typeBill();
            QCOMPARE(TestDatabase::EndServerSessions(), QString());
            check(QStringLiteral("entry save"), Repeated(save, [&] { return bills() == 1; }));
            // A second bill, so that the browser has one to go back to.
            typeBill();
            save();
            QCOMPARE(bills(), 2);

            auto *browser = qobject_cast<TBillBrowserWindow *>(open("inputsearchAction", "Tfrminstorebillsearch"));
            QVERIFY2(browser, qPrintable(failures.join(u'\n')));
            QCOMPARE(TestDatabase::EndServerSessions(), QString());
            check(QStringLiteral("browser"),
                  Repeated([&] { browser->RunCommand(TBillBrowserWindow::cmFirst); },
                           [&] { return browser->Browser().CurrentBillNo() == QStringLiteral("00000001"); }));

            auto *archive =
                qobject_cast<TfrmDepartmentArchives *>(open("DepartmentArchivesAction", "TfrmDepartmentArchives"));
            QVERIFY2(archive, qPrintable(failures.join(u'\n')));
            archive->RunCommand(TCodeTreeArchive::tgAdd);
            const QString code = archive->edtBmbm->text();
            archive->edtBmmc->setText(QStringLiteral("仓储部"));
            QCOMPARE(TestDatabase::EndServerSessions(), QString());
            const QString department = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_bmbm = '%2'")
                                           .arg(CurTable(QStringLiteral("bmda")), code);
            check(QStringLiteral("archive save"),
                  Repeated([&] { archive->RunCommand(TCodeTreeArchive::tgSave); },
                           [&] { return TestDatabase::ServerValue(department).toInt() == 1; }));
        }
        failures.removeAll(QString());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

PELLAM_DB_TEST(tst_ServerSessionsEnded)
#include "tst_ServerSessionsEnded.moc"
