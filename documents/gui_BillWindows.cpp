/*
 * Ties three window class names to factories that each build a new window of that class when
 * called; the launcher's arguments are ignored, as no constructor here takes them.
 */
#include "gui_BillWindows.h"

#include "frm_indecreaseinstore.h"
#include "frm_inputinstore.h"
#include "frm_moveinstore.h"
#include "gui_Launcher.h"

void RegisterBillWindows()
{
    RegisterWindow(QStringLiteral("Tfrminputstore"),
                   [](const TWindowArgs &) { return new Tfrminputstore; });
    RegisterWindow(QStringLiteral("Tfrmmoveinstore"),
                   [](const TWindowArgs &) { return new Tfrmmoveinstore; });
    RegisterWindow(QStringLiteral("Tfrmindecreaseinstore"),
                   [](const TWindowArgs &) { return new Tfrmindecreaseinstore; });
}
