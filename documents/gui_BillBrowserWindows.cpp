/*
 * Ties four browser window classes to their names, so that a launcher can build one from the name
 * and its TWindowArgs alone.
 */
#include "gui_BillBrowserWindows.h"

#include "frm_OutputBillSearch.h"
#include "frm_indecreasesearch.h"
#include "frm_inputbillsearch.h"
#include "frm_movebillsearch.h"
#include "gui_Launcher.h"

namespace {
template <class TWindow> void Register(const char *windowClass)
{
    // The lambda captures nothing; TWindow alone decides what it builds.
    RegisterWindow(QLatin1String(windowClass),
                   [](const TWindowArgs &args) { return new TWindow(args); });
}
} // namespace

void RegisterBillBrowserWindows()
{
    Register<Tfrminstorebillsearch>("Tfrminstorebillsearch");
    Register<Tfrmoutputbillsearch>("Tfrmoutputbillsearch");
    Register<Tfrmmovebillsearch>("Tfrmmovebillsearch");
    Register<Tfrmindecreasesearch>("Tfrmindecreasesearch");
}
