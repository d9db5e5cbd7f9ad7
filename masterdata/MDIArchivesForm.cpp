/*
 * Opens the master-data windows by class name through one shared call, OpenMdiChild, which gets
 * the caller's right code and TLogMode::OnCreate. Nothing here builds a window itself, so each
 * class name has to be one the launcher can resolve. The material archive and the scan window also
 * pass a hook that stores the created widget in a global pointer, which other code can use to
 * reach it. RegisterArchivesFormLaunchers publishes the openers by name, each with the window
 * class it opens.
 */
#include "MDIArchivesForm.h"

#include "fun_ArchivesShareFunction.h"
#include "gui_Launcher.h"

void OpenMaterialArchives(const QString &rightCode)
{
    // The hook has to be filled in before OpenMdiChild is called, since the hooks go along with
    // that call.
    TChildHooks hooks;
    // The goods search walks this window to a material while it is open.
    hooks.created = [](QWidget *w) { g_frmLocateArchive = w; };
    OpenMdiChild(rightCode, QStringLiteral("TfrmMaterialArchives"), TLogMode::OnCreate, hooks);
}

void OpenScanMaterial(const QString &rightCode)
{
    TChildHooks hooks;
    // This window goes into g_frmLocateBrowser, not the g_frmLocateArchive used for the material
    // archive, so the two can be open together without overwriting each other's pointer.
    hooks.created = [](QWidget *w) { g_frmLocateBrowser = w; };
    OpenMdiChild(rightCode, QStringLiteral("TfrmScanMaterial"), TLogMode::OnCreate, hooks);
}

void OpenDepartmentArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmDepartmentArchives"), TLogMode::OnCreate);
}

void OpenStoreRoomArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmStoreRoomArchives"), TLogMode::OnCreate);
}

void OpenStoreRoomPositionArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmStoreRoomPositionArchives"), TLogMode::OnCreate);
}

void OpenMaterialManArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmMaterialManArchives"), TLogMode::OnCreate);
}

void OpenInStoreRoomStyleArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmInStoreRoomStyleArchives"), TLogMode::OnCreate);
}

void OpenOutStoreRoomStyleArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmOutStoreRoomStyleArchives"), TLogMode::OnCreate);
}

void OpenGoodsSupplierArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmGoodsSupplierArchives"), TLogMode::OnCreate);
}

void OpenSetMealArchives(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmSetMealArchives"), TLogMode::OnCreate);
}

void OpenStockGoodsInit(const QString &rightCode)
{
    OpenMdiChild(rightCode, QStringLiteral("TfrmStockGoodsInit"), TLogMode::OnCreate);
}

void RegisterArchivesFormLaunchers()
{
    // Each row holds the launcher name, the function and the list of window classes it opens. The
    // class name is written here and again in the opener's body, so a rename must change both,
    // along with the name under which the window is registered.
    RegisterLaunchers({
        {"OpenMaterialArchives", &OpenMaterialArchives, {QStringLiteral("TfrmMaterialArchives")}},
        {"OpenScanMaterial", &OpenScanMaterial, {QStringLiteral("TfrmScanMaterial")}},
        {"OpenDepartmentArchives", &OpenDepartmentArchives, {QStringLiteral("TfrmDepartmentArchives")}},
        {"OpenStoreRoomArchives", &OpenStoreRoomArchives, {QStringLiteral("TfrmStoreRoomArchives")}},
        {"OpenStoreRoomPositionArchives", &OpenStoreRoomPositionArchives,
         {QStringLiteral("TfrmStoreRoomPositionArchives")}},
        {"OpenMaterialManArchives", &OpenMaterialManArchives, {QStringLiteral("TfrmMaterialManArchives")}},
        {"OpenInStoreRoomStyleArchives", &OpenInStoreRoomStyleArchives,
         {QStringLiteral("TfrmInStoreRoomStyleArchives")}},
        {"OpenOutStoreRoomStyleArchives", &OpenOutStoreRoomStyleArchives,
         {QStringLiteral("TfrmOutStoreRoomStyleArchives")}},
        {"OpenGoodsSupplierArchives", &OpenGoodsSupplierArchives,
         {QStringLiteral("TfrmGoodsSupplierArchives")}},
        {"OpenSetMealArchives", &OpenSetMealArchives, {QStringLiteral("TfrmSetMealArchives")}},
        {"OpenStockGoodsInit", &OpenStockGoodsInit, {QStringLiteral("TfrmStockGoodsInit")}},
    });
}
