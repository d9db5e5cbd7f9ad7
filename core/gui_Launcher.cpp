#include "gui_Launcher.h"

#include "MDIComForm.h"
#include "MDIInputForm.h"
#include "MDIRestoreBackupForm.h"
#include "MDISearchForm.h"
#include "MDIStatForm.h"
#include "MDISystemForm.h"
#include "fun_CurrentPeriod.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QApplication>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// The right, then the period: another workstation may have carried the
// period over or returned it since this one last looked, and a window opened
// (or brought to the front) shows what it would in a program started now.
bool Granted(const QString &rightCode)
{
    if (!CheckRight(rightCode, BoxPrompter()))
        return false;
    FollowCurrentPeriod();
    return true;
}

class TCommandKeysFirst : public QObject
{
public:
    explicit TCommandKeysFirst(QWidget *window) : QObject(window), m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !object->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto *target = static_cast<QWidget *>(object);
        if (target != m_window && !m_window->isAncestorOf(target))
            return false;
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *a : m_window->findChildren<QAction *>())
            if (a->isEnabled() && a->shortcuts().contains(pressed))
                return true; // the edit never claims it, so the shortcut runs
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

// Named, not anonymous: the registry keeper outside this file holds these.
namespace LauncherDetail {
struct TLauncherDef
{
    TLauncher run;
    QStringList windows;
};
} // namespace LauncherDetail
using LauncherDetail::TLauncherDef;

namespace {

struct TLaunchState
{
    QHash<QString, TWindowFactory> factories;
    QHash<QString, TLauncherDef> launchers;
    QHash<QString, QPointer<QWidget>> forms;
    QPointer<QMdiArea> mdiArea;
};

TLaunchState &LaunchState()
{
    static TLaunchState s;
    return s;
}

// Watches a window a launcher opened: when its close is accepted the window
// leaves its form variable and, when the launcher logged it, its exit time is
// written while the operator who opened it is still signed on.
class TCloseWatcher : public QObject
{
public:
    TCloseWatcher(QWidget *window, QString windowClass, QString rightCode, bool logExit)
        : QObject(window), m_window(window), m_class(std::move(windowClass)),
          m_rightCode(std::move(rightCode)), m_logExit(logExit)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || m_closed)
            return false;
        // The window's own close handler decides first; only an accepted
        // close ends the window.
        static_cast<QObject *>(m_window)->event(event);
        if (event->isAccepted()) {
            m_closed = true;
            Closed();
        }
        return true;
    }

private:
    void Closed()
    {
        TLaunchState &s = LaunchState();
        auto it = s.forms.find(m_class);
        if (it != s.forms.end() && it->data() == m_window)
            s.forms.erase(it);
        if (!m_logExit)
            return;
        GuardSlot([this] { LogModuleExit(m_rightCode); });
    }

    QWidget *m_window;
    QString m_class;
    QString m_rightCode;
    bool m_logExit;
    bool m_closed = false;
};

// Marks the frames ShowAsMdiChild made.
const char *const kLauncherChild = "launcherChild";

// Makes the window of the MDI client the active one again. A closed modal
// dialog leaves no window active where no window manager hands the
// activation on, and then neither Esc nor the menu keys reach the program.
void ActivateFrameWindow(QMdiArea *area)
{
    QWidget *main = area->window();
    if (main->isVisible() && QApplication::activeWindow() != main && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget())
        main->activateWindow();
}

// The window that takes over when an MDI child has gone: the one used last
// before it, with the keyboard focus where it was left in it; the main
// window itself when none is left.
void ActivateNextChild(QMdiArea *area)
{
    QWidget *main = area->window();
    if (!main->isVisible())
        return;
    // The launchers' windows used last come first; the client itself may
    // have made the navigation window behind them current meanwhile.
    QMdiSubWindow *next = nullptr;
    const QList<QMdiSubWindow *> used = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = used.crbegin(); it != used.crend() && !next; ++it)
        if ((*it)->isVisible() && (*it)->widget() && (*it)->property(kLauncherChild).toBool())
            next = *it;
    if (!next)
        next = area->currentSubWindow();
    ActivateFrameWindow(area);
    if (!next) {
        main->setFocus();
        return;
    }
    area->setActiveSubWindow(next);
    QWidget *focus = next->widget()->focusWidget();
    if (!focus || !focus->isVisible() || !focus->isEnabled())
        focus = next->widget();
    focus->setFocus(Qt::OtherFocusReason);
}

QDialog *AsDialog(QWidget *window, const QString &windowClass)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog) {
        delete window;
        throw std::logic_error("window " + windowClass.toStdString() + " is not a dialog");
    }
    return dialog;
}

QDialog *CreateDialog(const QString &windowClass, const TWindowArgs &args = {})
{
    return AsDialog(CreateWindow(windowClass, args), windowClass);
}

} // namespace

struct TLauncherRegistryKeeper::TKept
{
    QHash<QString, TWindowFactory> factories;
    QHash<QString, TLauncherDef> launchers;
    QHash<QString, QPointer<QWidget>> forms;
};

