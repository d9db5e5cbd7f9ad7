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

TProgramHooks::TProgramHooks(TFrmOrvaneTessik &w, Scope scope) : m_scope(scope)
{
    if (scope == Scope::Program) {
        InstallPromptBackend();
        InstallLinkDropDown();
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
