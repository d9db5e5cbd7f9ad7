#include "StandIns.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "dmd_DataModule.h"
#include "frm_FlashForm.h"
#include "frm_Login.h"
#include "frm_MDIMain.h"
#include "frm_SetDBAccess.h"
#include "frm_SetServer.h"
#include "fun_Bootstrap.h"
#include "fun_Feedback.h"
#include "fun_MainCommands.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_ProgramHooks.h"
#include "var_GlobeUnit.h"

#include "test_paths.h"

#include <QProcess>
#include <QtTest>

namespace {
// Windows of later subsystems that the core's launchers open: MDI children,
// and the dialogs (condition and criteria dialogs among them).
const char *const kChildWindows[] = {"Tfrminputstore",
                                     "Tfrminstorebillsearch",
                                     "Tfrmoutputinstore",
                                     "Tfrmoutputbillsearch",
                                     "Tfrmmoveinstore",
                                     "Tfrmmovebillsearch",
                                     "Tfrmindecreaseinstore",
                                     "Tfrmindecreasesearch",
                                     "TfrmMaterialInventory",
                                     "TfrmInventoryBillSearch",
                                     "TfrmCheckInventory",
                                     "TfrmInventoryMoveProLoss",
                                     "Tfrmlogsearch",
                                     "Tfrmcarryoversearch",
                                     "TfrmPOSCom",
                                     "TFrmOpPower",
                                     "Tfrmclinstoresearch",
                                     "Tfrmoutstoresearch",
                                     "Tfrmmovestoresearch",
                                     "TfrmProfitAndLossSearch",
                                     "TfrmInitStockSearch",
                                     "Tfrmstocktakingdownloadsearch",
                                     "Tfrmstocktakingsearch",
                                     "Tfrmstocktakingprofitandlosssearch",
                                     "TfrmStoreSearch",
                                     "TfrmGoodsDetailAccount",
                                     "TfrmJCCStat",
                                     "TfrmDepartGetStat",
                                     "TfrmTopStockAmountWarningStat",
                                     "TfrmBottomStockAmountWarningStat",
                                     "TfrmQualityAssureTimeWarningStat"};
// Kept apart from the child windows because they are registered as dialogs: opening one adds its
// name to DialogRunner::Shown(), while a child window turns up in the MDI area.
const char *const kDialogs[] = {"TfrmAfreshAccount",
                                "Tfrmstoretakingdownload",
                                "TfrmDataBackup",
                                "TfrmDataRestore",
                                "TfrmExportPrintScheme",
                                "TfrmInportPrintScheme",
                                "Tfrmclinstoresearchcondition",
                                "Tfrmoutstoresearchcondition",
                                "Tfrmmovestoresearchcondition",
                                "TfrmProfitAndLossSearchCondition",
                                "TfrmInitStockSearchCondition",
                                "Tfrmstocktakingdownloadsearchcondition",
                                "Tfrmstocktakingsearchcondition",
                                "Tfrmstocktakingprofitandlosssearchcondition",
                                "Tfrmstoresearchcondition",
                                "TfrmGoodsDetailAccountCondition",
                                "TfrmJCCStatCondition",
                                "TfrmDepartGetStatCondition",
                                "TfrmTopStockAmountWarningStatCondition",
                                "TfrmBottomStockAmountWarningStatCondition",
                                "TfrmQualityAssureTimeWarningStatCondition",
                                "TfrmClearOldData",
                                "TFrmCarry",
                                "TFrmSysMsg",
                                "TfrmPrintDesigner"};

// Keeps the window it watches open, as a window with unsaved lines whose
// operator answers "取消" does.
struct TRefuseClose : QObject
{
    // Both steps are needed. A close event starts out accepted, so without ignore() the sender
    // would take the window as closed; returning true keeps the event from the window's own
    // handler, which could accept it again. Other events pass through untouched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

// Runs before each test, not once, so that a window which a test has unregistered is back for the
// next one.
void RegisterStandIns()
{
    for (const char *w : kChildWindows)
        StandIn::Register(w);
    for (const char *w : kDialogs)
        StandIn::Register(w, QString(), true);
}

// Goes through the same two lists as the registration, so a name added there needs no second entry
// here.
void UnregisterStandIns()
{
    for (const char *w : kChildWindows)
        UnregisterWindow(w);
    for (const char *w : kDialogs)
        UnregisterWindow(w);
}

// Needs an open database. The table name is put into the text because SQL cannot bind one, while
// the values are bound. AddOperator("101", {"030201"}) writes one operator row and one row in
// tbczyqx; without rights there is an operator whose guarded commands are refused.
void AddOperator(const QString &code, const QStringList &rights = {})
{
    ExecSql(
        QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES (?, ?, '', '')")
            .arg(CurTable("czyda")),
        {code, QStringLiteral("操作员") + code});
    for (const QString &r : rights)
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES (?, ?)", {code, r});
}

// Sets the globals directly and so skips the sign-on dialog. The window is not told: a test that
// looks at enabled commands or the status bar calls RefreshStatusBar() after it.
void SignOn(const QString &code, const QString &name = QStringLiteral("测试员"))
{
    g_sOperatorCode = code;
    g_sOperatorName = name;
}

// Writes a separator as "-", so one list comparison checks the order, the wording and the grouping
// of a menu together.
QStringList ItemTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// The index counts from 0 in menu bar order: 0 is 我的操作, 5 is 系统维护. It must lie within the bar, and
// a new top menu shifts the ones behind it.
QMenu *TopMenu(TFrmOrvaneTessik &w, int index)
{
    return w.mnuMain->actions().at(index)->menu();
}

// The opacity of a picture summed up: a faded picture has less of it.
qint64 Ink(const QPixmap &picture)
{
    // The conversion gives each pixel an alpha of 0 to 255 whatever format the picture had. A
    // fully opaque picture of 32 by 32 pixels sums to 32 * 32 * 255 = 261120.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// Sends the event directly instead of asking the window system for activation. sendEvent() is
// synchronous, so whatever the window does on activation is finished when this returns.
void Activate(QWidget &w)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
}
} // namespace

// Holds the state the slots share. m_endRequests is raised by the program-end handler set in
// initTestCase() and goes back to 0 before each test, so a test can check that the program did not
// ask to end.
class tst_MainWindow : public QObject
{
    Q_OBJECT