TLauncherRegistryKeeper::TLauncherRegistryKeeper()
    : m_kept(new TKept{LaunchState().factories, LaunchState().launchers, LaunchState().forms})
{
}

TLauncherRegistryKeeper::~TLauncherRegistryKeeper()
{
    TLaunchState &s = LaunchState();
    s.factories = m_kept->factories;
    s.launchers = m_kept->launchers;
    // A window kept since (a dialog a launcher reuses) came from factories
    // that are gone now: it goes with them.
    QList<QPointer<QWidget>> since;
    for (auto it = s.forms.cbegin(); it != s.forms.cend(); ++it)
        if (it.value() && m_kept->forms.value(it.key()) != it.value())
            since << it.value();
    s.forms = m_kept->forms;
    for (const QPointer<QWidget> &w : since)
        delete w.data();
}

void RegisterWindow(const QString &windowClass, TWindowFactory create)
{
    LaunchState().factories.insert(windowClass, std::move(create));
}

void UnregisterWindow(const QString &windowClass)
{
    LaunchState().factories.remove(windowClass);
}

bool IsWindowRegistered(const QString &windowClass)
{
    return LaunchState().factories.contains(windowClass);
}

QStringList RegisteredWindows()
{
    QStringList names = LaunchState().factories.keys();
    names.sort();
    return names;
}

QWidget *CreateWindow(const QString &windowClass, const TWindowArgs &args)
{
    const auto it = LaunchState().factories.constFind(windowClass);
    if (it == LaunchState().factories.constEnd())
        throw std::logic_error("window " + windowClass.toStdString() + " is not registered");
    QWidget *w = (*it)(args);
    if (!w)
        throw std::logic_error("window " + windowClass.toStdString() + " was not created");
    return w;
}

void RegisterLauncher(const QString &name, TLauncher run, const QStringList &windows)
{
    LaunchState().launchers.insert(name, {std::move(run), windows});
}

void RegisterLaunchers(std::initializer_list<TLauncherEntry> launchers)
{
    for (const TLauncherEntry &l : launchers)
        RegisterLauncher(QLatin1String(l.name), l.run, l.windows);
}

QStringList LauncherWindows(const QString &name)
{
    return LaunchState().launchers.value(name).windows;
}

bool IsLauncherLive(const QString &name)
{
    const auto it = LaunchState().launchers.constFind(name);
    if (it == LaunchState().launchers.constEnd())
        return false;
    for (const QString &w : it->windows)
        if (!IsWindowRegistered(w))
            return false;
    return true;
}

bool RunLauncher(const QString &name, const QString &rightCode)
{
    if (!IsLauncherLive(name))
        return false;
    // A copy: the launcher may register others while it runs.
    const TLauncher run = LaunchState().launchers.value(name).run;
    run(rightCode);
    return true;
}

QStringList LauncherNames()
{
    return LaunchState().launchers.keys();
}

void RegisterCoreLaunchers()
{
    RegisterInputFormLaunchers();
    RegisterSearchFormLaunchers();
    RegisterStatFormLaunchers();
    RegisterRestoreBackupFormLaunchers();
    RegisterComFormLaunchers();
    RegisterSystemFormLaunchers();
}

void SetMdiArea(QMdiArea *area)
{
    LaunchState().mdiArea = area;
}

QMdiArea *MdiArea()
{
    return LaunchState().mdiArea;
}

QWidget *FormVariable(const QString &windowClass)
{
    return LaunchState().forms.value(windowClass);
}

void SetFormVariable(const QString &windowClass, QWidget *window)
{
    if (window)
        LaunchState().forms.insert(windowClass, window);
    else
        LaunchState().forms.remove(windowClass);
}

QMdiSubWindow *ShowAsMdiChild(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    GiveCommandKeysPriority(window);
    QMdiArea *area = MdiArea();
    if (!area) {
        window->show();
        return nullptr;
    }
    QMdiSubWindow *sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kLauncherChild, true);
    // A window of one fixed size has nothing to maximise.
    if (window->minimumSize() == window->maximumSize())
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The frame's own menu takes Ctrl+W (close) and other keys on this
    // platform; the windows use them for their commands (Ctrl+W previews) and
    // close on Esc or their exit command, so the frame keeps only its menu.
    if (QMenu *frameMenu = sub->systemMenu())
        for (QAction *frameAction : frameMenu->actions())
            frameAction->setShortcut(QKeySequence());
    // A window that closes itself (its cancel button) takes its frame along:
    // an empty frame would stay over the client and in the window list.
    QObject::connect(
        window, &QObject::destroyed, sub,
        [sub] {
            if (sub->isVisible())
                sub->close();
        },
        Qt::QueuedConnection);
    // After the event: the client forgets the frame only after it is gone.
    // Twice: the client activates a window of its own choice (by creation
    // order, the navigation window first) while it forgets the frame.
    // Not with the client as the receiver: it drops every connection from a
    // frame to itself as it lets the frame go, before the frame is destroyed.
    QObject::connect(sub, &QObject::destroyed, [client = QPointer<QMdiArea>(area)] {
        if (!client)
            return;
        QTimer::singleShot(0, client, [area = client.data()] {
            ActivateNextChild(area);
            QTimer::singleShot(0, area, [area] { ActivateNextChild(area); });
        });
    });
    sub->show();
    // A condition dialog closed just before leaves no window active where no
    // window manager hands the activation back; the new child needs it for
    // the keyboard.
    ActivateFrameWindow(area);
    area->setActiveSubWindow(sub);
    return sub;
}

