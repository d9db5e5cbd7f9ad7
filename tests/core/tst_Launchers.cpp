/*
 * Runs the launchers behind the menu against substitute windows registered by class name, and
 * checks what opens, what is logged and what is refused. initTestCase() sets up what the whole run
 * shares: the MDI area, a fixed clock, scripted dialogs and the registrations. init() then gives
 * each test a new database, operator 000 and empty records of prompts and dialogs. A test
 * typically queues its dialog answers first, calls a launcher, and then reads back the subwindows,
 * the shown dialogs and the log rows.
 */
#include "StandIns.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "MDIComForm.h"
#include "MDIInputForm.h"
#include "MDIRestoreBackupForm.h"
#include "MDISearchForm.h"
#include "MDIStatForm.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "gui_CallBillQueryForm.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {
// These are the classes named in the rows of childWindowOnceLoggedOnCreation_data(). A class used
// there has to be registered, or its launcher does not count as live.
const char *const kChildWindows[] = {
    "Tfrminputstore",          "Tfrminstorebillsearch", "Tfrmoutputinstore",
    "Tfrmoutputbillsearch",    "Tfrmmoveinstore",       "Tfrmmovebillsearch",
    "Tfrmindecreaseinstore",   "Tfrmindecreasesearch",  "TfrmMaterialInventory",
    "TfrmInventoryBillSearch", "TfrmCheckInventory",    "TfrmInventoryMoveProLoss",
    "Tfrmlogsearch",           "Tfrmcarryoversearch",   "TfrmPOSCom"};
const char *const kDialogs[] = {"TfrmDataBackup",
                                "TfrmDataRestore",
                                "TfrmExportPrintScheme",
                                "TfrmInportPrintScheme",
                                "TfrmAfreshAccount",
                                "Tfrmstoretakingdownload",
                                "Tfrmclinstoresearchcondition",
                                "Tfrmmovestoresearchcondition",
                                "TfrmJCCStatCondition"};
// Windows that open once a condition dialog has been accepted.
const char *const kResults[] = {"Tfrmclinstoresearch", "Tfrmmovestoresearch", "TfrmJCCStat"};

// A browser with the tool bar of the bill browsers.
QWidget *NewBrowser(const QString &windowClass, const TWindowArgs &args)
{
    auto *w = new QWidget;
    w->setObjectName(windowClass);
    // The arguments are kept as properties so that the drill-down test can read back what the
    // launcher passed to the window.
    w->setProperty("drilled", args.IsDrillDown());
    w->setProperty("period", args.drillPeriod);
    w->setProperty("bill", args.drillBillNo);
    auto *bar = new QToolBar(w);
    bar->setObjectName("ToolBar1");
    for (const char *caption : {"首张", "上张", "-", "查找", "预览", "打印", "-", "删除", "退出"}) {
        // Wrapping the caption in a QByteArray compares characters; == on two char pointers would
        // compare addresses.
        if (QByteArray(caption) == "-")
            bar->addSeparator();
        else
            bar->addAction(QString::fromUtf8(caption));
    }
    // A widget on a bar is an action too, with an empty text. With the nine entries above it makes
    // the ten actions that the drill-down test counts.
    bar->addWidget(new QLineEdit); // a panel placed on the bar
    return w;
}

QStringList VisibleActions(QWidget *browser)
{
    QStringList texts;
    // Separators and the placed widget count as well and appear as empty strings, so a leftover
    // one shows up in the comparison.
    for (QAction *a : browser->findChild<QToolBar *>("ToolBar1")->actions())
        if (a->isVisible())
            texts << a->text();
    return texts;
}
} // namespace

class tst_Launchers : public QObject
{
    Q_OBJECT

    QMdiArea *m_area = nullptr;

    // Windows are recognised by the object name of the inner widget, which must therefore equal
    // the class name. The list is in order of creation, so first() is the oldest window and last()
    // the newest.
    QList<QMdiSubWindow *> Windows(const QString &windowClass) const
    {
        QList<QMdiSubWindow *> found;
        for (QMdiSubWindow *s : m_area->subWindowList())
            if (s->widget() && s->widget()->objectName() == windowClass)
                found << s;
        return found;
    }