    int m_endRequests = 0;
    // Working directory of a test that creates its own database file. It is a member, not a local,
    // so that cleanup() can first move the process out of it and then delete it.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_oldCurrent;

    // Asks the test database which kind this run uses. g_iEdition would not do, since init() sets
    // it to desktop and some tests switch it to server.
    bool Desktop() const { return TestDatabase::Kind() == TDM::kDesktop; }

    // The navigation window is a sub-window of the same MDI area and would be counted with the
    // others. If there is none, nothing is removed.
    QList<QMdiSubWindow *> Children(TFrmOrvaneTessik &w) const
    {
        QList<QMdiSubWindow *> list = w.mdiArea->subWindowList();
        list.removeAll(w.FlashSubWindow());
        return list;
    }

    // The first start of the program as a user goes through it. On the
    // server edition the server dialog asks for the start period itself when
    // the stored server is known to lack the database; on a fresh machine,
    // where no server is stored, the start-period dialog follows it.
    void ScriptFirstStart(const QString &serverDatabase, bool serverKnown = true)
    {
        // Shared by two branches: the desktop start and the server start on a fresh machine. The
        // script casts the dialog without a check, so the title comparison is what shows that the
        // expected dialog came up.
        const auto askStart = [] {
            DialogRunner::QueueScript([](QDialog &d) {
                auto &set = static_cast<TFrmSetDBAccess &>(d);
                QCOMPARE(set.windowTitle(), QString("设置启用期"));
                set.speYear->setValue(2003);
                set.SpeMonth->setValue(1);
                set.edtDWMC->setText(QStringLiteral("测试单位"));
                QTest::mouseClick(set.BitBtn1, Qt::LeftButton);
            });
        };
        // The scripts are queued in the order the dialogs open. Desktop: start period, sign-on.
        // Server known: server dialog, sign-on. Fresh machine: server dialog, start period,
        // sign-on.
        if (Desktop()) {
            askStart();
        } else {
            // Captures by value because the script runs when the dialog opens, long after this
            // function has returned.
            DialogRunner::QueueScript([serverDatabase, serverKnown](QDialog &d) {
                auto &set = static_cast<TFrmSetServer &>(d);
                QCOMPARE(set.windowTitle(), serverKnown ? QString("创建数据库") : QString("设置数据库连接信息"));
                QCOMPARE(set.pnlStart->isVisibleTo(&set), serverKnown);
                // The proposed server is selected as the dialog takes the
                // keyboard (from the splash): the one typed replaces it.
                set.edtDBServer->setFocus();
                // Selected text and typed keys depend on the focus, so the dialog must really be
                // active before the comparison and the key clicks below.
                QApplication::setActiveWindow(&set);
                QVERIFY(QTest::qWaitForWindowActive(&set));
                // keyClicks() replaces only what is selected. If the proposed server were not
                // selected as a whole, the typed address would be mixed into it.
                QCOMPARE(set.edtDBServer->selectedText(), set.edtDBServer->text());
                QTest::keyClicks(set.edtDBServer, qEnvironmentVariable("PELLAM_TEST_PG_HOST") + ':' +
                                                      qEnvironmentVariable("PELLAM_TEST_PG_PORT"));
                set.edtDBName->setText(serverDatabase);
                set.edtUser->setText(QStringLiteral("postgres"));
                if (serverKnown) {
                    // Enter moves through the start period, as in 设置启用期.
                    set.speQyn->setFocus();
                    // Return must move the focus on and not press the default button; the
                    // isVisible() check after the last step shows that the dialog was not closed
                    // by it.
                    QTest::keyClick(set.speQyn, Qt::Key_Return);
                    QCOMPARE(set.focusWidget(), set.speQyy);
                    QTest::keyClick(set.speQyy, Qt::Key_Return);
                    QCOMPARE(set.focusWidget(), set.edtDWMC);
                    QVERIFY(set.isVisible());
                    set.speQyn->setValue(2003);
                    set.speQyy->setValue(1);
                    set.edtDWMC->setText(QStringLiteral("测试单位"));
                }
                QTest::mouseClick(set.btnOK, Qt::LeftButton);
            });
            if (!serverKnown)
                askStart();
        }
        // Queued last, as the sign-on ends the start. The script types nothing: operator 000 must
        // already be proposed, and OK is pressed with the password field as it stands.
        DialogRunner::QueueScript([](QDialog &d) {
            auto &login = static_cast<TFrmLogin &>(d);
            QCOMPARE(login.edtbm->currentText(), QString("000"));
            QTest::mouseClick(login.btnOK, Qt::LeftButton);
        });
    }

private Q_SLOTS:
    // Sets up what holds for the whole run. The replaced bootstrap wait returns at once, so no
    // test spends time on it, and a request to end the program is counted.
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        RegisterCoreLaunchers();
        SetProgramEndHandler([this] { ++m_endRequests; });
        SetBootstrapWait([](int) {});
        m_oldCurrent = QDir::currentPath();
    }
    // Clears the records first: tests count messages and dialogs from zero, so leftovers from the
    // test before would break those counts.
    void init()
    {
        Prompt::ClearShown();
        DialogRunner::Clear();
        m_endRequests = 0;
        g_iEdition = TDM::kDesktop;
        RegisterStandIns();
    }
    // Runs after a failed or skipped test too, so nothing here depends on a test reaching its end.
    // The current directory is moved back first, because a directory in use as the current one
    // cannot be removed on every platform.
    void cleanup()
    {
        QDir::setCurrent(m_oldCurrent);
        m_work.reset();
        g_iEdition = TDM::kDesktop;
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        // The handler set at the start captured this object, so it is dropped before the object
        // goes away.
        SetProgramEndHandler({});
        SetBootstrapWait({});
        UnregisterStandIns();
        TestDatabase::CloseAndDrop();
    }

