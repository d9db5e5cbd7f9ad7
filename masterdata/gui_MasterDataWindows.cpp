#include "gui_MasterDataWindows.h"

#include "MDIArchivesForm.h"
#include "frm_DepartmentArchives.h"
#include "frm_MaterialArchives.h"
#include "frm_ScanMaterial.h"
#include "gui_Launcher.h"

void RegisterMasterDataWindows()
{
    RegisterWindow(QStringLiteral("TfrmMaterialArchives"),
                   [](const TWindowArgs &) { return new TfrmMaterialArchives; });
    RegisterWindow(QStringLiteral("TfrmScanMaterial"),
                   [](const TWindowArgs &) { return new TfrmScanMaterial; });
    RegisterWindow(QStringLiteral("TfrmDepartmentArchives"),
                   [](const TWindowArgs &) { return new TfrmDepartmentArchives; });
    RegisterArchivesFormLaunchers();
}