    // Sets the globals that tell who is signed on; an empty code stands for nobody.
    void SignOn(const QString &code)
    {
        g_sOperatorCode = code;
        g_sOperatorName = QStringLiteral("测试员");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Dialogs are answered by queued scripts from here on, so a test does not wait for a user.
        DialogRunner::SetScripted(true);
        // The date a dialog offers can now be checked against a constant, here "2010.05.20".
        SetTestNow(QDateTime(QDate(2010, 5, 20), QTime(9, 30)));
        m_area = new QMdiArea;
        m_area->resize(800, 600);
        m_area->show();
        SetMdiArea(m_area);
        RegisterCoreLaunchers();
        for (const char *w : kChildWindows)
            StandIn::Register(w);
        for (const char *w : kDialogs)
            StandIn::Register(w, QString(), true);
        for (const char *w : kResults)
            StandIn::Register(w);
        // Both names were registered in the first loop already; this later registration gives them
        // the browser with a tool bar. It must stay after that loop. The captured w points to a
        // string literal and so remains valid.
        for (const char *w : {"Tfrminstorebillsearch", "Tfrmoutputbillsearch"})
            RegisterWindow(w, [w](const TWindowArgs &args) { return NewBrowser(w, args); });
    }
    void init()
    {
        // A new database for each test lets the log row counts start at zero.
        PELLAM_OPEN_NEW_DB();
        SignOn("000");
        Prompt::ClearShown();
        DialogRunner::Clear();
    }
    void cleanup()
    {
        m_area->closeAllSubWindows();
        // Windows marked for deferred deletion would otherwise wait for an event loop and could
        // still exist when the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // refusalsOpenNothing() installs a handler that refers to a local counter, so it must not
        // outlive that test.
        SetSignOnHandler({});
    }
    void cleanupTestCase()
    {
        // The launchers have to let go of the area before it is deleted.
        SetMdiArea(nullptr);
        delete m_area;
        DialogRunner::SetScripted(false);
        SetTestNow({});
        TestDatabase::CloseAndDrop();
    }

