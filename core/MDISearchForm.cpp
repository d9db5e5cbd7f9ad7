/*
 * Ties the query commands to their windows in three ways. Most go through OpenQueryPair with a
 * condition window, a result window and a starting date; the log and carry-over queries open a
 * single child window without a date; the stocktaking download runs one modal window that receives
 * the date in its arguments. The registration function lists each command with every window name
 * its launcher uses, so a launcher that changes windows needs its table row changed too.
 */
#include "MDISearchForm.h"

#include "gui_Launcher.h"

#include <QDate>

namespace {
const QString kInStoreCondition = QStringLiteral("Tfrmclinstoresearchcondition");
const QString kInStoreResult = QStringLiteral("Tfrmclinstoresearch");
const QString kOutStoreCondition = QStringLiteral("Tfrmoutstoresearchcondition");
const QString kOutStoreResult = QStringLiteral("Tfrmoutstoresearch");
const QString kMoveStoreCondition = QStringLiteral("Tfrmmovestoresearchcondition");
const QString kMoveStoreResult = QStringLiteral("Tfrmmovestoresearch");
const QString kProfitLossCondition = QStringLiteral("TfrmProfitAndLossSearchCondition");
const QString kProfitLossResult = QStringLiteral("TfrmProfitAndLossSearch");
const QString kInitStockCondition = QStringLiteral("TfrmInitStockSearchCondition");
const QString kInitStockResult = QStringLiteral("TfrmInitStockSearch");
const QString kLogSearch = QStringLiteral("Tfrmlogsearch");
const QString kCarryOverSearch = QStringLiteral("Tfrmcarryoversearch");
// The two kDownload names belong to the query pair; kStoretakingDownload further down is a
// separate modal window with a similar name.
const QString kDownloadCondition = QStringLiteral("Tfrmstocktakingdownloadsearchcondition");
const QString kDownloadResult = QStringLiteral("Tfrmstocktakingdownloadsearch");
const QString kStocktakingCondition = QStringLiteral("Tfrmstocktakingsearchcondition");
const QString kStocktakingResult = QStringLiteral("Tfrmstocktakingsearch");
const QString kStocktakingPlCondition =
    QStringLiteral("Tfrmstocktakingprofitandlosssearchcondition");
const QString kStocktakingPlResult = QStringLiteral("Tfrmstocktakingprofitandlosssearch");
const QString kStoretakingDownload = QStringLiteral("Tfrmstoretakingdownload");
} // namespace

void OpenInStoreSearch(const QString &rightCode)
{
    // The condition window comes before the result window. Both are plain strings, so swapping
    // them would still compile. ConditionDate() is evaluated afresh at each call, so the date is
    // not frozen when the program starts.
    OpenQueryPair(rightCode, kInStoreCondition, kInStoreResult, ConditionDate());
}

void OpenOutStoreSearch(const QString &rightCode)
{
    OpenQueryPair(rightCode, kOutStoreCondition, kOutStoreResult, ConditionDate());
}

// The one query here that does not use ConditionDate(). Month and day are padded to two digits, so
// 5 March 2024 is passed as 2024.03.05.
void OpenMoveStoreSearch(const QString &rightCode)
{
    // The transfer query has always taken today from the workstation's clock.
    OpenQueryPair(rightCode, kMoveStoreCondition, kMoveStoreResult,
                  QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
}

void OpenProfitAndLossSearch(const QString &rightCode)
{
    OpenQueryPair(rightCode, kProfitLossCondition, kProfitLossResult, ConditionDate());
}

void OpenInitStockSearch(const QString &rightCode)
{
    OpenQueryPair(rightCode, kInitStockCondition, kInitStockResult, ConditionDate());
}

void OpenLogSearch(const QString &rightCode)
{
    // A single window with no condition window before it, so no date is passed; the carry-over
    // query below works the same way.
    OpenMdiChild(rightCode, kLogSearch, TLogMode::OnCreate);
}

void OpenCarryOverSearch(const QString &rightCode)
{
    OpenMdiChild(rightCode, kCarryOverSearch, TLogMode::OnCreate);
}

void OpenStocktakingDownloadSearch(const QString &rightCode)
{
    // Uses the same path as the stock queries above, as do the two stocktaking queries that
    // follow.
    OpenQueryPair(rightCode, kDownloadCondition, kDownloadResult, ConditionDate());
}

void OpenStocktakingSearch(const QString &rightCode)
{
    OpenQueryPair(rightCode, kStocktakingCondition, kStocktakingResult, ConditionDate());
}

void OpenStocktakingProfitAndLossSearch(const QString &rightCode)
{
    OpenQueryPair(rightCode, kStocktakingPlCondition, kStocktakingPlResult, ConditionDate());
}

void OpenStocktakingDownload(const QString &rightCode)
{
    // Only the date is set; the other arguments keep whatever defaults TWindowArgs gives them.
    TWindowArgs args;
    args.date = ConditionDate();
    OpenModal(rightCode, kStoretakingDownload, args);
}

void RegisterSearchFormLaunchers()
{
    // Rows of query pairs name two windows, the condition window first as in the launcher; the log
    // query, the carry-over query and the download name one.
    RegisterLaunchers({
        {"OpenInStoreSearch", &OpenInStoreSearch, {kInStoreCondition, kInStoreResult}},
        {"OpenOutStoreSearch", &OpenOutStoreSearch, {kOutStoreCondition, kOutStoreResult}},
        {"OpenMoveStoreSearch", &OpenMoveStoreSearch, {kMoveStoreCondition, kMoveStoreResult}},
        {"OpenProfitAndLossSearch", &OpenProfitAndLossSearch,
         {kProfitLossCondition, kProfitLossResult}},
        {"OpenInitStockSearch", &OpenInitStockSearch, {kInitStockCondition, kInitStockResult}},
        {"OpenLogSearch", &OpenLogSearch, {kLogSearch}},
        {"OpenCarryOverSearch", &OpenCarryOverSearch, {kCarryOverSearch}},
        {"OpenStocktakingDownloadSearch", &OpenStocktakingDownloadSearch,
         {kDownloadCondition, kDownloadResult}},
        {"OpenStocktakingSearch", &OpenStocktakingSearch,
         {kStocktakingCondition, kStocktakingResult}},
        {"OpenStocktakingProfitAndLossSearch", &OpenStocktakingProfitAndLossSearch,
         {kStocktakingPlCondition, kStocktakingPlResult}},
        {"OpenStocktakingDownload", &OpenStocktakingDownload, {kStoretakingDownload}},
    });
}
