#pragma once
// Launchers of the statistics and warning reports: the open result window
// comes to the front, otherwise the criteria dialog and, on OK, the result
// window, which writes its own log entries.
#include <QString>

void OpenStoreSearch(const QString &rightCode);
void OpenGoodsDetailAccount(const QString &rightCode);
void OpenJCCStat(const QString &rightCode);
void OpenDepartGetStat(const QString &rightCode);
void OpenTopStockAmountWarningStat(const QString &rightCode);
void OpenBottomStockAmountWarningStat(const QString &rightCode);
void OpenQualityAssureTimeWarningStat(const QString &rightCode);

void RegisterStatFormLaunchers();
