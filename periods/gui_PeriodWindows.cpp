/*
 * Ties window names to factories, so that a launcher can open the period windows by name without
 * including their headers. Each factory ignores its arguments and creates a new window without
 * passing a parent.
 */
#include "gui_PeriodWindows.h"

#include "frm_AfreshAccount.h"
#include "frm_CarryOver.h"
#include "frm_DataBackup.h"
#include "frm_DataRestore.h"
#include "frm_ExportPrintScheme.h"
#include "frm_InportPrintScheme.h"
#include "gui_Launcher.h"

// The names are plain strings that the compiler cannot check, so renaming a class does not rename
// its key here.
void RegisterPeriodWindows()
{
    RegisterWindow(QStringLiteral("TFrmCarry"), [](const TWindowArgs &) { return new TFrmCarry; });
    RegisterWindow(QStringLiteral("TfrmAfreshAccount"),
                   [](const TWindowArgs &) { return new TfrmAfreshAccount; });
    RegisterWindow(QStringLiteral("TfrmDataBackup"),
                   [](const TWindowArgs &) { return new TfrmDataBackup; });
    RegisterWindow(QStringLiteral("TfrmDataRestore"),
                   [](const TWindowArgs &) { return new TfrmDataRestore; });
    RegisterWindow(QStringLiteral("TfrmExportPrintScheme"),
                   [](const TWindowArgs &) { return new TfrmExportPrintScheme; });
    RegisterWindow(QStringLiteral("TfrmInportPrintScheme"),
                   [](const TWindowArgs &) { return new TfrmInportPrintScheme; });
}
