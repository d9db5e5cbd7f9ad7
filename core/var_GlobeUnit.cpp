/*
 * Defines the process-wide variables and their start values. A variable added here also needs its
 * extern declaration in the header and, if it must not survive a reset, a line in ResetGlobals.
 */
#include "var_GlobeUnit.h"

int g_iEdition = 0;
QString g_sOperatorCode;
QString g_sOperatorName;
QString g_sOperatorStore;
QString g_sCurPeriod;
QString g_sCompanyName;
QString g_sUnitCode;
QString g_sStartDate;
QString g_sToday;
int g_iQtyDecimals = 0;
int g_iPriceDecimals = 0;
int g_iTaxPriceDecimals = 0;
int g_iAmountDecimals = 0;
double g_dTaxRate = 0;
bool g_bBatchAccounting = false;
bool g_bPositionManagement = false;
bool g_bAutoBatch = false;
bool g_bAllowNegativeStock = false;
bool g_bFirstRun = false;
bool g_bHeadOffice = false;
int g_iDBType = 0;
QString g_sDBName;
QString g_sDBServer;
QString g_sDBUser;
QString g_sDBPassword;
QString g_sDBPath;
int g_iDBCreate = 0;
int g_iMdiHeight = 0;
int g_iMdiWidth = 0;
int g_iVScrollWidth = 0;

// Only the name decides: a filled operator code with a name of blanks still counts as signed off.
bool IsOperatorSignedOn()
{
    return !g_sOperatorName.trimmed().isEmpty();
}

// Leaves g_iEdition untouched, because it is set once at program entry and not loaded again.
// Clearing the operator name also makes IsOperatorSignedOn false.
void ResetGlobals()
{
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    g_sOperatorStore.clear();
    g_sCurPeriod.clear();
    g_sCompanyName.clear();
    g_sUnitCode.clear();
    g_sStartDate.clear();
    g_sToday.clear();
    g_iQtyDecimals = g_iPriceDecimals = g_iTaxPriceDecimals = g_iAmountDecimals = 0;
    g_dTaxRate = 0;
    g_bBatchAccounting = g_bPositionManagement = g_bAutoBatch = g_bAllowNegativeStock = false;
    g_bFirstRun = g_bHeadOffice = false;
    g_iDBType = 0;
    g_sDBName.clear();
    g_sDBServer.clear();
    g_sDBUser.clear();
    g_sDBPassword.clear();
    g_sDBPath.clear();
    g_iDBCreate = 0;
    g_iMdiHeight = g_iMdiWidth = g_iVScrollWidth = 0;
}
