// The program's entry, compiled here under another name, so the suite sees
// exactly the windows the program registers.
#define main PellamProgramMain
#include "main.cpp"
#undef main

#include "fun_MainCommands.h"
#include "fun_Navigation.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <QAbstractButton>
#include <QAction>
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
};

PELLAM_DB_TEST(tst_ProgramWindows)
#include "tst_ProgramWindows.moc"
