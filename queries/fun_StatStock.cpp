#include "fun_StatStock.h"

#include "cls_ResultTable.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

namespace {

QString Qty(const char *move) { return QStringLiteral("f_%1sl").arg(QLatin1String(move)); }
QString Amt(const char *move) { return QStringLiteral("f_%1je").arg(QLatin1String(move)); }

// In minus out of a totals row, over quantities or amounts, the columns
// prefixed (an alias and a dot, or nothing).
QString NetSql(bool quantities, const QString &prefix = QString())
{
    QString s;
    for (int i = 0; i < 8; ++i) {
        const QString col = prefix + (quantities ? Qty(kStatMoves[i]) : Amt(kStatMoves[i]));
        s += (i < 4 ? (i ? QStringLiteral(" + ") : QString()) : QStringLiteral(" - ")) + col;
    }
    return u'(' + s + u')';
}

// The range columns a report sums: every movement pair for the in/out
// report; the net movement alone for the current stock, which shows only
// the closing (fewer columns to sort and sum over a year of totals).
struct TRangeColumn
{
    QString name, expression;
};
std::vector<TRangeColumn> RangeColumns(TStockReport report)
{
    std::vector<TRangeColumn> out;
    if (report == TStockReport::CurrentStock)
        return {{QStringLiteral("n_sl"), NetSql(true)}, {QStringLiteral("n_je"), NetSql(false)}};
    for (const char *m : kStatMoves) {
        out.push_back({Qty(m), Qty(m)});
        out.push_back({Amt(m), Amt(m)});
    }
    return out;
}

// One branch of the union: the keys, the opening pair, the range columns
// (each given, or 0).
QString Branch(const QString &table, const QString &opening,
               const std::vector<TRangeColumn> &range, bool rangeMoves, const QString &where)
{
    QStringList cols{QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"),
                     opening};
    for (const TRangeColumn &r : range)
        cols << (rangeMoves ? r.expression : QStringLiteral("0.0")) + QStringLiteral(" AS r_") + r.name;
    return QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1%3")
        .arg(cols.join(QStringLiteral(", ")), table, where);
}

} // namespace

