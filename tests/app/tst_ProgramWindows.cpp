// The program's entry, compiled here under another name, so the suite sees
// exactly the windows the program registers.
#define main PellamProgramMain
#include "main.cpp"
#undef main

#include "cls_Com.h"
#include "cls_DataSet.h"
#include "dmd_DataModule.h"
#include "frm_CsSetup.h"
#include "frm_EditBill.h"
#include "frm_EditOp.h"
#include "frm_GoodsSearch.h"
#include "frm_HandSetup.h"
#include "frm_ImportCondition.h"
#include "frm_InputSetPiece.h"
#include "frm_InventoryUpdateSel.h"
#include "frm_ListHelpUnit.h"
#include "frm_Login.h"
#include "frm_NewSetMeal.h"
#include "frm_SelectSettPiece.h"
#include "frm_SetDBAccess.h"
#include "frm_SetLevel.h"
#include "frm_SetServer.h"
#include "frm_Setup.h"
#include "frm_TreeHelpUnit.h"
#include "frm_Update.h"
#include "frm_ZbSetup.h"
#include "frm_chooseUnit.h"
#include "frm_searchcondition.h"
#include "fun_Bootstrap.h"
#include "fun_HelpData.h"
#include "fun_MainCommands.h"
#include "fun_Navigation.h"
#include "fun_Prompt.h"
#include "fun_SysMsg.h"
#include "gui_ArchivesShareFunction.h"
#include "gui_CalendarPicker.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_ResultGrid.h"
#include "gui_StatLedger.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <tuple>
#include <vector>

namespace {
// Launchers the commands name whose units are still to be written. A name
// here is excused only until its unit registers it; a misspelt name fails.
// None is left; the list stays for the launchers of commands still to come.
const std::vector<const char *> kLaunchersToCome = {};

// Windows the launchers name whose libraries are still to be written.
// None is left; the list stays for the windows of commands still to come.
const std::vector<const char *> kWindowsToCome = {};

bool Listed(const char *const *begin, const char *const *end, const QString &name)
{
    return std::any_of(begin, end, [&](const char *n) { return name == QLatin1String(n); });
}

// Every launcher naming a window that no library registered and that is not
// still to come.
QStringList MissingWindows()
{
    QStringList missing;
    for (const QString &launcher : LauncherNames())
        for (const QString &window : LauncherWindows(launcher))
            if (!IsWindowRegistered(window) &&
                !Listed(kWindowsToCome.data(), kWindowsToCome.data() + kWindowsToCome.size(), window))
                missing << launcher + QStringLiteral(" names the missing window ") + window;
    return missing;
}

QList<QMdiSubWindow *> Children(TFrmOrvaneTessik &w)
{
    QList<QMdiSubWindow *> list = w.mdiArea->subWindowList();
    list.removeAll(w.FlashSubWindow());
    return list;
}

// The entries of the window list as 窗口管理 shows them when it opens.
QStringList WindowMenuEntries(TFrmOrvaneTessik &w)
{
    QStringList entries;
    for (QAction *top : w.mnuMain->actions())
        if (top->menu() && top->text().remove(u'&').startsWith(QStringLiteral("窗口管理"))) {
            emit top->menu()->aboutToShow();
            for (QAction *a : top->menu()->actions())
                if (a->isCheckable())
                    entries << a->text().section(u' ', 1);
        }
    return entries;
}

// Runs a window's exit command: its "退出" action, else its "退出" or
// "取消" button. False when it has none.
bool RunExitCommand(QWidget *window)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->text() == QStringLiteral("退出") && a->isEnabled()) {
            a->trigger();
            return true;
        }
    for (const QString &caption : {QStringLiteral("退出"), QStringLiteral("取消")})
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->text().remove(u' ') == caption && b->isVisibleTo(window) && b->isEnabled()) {
                b->click();
                return true;
            }
    return false;
}
// The program's main window with its hooks, operator "000" signed on, the
// dialogs answered by the test.
struct TMainWindow
{
    TFrmOrvaneTessik w;
    TProgramHooks hooks{w, TProgramHooks::Scope::MainWindow};

    // Shown and active.
    bool Show()
    {
        DialogRunner::SetScripted(true);
        w.resize(1024, 768);
        w.show();
        g_sOperatorCode = QStringLiteral("000");
        g_sOperatorName = QStringLiteral("管理员");
        w.RefreshStatusBar();
        return QTest::qWaitForWindowActive(&w);
    }
};