    // Looks up each command's right by its caption in a new database and compares it with the code
    // in the command table. Changing a caption on one side alone makes the lookup miss and the
    // test fail.
    void commandCaptionsAreTheCataloguesNames()
    {
        PELLAM_OPEN_NEW_DB();
        int guarded = 0;
        for (const TCommandDef &c : MainCommands()) {
            // An entry with an empty launcher text opens nothing and is left out. One with a
            // launcher but an empty right code is still checked: its caption must then have no
            // right either.
            if (!*c.launcher)
                continue;
            QCOMPARE(GetRightCode(QString::fromUtf8(c.caption)), QString::fromLatin1(c.rightCode));
            guarded += *c.rightCode ? 1 : 0;
        }
        // Fixes the number of guarded commands, so a right code that gets lost from the table is
        // noticed even if the lookup comes back empty as well. It changes when a guarded command
        // is added or removed.
        QCOMPARE(guarded, 53);
        // The sub-menus are rights too: the operator-management window
        // grants them by caption.
        for (const TMenuLine &l : MainMenuLayout())
            if (l.depth > 0 && !FindCommand(l.text) && QByteArray(l.text) != "-" &&
                QByteArray(l.text) != "数据通讯" && QByteArray(l.text) != "系统工具箱")
                QVERIFY2(!GetRightCode(QString::fromUtf8(l.text)).isEmpty(), l.text);
    }

