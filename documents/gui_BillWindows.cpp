#include "gui_BillWindows.h"

#include "frm_inputinstore.h"
#include "gui_Launcher.h"

void RegisterBillWindows()
{
    RegisterWindow(QStringLiteral("Tfrminputstore"),
                   [](const TWindowArgs &) { return new Tfrminputstore; });
}
