/*
 * Hands RegisterWindow a name and a factory lambda for each stocktaking window, so that a window
 * can be made from its name.
 */
#include "gui_StocktakingWindows.h"

#include "frm_CheckInventory.h"
#include "frm_InventoryBillSearch.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MaterialInventory.h"
#include "frm_stocktakingdownload.h"
#include "gui_Launcher.h"

void RegisterStocktakingWindows()
{
    // This factory passes on the date alone and the next one its whole arguments; the last three
    // ignore theirs, so a caller cannot preset those windows through them.
    RegisterWindow(QStringLiteral("Tfrmstoretakingdownload"),
                   [](const TWindowArgs &args) { return new Tfrmstoretakingdownload(args.date); });
    RegisterWindow(QStringLiteral("TfrmInventoryBillSearch"),
                   [](const TWindowArgs &args) { return new TfrmInventoryBillSearch(args); });
    RegisterWindow(QStringLiteral("TfrmMaterialInventory"),
                   [](const TWindowArgs &) { return new TfrmMaterialInventory; });
    RegisterWindow(QStringLiteral("TfrmCheckInventory"),
                   [](const TWindowArgs &) { return new TfrmCheckInventory; });
    RegisterWindow(QStringLiteral("TfrmInventoryMoveProLoss"),
                   [](const TWindowArgs &) { return new TfrmInventoryMoveProLoss; });
}
