#pragma once
// Launchers of the four data-safekeeping dialogs: each dialog is created
// once while it exists, logged when created and shown modally.
#include <QString>

void OpenDataBackup(const QString &rightCode);
void OpenDataRestore(const QString &rightCode);
void OpenExportPrintScheme(const QString &rightCode);
void OpenInportPrintScheme(const QString &rightCode);

void RegisterRestoreBackupFormLaunchers();
