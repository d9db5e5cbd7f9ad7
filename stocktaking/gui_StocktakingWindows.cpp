#include "gui_StocktakingWindows.h"

#include "frm_CheckInventory.h"
#include "frm_InventoryMoveProLoss.h"
#include "gui_Launcher.h"

void RegisterStocktakingWindows()
{
    RegisterWindow(QStringLiteral("TfrmCheckInventory"),
                   [](const TWindowArgs &) { return new TfrmCheckInventory; });
    RegisterWindow(QStringLiteral("TfrmInventoryMoveProLoss"),
                   [](const TWindowArgs &) { return new TfrmInventoryMoveProLoss; });
}
