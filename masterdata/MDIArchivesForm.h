#pragma once
// Launchers of the master-data windows: check the right, create the window
// once with its enter entry in the operation log, show it or bring it to the front.
#include <QString>

void OpenMaterialArchives(const QString &rightCode);
void OpenScanMaterial(const QString &rightCode);
void OpenDepartmentArchives(const QString &rightCode);

void RegisterArchivesFormLaunchers();