void GiveCommandKeysPriority(QWidget *window)
{
    if (!window->findChild<TCommandKeysFirst *>(QString(), Qt::FindDirectChildrenOnly))
        new TCommandKeysFirst(window);
}

void CentreInMdiClient(QWidget *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    sub->adjustSize();
    const QSize client = sub->mdiArea()->viewport()->size();
    sub->move(std::max(0, (client.width() - sub->width()) / 2),
              std::max(0, (client.height() - sub->height()) / 2));
}

void FillMdiClient(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea())
        sub->setGeometry(QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size()));
}

void CloseWholeWindow(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void BringToFront(QWidget *window)
{
    QWidget *frame = window;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame = sub;
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && MdiArea()) {
        ActivateFrameWindow(MdiArea());
        MdiArea()->setActiveSubWindow(sub);
    }
    else
        frame->activateWindow();
}

QWidget *OpenMdiChild(const QString &rightCode, const QString &windowClass, TLogMode log,
                      const TChildHooks &hooks)
{
    if (!Granted(rightCode))
        return nullptr;
    if (hooks.granted)
        hooks.granted();
    QWidget *window = FormVariable(windowClass);
    if (!window) {
        window = CreateWindow(windowClass);
        SetFormVariable(windowClass, window);
        new TCloseWatcher(window, windowClass, rightCode, log != TLogMode::None);
        if (hooks.created)
            hooks.created(window);
        // In the client before the entry is written: a failed entry leaves a
        // window the operator can see and close, not a hidden one.
        ShowAsMdiChild(window);
        if (log == TLogMode::OnCreate)
            LogModuleEnter(rightCode);
    }
    if (log == TLogMode::EveryCall)
        LogModuleEnter(rightCode);
    BringToFront(window);
    return window;
}

void OpenModalOnce(const QString &rightCode, const QString &windowClass)
{
    if (!Granted(rightCode))
        return;
    auto *dialog = qobject_cast<QDialog *>(FormVariable(windowClass));
    if (!dialog) {
        dialog = CreateDialog(windowClass);
        SetFormVariable(windowClass, dialog);
        LogModuleEnter(rightCode);
    }
    ExecDialog(dialog);
    LogModuleExit(rightCode);
}

void OpenModalLogged(const QString &rightCode, const QString &windowClass)
{
    if (!Granted(rightCode))
        return;
    LogModuleEnter(rightCode);
    auto *dialog = qobject_cast<QDialog *>(FormVariable(windowClass));
    if (!dialog) {
        dialog = CreateDialog(windowClass);
        SetFormVariable(windowClass, dialog);
    }
    ExecDialog(dialog);
    LogModuleExit(rightCode);
}

int OpenModal(const QString &rightCode, const QString &windowClass, const TWindowArgs &args,
              bool checkRight)
{
    if (checkRight && !Granted(rightCode))
        return QDialog::Rejected;
    QPointer<QDialog> dialog = CreateDialog(windowClass, args);
    const int result = ExecDialog(dialog);
    delete dialog.data();
    return result;
}

void OpenQueryPair(const QString &rightCode, const QString &conditionClass,
                   const QString &resultClass, const QString &date)
{
    if (!Granted(rightCode))
        return;
    TWindowArgs args;
    args.date = date;
    QPointer<QDialog> condition = CreateDialog(conditionClass, args);
    SetFormVariable(conditionClass, condition);
    if (ExecDialog(condition) == QDialog::Accepted && condition) {
        TWindowArgs resultArgs;
        resultArgs.condition = condition;
        try {
            QWidget *result = CreateWindow(resultClass, resultArgs);
            SetFormVariable(resultClass, result);
            ShowAsMdiChild(result);
        } catch (...) {
            delete condition.data();
            throw;
        }
    }
    delete condition.data();
}

void OpenStatReport(const QString &rightCode, const QString &conditionClass,
                    const QString &resultClass)
{
    if (!Granted(rightCode))
        return;
    if (QWidget *open = FormVariable(resultClass)) {
        BringToFront(open);
        return;
    }
    QPointer<QDialog> condition = CreateDialog(conditionClass);
    if (ExecDialog(condition) == QDialog::Accepted && condition) {
        TWindowArgs args;
        args.condition = condition;
        try {
            QWidget *result = CreateWindow(resultClass, args);
            SetFormVariable(resultClass, result);
            new TCloseWatcher(result, resultClass, rightCode, false);
            ShowAsMdiChild(result);
        } catch (...) {
            delete condition.data();
            throw;
        }
    }
    delete condition.data();
}

QString ConditionDate()
{
    return GetServerNow().toString(QStringLiteral("yyyy.MM.dd"));
}
