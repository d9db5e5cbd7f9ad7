/*
 * Ties the bill commands to their windows. Every launcher but one passes a window name to
 * OpenBillWindow, which settles the window kind and log mode in one place; the ledger rebuild is
 * modal and goes its own way. The registration function enters the same functions in the launcher
 * table under text names. Opening and registering use the same name constants, so the two cannot
 * drift apart.
 */
#include "MDIInputForm.h"

#include "gui_Launcher.h"

namespace {
// These are QString objects with static lifetime. The order of initialisation across source files
// is not fixed, so registration must not be called from another file's static initialiser.
const QString kInStore = QStringLiteral("Tfrminputstore");
const QString kInStoreBrowser = QStringLiteral("Tfrminstorebillsearch");
const QString kOutStore = QStringLiteral("Tfrmoutputinstore");
const QString kOutStoreBrowser = QStringLiteral("Tfrmoutputbillsearch");
const QString kMove = QStringLiteral("Tfrmmoveinstore");
const QString kMoveBrowser = QStringLiteral("Tfrmmovebillsearch");
const QString kInDecrease = QStringLiteral("Tfrmindecreaseinstore");
const QString kInDecreaseBrowser = QStringLiteral("Tfrmindecreasesearch");
const QString kMaterialInventory = QStringLiteral("TfrmMaterialInventory");
const QString kInventoryBrowser = QStringLiteral("TfrmInventoryBillSearch");
const QString kCheckInventory = QStringLiteral("TfrmCheckInventory");
const QString kInventoryMoveProLoss = QStringLiteral("TfrmInventoryMoveProLoss");
const QString kAfreshAccount = QStringLiteral("TfrmAfreshAccount");

// Every bill window is an MDI child kept once, logged when it is created.
void OpenBillWindow(const QString &rightCode, const QString &window)
{
    // A change of log mode here reaches all twelve launchers that call this helper.
    OpenMdiChild(rightCode, window, TLogMode::OnCreate);
}
} // namespace

// Like the launchers below, it makes no right check of its own: rightCode is passed on as
// received.
void OpenInputInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, kInStore);
}
void OpenInputSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, kInStoreBrowser);
}
void OpenOutputInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, kOutStore);
}
void OpenOutputSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, kOutStoreBrowser);
}
void OpenMoveInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, kMove);
}
void OpenMoveSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, kMoveBrowser);
}
void OpenInDecreaseInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, kInDecrease);
}
void OpenInDecreaseSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, kInDecreaseBrowser);
}
void OpenMaterialInventory(const QString &rightCode)
{
    OpenBillWindow(rightCode, kMaterialInventory);
}
void OpenInventoryBillSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, kInventoryBrowser);
}
void OpenCheckInventory(const QString &rightCode)
{
    OpenBillWindow(rightCode, kCheckInventory);
}
void OpenInventoryMoveProLoss(const QString &rightCode)
{
    OpenBillWindow(rightCode, kInventoryMoveProLoss);
}

void OpenDataReAccount(const QString &rightCode)
{
    // Bypasses OpenBillWindow because this window is run modally; no log mode is passed.
    OpenModal(rightCode, kAfreshAccount);
}

void RegisterInputFormLaunchers()
{
    // Each row holds the command name, the function and the windows that function opens. The name
    // is plain text, so renaming a function does not change it, and a new launcher needs its own
    // row.
    RegisterLaunchers({
        {"OpenInputInStore", &OpenInputInStore, {kInStore}},
        {"OpenInputSearch", &OpenInputSearch, {kInStoreBrowser}},
        {"OpenOutputInStore", &OpenOutputInStore, {kOutStore}},
        {"OpenOutputSearch", &OpenOutputSearch, {kOutStoreBrowser}},
        {"OpenMoveInStore", &OpenMoveInStore, {kMove}},
        {"OpenMoveSearch", &OpenMoveSearch, {kMoveBrowser}},
        {"OpenInDecreaseInStore", &OpenInDecreaseInStore, {kInDecrease}},
        {"OpenInDecreaseSearch", &OpenInDecreaseSearch, {kInDecreaseBrowser}},
        {"OpenMaterialInventory", &OpenMaterialInventory, {kMaterialInventory}},
        {"OpenInventoryBillSearch", &OpenInventoryBillSearch, {kInventoryBrowser}},
        {"OpenCheckInventory", &OpenCheckInventory, {kCheckInventory}},
        {"OpenInventoryMoveProLoss", &OpenInventoryMoveProLoss, {kInventoryMoveProLoss}},
        {"OpenDataReAccount", &OpenDataReAccount, {kAfreshAccount}},
    });
}
