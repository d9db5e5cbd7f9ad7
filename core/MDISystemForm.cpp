/*
 * Opens the windows of the system commands and runs the steps around them. Simple commands hand
 * over to a shared helper; data clearing and the print designer check the right and log enter and
 * exit here, each building a fresh window and destroying it before the exit entry. The about and
 * password dialogs are instead kept in a form variable and looked up there at the next call. The
 * registration function ties command names to these functions.
 */
#include "MDISystemForm.h"

#include "dmd_DataModule.h"
#include "frm_MDIMain.h"
#include "fun_Prompt.h"
#include "fun_ReConnected.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_SeedData.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"

#include <QPointer>

#include <memory>

void OpenClearOldData(const QString &rightCode)
{
    if (!CheckRight(rightCode, BoxPrompter()))
        return;
    LogModuleEnter(rightCode);
    // A new window at each call, freed also when showing it fails.
    std::unique_ptr<QWidget> window(CreateWindow(kClearOldDataWindow));
    auto *dialog = qobject_cast<QDialog *>(window.get());
    // The unique_ptr still owns a window of the wrong class, so the throw frees it.
    if (!dialog)
        throw std::logic_error("TfrmClearOldData is not a dialog");
    ExecDialog(dialog);
    window.reset();
    LogModuleExit(rightCode);
}

void OpenReConnected()
{
    // Any result but Accepted skips the reconnect steps.
    if (OpenModal(QString(), kReConnectedWindow, {}, false) != QDialog::Accepted)
        return;
    RunReconnectSteps(
        [] {
            // Fetched when the step runs; without a main window there are no children to close.
            if (TFrmOrvaneTessik *main = FrmOrvaneTessik())
                main->CloseChildWindows();
        },
        BoxPrompter());
}

void OpenAbout()
{
    auto *box = qobject_cast<QDialog *>(FormVariable(kAboutWindow));
    if (!box) {
        box = qobject_cast<QDialog *>(CreateWindow(kAboutWindow));
        SetFormVariable(kAboutWindow, box);
    }
    if (box)
        ExecDialog(box);
}

void OpenCarryOver(const QString &rightCode)
{
    OpenModalLogged(rightCode, kCarryWindow);
}

void OpenSysMsg(const QString &rightCode)
{
    OpenModalLogged(rightCode, kSysMsgWindow);
}

void OpenPrintParam(const QString &rightCode)
{
    if (!CheckRight(rightCode, BoxPrompter()))
        return;
    LogModuleEnter(rightCode);
    // Opening is tried only when the database is not open yet and the connection is valid.
    if (!DM.IsOpen() && !(DM.g_conn.isValid() && DM.g_conn.open()))
        throw EDatabaseError(QStringLiteral("数据库没有打开"));
    {
        // The designer offers the data sources and items of this program.
        TTransaction t;
        // The inner block ends the transaction object before the designer opens, so it does not
        // live on while the dialog waits.
        InitPrintDictionary();
        t.Commit();
    }
    std::unique_ptr<QWidget> designer(CreateWindow(kPrintDesignerWindow));
    if (auto *dialog = qobject_cast<QDialog *>(designer.get()))
        ExecDialog(dialog);
    designer.reset();
    LogModuleExit(rightCode);
}

void OpenOpPowerEdit(const QString &rightCode)
{
    OpenMdiChild(rightCode, kOpPowerWindow, TLogMode::EveryCall);
}

void OpenChangePassWord()
{
    auto *dialog = qobject_cast<QDialog *>(FormVariable(kChangePasswordWindow));
    if (!dialog) {
        dialog = qobject_cast<QDialog *>(CreateWindow(kChangePasswordWindow));
        SetFormVariable(kChangePasswordWindow, dialog);
    }
    // Shown three times at most: a third kChangePasswordAgain also ends the loop, and any other
    // result ends it at once.
    for (int shown = 0; dialog && shown < 3; ++shown)
        if (ExecDialog(dialog) != kChangePasswordAgain)
            break;
}

namespace {
// The commands without a right run these through the launcher table.
void RunReConnected(const QString &)
{
    OpenReConnected();
}
void RunAbout(const QString &)
{
    OpenAbout();
}
void RunChangePassWord(const QString &)
{
    OpenChangePassWord();
}
} // namespace

void RegisterSystemFormLaunchers()
{
    // The three Run functions stand in for launchers without a parameter, whose type would not fit
    // the table.
    RegisterLaunchers({
        {"OpenClearOldData", &OpenClearOldData, {kClearOldDataWindow}},
        {"OpenReConnected", &RunReConnected, {kReConnectedWindow}},
        {"OpenAbout", &RunAbout, {kAboutWindow}},
        {"OpenCarryOver", &OpenCarryOver, {kCarryWindow}},
        {"OpenSysMsg", &OpenSysMsg, {kSysMsgWindow}},
        {"OpenPrintParam", &OpenPrintParam, {kPrintDesignerWindow}},
        {"OpenOpPowerEdit", &OpenOpPowerEdit, {kOpPowerWindow}},
        {"OpenChangePassWord", &RunChangePassWord, {kChangePasswordWindow}},
    });
}
