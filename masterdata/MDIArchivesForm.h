#pragma once
// Launchers of the master-data windows: check the right, create the window
// once with its enter entry in the operation log, show it or bring it to the front.
#include <QString>

void OpenMaterialArchives(const QString &rightCode);
void OpenScanMaterial(const QString &rightCode);
void OpenDepartmentArchives(const QString &rightCode);
void OpenStoreRoomArchives(const QString &rightCode);
void OpenStoreRoomPositionArchives(const QString &rightCode);
void OpenMaterialManArchives(const QString &rightCode);
void OpenInStoreRoomStyleArchives(const QString &rightCode);
void OpenOutStoreRoomStyleArchives(const QString &rightCode);
void OpenGoodsSupplierArchives(const QString &rightCode);
void OpenSetMealArchives(const QString &rightCode);
// The opening-stock bill of the stock documents, whose entry sits among the archives.
void OpenStockGoodsInit(const QString &rightCode);

void RegisterArchivesFormLaunchers();
