/*
 * Builds the whole content of a new database in one transaction, with the period and company
 * globals set beforehand and put back if a database error stops it.
 */
#include "fun_CreateDatabase.h"

#include "fun_PrintSchemes.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SeedData.h"
#include "var_GlobeUnit.h"

QString CreateDatabaseContent(const QString &startPeriod, const QString &company)
{
    if (!IsValidPeriodCode(startPeriod))
        return EInvalidPeriod(startPeriod).Text();
    // An invalid code has already returned by now, leaving these globals and the database
    // untouched.
    const QString oldPeriod = g_sCurPeriod, oldCompany = g_sCompanyName;
    g_sCurPeriod = startPeriod;
    g_sCompanyName = company;
    try {
        TTransaction t;
        CreateBaseTables();
        CreatePrintTables();
        CreatePeriodTables(startPeriod);
        InitPrintDictionary();
        SeedBaseData();
        CreateContractTables();
        ImportDefaultPrintSchemes();
        t.Commit();
    } catch (const EDatabaseError &e) {
        g_sCurPeriod = oldPeriod;
        g_sCompanyName = oldCompany;
        return e.Text();
    }
    return QString();
}