    // Fixes texts, order and separators as literals, so a change to the menus or the tool bar has
    // to be made here as well.
    void menuToolBarAndStatusBar()
    {
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        QCOMPARE(w.windowTitle(), QString("Orvane仓储管理软件"));
        QStringList tops;
        for (QAction *a : w.mnuMain->actions())
            tops << a->text();
        QCOMPARE(tops, QStringList({"我的操作(&O)", "货物管理(&I)", "库存管理(&S)", "统计报表(&R)",
                                    "基础档案(&A)", "系统维护(&M)", "窗口管理(&W)", "帮助(&H)"}));
        QCOMPARE(ItemTexts(TopMenu(w, 0)),
                 QStringList({"开始我的操作", "结束我的操作", "-", "新建核算单位", "删除本单位帐套",
                              "-", "重新选择数据库", "-", "修改我的口令", "-", "退出本系统"}));
        QCOMPARE(ItemTexts(TopMenu(w, 1)),
                 QStringList({"货物入库处理", "-", "货物出库处理", "-", "货物移库处理"}));
        // The first entry of 货物管理 is itself a menu, hence the second step through menu().
        QCOMPARE(ItemTexts(TopMenu(w, 1)->actions().first()->menu()),
                 QStringList({"入库单录入", "入库单查询", "-", "入库明细查询"}));
        QCOMPARE(ItemTexts(TopMenu(w, 5)).last(), QString("系统工具箱"));
        QCOMPARE(ItemTexts(TopMenu(w, 5)->actions().last()->menu()),
                 QStringList({"清除数据", "数据重新登账"}));
        QCOMPARE(ItemTexts(TopMenu(w, 6)), QStringList({"层叠窗口", "水平平铺", "垂直平铺"}));
        QCOMPARE(ItemTexts(TopMenu(w, 7)), QStringList({"帮助", "-", "关于...", "反馈信息"}));

        QStringList buttons;
        for (QAction *a : w.tlbMain->actions()) {
            if (a->isSeparator()) {
                buttons << "-";
                continue;
            }
            // A tool bar holds actions; the button made for one is reached through
            // widgetForAction(). Separators have been skipped, as they have no QToolButton.
            auto *b = qobject_cast<QToolButton *>(w.tlbMain->widgetForAction(a));
            QCOMPARE(b->size(), QSize(55, 51));
            buttons << b->objectName() + ' ' + b->text();
        }
        QCOMPARE(buttons, QStringList({"ToolButton1 入库单", "ToolButton2 出库单",
                                       "ToolButton3 移库单", "ToolButton8 损溢单", "-",
                                       "ToolButton7 出库统计", "ToolButton9 库存帐", "-",
                                       "ToolButton6 结束操作", "ToolButton10 退出系统"}));
        // A disabled button shows its picture faded, whatever the picture.
        for (QAction *a : w.tlbMain->actions()) {
            if (a->isSeparator())
                continue;
            auto *b = qobject_cast<QToolButton *>(w.tlbMain->widgetForAction(a));
            const QIcon icon = b->icon();
            const qint64 normal = Ink(icon.pixmap(32, QIcon::Normal));
            // An empty picture would say nothing about fading, so it has to show something first.
            QVERIFY2(normal > 0, qPrintable(b->text()));
            // Faded means less than half the opacity of the normal picture: with 200000 normally,
            // the disabled one must stay below 100000.
            QVERIFY2(Ink(icon.pixmap(32, QIcon::Disabled)) * 2 < normal, qPrintable(b->text()));
        }

        g_sCompanyName = QStringLiteral("测试单位");
        // Year and month in one text: 200301 is split after the fourth digit and appears as
        // 2003年01期.
        g_sCurPeriod = QStringLiteral("200301");
        SignOn("000", QStringLiteral("管理员"));
        w.RefreshStatusBar();
        QCOMPARE(w.stbPanel[0]->text(), QString("就绪"));
        QCOMPARE(w.stbPanel[1]->text().trimmed(), QString("单位名称：测试单位"));
        QCOMPARE(w.stbPanel[2]->text(), QString("当前期：2003年01期 "));
        QCOMPARE(w.stbPanel[3]->text().trimmed(), QString("操作员：管理员"));
        QCOMPARE(w.stbPanel[1]->minimumWidth(), 250);
        // The company, period and operator set above are process-wide and would otherwise show up
        // in the next test's window.
        ResetGlobals();
    }

