#pragma once
// Process-wide state: the signed-on operator, the current period, the system
// parameters as loaded, and the connection settings.
// Everything here is read and written on the GUI thread only.
#include <QString>

// Build settings. The edition picks the default database kind and the About
// text: 0 desktop (SQLite file), 1 server. The program's entry sets it once
// from the build option before anything else runs; tests may set it to try
// both editions in one executable.
extern int g_iEdition;
inline const QString g_sProgramVersion = QStringLiteral("8.1.11");

// Signed-on operator.
extern QString g_sOperatorCode;
extern QString g_sOperatorName;
extern QString g_sOperatorStore;

// Period, company and system parameters.
extern QString g_sCurPeriod;
extern QString g_sCompanyName;
extern QString g_sUnitCode;
extern QString g_sStartDate;
extern QString g_sToday;
extern int g_iQtyDecimals;
extern int g_iPriceDecimals;
extern int g_iTaxPriceDecimals;
extern int g_iAmountDecimals;
extern double g_dTaxRate;
extern bool g_bBatchAccounting;
extern bool g_bPositionManagement;
extern bool g_bAutoBatch;
extern bool g_bAllowNegativeStock;
extern bool g_bFirstRun;
extern bool g_bHeadOffice;

// Database kind and connection settings.
extern int g_iDBType;
extern QString g_sDBName;
extern QString g_sDBServer;
extern QString g_sDBUser;
extern QString g_sDBPassword;
extern QString g_sDBPath;
extern int g_iDBCreate;

// Window metrics computed once at start-up.
extern int g_iMdiHeight;
extern int g_iMdiWidth;
extern int g_iVScrollWidth;

// An operator counts as signed on while the name, trimmed, is not empty.
bool IsOperatorSignedOn();

// Puts every variable back to its start value (empty, 0 or false).
void ResetGlobals();
