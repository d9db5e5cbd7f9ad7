#pragma once
// Stock-out by department ("部门出库统计"): the live stock-out lines of a date
// range summed into one row per receiving department and material over the
// whole range, whatever the number of periods it spans, with the issued
// quantity, cost and unit cost. Each period's lines are narrowed by that
// period's master data; the names shown are those of the range's last period.
// One SELECT, no transaction.
#include "fun_StatCommon.h"

class TResultTable;

struct TDepartStatCriteria
{
    QString beginDate, endDate; // YYYYMMDD
    TStatCriterion departCode, departName, materialCode, materialName, storeCode, storeName,
        position, articleNo, unitName, spec;
};

// Columns: f_bmbm f_bmmc f_clbm f_clmc f_clhh f_jldw1 f_ggxh f_cksl f_ckcb f_cbdj.
TStatQuery BuildDepartStatSql(const TDepartStatCriteria &criteria);
void RunDepartStat(const TDepartStatCriteria &criteria, TResultTable &out);