    void childWindowOnceLoggedOnCreation_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("rightCode");
        QTest::addColumn<QString>("windowClass");
        const char *rows[][3] = {
            {"OpenInputInStore", "020101", "Tfrminputstore"},
            {"OpenInputSearch", "020102", "Tfrminstorebillsearch"},
            {"OpenOutputInStore", "020201", "Tfrmoutputinstore"},
            {"OpenOutputSearch", "020202", "Tfrmoutputbillsearch"},
            {"OpenMoveInStore", "020301", "Tfrmmoveinstore"},
            {"OpenMoveSearch", "020302", "Tfrmmovebillsearch"},
            {"OpenInDecreaseInStore", "030101", "Tfrmindecreaseinstore"},
            {"OpenInDecreaseSearch", "030102", "Tfrmindecreasesearch"},
            {"OpenMaterialInventory", "030203", "TfrmMaterialInventory"},
            {"OpenInventoryBillSearch", "030204", "TfrmInventoryBillSearch"},
            {"OpenCheckInventory", "030206", "TfrmCheckInventory"},
            {"OpenInventoryMoveProLoss", "030208", "TfrmInventoryMoveProLoss"},
            {"OpenLogSearch", "0602", "Tfrmlogsearch"},
            {"OpenCarryOverSearch", "0608", "Tfrmcarryoversearch"},
            {"OpenComHead", "0801", "TfrmPOSCom"},
        };
        for (auto &r : rows)
            QTest::newRow(r[0]) << r[0] << r[1] << r[2];
    }
    void childWindowOnceLoggedOnCreation()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, rightCode);
        QFETCH(QString, windowClass);
        QVERIFY(IsLauncherLive(launcher));
        QVERIFY(RunLauncher(launcher, rightCode));
        // The second call must find the window of the first one: there is still one window and one
        // log row.
        QVERIFY(RunLauncher(launcher, rightCode));
        QCOMPARE(Windows(windowClass).size(), 1);
        QCOMPARE(StandIn::LogRows(rightCode), 1);
        QCOMPARE(FormVariable(windowClass), Windows(windowClass).first()->widget());

        // The window's own close (its exit button) ends it and its log entry.
        Windows(windowClass).first()->widget()->close();
        // The variable is already empty straight after close(), with no event loop run in between.
        QVERIFY(!FormVariable(windowClass));
        // Closing completes the log entry and does not remove it: no open row is left, yet the row
        // count stays at 1.
        QCOMPARE(StandIn::OpenLogRows(rightCode), 0);
        QCOMPARE(StandIn::LogRows(rightCode), 1);

        RunLauncher(launcher, rightCode);
        QCOMPARE(StandIn::LogRows(rightCode), 2);
        QVERIFY(Prompt::Shown().isEmpty());
    }

    // The MDI frame's own menu must not take a key a window uses for a command.
    void windowCommandOnCtrlWWinsOverTheFrame()
    {
        auto *window = new QWidget;
        auto *edit = new QLineEdit(window);
        auto *preview = new QAction(window);
        // Qt's subwindow menu has a Close action that can claim the same key. With two owners Qt
        // reports an ambiguous shortcut and triggers neither, so the preview count would stay at
        // 0.
        preview->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
        // The focus is in the line edit, a child of the window, and this context lets the shortcut
        // work from there.
        preview->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window->addAction(preview);
        int previews = 0;
        connect(preview, &QAction::triggered, this, [&previews] { ++previews; });
        QMdiSubWindow *frame = ShowAsMdiChild(window);
        m_area->activateWindow();
        // Shortcuts reach a window only while it is active, so the key press has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(m_area));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(previews, 1);
        QVERIFY(frame->isVisible());
    }

    void refusalsOpenNothing_data()
    {
        QTest::addColumn<QString>("dbName");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no right") << "OrvaneCK"
                                  << "101"
                                  << "您没有进行这项操作的权限！";
        QTest::newRow("no database") << ""
                                     << "000"
                                     << "请先建立数据库";
        QTest::newRow("sign-on cancelled") << "OrvaneCK"
                                           << ""
                                           << "";
    }
    void refusalsOpenNothing()
    {
        QFETCH(QString, dbName);
        QFETCH(QString, operatorCode);
        QFETCH(QString, message);
        g_sDBName = dbName;
        SignOn(operatorCode);
        int signOns = 0;
        // The handler counts and signs nobody on, which is how a cancelled sign-on looks to the
        // launcher.
        SetSignOnHandler([&] { ++signOns; });
        OpenInDecreaseInStore("030101");
        OpenDataBackup("060601");
        OpenInStoreSearch("020103");
        OpenJCCStat("0401");
        OpenDataReAccount("0611");
        // Put back before the first check, because a failing check returns at once and would leave
        // the later tests without a database name.
        g_sDBName = "OrvaneCK";
        QVERIFY(m_area->subWindowList().isEmpty());
        QVERIFY(DialogRunner::Shown().isEmpty());
        QCOMPARE(StandIn::LogRows("030101") + StandIn::LogRows("060601"), 0);
        // Five launchers were called. Without an operator each asks for a sign-on and shows no
        // message, giving 5 and 0; in the other rows each shows its message and asks for none,
        // giving 0 and 5.
        QCOMPARE(signOns, operatorCode.isEmpty() ? 5 : 0);
        QCOMPARE(Prompt::Shown().size(), message.isEmpty() ? 0 : 5);
        if (!message.isEmpty())
            QCOMPARE(Prompt::Shown().first().text, message);
    }

    void safekeepingDialogsAreLoggedAroundTheirShowing()
    {
        // A dialog kept while it exists: created and logged once, shown each time.
        DialogRunner::QueueScript([](QDialog &d) { d.accept(); });
        // Scripts are used up in the order queued: the first showing is accepted, the second
        // rejected. The log entry is closed in both cases.
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        OpenDataBackup("060601");
        OpenDataBackup("060601");
        QCOMPARE(DialogRunner::Shown(), QStringList({"TfrmDataBackup", "TfrmDataBackup"}));
        QCOMPARE(StandIn::LogRows("060601"), 1);
        QCOMPARE(StandIn::OpenLogRows("060601"), 0);

        // One that frees itself when it closes is created and logged anew.
        RegisterWindow("TfrmDataRestore", [](const TWindowArgs &) {
            auto *d = new QDialog;
            d->setObjectName("TfrmDataRestore");
            // The dialog is destroyed on closing, so the launcher finds none to reuse and the
            // second call creates and logs another.
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        OpenDataRestore("060602");
        OpenDataRestore("060602");
        QCOMPARE(StandIn::LogRows("060602"), 2);
        QCOMPARE(StandIn::OpenLogRows("060602"), 0);
        // The registry outlives the test, so the usual dialog is put back for the others.
        StandIn::Register("TfrmDataRestore", QString(), true);
    }

    void unloggedDialogs()
    {
        OpenDataReAccount("0611");
        OpenStocktakingDownload("030201");
        QCOMPARE(DialogRunner::Shown(),
                 QStringList({"TfrmAfreshAccount", "Tfrmstoretakingdownload"}));
        // Both dialogs were shown, yet neither left a row in the log.
        QCOMPARE(StandIn::LogRows("0611") + StandIn::LogRows("030201"), 0);
    }

    void queryPairOpensANewResultOnOk()
    {
        QString date, condition;
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        OpenInStoreSearch("020103");
        // A rejected condition dialog must not lead to a result window.
        QVERIFY(Windows("Tfrmclinstoresearch").isEmpty());

        for (int i = 0; i < 2; ++i) {
            DialogRunner::QueueScript([&](QDialog &d) {
                date = d.property("date").toString();
                d.accept();
            });
            OpenInStoreSearch("020103");
        }
        QCOMPARE(date, QString("2010.05.20"));
        // Unlike the menu's windows, a result is not reused: two accepted queries leave two
        // windows open.
        QCOMPARE(Windows("Tfrmclinstoresearch").size(), 2);
        // The result has noted the condition form's name, so that form still existed when the
        // result was built. It is freed only with the deferred deletions sent below.
        QCOMPARE(Windows("Tfrmclinstoresearch").first()->widget()->property("condition").toString(),
                 QString("Tfrmclinstoresearchcondition"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FormVariable("Tfrmclinstoresearchcondition")); // freed after the result ran
        QCOMPARE(StandIn::LogRows("020103"), 0);

        // The transfer query takes today from the workstation's clock.
        DialogRunner::QueueScript([&](QDialog &d) {
            date = d.property("date").toString();
            d.reject();
        });
        OpenMoveStoreSearch("020303");
        // The fixed test clock would give 2010.05.20, so a match with the real date shows that
        // this query does not use it.
        QCOMPARE(date, QDate::currentDate().toString("yyyy.MM.dd"));
    }

    void statReportComesToTheFrontWhenOpen()
    {
        DialogRunner::QueueScript([](QDialog &d) { d.accept(); });
        OpenJCCStat("0401");
        // Only one answer was queued for the two calls, and the list below confirms that one
        // dialog was shown.
        OpenJCCStat("0401"); // no dialog: the open window comes to the front
        QCOMPARE(DialogRunner::Shown(), QStringList({"TfrmJCCStatCondition"}));
        QCOMPARE(Windows("TfrmJCCStat").size(), 1);
        Windows("TfrmJCCStat").first()->close();
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        OpenJCCStat("0401");
        // The record of dialogs adds up over the test: one from the first call and one now that
        // the report had been closed.
        QCOMPARE(DialogRunner::Shown().size(), 2);
    }

    void exchangeWindowKeepsItsSide()
    {
        OpenComHead("0801");
        QVERIFY(g_bHeadOffice);
        OpenComBranch("0802");
        // The flag follows the launcher called last, although the window already open is reused
        // and keeps its head office title.
        QVERIFY(!g_bHeadOffice);
        QCOMPARE(Windows("TfrmPOSCom").size(), 1);
        QCOMPARE(Windows("TfrmPOSCom").first()->widget()->windowTitle(), QString("总部数据通讯"));
        QCOMPARE(StandIn::LogRows("0801"), 1);
        // The second launcher created no window, so nothing was logged under its code.
        QCOMPARE(StandIn::LogRows("0802"), 0);
        Windows("TfrmPOSCom").first()->close();
        OpenComBranch("0802");
        // With the earlier window closed, the launcher builds a new one, and that takes its title
        // from the current side.
        QCOMPARE(Windows("TfrmPOSCom").first()->widget()->windowTitle(), QString("分仓库数据通讯"));
    }

    void drillDownOpensANewStrippedBrowser()
    {
        OpenInputSearch("020102");
        OpenBillQueryByTitle("入库单查询", "200301", "0000001");
        OpenBillQueryByTitle("入库单查询", "200301", "0000002");
        const QList<QMdiSubWindow *> browsers = Windows("Tfrminstorebillsearch");
        // One browser from the menu and one for each drill-down, which is not reused even for the
        // same kind of bill.
        QCOMPARE(browsers.size(), 3);
        // The menu's browser stays the launcher's: the menu brings it back.
        QCOMPARE(FormVariable("Tfrminstorebillsearch"), browsers.first()->widget());
        OpenInputSearch("020102");
        // The menu's launcher finds its own browser again and adds none, despite the newer ones of
        // the same class.
        QCOMPARE(Windows("Tfrminstorebillsearch").size(), 3);
        QWidget *newest = browsers.last()->widget();
        QCOMPARE(newest->property("period").toString(), QString("200301"));
        QVERIFY(!browsers.first()->widget()->property("drilled").toBool());
        QCOMPARE(newest->property("bill").toString(), QString("0000002"));
        QVERIFY(newest->property("drilled").toBool());
        // Separators and the placed line edit would appear as empty strings, so this list also
        // proves that they are hidden.
        QCOMPARE(VisibleActions(newest), QStringList({"预览", "打印", "退出"}));
        QCOMPARE(VisibleActions(browsers.first()->widget()).size(), 10); // the menu's one is whole
        // The single row comes from the menu's opening; the two drill-downs are not logged.
        QCOMPARE(StandIn::LogRows("020102"), 1);

        OpenBillQueryByTitle("领料单查询", "200301", "0000009");
        QCOMPARE(Windows("Tfrmoutputbillsearch").size(), 1);
        OpenBillQueryByTitle("出库单查询", "200301", "0000009");
        OpenBillQueryByTitle(" 入库单查询", "200301", "0000009");
        // The three browsers and the one for "领料单查询" make four. "出库单查询" and the title with a
        // leading space match nothing and open no window, so titles must match exactly.
        QCOMPARE(m_area->subWindowList().size(), 4);
    }

    void launcherIsLiveOnlyWithAllItsWindows()
    {
        // This launcher needs a condition dialog and a result window. Taking away the result alone
        // must stop it before the dialog is shown.
        UnregisterWindow("Tfrmmovestoresearch");
        QVERIFY(!IsLauncherLive("OpenMoveStoreSearch"));
        QVERIFY(!RunLauncher("OpenMoveStoreSearch", "020303"));
        QVERIFY(DialogRunner::Shown().isEmpty());
        // Registered again because the registry is shared with the other tests.
        StandIn::Register("Tfrmmovestoresearch");
        QVERIFY(IsLauncherLive("OpenMoveStoreSearch"));
        QVERIFY(!IsLauncherLive("OpenNoSuchWindow"));
    }
};

PELLAM_DB_TEST(tst_Launchers)
#include "tst_Launchers.moc"
