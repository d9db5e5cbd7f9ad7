#include "gui_PeriodWindows.h"

#include "frm_AfreshAccount.h"
#include "frm_CarryOver.h"
#include "gui_Launcher.h"


void RegisterPeriodWindows()
{
    RegisterWindow(QStringLiteral("TFrmCarry"), [](const TWindowArgs &) { return new TFrmCarry; });
    RegisterWindow(QStringLiteral("TfrmAfreshAccount"),
                   [](const TWindowArgs &) { return new TfrmAfreshAccount; });
}
