#pragma once
// Fills a new, empty database: every table of the base, print, contract and
// start-period sets, and the seed rows, in one transaction. Sets
// g_sCurPeriod and g_sCompanyName. Returns an error text, empty on success;
// on failure nothing is left behind.
#include <QString>

QString CreateDatabaseContent(const QString &startPeriod, const QString &company);
