#include "MDIStatForm.h"

#include "gui_Launcher.h"

namespace {
struct TStatReport
{
    const char *launcher;
    void (*open)(const QString &);
    const char *condition;
    const char *result;
};

const TStatReport kReports[] = {
    {"OpenStoreSearch", &OpenStoreSearch, "Tfrmstoresearchcondition", "TfrmStoreSearch"},
    {"OpenGoodsDetailAccount", &OpenGoodsDetailAccount, "TfrmGoodsDetailAccountCondition",
     "TfrmGoodsDetailAccount"},
    {"OpenJCCStat", &OpenJCCStat, "TfrmJCCStatCondition", "TfrmJCCStat"},
    {"OpenDepartGetStat", &OpenDepartGetStat, "TfrmDepartGetStatCondition", "TfrmDepartGetStat"},
    {"OpenTopStockAmountWarningStat", &OpenTopStockAmountWarningStat,
     "TfrmTopStockAmountWarningStatCondition", "TfrmTopStockAmountWarningStat"},
    {"OpenBottomStockAmountWarningStat", &OpenBottomStockAmountWarningStat,
     "TfrmBottomStockAmountWarningStatCondition", "TfrmBottomStockAmountWarningStat"},
    {"OpenQualityAssureTimeWarningStat", &OpenQualityAssureTimeWarningStat,
     "TfrmQualityAssureTimeWarningStatCondition", "TfrmQualityAssureTimeWarningStat"},
};

void OpenReport(const QString &rightCode, int index)
{
    const TStatReport &r = kReports[index];
    OpenStatReport(rightCode, QLatin1String(r.condition), QLatin1String(r.result));
}
} // namespace

void OpenStoreSearch(const QString &rightCode)
{
    OpenReport(rightCode, 0);
}
void OpenGoodsDetailAccount(const QString &rightCode)
{
    OpenReport(rightCode, 1);
}
void OpenJCCStat(const QString &rightCode)
{
    OpenReport(rightCode, 2);
}
void OpenDepartGetStat(const QString &rightCode)
{
    OpenReport(rightCode, 3);
}
void OpenTopStockAmountWarningStat(const QString &rightCode)
{
    OpenReport(rightCode, 4);
}
void OpenBottomStockAmountWarningStat(const QString &rightCode)
{
    OpenReport(rightCode, 5);
}
void OpenQualityAssureTimeWarningStat(const QString &rightCode)
{
    OpenReport(rightCode, 6);
}

void RegisterStatFormLaunchers()
{
    for (const TStatReport &r : kReports)
        RegisterLauncher(QLatin1String(r.launcher), r.open,
                         {QLatin1String(r.condition), QLatin1String(r.result)});
}
