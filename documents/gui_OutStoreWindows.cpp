/*
 * Hands the launcher a factory that ignores its arguments and builds a new Tfrmoutputinstore.
 */
#include "gui_OutStoreWindows.h"

#include "frm_outputinstore.h"
#include "gui_Launcher.h"

void RegisterOutStoreWindows()
{
    RegisterWindow(QStringLiteral("Tfrmoutputinstore"),
                   [](const TWindowArgs &) { return new Tfrmoutputinstore; });
}