// Every push and tool button of the window that the keyboard can reach:
// Space presses it once, and Enter and the keypad's Enter do the same. What
// the buttons run is cut off first, so that pressing them changes nothing.
QStringList EnterFailures(QWidget *window, const QString &windowClass)
{
    const QList<QAbstractButton *> all = window->findChildren<QAbstractButton *>();
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : all) {
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::pressed, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::released, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::toggled, nullptr, nullptr);
        if (auto *tool = qobject_cast<QToolButton *>(b)) {
            QObject::disconnect(tool, &QToolButton::triggered, nullptr, nullptr);
            if (QAction *a = tool->defaultAction())
                QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        }
        if ((qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b)) &&
            b->focusPolicy() != Qt::NoFocus && b->isEnabled())
            buttons << b;
    }
    QStringList failures;
    for (QAbstractButton *b : std::as_const(buttons)) {
        int clicks = 0;
        const auto counter = QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        b->setFocus();
        QStringList wrong;
        for (const auto &[key, modifiers, name] :
             {std::tuple{Qt::Key_Space, Qt::NoModifier, "Space"},
              std::tuple{Qt::Key_Return, Qt::NoModifier, "Enter"},
              std::tuple{Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}}) {
            clicks = 0;
            QTest::keyClick(b, key, modifiers);
            if (clicks != 1)
                wrong << QStringLiteral("%1 pressed it %2 times").arg(QLatin1String(name)).arg(clicks);
        }
        QObject::disconnect(counter);
        if (!wrong.isEmpty())
            failures << windowClass + u' ' + (b->objectName().isEmpty() ? b->text() : b->objectName()) +
                            QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
    }
    return failures;
}

// The dialogs that have a default button, by class or, for a plain QDialog,
// by object name, and its caption. Every other dialog has none.
const std::vector<std::pair<const char *, const char *>> kNamedDefaults = {
    {"TfrmUpdate", "取消"},           {"TFrmSetLevel", "确定"},
    {"TAboutBox", "确定"},            {"InputQueryDlg", "确定"},
    {"Tfrmstoretakingdownload", "确定"}, {"TQueryConditionDialog", "确定"},
    {"TFrmCarry", "开始"},            {"TfrmDataRestore", "确定"},
    {"TfrmInventoryUpdateSel", "确定"},
};

QString ButtonName(const QAbstractButton *b)
{
    return b->text().remove(u' ').remove(u'&');
}

// Enter that a dialog's field leaves to its dialog (a line edit, a spin box,
// a check box or a radio button takes none of its own) presses the default
// button a dialog has, and nothing in a dialog that has none.
// What the buttons run is cut off first.
QStringList DefaultButtonFailures(QDialog *dialog, const QString &name)
{
    QString named;
    for (const auto &[key, button] : kNamedDefaults)
        if (dialog->inherits(key) || dialog->objectName() == QLatin1String(key))
            named = QString::fromUtf8(button);
    dialog->show();
    QStringList pressed;
    QList<QWidget *> fields{dialog};
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        if (b->window() != dialog)
            continue;
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::pressed, nullptr, nullptr);
        QObject::disconnect(b, &QAbstractButton::released, nullptr, nullptr);
        QObject::connect(b, &QAbstractButton::clicked, [&pressed, b] { pressed << ButtonName(b); });
        if ((qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) &&
            b->isVisibleTo(dialog) && b->isEnabled())
            fields << b;
    }
    QStringList failures;
    const QStringList expected = named.isEmpty() ? QStringList() : QStringList{named};
    for (QWidget *field : std::as_const(fields)) {
        pressed.clear();
        if (field != dialog)
            field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        if (pressed != expected)
            failures << QStringLiteral("%1, Enter in %2: pressed [%3], not [%4]")
                            .arg(name,
                                 field == dialog ? QStringLiteral("a field")
                                                 : field->metaObject()->className() + QString(u' ') +
                                                       ButtonName(static_cast<QAbstractButton *>(field)),
                                 pressed.join(u','), expected.join(u','));
    }
    dialog->hide();
    return failures;
}

// Frees a window the test made, with its MDI frame.
void Free(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        delete frame;
    else
        delete window;
}
} // namespace

