#pragma once
// Launchers of the query menu: the detail queries (condition dialog, then a
// new result window), the operation-log query and the period list (one window
// each, logged), the stocktaking queries and the book-stock extraction.
#include <QString>

void OpenInStoreSearch(const QString &rightCode);
void OpenOutStoreSearch(const QString &rightCode);
void OpenMoveStoreSearch(const QString &rightCode);
void OpenProfitAndLossSearch(const QString &rightCode);
void OpenInitStockSearch(const QString &rightCode);
void OpenLogSearch(const QString &rightCode);
void OpenCarryOverSearch(const QString &rightCode);
void OpenStocktakingDownloadSearch(const QString &rightCode);
void OpenStocktakingSearch(const QString &rightCode);
void OpenStocktakingProfitAndLossSearch(const QString &rightCode);
void OpenStocktakingDownload(const QString &rightCode);

void RegisterSearchFormLaunchers();
