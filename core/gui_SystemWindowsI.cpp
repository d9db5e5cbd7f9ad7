/*
 * Ties three window names to factories that ignore the launch arguments and return a newly
 * allocated form on each call, which the caller receives.
 */
#include "gui_SystemWindowsI.h"

#include "MDISystemForm.h"
#include "frm_ChangePassWord.h"
#include "frm_OpPower.h"
#include "frm_SysMsg.h"
#include "gui_Launcher.h"

void RegisterSystemWindowsI()
{
    RegisterWindow(kOpPowerWindow, [](const TWindowArgs &) { return new TFrmOpPower; });
    RegisterWindow(kChangePasswordWindow,
                   [](const TWindowArgs &) { return new TFrmChangePassWord; });
    RegisterWindow(kSysMsgWindow, [](const TWindowArgs &) { return new TFrmSysMsg; });
}
