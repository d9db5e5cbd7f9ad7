#pragma once
// The current-stock report ("库存货物查询") and the in/out/balance report
// ("货物进出存统计") over a date range that may span periods: per store room
// (and position) and material the opening at the begin date, the movements
// inside the range and the closing stock with its unit cost.
//
// The opening is the first overlapping period's opening plus that period's
// movements before the begin date; the movements of every overlapping period
// inside the range follow; a key first present in a later period enters with
// opening 0. The current stock reads the closing from the last period alone
// (its opening carries the periods before). Rows are keyed by the codes of
// the totals themselves: a store room or material missing from the current
// master data keeps its code and shows an empty name. One SELECT, no
// transaction.
#include "fun_StatCommon.h"

class TResultTable;

enum class TStockReport
{
    CurrentStock, // f_ckbm f_ckmc f_cwbm f_clbm f_clmc f_clhh f_ggxh f_qmsl f_cbdj f_qmje
    InOutBalance, // codes, names and material fields, opening, the movement pairs, closing
};

struct TStockStatCriteria
{
    QString beginDate, endDate; // YYYYMMDD
    TStatCriterion materialCode, materialName, spec, storeCode, storeName, position, articleNo;
};

// The movement kinds: four that raise the stock, then four that lower it.
inline constexpr const char *kStatMoves[] = {"rk", "yr", "sy", "qtsr", "ck", "yc", "sh", "qtzc"};

// The statement for the criteria. The current-stock report keeps one row per
// position with position management on, the in/out/balance report sums the
// positions of a store room. The model-and-size criterion narrows only the
// current-stock report. No period in the range gives a statement without rows.
TStatQuery BuildStockStatSql(TStockReport report, const TStockStatCriteria &criteria);
// Runs it into the data set. Throws EDatabaseError.
void RunStockStat(TStockReport report, const TStockStatCriteria &criteria, TResultTable &out);
