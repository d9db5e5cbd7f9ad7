/*
 * Four launchers of the same shape: each hands its right code and one window name to
 * OpenModalOnce, which does the rest. The registration function lists them under their command
 * names with the same window constants.
 */
#include "MDIRestoreBackupForm.h"

#include "gui_Launcher.h"

namespace {
const QString kBackup = QStringLiteral("TfrmDataBackup");
const QString kRestore = QStringLiteral("TfrmDataRestore");
const QString kExportScheme = QStringLiteral("TfrmExportPrintScheme");
const QString kImportScheme = QStringLiteral("TfrmInportPrintScheme");
} // namespace

void OpenDataBackup(const QString &rightCode)
{
    OpenModalOnce(rightCode, kBackup);
}
void OpenDataRestore(const QString &rightCode)
{
    OpenModalOnce(rightCode, kRestore);
}
void OpenExportPrintScheme(const QString &rightCode)
{
    OpenModalOnce(rightCode, kExportScheme);
}
void OpenInportPrintScheme(const QString &rightCode)
{
    OpenModalOnce(rightCode, kImportScheme);
}

void RegisterRestoreBackupFormLaunchers()
{
    // The compiler checks the function pointers but not the texts, so a mistyped command name
    // still builds.
    RegisterLaunchers({
        {"OpenDataBackup", &OpenDataBackup, {kBackup}},
        {"OpenDataRestore", &OpenDataRestore, {kRestore}},
        {"OpenExportPrintScheme", &OpenExportPrintScheme, {kExportScheme}},
        {"OpenInportPrintScheme", &OpenInportPrintScheme, {kImportScheme}},
    });
}
