#include "gui_BillBrowserWindows.h"

#include "frm_inputbillsearch.h"
#include "gui_Launcher.h"

void RegisterBillBrowserWindows()
{
    RegisterWindow(QStringLiteral("Tfrminstorebillsearch"),
                   [](const TWindowArgs &args) { return new Tfrminstorebillsearch(args); });
}
