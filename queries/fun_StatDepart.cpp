/*
 * Sums live stock-out lines over a date range into one row per department code and material code,
 * with quantity, cost and unit cost. The builder writes one SELECT for each period that meets the
 * range, joins them into a union, groups that, and only then looks up the names to show. The
 * runner builds the statement and has it read into the caller's table. Values are bound by
 * position, so SQL text and parameters must grow in the same order.
 */
#include "fun_StatDepart.h"

#include "cls_ResultTable.h"
#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"
#include "var_GlobeUnit.h"

TStatQuery BuildDepartStatSql(const TDepartStatCriteria &c)
{
    const QList<TStatPeriod> periods = StatPeriods(c.beginDate, c.endDate);
    // The master data of a period are joined only for the criteria that ask
    // for them: the lines alone are summed faster.
    const bool departs = c.departName.Active();
    // Each criterion tested against the clda alias below has to be listed here. One left out would
    // put a condition on clda into a branch that never joins it, and the statement would fail.
    const bool materials = c.materialName.Active() || c.articleNo.Active() ||
                           c.unitName.Active() || c.spec.Active();

    TStatQuery q;
    QStringList branches;
    for (const TStatPeriod &period : periods) {
        const QString &p = period.code;
        TStatFilter f;
        // A period wholly inside the range is read without date bounds. For the range 20240110 to
        // 20240315, a period running 20240101 to 20240131 gets them. The YYYYMMDD text compares in
        // calendar order.
        if (!period.Within(c.beginDate, c.endDate))
            f.Add(QStringLiteral("clck.f_ckrq >= ? AND clck.f_ckrq <= ?"), {c.beginDate, c.endDate});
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
            // Any of the three unit columns may match, so the pattern is bound three times. Only
            // f_jldw1 is shown, which means a row can appear because of a unit that is not on it.
            const QString pattern = LikePrefix(c.unitName.text);
            f.Add(QStringLiteral("(%1 OR %2 OR %3)")
                      .arg(LikeCI(QStringLiteral("clda.f_jldw1")), LikeCI(QStringLiteral("clda.f_jldw2")),
                           LikeCI(QStringLiteral("clda.f_jldw3"))),
                  {pattern, pattern, pattern});
        }
        f.StartsWith(QStringLiteral("clda.f_ggxh"), c.spec);
        QString joins;
        if (departs)
            joins += QStringLiteral(" LEFT JOIN %1 bmda ON bmda.f_bmbm = clck.f_bmbm")
                         .arg(PeriodTable(p, QStringLiteral("bmda")));
        if (materials)
            joins += QStringLiteral(" LEFT JOIN %1 clda ON clda.f_clbm = clck.f_clbm")
                         .arg(PeriodTable(p, QStringLiteral("clda")));
        branches << QStringLiteral("SELECT clck.f_bmbm AS f_bmbm, clck.f_clbm AS f_clbm, "
                                   "COALESCE(clck.f_bzsl, 0) AS q, COALESCE(clck.f_cb, 0) AS a "
                                   "FROM %1 clck%2 WHERE clck.f_scbz = '0'%3")
                        .arg(PeriodTable(p, QStringLiteral("clck")), joins, f.Sql());
        q.params += f.Params();
    }
    // A range that meets no period has no stock-out: the current period's
    // columns with no row.
    if (branches.isEmpty())
        branches << QStringLiteral("SELECT f_bmbm, f_clbm, 0.0 AS q, 0.0 AS a FROM %1 WHERE 1 = 0")
                        .arg(CurTable(QStringLiteral("clck")));
    const QString last = periods.isEmpty() ? g_sCurPeriod : periods.last().code;
    // UNION ALL matters: a plain UNION would merge two lines with equal codes, quantity and cost
    // and lose one. The unit cost is taken from the sums, so lines of 2 for 10 and 3 for 20 are
    // costed as 5 for 30. The LEFT JOINs keep a code that the last period's master data lack, with
    // empty names.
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

void RunDepartStat(const TDepartStatCriteria &criteria, TResultTable &out)
{
    const TStatQuery q = BuildDepartStatSql(criteria);
    OpenStatTable(q, out);
}
