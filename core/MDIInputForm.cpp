#include "MDIInputForm.h"

#include "gui_Launcher.h"

namespace {
struct TBillWindow
{
    const char *launcher;
    void (*open)(const QString &);
    const char *window;
};

// Every bill window is an MDI child kept once, logged when it is created.
const TBillWindow kBillWindows[] = {
    {"OpenInputInStore", &OpenInputInStore, "Tfrminputstore"},
    {"OpenInputSearch", &OpenInputSearch, "Tfrminstorebillsearch"},
    {"OpenOutputInStore", &OpenOutputInStore, "Tfrmoutputinstore"},
    {"OpenOutputSearch", &OpenOutputSearch, "Tfrmoutputbillsearch"},
    {"OpenMoveInStore", &OpenMoveInStore, "Tfrmmoveinstore"},
    {"OpenMoveSearch", &OpenMoveSearch, "Tfrmmovebillsearch"},
    {"OpenInDecreaseInStore", &OpenInDecreaseInStore, "Tfrmindecreaseinstore"},
    {"OpenInDecreaseSearch", &OpenInDecreaseSearch, "Tfrmindecreasesearch"},
    {"OpenMaterialInventory", &OpenMaterialInventory, "TfrmMaterialInventory"},
    {"OpenInventoryBillSearch", &OpenInventoryBillSearch, "TfrmInventoryBillSearch"},
    {"OpenCheckInventory", &OpenCheckInventory, "TfrmCheckInventory"},
    {"OpenInventoryMoveProLoss", &OpenInventoryMoveProLoss, "TfrmInventoryMoveProLoss"},
};

void OpenBillWindow(const QString &rightCode, const char *window)
{
    OpenMdiChild(rightCode, QLatin1String(window), TLogMode::OnCreate);
}
} // namespace

void OpenInputInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrminputstore");
}
void OpenInputSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrminstorebillsearch");
}
void OpenOutputInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrmoutputinstore");
}
void OpenOutputSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrmoutputbillsearch");
}
void OpenMoveInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrmmoveinstore");
}
void OpenMoveSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrmmovebillsearch");
}
void OpenInDecreaseInStore(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrmindecreaseinstore");
}
void OpenInDecreaseSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, "Tfrmindecreasesearch");
}
void OpenMaterialInventory(const QString &rightCode)
{
    OpenBillWindow(rightCode, "TfrmMaterialInventory");
}
void OpenInventoryBillSearch(const QString &rightCode)
{
    OpenBillWindow(rightCode, "TfrmInventoryBillSearch");
}
void OpenCheckInventory(const QString &rightCode)
{
    OpenBillWindow(rightCode, "TfrmCheckInventory");
}
void OpenInventoryMoveProLoss(const QString &rightCode)
{
    OpenBillWindow(rightCode, "TfrmInventoryMoveProLoss");
}

void OpenDataReAccount(const QString &rightCode)
{
    OpenModal(rightCode, QStringLiteral("TfrmAfreshAccount"));
}

void RegisterInputFormLaunchers()
{
    for (const TBillWindow &w : kBillWindows)
        RegisterLauncher(QLatin1String(w.launcher), w.open, {QLatin1String(w.window)});
    RegisterLauncher(QStringLiteral("OpenDataReAccount"), &OpenDataReAccount,
                     {QStringLiteral("TfrmAfreshAccount")});
}