    // The two rows differ in what the registry file holds before the start: nothing, or a server
    // with the name of a database that does not exist yet.
    void firstStartCreatesTheDatabaseAndSignsOn_data()
    {
        QTest::addColumn<bool>("serverKnown");
        QTest::newRow("fresh machine") << false;
        QTest::newRow("server stored") << true;
    }
    void firstStartCreatesTheDatabaseAndSignsOn()
    {
        QFETCH(bool, serverKnown);
        if (Desktop() && serverKnown)
            QSKIP("the desktop edition stores no server");
        // The start must find no open database and no globals from an earlier test, or it would
        // not count as a first one.
        TestDatabase::CloseAndDrop();
        ResetGlobals();
        m_work = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_work->path());
        // Settings go to a file in the temporary directory, so the program finds just what this
        // test stores there.
        Registry::SetFile(m_work->path() + "/registry.ini");
        QString serverDatabase;
        if (!Desktop()) {
            if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST"))
                QSKIP("no PostgreSQL server for the tests");
            g_iEdition = TDM::kServer;
            // Process number and row go into the name, so parallel runs and the two rows do not
            // meet in one database. Process 4711 with a known server gives pellam_first_4711_1.
            serverDatabase =
                QStringLiteral("pellam_first_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(serverKnown));
            if (serverKnown) {
                WriteDBConfig("DBServerName", qEnvironmentVariable("PELLAM_TEST_PG_HOST") + ':' +
                                                  qEnvironmentVariable("PELLAM_TEST_PG_PORT"));
                WriteDBConfig("UserName", "postgres");
                WriteDBConfig("DBName", serverDatabase);
            }
        }
        // Must come before the window is activated, since the whole start runs inside that
        // activation.
        ScriptFirstStart(serverDatabase, serverKnown);
        // Every dialog of the start, the sign-on the last.
        const int dialogs = Desktop() || serverKnown ? 2 : 3;
        {
            // Window and hooks live in a block of their own so that they are gone before the
            // database under them is deleted and closed.
            TFrmOrvaneTessik w;
            TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
            w.resize(1024, 768);
            w.show();
            // Runs the complete start: when the call returns, the scripted dialogs have been
            // answered and the results can be checked without waiting.
            Activate(w);
            QVERIFY(w.FirstActivationDone());
            QVERIFY(DialogRunner::Unscripted().isEmpty());
            QCOMPARE(DialogRunner::Shown().size(), dialogs);
            // A start that gave up would ask for the program's end or show a message; neither may
            // have happened.
            QCOMPARE(m_endRequests, 0);
            QVERIFY(Prompt::Shown().isEmpty());
            if (Desktop())
                QVERIFY(QFileInfo::exists(m_work->path() + "/database/OrvaneCK.db"));
            QCOMPARE(w.stbPanel[2]->text(), QString("当前期：2003年01期 "));
            QCOMPARE(w.stbPanel[1]->text().trimmed(), QString("单位名称：测试单位"));
            QCOMPARE(w.stbPanel[3]->text().trimmed(), QString("操作员：管理员"));
            QCOMPARE(g_sOperatorCode, QString("000"));
            QCOMPARE(GetSysParam("FIRSTRUN"), QString("0"));
            QVERIFY(w.FlashForm());
            // An account set is open now, so it can be deleted but no second one created; in the
            // same way an operator signed on can only sign off.
            QVERIFY(!w.Action("CreateAccountSetAction")->isEnabled());
            QVERIFY(w.Action("DeleteAccountSetAction")->isEnabled());
            QVERIFY(!w.Action("StartMyWorkAction")->isEnabled());
            QVERIFY(w.Action("EndMyWorkAction")->isEnabled());
            QCOMPARE(w.Action("ReConnectedAction")->isVisible(), !Desktop());

            // Coming back to the window runs nothing again.
            Activate(w);
            QCOMPARE(DialogRunner::Shown().size(), dialogs);
        }
        // A server keeps the database after the test ends, so it is deleted here. The desktop file
        // goes with the temporary directory.
        if (!Desktop())
            QVERIFY(DeleteAccountSet(serverDatabase, BoxPrompter()));
        // Lets go of the database before cleanup() deletes the directory that holds the desktop
        // file.
        DM.Close();
    }

    // Follows the enabled state of the commands through three influences: whether an operator is
    // signed on, whether the window behind a command is registered, and which edition runs.
    void signOnStateDrivesTheCommands()
    {
        PELLAM_OPEN_NEW_DB();
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        QVERIFY(w.Action("StartMyWorkAction")->isEnabled());
        QVERIFY(!w.Action("EndMyWorkAction")->isEnabled());
        QVERIFY(!w.Action("ChangePassWordAction")->isEnabled());
        QVERIFY(!w.Action("ReConnectedAction")->isVisible());

        // Gives the password command a launcher, as a command without one stays disabled. The body
        // is empty because only the enabled state is looked at.
        RegisterLauncher("OpenChangePassWord", [](const QString &) {});
        SignOn("101");
        w.RefreshStatusBar();
        QVERIFY(!w.Action("StartMyWorkAction")->isEnabled());
        QVERIFY(w.Action("EndMyWorkAction")->isEnabled());
        QVERIFY(w.Action("ChangePassWordAction")->isEnabled());

        // A command whose window is not built yet stays disabled.
        QVERIFY(w.Action("inputinstoreAction")->isEnabled());
        // Unregistering alone does not change the action; UpdateActions() works its state out
        // again. init() registers the window anew for the next test.
        UnregisterWindow("Tfrminputstore");
        w.UpdateActions();
        QVERIFY(!w.Action("inputinstoreAction")->isEnabled());
        QVERIFY(!w.Action("MaterialArchivesAction")->isEnabled());

        // Only the global is switched, with no server behind it: the visibility of the reconnect
        // command follows the edition alone. cleanup() sets it back.
        g_iEdition = TDM::kServer;
        w.UpdateActions();
        QVERIFY(w.Action("ReConnectedAction")->isVisible());
    }