class tst_ProgramWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RegisterCoreLaunchers();
        RegisterProgramWindows();
    }

    void everyCommandNamesARegisteredLauncher()
    {
        QStringList launchers;
        for (const TCommandDef &c : MainCommands())
            launchers << QString::fromLatin1(c.launcher);
        for (const TNavCommandDef &c : NavigationCommands())
            launchers << QString::fromLatin1(c.launcher);
        const QStringList registered = LauncherNames();
        for (const QString &name : std::as_const(launchers))
            if (!name.isEmpty() && !registered.contains(name))
                QVERIFY2(Listed(kLaunchersToCome.data(), kLaunchersToCome.data() + kLaunchersToCome.size(), name),
                         qPrintable(name + " is no launcher"));
    }

    void everyLauncherNamesExistingWindows()
    {
        QVERIFY2(MissingWindows().isEmpty(), qPrintable(MissingWindows().join(u'\n')));

        // A misspelt window is caught.
        RegisterLauncher(QStringLiteral("OpenProbe"), {}, {QStringLiteral("Tfrminputstor")});
        QCOMPARE(MissingWindows(),
                 QStringList{"OpenProbe names the missing window Tfrminputstor"});
        RegisterLauncher(QStringLiteral("OpenProbe"), {}, {});
    }

    // Every window a command opens as an MDI child closes whole, by Esc and
    // by its exit command: no empty frame stays, 窗口管理 no longer lists
    // it, and the window under it is active again with the keyboard focus
    // in it; the last one hands the keyboard back to the main window.
    void everyWindowClosesWholeAndHandsOnTheKeyboard()
    {
        PELLAM_OPEN_NEW_DB();
        TMainWindow main;
        QVERIFY(main.Show());
        TFrmOrvaneTessik &w = main.w;

        QStringList failures, handOver;
        QPointer<QMdiSubWindow> under;
        int windows = 0;
        for (const TCommandDef &c : MainCommands()) {
            if (!*c.launcher || !IsLauncherLive(QLatin1String(c.launcher)))
                continue;
            for (const bool byEsc : {true, false}) {
                const QString name = QString::fromUtf8(c.caption) + (byEsc ? " Esc" : " 退出");
                const QList<QMdiSubWindow *> before = Children(w);
                DialogRunner::Clear();
                // Condition dialogs are taken as they are; other dialogs
                // (backups, settings) are not the business of this test.
                for (int i = 0; i < 3; ++i)
                    DialogRunner::QueueScript([](QDialog &d) {
                        if (QString::fromLatin1(d.metaObject()->className()).contains("ondition"))
                            d.accept();
                        else
                            d.reject();
                    });
                w.Action(QString::fromLatin1(c.action))->trigger();
                DialogRunner::Clear();
                // A hidden dialog stays the active window on this platform;
                // on a display without a window manager none is active then.
                if (QApplication::activeWindow() && !QApplication::activeWindow()->isVisible())
                    QApplication::setActiveWindow(nullptr);
                QList<QMdiSubWindow *> opened = Children(w);
                for (QMdiSubWindow *b : before)
                    opened.removeAll(b);
                if (opened.isEmpty())
                    break; // a dialog, or a window already open
                QPointer<QMdiSubWindow> frame = w.mdiArea->activeSubWindow();
                if (!opened.contains(frame)) {
                    failures << name + ": the new window is not the active one";
                    frame = opened.last();
                }
                for (QMdiSubWindow *extra : opened)
                    if (extra != frame)
                        extra->close();
                if (!under) {
                    // The first window stays open under all the others.
                    under = frame;
                    break;
                }
                ++windows;
                const QString title = frame->windowTitle();
                const auto focusIn = [](QWidget *window) {
                    return QTest::qWaitFor(
                        [window] {
                            return window && QApplication::activeWindow() == window->window() &&
                                   window->isAncestorOf(QApplication::focusWidget());
                        },
                        1000);
                };
                QWidget *focus = focusIn(frame) ? QApplication::focusWidget() : nullptr;
                if (!focus) {
                    failures << name + ": opened without the keyboard focus";
                    focus = frame->widget();
                }
                if (byEsc)
                    QTest::keyClick(focus, Qt::Key_Escape);
                else if (!RunExitCommand(frame->widget()))
                    failures << name + ": no exit command";
                if (!QTest::qWaitFor([&] { return !frame; }, 2000)) {
                    failures << name + ": a frame stays";
                    delete frame.data();
                    continue;
                }
                if (Children(w) != before)
                    failures << name + ": the windows are not those before it";
                if (WindowMenuEntries(w).contains(title) && title != under->windowTitle())
                    failures << name + ": 窗口管理 still lists it";
                if (!focusIn(under)) {
                    QWidget *f = QApplication::focusWidget();
                    handOver << name + ": the window under it has not the keyboard focus, but " +
                                    (f ? f->metaObject()->className() + QString(u' ') + f->objectName()
                                       : QStringLiteral("none")) +
                                    (QApplication::activeWindow() == &w ? "" : " (main not active)") +
                                    (w.mdiArea->currentSubWindow() == under ? "" : " (under not current)");
                }
                else if (w.mdiArea->activeSubWindow() != under)
                    handOver << name + ": the window under it is not active";
            }
        }
        for (const QString &f : std::as_const(failures))
            qWarning("%s", qPrintable(f));
        QVERIFY(under);
        QVERIFY2(windows > 20, qPrintable(QString::number(windows)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QVERIFY2(handOver.isEmpty(), qPrintable(handOver.join(u'\n')));

        // The last one leaves the keyboard with the main window.
        QVERIFY(RunExitCommand(under->widget()));
        QTRY_VERIFY(!under);
        QTRY_VERIFY(Children(w).isEmpty());
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        QVERIFY(WindowMenuEntries(w).isEmpty());
        DialogRunner::SetScripted(false);
        TestDatabase::CloseAndDrop();
    }

    // Enter on a focused button presses it, as Space does, in every window
    // and dialog the program registers. Each is made as its launcher makes
    // it: a result window from its condition dialog.
    void enterOnAFocusedButtonActsAsSpace()
    {
        PELLAM_OPEN_NEW_DB();
        TMainWindow main;
        QVERIFY(main.Show());

        QStringList failures;
        QSet<QString> checked;
        const auto check = [&](const QString &windowClass, const TWindowArgs &args) -> QWidget * {
            QWidget *window = nullptr;
            if (!GuardSlot([&] { window = CreateWindow(windowClass, args); }))
                failures << windowClass + QStringLiteral(": not made");
            if (!window)
                return nullptr;
            if (qobject_cast<QDialog *>(window))
                window->show();
            else
                ShowAsMdiChild(window);
            failures << EnterFailures(window, windowClass);
            checked << windowClass;
            return window;
        };
        QStringList byLaunchers;
        for (const QString &launcher : LauncherNames()) {
            QList<QWidget *> made;
            TWindowArgs args;
            args.date = ConditionDate();
            for (const QString &windowClass : LauncherWindows(launcher)) {
                QWidget *window = check(windowClass, args);
                if (!window)
                    continue;
                made.prepend(window);
                if (auto *dialog = qobject_cast<QDialog *>(window))
                    args.condition = dialog;
                byLaunchers << windowClass;
            }
            for (QWidget *window : std::as_const(made))
                Free(window);
        }
        for (const QString &windowClass : RegisteredWindows())
            if (!byLaunchers.contains(windowClass))
                if (QWidget *window = check(windowClass, {}))
                    Free(window);
        for (const QString &f : std::as_const(failures))
            qWarning("%s", qPrintable(f));
        QCOMPARE(checked.size(), RegisteredWindows().size());
        QVERIFY2(checked.size() > 40, qPrintable(QString::number(checked.size())));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        DialogRunner::SetScripted(false);
        Prompt::ClearShown();
        TestDatabase::CloseAndDrop();
    }

    // Enter in a field or on a check box presses a default button only in
    // the dialogs of kNamedDefaults, and nothing in any other dialog of the
    // program: those the program registers, made as their launchers make
    // them, and those its windows open themselves.
    void enterInAFieldPressesOnlyANamedDefaultButton()
    {
        PELLAM_OPEN_NEW_DB();
        TMainWindow main;
        QVERIFY(main.Show());
        QTemporaryDir work;
        QVERIFY(work.isValid());

        QStringList failures;
        QSet<QString> checked;
        const auto check = [&](const QString &name, QDialog *dialog) {
            failures << DefaultButtonFailures(dialog, name);
            checked << QString::fromLatin1(dialog->metaObject()->className()) + u' ' +
                           dialog->objectName();
        };
        int registered = 0;
        for (const QString &launcher : LauncherNames()) {
            QList<QWidget *> made;
            TWindowArgs args;
            args.date = ConditionDate();
            for (const QString &windowClass : LauncherWindows(launcher)) {
                QWidget *window = nullptr;
                if (!GuardSlot([&] { window = CreateWindow(windowClass, args); }) || !window)
                    continue;
                made.prepend(window);
                if (auto *dialog = qobject_cast<QDialog *>(window)) {
                    check(windowClass, dialog);
                    args.condition = dialog;
                    ++registered;
                }
            }
            for (QWidget *window : std::as_const(made))
                Free(window);
        }
        for (const QString &windowClass : RegisteredWindows()) {
            QWidget *window = nullptr;
            if (!GuardSlot([&] { window = CreateWindow(windowClass, {}); }) || !window)
                continue;
            if (auto *dialog = qobject_cast<QDialog *>(window)) {
                check(windowClass, dialog);
                ++registered;
            }
            Free(window);
        }

        // The dialogs that windows open themselves.
        QLineEdit target;
        TDataSet kit;
        TLsdRecords partners;
        TExchangeState state;
        TResultGrid grid;
        const QString commIni = work.filePath(QStringLiteral("Comm.ini"));
        const std::vector<std::pair<const char *, std::function<QDialog *()>>> own = {
            {"设置启用期", [] { return new TFrmSetDBAccess; }},
            {"设置数据库连接信息", [] { return new TFrmSetServer(false); }},
            {"创建数据库", [] { return new TFrmSetServer(true); }},
            {"操作员登陆", [] { return new TFrmLogin; }},
            {"数据库升级", [] { return new TfrmUpdate(QStringLiteral("8.1.1")); }},
            {"编辑操作员", [] { return new TEditOpForm; }},
            {"设置级别",
             [&] {
                 return TFrmSetLevel::CreateForEdit(nullptr, &target, 12, QStringLiteral("clda"),
                                                    QStringLiteral("货物"));
             }},
            {"货物帮助", [] { return new TfrmTreeHelp(nullptr, hkGoods); }},
            {"保管员帮助", [] { return new TfrmListHelp(nullptr, QString(), hkKeeper); }},
            {"日历", [&] { return new TCalendarPicker(nullptr, &target, true); }},
            {"选择", [&] { return new TfrmChoose(grid, QStringLiteral("a"), QStringLiteral("b")); }},
            {"查找单据", [] { return new TfrmEditBill; }},
            {"选择盘点单据号", [] { return new TfrmInventoryUpdateSel(QString()); }},
            {"导入选项", [] { return new TfrmImportCondition; }},
            {"商品查询", [] { return new TfrmGoodsSearch; }},
            {"新增套件", [] { return new TfrmNewSetMeal; }},
            {"单据查询", [] { return new Tfrmsearchcondition; }},
            {"入库选择套件", [&] { return new TfrmInputSetPiece(kit); }},
            {"出库选择套件", [&] { return new TfrmSelectSetPiece(kit); }},
            {"连锁店选择", [&] { return new TfrmCsSetup(QStringLiteral("01"), partners); }},
            {"通讯设置", [&] { return new TfrmSetup(state, commIni, QStringLiteral("01")); }},
            {"传送数据设置", [&] { return new TfrmZbSetup(commIni); }},
            {"分店下载数据项选择", [] { return new TfrmHandSetup; }},
            {"货物搜索", [] { return new TfrmGoodsLookup; }},
        };
        for (const auto &[name, make] : own) {
            QDialog *dialog = nullptr;
            if (!GuardSlot([&] { dialog = make(); }) || !dialog) {
                failures << QString::fromUtf8(name) + QStringLiteral(": not made");
                continue;
            }
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
            check(QString::fromUtf8(name), dialog);
            delete dialog;
        }
        // The one-line input box is made and run in one call.
        DialogRunner::QueueScript([&](QDialog &d) { check(QStringLiteral("InputQueryDlg"), &d); });
        QString value;
        InputQueryDlg(QStringLiteral("输入"), QStringLiteral("名称"), value);

        for (const QString &f : std::as_const(failures))
            qWarning("%s", qPrintable(f));
        QVERIFY2(registered > 15, qPrintable(QString::number(registered)));
        qInfo("%d dialogs, %d of them registered windows", int(checked.size()), registered);
        QVERIFY2(checked.size() > 35, qPrintable(QString::number(checked.size())));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        DialogRunner::SetScripted(false);
        Prompt::ClearShown();
        TestDatabase::CloseAndDrop();
    }

    // The program's own start (StartProgram of app/main.cpp) installs the
    // key rules: taken out of the suite's application first, they hold again
    // after it. Its first start walked by keys: Enter moves 设置启用期 from
    // the year to the period, the company name and 确定, creating nothing on
    // the way, and Enter on 确定 creates the database for the period typed.
    void theProgramsStartInstallsTheKeyRules()
    {
        if (TestDatabase::Kind() != TDM::kDesktop)
            QSKIP("the desktop edition's first start; the server's is tst_MainWindow's");
        TestDatabase::CloseAndDrop();
        ResetGlobals();
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(work.path());
        const QString database = work.filePath(QStringLiteral("database/OrvaneCK.db"));
        g_iEdition = TDM::kDesktop;
        SetBootstrapWait([](int) {});
        RemoveEnterPressesButton(*qApp);
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
        std::unique_ptr<TProgram> program;
        const auto restore = qScopeGuard([&] {
            program.reset();
            DialogRunner::SetScripted(false);
            SetBootstrapWait({});
            InstallEnterPressesButton(*qApp);
            QDir::setCurrent(oldCurrent);
            TestDatabase::CloseAndDrop();
        });

        bool walked = false;
        DialogRunner::QueueScript([&](QDialog &d) {
            auto *set = qobject_cast<TFrmSetDBAccess *>(&d);
            QVERIFY2(set, d.metaObject()->className());
            QVERIFY(QTest::qWaitForWindowActive(set));
            set->speYear->setFocus();
            set->speYear->selectAll();
            QTest::keyClicks(set->speYear, QStringLiteral("2025"));
            QTest::keyClick(set->speYear, Qt::Key_Return);
            QVERIFY(set->isVisible());
            QCOMPARE(QApplication::focusWidget(), set->SpeMonth);
            QTest::keyClicks(set->SpeMonth, QStringLiteral("3"));
            QTest::keyClick(set->SpeMonth, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(set->isVisible());
            QCOMPARE(QApplication::focusWidget(), set->edtDWMC);
            QTest::keyClicks(set->edtDWMC, QStringLiteral("KEYS LTD"));
            QTest::keyClick(set->edtDWMC, Qt::Key_Return);
            QVERIFY(set->isVisible());
            QCOMPARE(QApplication::focusWidget(), set->BitBtn1);
            QVERIFY(!QFileInfo::exists(database));
            QTest::keyClick(set->BitBtn1, Qt::Key_Return);
            QVERIFY(!set->isVisible());
            QCOMPARE(set->result(), int(QDialog::Accepted));
            walked = true;
        });
        DialogRunner::QueueScript([](QDialog &d) {
            auto *login = qobject_cast<TFrmLogin *>(&d);
            QVERIFY2(login, d.metaObject()->className());
            login->btnOK->setFocus();
            QTest::keyClick(login->btnOK, Qt::Key_Return);
        });
        program = StartProgram(*qApp);
        // The suite answers the boxes itself.
        Prompt::SetBackend({});
        QTRY_VERIFY(program->mainWindow.FirstActivationDone());
        QVERIFY(walked);
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
        QCOMPARE(g_sCurPeriod, QStringLiteral("202503"));
        QCOMPARE(g_sCompanyName, QStringLiteral("KEYS LTD"));
        QCOMPARE(g_sOperatorCode, QStringLiteral("000"));
        QVERIFY(QFileInfo::exists(database));

        // Enter on a focused button presses it, in a window that is no dialog too.
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("确认"), &window);
        window.show();
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicks, 1);
        // A dialog that names no default button: Enter in a field presses none.
        QDialog dialog;
        auto *field = new QLineEdit(&dialog);
        auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
        new QPushButton(QStringLiteral("取消"), &dialog);
        QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });
        dialog.show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }
};

PELLAM_DB_TEST(tst_ProgramWindows)
#include "tst_ProgramWindows.moc"
