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
#include "gui_LinkList.h"
#include "gui_PromptBackend.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace {

// Gives the keyboard back to the window underneath when a modal dialog or
// message box of the program closes. A window manager does this itself; on a
// bare X server the keys would still reach the window under the pointer, but
// Qt would count no window as active and no shortcut would answer.
class TWindowFocusKeeper : public QObject
{
public:
    explicit TWindowFocusKeeper(QWidget &mainWindow) : m_main(&mainWindow) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Hide || !object->isWidgetType())
            return false;
        auto *closed = static_cast<QWidget *>(object);
        // Only modal dialogs: the operator closes them, so the keyboard
        // belongs to us; a tool tip or a window closed by the program while
        // another program is in front takes nothing.
        if (!closed->isWindow() || !qobject_cast<QDialog *>(closed)
            || closed->windowModality() == Qt::NonModal)
            return false;
        QPointer<QWidget> back = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
        QPointer<QWidget> main = m_main;
        QTimer::singleShot(0, qApp, [back, main] {
            // Qt may count a window as active while the X server has the
            // keyboard on nothing: asking again costs nothing.
            QWidget *target = QApplication::activeModalWidget();
            if (!target)
                target = back && back->isVisible() ? back.data() : main.data();
            if (target && target->isVisible())
                target->activateWindow();
        });
        return false;
    }

private:
    QPointer<QWidget> m_main;
};

} // namespace

TProgramHooks::TProgramHooks(TFrmOrvaneTessik &w, Scope scope) : m_scope(scope)
{
    if (scope == Scope::Program) {
        InstallPromptBackend();
        InstallLinkDropDown();
        m_focusKeeper = std::make_unique<TWindowFocusKeeper>(w);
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
        if (!UserLogin())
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
        RemoveLinkDropDown();
        Prompt::SetBackend({});
    }
}