    // Operator 101 holds the single right 030201. The first two commands, one from the menu and
    // one from the tool bar, need others and must be refused.
    void aCommandWithoutItsRightOpensNothing()
    {
        PELLAM_OPEN_NEW_DB();
        AddOperator("101", {"030201"});
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        w.show();
        SignOn("101");
        w.RefreshStatusBar();
        w.Action("inputinstoreAction")->trigger();
        QTest::mouseClick(w.findChild<QToolButton *>("ToolButton7"), Qt::LeftButton);
        // One message for each refused command, so both ways in go through the check and neither
        // warns twice.
        QCOMPARE(Prompt::Shown().size(), 2);
        for (const Prompt::TShown &s : Prompt::Shown()) {
            QCOMPARE(s.text, QString("您没有进行这项操作的权限！"));
            QCOMPARE(s.title, QString("提示"));
        }
        QVERIFY(DialogRunner::Shown().isEmpty());
        QVERIFY(Children(w).isEmpty());
        // A refused command must not leave an entry in the operation log.
        QCOMPARE(StandIn::LogRows("020101"), 0);

        // The caption with trailing blanks still finds its right.
        w.Action("stocktakingdownloadAction")->trigger();
        // This command needs the one right the operator has, so its dialog opens and the count of
        // refusals stays at two.
        QCOMPARE(DialogRunner::Shown(), QStringList({"Tfrmstoretakingdownload"}));
        QCOMPARE(Prompt::Shown().size(), 2);
    }

