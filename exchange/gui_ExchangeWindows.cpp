/*
 * Ties the name TfrmPOSCom to a factory that ignores its window arguments.
 */
#include "gui_ExchangeWindows.h"

#include "frm_POSComUnit.h"
#include "gui_Launcher.h"

void RegisterExchangeWindows()
{
    RegisterWindow(QStringLiteral("TfrmPOSCom"), [](const TWindowArgs &) { return new TfrmPOSCom; });
}