TStatQuery BuildStockStatSql(TStockReport report, const TStockStatCriteria &c)
{
    const bool current = report == TStockReport::CurrentStock;
    const bool byPosition = current && g_bPositionManagement;
    const std::vector<TRangeColumn> range = RangeColumns(report);

    // Conditions on the totals' own key columns go into every branch, so each
    // period's rows are narrowed before they are summed.
    TStatFilter keys;
    keys.StoreScope(QStringLiteral("f_ckbm"), c.storeCode);
    keys.StartsWith(QStringLiteral("f_cwbm"), c.position);
    keys.StartsWith(QStringLiteral("f_clbm"), c.materialCode);

    TStatQuery q;
    QStringList branches;
    QList<TStatPeriod> periods = StatPeriods(c.beginDate, c.endDate);
    QString begin = c.beginDate;
    if (current && !periods.isEmpty()) {
        // The current stock shows the closing alone, and the closing at the
        // end date does not depend on the begin date: the last period's
        // opening (the carry of every period before) and its movements up to
        // the end date give it without reading the earlier periods.
        const TStatPeriod last = periods.last();
        periods = {last};
        begin = last.start;
    }
    const QString zeroOpening = QStringLiteral("0.0 AS o_sl, 0.0 AS o_je");
    const QString ownOpening = QStringLiteral("f_qcsl AS o_sl, f_qcje AS o_je");
    // Minus a period's closing: what the carry-over brings into the next one.
    const QString minusClosing = QStringLiteral("-(f_qcsl + ") + NetSql(true) +
                                 QStringLiteral(") AS o_sl, -(f_qcje + ") + NetSql(false) +
                                 QStringLiteral(") AS o_je");
    for (int i = 0; i < periods.size(); ++i) {
        const TStatPeriod &period = periods.at(i);
        const QString yhj = PeriodTable(period.code, QStringLiteral("clyhj"));
        const QString rhj = PeriodTable(period.code, QStringLiteral("clrhj"));
        if (i > 0) {
            // Stock that enters a later period's opening beyond the carry of
            // the period before (an opening-stock bill saved in that period)
            // counts in the opening: the later opening less the earlier
            // closing. So the closing of the range is the last period's
            // opening and movements, as the current stock reads it.
            branches << Branch(PeriodTable(periods.at(i - 1).code, QStringLiteral("clyhj")),
                               minusClosing, range, false, keys.Sql());
            q.params += keys.Params();
        }
        if (period.Within(begin, c.endDate)) {
            // A whole period's movements are its period totals' movement
            // columns, which every posting and the rebuild keep equal to the
            // sum of its daily totals: one row per key instead of one per day.
            branches << Branch(yhj, ownOpening, range, true, keys.Sql());
            q.params += keys.Params();
            continue;
        }
        branches << Branch(yhj, ownOpening, range, false, keys.Sql());
        q.params += keys.Params();
        if (i == 0) {
            if (begin > period.start) {
                branches << Branch(rhj,
                                   NetSql(true) + QStringLiteral(" AS o_sl, ") + NetSql(false) +
                                       QStringLiteral(" AS o_je"),
                                   range, false, QStringLiteral(" AND f_rq < ?") + keys.Sql());
                q.params << begin;
                q.params += keys.Params();
            }
        }
        branches << Branch(rhj, zeroOpening, range, true,
                           QStringLiteral(" AND f_rq >= ? AND f_rq <= ?") + keys.Sql());
        q.params << begin << c.endDate;
        q.params += keys.Params();
    }
    if (branches.isEmpty()) // no period meets the range: no row
        branches << Branch(CurTable(QStringLiteral("clyhj")), zeroOpening, range, false,
                           QStringLiteral(" AND 1 = 0"));

    QStringList groupKeys{QStringLiteral("f_ckbm")};
    if (byPosition)
        groupKeys << QStringLiteral("f_cwbm");
    groupKeys << QStringLiteral("f_clbm");
    QStringList sums{QStringLiteral("SUM(o_sl) AS o_sl"), QStringLiteral("SUM(o_je) AS o_je")};
    for (const TRangeColumn &r : range)
        sums << QStringLiteral("SUM(r_%1) AS %1").arg(r.name);
    const QString grouped = QStringLiteral("SELECT %1, %2 FROM (%3) u GROUP BY %1")
                                .arg(groupKeys.join(QStringLiteral(", ")),
                                     sums.join(QStringLiteral(", ")),
                                     branches.join(QStringLiteral(" UNION ALL ")));

    // Names and material fields of the current period, by the totals' codes.
    TStatFilter names;
    if (c.storeName.Active()) {
        names.StartsWith(QStringLiteral("ckda.f_ckmc"), c.storeName.text);
        if (!g_sOperatorStore.isEmpty())
            names.StartsWith(QStringLiteral("s.f_ckbm"), g_sOperatorStore);
    }
    names.StartsWith(QStringLiteral("clda.f_clmc"), c.materialName);
    if (current)
        names.StartsWith(QStringLiteral("clda.f_ggxh"), c.spec);
    names.StartsWith(QStringLiteral("clda.f_clhh"), c.articleNo);
    q.params += names.Params();

    QStringList inner{QStringLiteral("s.f_ckbm AS f_ckbm"),
                      QStringLiteral("COALESCE(ckda.f_ckmc, '') AS f_ckmc")};
    if (current)
        inner << (byPosition ? QStringLiteral("s.f_cwbm AS f_cwbm") : QStringLiteral("'' AS f_cwbm"));
    inner << QStringLiteral("s.f_clbm AS f_clbm") << QStringLiteral("COALESCE(clda.f_clmc, '') AS f_clmc")
          << QStringLiteral("COALESCE(clda.f_clhh, '') AS f_clhh");
    if (!current)
        inner << QStringLiteral("COALESCE(clda.f_cltm, '') AS f_cltm");
    inner << QStringLiteral("COALESCE(clda.f_ggxh, '') AS f_ggxh");
    if (!current)
        inner << QStringLiteral("COALESCE(clda.f_clcd, '') AS f_clcd")
              << QStringLiteral("COALESCE(clda.f_jldw1, '') AS f_jldw")
              << QStringLiteral("clda.f_clsl AS f_clsl");
    inner << QStringLiteral("s.o_sl AS o_sl") << QStringLiteral("s.o_je AS o_je");
    for (const TRangeColumn &r : range)
        inner << QStringLiteral("s.%1 AS %1").arg(r.name);
    // The closing: the opening at the begin date and the range's movements.
    if (current)
        inner << QStringLiteral("s.o_sl + s.n_sl AS f_qmsl") << QStringLiteral("s.o_je + s.n_je AS f_qmje");
    else
        inner << QStringLiteral("s.o_sl + ") + NetSql(true, QStringLiteral("s.")) + QStringLiteral(" AS f_qmsl")
              << QStringLiteral("s.o_je + ") + NetSql(false, QStringLiteral("s.")) + QStringLiteral(" AS f_qmje");

    QStringList cols{QStringLiteral("t.f_ckbm"), QStringLiteral("t.f_ckmc")};
    if (current)
        cols << QStringLiteral("t.f_cwbm");
    cols << QStringLiteral("t.f_clbm") << QStringLiteral("t.f_clmc") << QStringLiteral("t.f_clhh");
    if (!current)
        cols << QStringLiteral("t.f_cltm");
    cols << QStringLiteral("t.f_ggxh");
    if (!current) {
        cols << QStringLiteral("t.f_clcd") << QStringLiteral("t.f_jldw") << QStringLiteral("t.f_clsl")
             << QStringLiteral("t.o_sl AS f_qcsl") << QStringLiteral("t.o_je AS f_qcje");
        for (const char *m : {"rk", "yr", "sy", "ck", "yc", "sh"})
            cols << QStringLiteral("t.") + Qty(m) << QStringLiteral("t.") + Amt(m);
    }
    cols << QStringLiteral("t.f_qmsl")
         << StatUnitCostSql(QStringLiteral("t.f_qmje"), QStringLiteral("t.f_qmsl")) +
                QStringLiteral(" AS f_cbdj")
         << QStringLiteral("t.f_qmje");
    if (!current)
        for (const char *m : {"qtsr", "qtzc"})
            cols << QStringLiteral("t.") + Qty(m) << QStringLiteral("t.") + Amt(m);

    q.sql = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM (%3) s "
                           "LEFT JOIN %4 ckda ON ckda.f_ckbm = s.f_ckbm "
                           "LEFT JOIN %5 clda ON clda.f_clbm = s.f_clbm WHERE 1 = 1%6) t "
                           "ORDER BY t.f_ckbm, t.f_clbm%7")
                .arg(cols.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), grouped,
                     CurTable(QStringLiteral("ckda")), CurTable(QStringLiteral("clda")),
                     names.Sql(), byPosition ? QStringLiteral(", t.f_cwbm") : QString());
    return q;
}

void RunStockStat(TStockReport report, const TStockStatCriteria &criteria, TResultTable &out)
{
    const TStatQuery q = BuildStockStatSql(report, criteria);
    OpenStatTable(q, out);
}
