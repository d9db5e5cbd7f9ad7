/*
 * Registers four window factories under their names. Three construct their form directly, while
 * the print designer goes through NewPrintDesigner, which first supplies the message boxes,
 * connection and print features that its constructor takes. None of the factories uses the launch
 * arguments.
 */
#include "gui_SystemWindowsII.h"

#include "MDISystemForm.h"
#include "dmd_DataModule.h"
#include "frm_About.h"
#include "frm_ClearOldData.h"
#include "frm_ReConnected.h"
#include "fun_PrintSchemes.h"
#include "fun_Prompt.h"
#include "gui_Launcher.h"
#include "gui_PrintDesigner.h"

namespace {
QWidget *NewPrintDesigner()
{
    TPrintDesignerPrompts prompts;
    prompts.error = [](const QString &text) {
        Prompt::Message(text, QStringLiteral("错误"), Prompt::Icon::Error);
    };
    prompts.information = [](const QString &text) {
        Prompt::Message(text, QStringLiteral("信息"), Prompt::Icon::Information);
    };
    // The designer learns its next step from this result: Yes saves, No discards, and Cancel falls
    // to the default and stays in the designer.
    prompts.askSave = [](const QString &text) {
        switch (Prompt::Ask(text, QStringLiteral("提示"), Prompt::Buttons::YesNoCancel,
                            Prompt::Answer::Yes)) {
        case Prompt::Answer::Yes:
            return TPrintDesignerPrompts::Save;
        case Prompt::Answer::No:
            return TPrintDesignerPrompts::Discard;
        default:
            return TPrintDesignerPrompts::Stay;
        }
    };
    // The connection and features are read here, at each opening, not at registration.
    return new TfrmPrintDesigner(DM.g_conn, prompts, CurrentBillPrintFeatures());
}
} // namespace

void RegisterSystemWindowsII()
{
    RegisterWindow(kClearOldDataWindow, [](const TWindowArgs &) { return new TfrmClearOldData; });
    RegisterWindow(kReConnectedWindow, [](const TWindowArgs &) { return new TfrmReConnected; });
    RegisterWindow(kAboutWindow, [](const TWindowArgs &) { return new TAboutBox; });
    RegisterWindow(kPrintDesignerWindow, [](const TWindowArgs &) { return NewPrintDesigner(); });
}
