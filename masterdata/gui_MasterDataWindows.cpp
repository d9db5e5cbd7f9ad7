/*
 * Binds window names to factories, so that a form can be opened from its class name alone.
 * Registration hands RegisterWindow a string key and a lambda holding the new expression; the form
 * is built when that lambda is run, not here. Once the forms are entered, control passes to two
 * further registrations, for the archive launchers and the archive imports.
 */
#include "gui_MasterDataWindows.h"

#include "MDIArchivesForm.h"
#include "frm_DepartmentArchives.h"
#include "frm_GoodsSupplierArchives.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_MaterialArchives.h"
#include "frm_MaterialManArchives.h"
#include "frm_OutStoreRoomStyleArchives.h"
#include "frm_ScanMaterial.h"
#include "frm_SetMealArchives.h"
#include "frm_StoreRoomArchives.h"
#include "frm_StoreRoomPositionArchives.h"
#include "gui_ExcelImport.h"
#include "gui_Launcher.h"

void RegisterMasterDataWindows()
{
    // The key is plain text that the compiler does not check against the type beside it, so a
    // renamed class needs its string changed by hand. The lambda ignores its arguments and gives
    // the caller a bare pointer from new.
    RegisterWindow(QStringLiteral("TfrmMaterialArchives"),
                   [](const TWindowArgs &) { return new TfrmMaterialArchives; });
    RegisterWindow(QStringLiteral("TfrmScanMaterial"),
                   [](const TWindowArgs &) { return new TfrmScanMaterial; });
    RegisterWindow(QStringLiteral("TfrmDepartmentArchives"),
                   [](const TWindowArgs &) { return new TfrmDepartmentArchives; });
    RegisterWindow(QStringLiteral("TfrmStoreRoomArchives"),
                   [](const TWindowArgs &) { return new TfrmStoreRoomArchives; });
    RegisterWindow(QStringLiteral("TfrmStoreRoomPositionArchives"),
                   [](const TWindowArgs &) { return new TfrmStoreRoomPositionArchives; });
    RegisterWindow(QStringLiteral("TfrmMaterialManArchives"),
                   [](const TWindowArgs &) { return new TfrmMaterialManArchives; });
    RegisterWindow(QStringLiteral("TfrmInStoreRoomStyleArchives"),
                   [](const TWindowArgs &) { return new TfrmInStoreRoomStyleArchives; });
    RegisterWindow(QStringLiteral("TfrmOutStoreRoomStyleArchives"),
                   [](const TWindowArgs &) { return new TfrmOutStoreRoomStyleArchives; });
    RegisterWindow(QStringLiteral("TfrmGoodsSupplierArchives"),
                   [](const TWindowArgs &) { return new TfrmGoodsSupplierArchives; });
    RegisterWindow(QStringLiteral("TfrmSetMealArchives"),
                   [](const TWindowArgs &) { return new TfrmSetMealArchives; });
    RegisterArchivesFormLaunchers();
    RegisterArchiveImports();
}
