#pragma once
// The warning reports of the current period: the shelf-life warning
// ("保质期预警": batches in stock whose shelf life ends within a number of
// days) and the stock-limit warnings ("最高库存预警", "最低库存预警": store
// rooms and materials above the maximum or below the minimum stock).
// Single SELECTs, no transaction; database errors propagate as EDatabaseError.
#include "fun_StatCommon.h"

#include <QDate>

class TResultTable;

// The criteria of the three warning dialogs.
struct TWarningCriteria
{
    TStatCriterion storeCode, storeName, position, materialCode, materialName, articleNo;
    int warningDays = 0; // shelf-life warning only
};

// Columns: f_clbm f_clmc f_clhh f_cltm f_ggxh f_clcd f_jldw f_clsl f_dqkc
// f_rkrq f_scrq f_bzq f_dqrq f_jdqts f_pc; f_rkrq, f_scrq and f_dqrq as
// "YYYY-MM-DD". A batch is listed when its stock is not 0 and it expires at
// most warningDays after today (expired batches have negative days). A batch
// whose production date is empty, "99999999" or not 8 characters long has no
// shelf life and is left out silently; one whose 8 characters are not a
// calendar date is left out and counted in invalidDates.
struct TShelfLifeResult
{
    int invalidDates = 0;
};
TShelfLifeResult RunShelfLifeStat(const TWarningCriteria &criteria, const QDate &today,
                                  TResultTable &out);
// The two halves of it, for a caller that reads the statement elsewhere: the
// batches with their stock, and the listed rows of what it read.
TStatQuery BuildShelfLifeSql(const TWarningCriteria &criteria);
TShelfLifeResult ShelfLifeRows(const TResultTable &raw, int warningDays, const QDate &today,
                               TResultTable &out);

enum class TStockLimit
{
    Maximum, // f_zgkc, listed when the stock is above it, f_ccsl = stock - limit
    Minimum, // f_zdkc, listed when the stock is below it, f_qssl = limit - stock
};
// Columns: f_ckbm f_ckmc f_clbm f_clmc f_clhh f_cltm f_ggxh f_clcd f_jldw f_clsl
// f_dqkc, the limit column and the difference column. Positions of a store
// room are summed; a stock equal to the limit (at the quantity decimals) is
// not listed, nor a material missing from the archive.
TStatQuery BuildStockLimitSql(TStockLimit limit, const TWarningCriteria &criteria);
void RunStockLimitStat(TStockLimit limit, const TWarningCriteria &criteria, TResultTable &out);
