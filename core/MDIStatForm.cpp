/*
 * Seven report launchers of one shape: each passes its right code, a condition window and a result
 * window to OpenStatReport, so the reports differ only in their pair of names. No date or other
 * argument is supplied from here. The registration function lists the same pairs under the command
 * names.
 */
#include "MDIStatForm.h"

#include "gui_Launcher.h"

namespace {
// The constants come in pairs, condition then result, and each pair is used twice: in its launcher
// and in its table row. A new report needs both constants, a launcher and a row.
const QString kStoreCondition = QStringLiteral("Tfrmstoresearchcondition");
const QString kStoreResult = QStringLiteral("TfrmStoreSearch");
const QString kDetailCondition = QStringLiteral("TfrmGoodsDetailAccountCondition");
const QString kDetailResult = QStringLiteral("TfrmGoodsDetailAccount");
const QString kJCCCondition = QStringLiteral("TfrmJCCStatCondition");
const QString kJCCResult = QStringLiteral("TfrmJCCStat");
const QString kDepartCondition = QStringLiteral("TfrmDepartGetStatCondition");
const QString kDepartResult = QStringLiteral("TfrmDepartGetStat");
const QString kTopCondition = QStringLiteral("TfrmTopStockAmountWarningStatCondition");
const QString kTopResult = QStringLiteral("TfrmTopStockAmountWarningStat");
const QString kBottomCondition = QStringLiteral("TfrmBottomStockAmountWarningStatCondition");
const QString kBottomResult = QStringLiteral("TfrmBottomStockAmountWarningStat");
const QString kQualityCondition = QStringLiteral("TfrmQualityAssureTimeWarningStatCondition");
const QString kQualityResult = QStringLiteral("TfrmQualityAssureTimeWarningStat");
} // namespace

void OpenStoreSearch(const QString &rightCode)
{
    // The order of the last two arguments matters: both are strings, so the compiler would accept
    // them swapped.
    OpenStatReport(rightCode, kStoreCondition, kStoreResult);
}
void OpenGoodsDetailAccount(const QString &rightCode)
{
    OpenStatReport(rightCode, kDetailCondition, kDetailResult);
}
void OpenJCCStat(const QString &rightCode)
{
    OpenStatReport(rightCode, kJCCCondition, kJCCResult);
}
void OpenDepartGetStat(const QString &rightCode)
{
    OpenStatReport(rightCode, kDepartCondition, kDepartResult);
}
// The top, bottom and quality warnings take the same route as the plain statistics; nothing in
// these launchers treats a warning differently.
void OpenTopStockAmountWarningStat(const QString &rightCode)
{
    OpenStatReport(rightCode, kTopCondition, kTopResult);
}
void OpenBottomStockAmountWarningStat(const QString &rightCode)
{
    OpenStatReport(rightCode, kBottomCondition, kBottomResult);
}
void OpenQualityAssureTimeWarningStat(const QString &rightCode)
{
    OpenStatReport(rightCode, kQualityCondition, kQualityResult);
}

void RegisterStatFormLaunchers()
{
    // The window list of each row must match the pair its launcher passes, since nothing here
    // compares the two.
    RegisterLaunchers({
        {"OpenStoreSearch", &OpenStoreSearch, {kStoreCondition, kStoreResult}},
        {"OpenGoodsDetailAccount", &OpenGoodsDetailAccount, {kDetailCondition, kDetailResult}},
        {"OpenJCCStat", &OpenJCCStat, {kJCCCondition, kJCCResult}},
        {"OpenDepartGetStat", &OpenDepartGetStat, {kDepartCondition, kDepartResult}},
        {"OpenTopStockAmountWarningStat", &OpenTopStockAmountWarningStat,
         {kTopCondition, kTopResult}},
        {"OpenBottomStockAmountWarningStat", &OpenBottomStockAmountWarningStat,
         {kBottomCondition, kBottomResult}},
        {"OpenQualityAssureTimeWarningStat", &OpenQualityAssureTimeWarningStat,
         {kQualityCondition, kQualityResult}},
    });
}
