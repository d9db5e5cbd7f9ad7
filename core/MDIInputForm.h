#pragma once
// Launchers of the bill menu: the entry windows and browsers of the four
// stock bills, the stocktaking windows and the ledger rebuild. Each takes the
// right code of its command.
#include <QString>

void OpenInputInStore(const QString &rightCode);
void OpenInputSearch(const QString &rightCode);
void OpenOutputInStore(const QString &rightCode);
void OpenOutputSearch(const QString &rightCode);
void OpenMoveInStore(const QString &rightCode);
void OpenMoveSearch(const QString &rightCode);
void OpenInDecreaseInStore(const QString &rightCode);
void OpenInDecreaseSearch(const QString &rightCode);
void OpenMaterialInventory(const QString &rightCode);
void OpenInventoryBillSearch(const QString &rightCode);
void OpenCheckInventory(const QString &rightCode);
void OpenInventoryMoveProLoss(const QString &rightCode);
// The ledger rebuild dialog; it writes no log entry.
void OpenDataReAccount(const QString &rightCode);

void RegisterInputFormLaunchers();
