#include "fun_StatDepart.h"

#include "cls_DataSet.h"
#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"
#include "var_GlobeUnit.h"

TStatQuery BuildDepartStatSql(const TDepartStatCriteria &c)
{
    QStringList periods = StatPeriods(c.beginDate, c.endDate);
    if (periods.isEmpty())
        periods << g_sCurPeriod;

    TStatQuery q;
    QStringList branches;
    for (const QString &p : periods) {
        TStatFilter f;
        f.StartsWith(QStringLiteral("clck.f_bmbm"), c.departCode);
        f.StartsWith(QStringLiteral("bmda.f_bmmc"), c.departName);
        f.StartsWith(QStringLiteral("clck.f_clbm"), c.materialCode);
        f.StartsWith(QStringLiteral("clda.f_clmc"), c.materialName);
        f.StoreScope(QStringLiteral("clck.f_ckbm"), c.storeCode);
        if (c.storeName.Active())
            f.Add(QStringLiteral("clck.f_ckbm IN (SELECT f_ckbm FROM %1 WHERE %2)")
                      .arg(PeriodTable(p, QStringLiteral("ckda")), LikeCI(QStringLiteral("f_ckmc"))),
                  {LikePrefix(c.storeName.text)});
        f.StartsWith(QStringLiteral("clck.f_cwbm"), c.position);
        f.StartsWith(QStringLiteral("clda.f_clhh"), c.articleNo);
        if (c.unitName.Active()) {
            const QString pattern = LikePrefix(c.unitName.text);
            f.Add(QStringLiteral("(%1 OR %2 OR %3)")
                      .arg(LikeCI(QStringLiteral("clda.f_jldw1")), LikeCI(QStringLiteral("clda.f_jldw2")),
                           LikeCI(QStringLiteral("clda.f_jldw3"))),
                  {pattern, pattern, pattern});
        }
        f.StartsWith(QStringLiteral("clda.f_ggxh"), c.spec);
        branches << QStringLiteral("SELECT clck.f_bmbm AS f_bmbm, clck.f_clbm AS f_clbm, "
                                   "SUM(COALESCE(clck.f_bzsl, 0)) AS q, SUM(COALESCE(clck.f_cb, 0)) AS a "
                                   "FROM %1 clck LEFT JOIN %2 bmda ON bmda.f_bmbm = clck.f_bmbm "
                                   "LEFT JOIN %3 clda ON clda.f_clbm = clck.f_clbm "
                                   "WHERE clck.f_ckrq >= ? AND clck.f_ckrq <= ? AND clck.f_scbz = '0'%4 "
                                   "GROUP BY clck.f_bmbm, clck.f_clbm")
                        .arg(PeriodTable(p, QStringLiteral("clck")), PeriodTable(p, QStringLiteral("bmda")),
                             PeriodTable(p, QStringLiteral("clda")), f.Sql());
        q.params << c.beginDate << c.endDate;
        q.params += f.Params();
    }
    const QString last = periods.last();
    q.sql = QStringLiteral("SELECT t.f_bmbm, COALESCE(bmda.f_bmmc, '') AS f_bmmc, t.f_clbm, "
                           "COALESCE(clda.f_clmc, '') AS f_clmc, COALESCE(clda.f_clhh, '') AS f_clhh, "
                           "COALESCE(clda.f_jldw1, '') AS f_jldw1, COALESCE(clda.f_ggxh, '') AS f_ggxh, "
                           "t.f_cksl, t.f_ckcb, %1 AS f_cbdj FROM "
                           "(SELECT f_bmbm, f_clbm, SUM(q) AS f_cksl, SUM(a) AS f_ckcb FROM (%2) u "
                           "GROUP BY f_bmbm, f_clbm) t "
                           "LEFT JOIN %3 bmda ON bmda.f_bmbm = t.f_bmbm "
                           "LEFT JOIN %4 clda ON clda.f_clbm = t.f_clbm "
                           "ORDER BY t.f_bmbm, t.f_clbm")
                .arg(StatUnitCostSql(QStringLiteral("t.f_ckcb"), QStringLiteral("t.f_cksl")),
                     branches.join(QStringLiteral(" UNION ALL ")),
                     PeriodTable(last, QStringLiteral("bmda")), PeriodTable(last, QStringLiteral("clda")));
    return q;
}

void RunDepartStat(const TDepartStatCriteria &criteria, TDataSet &out)
{
    const TStatQuery q = BuildDepartStatSql(criteria);
    out.Open(q.sql, q.params);
}
