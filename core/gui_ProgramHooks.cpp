#include "gui_ProgramHooks.h"

#include "frm_Login.h"
#include "frm_MDIMain.h"
#include "frm_SetDBAccess.h"
#include "frm_SetServer.h"
#include "frm_Update.h"
#include "fun_Bootstrap.h"
#include "fun_DataVersion.h"
#include "fun_Login.h"
#include "fun_Prompt.h"
#include "fun_Rights.h"
#include "fun_Startup.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_PromptBackend.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// Hands the keyboard to the program's windows as a window manager would: a
// window the program opens gets it, and when a dialog, message box or other
// window that held it closes, the most recently opened window still open gets
// it back. On a bare X server keys would otherwise reach whatever lies under
// the pointer, while Qt counts no window as active and no shortcut answers.
class TWindowFocusKeeper : public QObject
{
protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !object->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(object);
        if (!TakesKeyboard(window))
            return false;
        if (event->type() == QEvent::Show) {
            window->setProperty(kShownAt, ++m_shown);
            QPointer<QWidget> shown = window;
            QTimer::singleShot(0, qApp, [shown] {
                if (shown && shown->isVisible() && !HoldsKeyboard(shown))
                    shown->activateWindow();
            });
            return false;
        }
        // A modal dialog gives the keyboard back (the operator closed it), and
        // so does any window that held it; a window the program closes while
        // another program is in front takes nothing.
        const bool modal = qobject_cast<QDialog *>(window) && window->windowModality() != Qt::NonModal;
        if (!modal && !HoldsKeyboard(window))
            return false;
        QPointer<QWidget> closed = window;
        QTimer::singleShot(0, qApp, [closed] {
            QWidget *target = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != closed && w->isVisible() && TakesKeyboard(w)
                    && (!target || w->property(kShownAt).toULongLong() > target->property(kShownAt).toULongLong()))
                    target = w;
            if (target && !HoldsKeyboard(target))
                target->activateWindow();
        });
        return false;
    }

private:
    static constexpr const char *kShownAt = "pellamShownAt";

    // Windows, dialogs and tool windows; not menus, lists, tool tips.
    static bool TakesKeyboard(const QWidget *w)
    {
        if (!w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating)
            || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return false;
        const Qt::WindowType type = w->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
    }

    // Qt's own record: the active widget is already gone while a window hides.
    static bool HoldsKeyboard(const QWidget *w)
    {
        return w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle();
    }

    qulonglong m_shown = 0;
};

} // namespace

TProgramHooks::TProgramHooks(TFrmOrvaneTessik &w, Scope scope, TLink::TListFactory linkList)
    : m_scope(scope)
{
    if (scope == Scope::Program) {
        InstallPromptBackend();
        TLink::SetListFactory(std::move(linkList));
        m_focusKeeper = std::make_unique<TWindowFocusKeeper>();
        qApp->installEventFilter(m_focusKeeper.get());
        // Leaves the message loop once the step that asked for the end returns.
        SetProgramEndHandler([] {
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
    }
    SetMdiArea(w.mdiArea);
    SetStatusBarRefresher([&w] { w.RefreshStatusBar(); });
    SetSignOnHandler([] {
        if (!UserLogin(BoxPrompter()))
            EndProgram();
    });
    SetLoginWindow([&w] {
        if (!w.m_login)
            w.m_login = new TFrmLogin(&w);
        return w.m_login->Run();
    });
    TfrmUpdate::Install();
    TBootstrapUi ui;
    ui.askStartPeriod = [&w] {
        TFrmSetDBAccess dialog(&w);
        return ExecDialog(&dialog) == QDialog::Accepted;
    };
    ui.showServerSetup = [&w](bool createDatabase) {
        TFrmSetServer dialog(createDatabase, &w);
        return ExecDialog(&dialog) == QDialog::Accepted;
    };
    SetBootstrapUi(ui);
}

TProgramHooks::~TProgramHooks()
{
    SetBootstrapUi({});
    SetUpgradeWindow({});
    SetLoginWindow({});
    SetSignOnHandler({});
    SetStatusBarRefresher({});
    SetMdiArea(nullptr);
    if (m_scope == Scope::Program) {
        SetProgramEndHandler({});
        TLink::SetListFactory({});
        Prompt::SetBackend({});
    }
}
