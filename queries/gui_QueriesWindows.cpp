#include "gui_QueriesWindows.h"

#include "frm_carryoversearch.h"
#include "frm_logsearch.h"
#include "gui_Launcher.h"

void RegisterQueriesWindows()
{
    RegisterWindow(QStringLiteral("Tfrmlogsearch"),
                   [](const TWindowArgs &) { return new Tfrmlogsearch; });
    RegisterWindow(QStringLiteral("Tfrmcarryoversearch"),
                   [](const TWindowArgs &) { return new Tfrmcarryoversearch; });
}