    // Makes a row for each command that has a launcher, a right and a launcher registered by that
    // name. Others are left out, since they are disabled or open without a right.
    void everyLiveCommandPassesItsOwnRight_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("rightCode");
        for (const TCommandDef &c : MainCommands())
            if (*c.launcher && *c.rightCode && LauncherNames().contains(c.launcher))
                QTest::newRow(c.action) << c.action << c.rightCode;
    }
    void everyLiveCommandPassesItsOwnRight()
    {
        QFETCH(QString, action);
        QFETCH(QString, rightCode);
        PELLAM_OPEN_NEW_DB();
        // The operator holds this one right only: a wrong code is refused.
        AddOperator("101", {rightCode});
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        w.show();
        SignOn("101");
        w.RefreshStatusBar();
        QVERIFY(w.Action(action)->isEnabled());
        // Triggered twice to show that a second call brings the open window back instead of adding
        // another. A script is queued each time in case the command opens a dialog; one that opens
        // a child window leaves it unused, hence the Clear() at the end.
        for (int i = 0; i < 2; ++i) {
            DialogRunner::QueueScript([](QDialog &d) { d.accept(); });
            w.Action(action)->trigger();
        }
        QVERIFY2(Prompt::Shown().isEmpty(), qPrintable(Prompt::Shown().value(0).text));
        // A dialog leaves its name in the record and a child window stays in the MDI area; either
        // one proves that the command ran.
        QVERIFY(!DialogRunner::Shown().isEmpty() || !Children(w).isEmpty());
        QVERIFY(Children(w).size() <= 2); // two only for the detail queries
        DialogRunner::Clear();
    }

    // Navigation number 11 and the menu action lead to the same window. After one call from the
    // navigation and two from the menu there must be one window and one log entry.
    void oneWindowAndOneLogEntryFromMenuAndNavigation()
    {
        PELLAM_OPEN_NEW_DB();
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        w.resize(1024, 768);
        w.show();
        w.CreateNavigationWindow();
        SignOn("000", QStringLiteral("管理员"));
        w.RefreshStatusBar();
        w.FlashForm()->FlashFSCommand("11", QString());
        w.Action("inputinstoreAction")->trigger();
        w.Action("inputinstoreAction")->trigger();
        QCOMPARE(Children(w).size(), 1);
        QCOMPARE(StandIn::LogRows("020101"), 1);

        // The navigation window stays behind the windows it opened.
        w.mdiArea->setActiveSubWindow(w.FlashSubWindow());
        // Qt keeps sibling widgets in stacking order from back to front, so the smaller index lies
        // behind. Activating the navigation window must not bring it forward.
        const QObjectList stack = w.mdiArea->viewport()->children();
        QVERIFY(stack.indexOf(w.FlashSubWindow()) < stack.indexOf(Children(w).first()));
        QCOMPARE(w.FlashSubWindow()->geometry(),
                 QRect(QPoint(0, 0), w.mdiArea->viewport()->size()));

        // A number without a command is passed over silently, while text that is no number is
        // reported in one message under the program's title.
        w.FlashForm()->FlashFSCommand("99", QString());
        QCOMPARE(Children(w).size(), 1);
        QVERIFY(Prompt::Shown().isEmpty());
        w.FlashForm()->FlashFSCommand("abc", QString());
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().title, QString("Orvane仓储管理软件"));

        // The new operator has no rights at all, so number 31 is refused just as it would be from
        // the menu. The records are cleared first because the message about "abc" is still in
        // them.
        AddOperator("101");
        SignOn("101");
        Prompt::ClearShown();
        w.FlashForm()->FlashFSCommand("31", QString());
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().text, QString("您没有进行这项操作的权限！"));
        QVERIFY(DialogRunner::Shown().isEmpty());
    }

    // Signing off closes the child windows first and gives up the operator only when all of them
    // have gone. The navigation window is not one of them and stays.
    void signOffClosesTheChildWindows()
    {
        PELLAM_OPEN_NEW_DB();
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        w.show();
        w.CreateNavigationWindow();
        SignOn("000", QStringLiteral("管理员"));
        w.RefreshStatusBar();
        for (const char *a : {"inputinstoreAction", "outputinstoreAction", "moveinstoreAction"})
            w.Action(a)->trigger();
        QCOMPARE(Children(w).size(), 3);

        // A window that refuses to close keeps its operator signed on.
        TRefuseClose refuse;
        // The filter sits on the inner widget, because an MDI sub-window passes its own close on
        // to that widget and stays open if it refuses.
        Children(w).first()->widget()->installEventFilter(&refuse);
        w.Action("EndMyWorkAction")->trigger();
        QCOMPARE(g_sOperatorCode, QString("000"));
        // Asks only that some window is left: the other two may already have closed before or
        // after the refusal.
        QVERIFY(!Children(w).isEmpty());
        // The refusing window was the first in the list and is still open, so first() finds it
        // again.
        Children(w).first()->widget()->removeEventFilter(&refuse);

        w.Action("EndMyWorkAction")->trigger();
        QCOMPARE(Children(w).size(), 0);
        QVERIFY(w.FlashForm());
        QVERIFY(g_sOperatorCode.isEmpty());
        QVERIFY(w.Action("StartMyWorkAction")->isEnabled());
        // Counts the log entries of operator 000 whose f_tcsj is filled in: one for each of the
        // three windows, whichever of the two attempts closed it.
        QCOMPARE(
            SelectValue(QString("SELECT COUNT(*) FROM %1 WHERE f_czybm = '000' AND f_tcsj <> ''")
                            .arg(CurTable("czrz")))
                .toInt(),
            3);
        QCOMPARE(w.stbPanel[3]->text().trimmed(), QString("操作员："));
    }

    void exitAsksBeforeClosing()
    {
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        w.show();
        // The queued answer serves the first question only. The second, asked through navigation
        // number 61, has none waiting, and the window must close on it.
        Prompt::QueueAnswer(Prompt::Answer::Cancel);
        w.Action("ExitSystemAction")->trigger();
        QVERIFY(w.isVisible());
        w.CreateNavigationWindow();
        w.FlashForm()->FlashFSCommand("61", QString());
        QVERIFY(!w.isVisible());
        QCOMPARE(Prompt::Shown().size(), 2);
        QCOMPARE(Prompt::Shown().first().text, QString("请确认是否退出系统？"));
    }

    // Uses a stub library in place of the real one. The stub writes its calls to the file named by
    // PELLAM_FEEDBACK_LOG, and the test compares that file as a whole, so number and order of the
    // calls count.
    void feedbackFormAtStartAndFromHelp()
    {
        QTemporaryDir empty;
        QVERIFY(!LoadFeedbackLibrary(empty.path()));
        ShowFeedbackForm(nullptr, "x", 0); // nothing happens without the library

        QTemporaryDir logDir;
        const QString log = logDir.filePath("calls.txt");
        // Set before the library is loaded, so that a call made right at the start is written down
        // too.
        qputenv("PELLAM_FEEDBACK_LOG", log.toLocal8Bit());
        {
            // Declared first in the block and therefore destroyed last: window and hooks are gone
            // before the library is unloaded.
            TFeedbackLibrary feedback(PELLAM_FEEDBACK_STUB_DIR);
            QVERIFY(IsFeedbackLibraryLoaded());
            TFrmOrvaneTessik w;
            TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
            w.Action("FeedbackAction")->trigger();
        }
        QVERIFY(!IsFeedbackLibraryLoaded());
        // Later tests must not write into a directory that is deleted when this one ends.
        qunsetenv("PELLAM_FEEDBACK_LOG");
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QString("1 Orvane仓储管理软件 1\n0 Orvane仓储管理软件 1\n"));
    }

    // One long walk through the desktop file's life, each step building on the one before: first
    // start, refused deletions, a declined one, the real one, commands without a database, and a
    // new account set.
    void deletingTheAccountSet()
    {
        if (!Desktop())
            QSKIP("the desktop file; the server's deletion is tested with the bootstrap");
        TestDatabase::CloseAndDrop();
        ResetGlobals();
        m_work = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_work->path());
        Registry::SetFile(m_work->path() + "/registry.ini");
        // The name of a server database plays no part in the desktop branch, so it is left empty.
        ScriptFirstStart(QString());
        TFrmOrvaneTessik w;
        TProgramHooks hooks(w, TProgramHooks::Scope::MainWindow);
        w.show();
        Activate(w);
        AddOperator("101");
        const QString copy = m_work->path() + "/database/OrvaneCK.000";

        // Nobody signed on: the sign-on comes first, and a cancelled one is refused.
        w.Action("EndMyWorkAction")->trigger();
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        w.Action("DeleteAccountSetAction")->trigger();
        QCOMPARE(DialogRunner::Shown().last(), QString("FrmLogin"));
        QCOMPARE(Prompt::Shown().last().text, QString("请用管理员登录再执行这项操作！"));

        // Another operator is refused after the backup copy was made.
        QFile::remove(copy);
        SignOn("101");
        w.Action("DeleteAccountSetAction")->trigger();
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(Prompt::Shown().last().text, QString("请用管理员登录再执行这项操作！"));
        QVERIFY(QFileInfo::exists(DesktopDatabaseFile()));

        SignOn("000", QStringLiteral("管理员"));
        Prompt::ClearShown();
        // Answering No must leave the file in place; the question names the company entered at the
        // first start.
        Prompt::QueueAnswer(Prompt::Answer::No);
        w.Action("DeleteAccountSetAction")->trigger();
        QVERIFY(QFileInfo::exists(DesktopDatabaseFile()));
        QCOMPARE(Prompt::Shown().last().text,
                 QString("数据库删除后将无法恢复,\n确定要删除\"测试单位\"数据库？"));
        QCOMPARE(Prompt::Shown().last().title, QString("信息"));

        // The copy made before the question left the program's hold on the
        // file whole: another program that commits and ends meanwhile takes
        // nothing from it, so the program's saves are seen by the others at
        // once, and the other's commit outlives the program's end.
        const auto other = [](const QString &sql) {
            QProcess p;
            p.start(QStringLiteral(PELLAM_BINARY_DIR "/tests/core/sqlite_client"),
                    {DesktopDatabaseFile(), sql});
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        // An INSERT prints nothing, so an empty result means it went through.
        QCOMPARE(other("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('201', '0401')"), QString());
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('202', '0401')");
        // Row 201 was written by the other program and 202 by this one; the other must see both
        // while this connection is still open.
        QCOMPARE(other("SELECT f_czybm FROM tbczyqx WHERE f_czybm IN ('201', '202') ORDER BY 1"),
                 QString("201\n202"));
        // Closing ends the program's hold on the file. The same query again shows that neither row
        // was lost with it.
        DM.Close();
        QCOMPARE(other("SELECT f_czybm FROM tbczyqx WHERE f_czybm IN ('201', '202') ORDER BY 1"),
                 QString("201\n202"));
        // The deletion below works on the open account set, so the connection is needed again.
        QVERIFY(DM.OpenDesktop(DesktopDatabaseFile()));

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.Action("DeleteAccountSetAction")->trigger();
        QVERIFY(!QFileInfo::exists(DesktopDatabaseFile()));
        // Deleting also signs the operator off and empties the database name and the period, which
        // is why the status bar shows 年期 without digits.
        QVERIFY(g_sDBName.isEmpty());
        QVERIFY(g_sOperatorCode.isEmpty());
        QCOMPARE(w.stbPanel[2]->text(), QString("当前期：年期 "));
        QVERIFY(w.Action("CreateAccountSetAction")->isEnabled());
        QVERIFY(!w.Action("DeleteAccountSetAction")->isEnabled());

        // Without a database every command says so.
        Prompt::ClearShown();
        w.FlashForm()->FlashFSCommand("11", QString());
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().text, QString("请先建立数据库"));
        // Signing on too, in the program's own words, and no sign-on window.
        Prompt::ClearShown();
        DialogRunner::Clear();
        // The command stays enabled without a database; the refusal comes when it is triggered, as
        // a message in place of the sign-on dialog.
        QVERIFY(w.Action("StartMyWorkAction")->isEnabled());
        w.Action("StartMyWorkAction")->trigger();
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().text, QString("请先建立数据库"));
        QCOMPARE(Prompt::Shown().first().title, QString("提示窗口"));
        QVERIFY(DialogRunner::Shown().isEmpty());
        QVERIFY(g_sOperatorCode.isEmpty());
        QVERIFY(w.Action("CreateAccountSetAction")->isEnabled());

        // A new account set asks for the start period again.
        DialogRunner::QueueScript([](QDialog &d) {
            auto &set = static_cast<TFrmSetDBAccess &>(d);
            set.speYear->setValue(2004);
            set.SpeMonth->setValue(3);
            QTest::mouseClick(set.BitBtn1, Qt::LeftButton);
        });
        // Month 3 is shown with two digits: 2004 and 3 become 2004年03期. The year differs from the
        // first start's 2003, so an old value could not pass for the new one.
        w.Action("CreateAccountSetAction")->trigger();
        QVERIFY(QFileInfo::exists(DesktopDatabaseFile()));
        QCOMPARE(w.stbPanel[2]->text(), QString("当前期：2004年03期 "));
        QVERIFY(!w.Action("CreateAccountSetAction")->isEnabled());
        // The temporary directory with the new database file is deleted in cleanup(), so the
        // connection is closed first.
        DM.Close();
    }
};

PELLAM_DB_TEST(tst_MainWindow)
#include "tst_MainWindow.moc"
