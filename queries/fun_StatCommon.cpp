/*
 * Builds SQL conditions and runs read-only statements for the reports. A TStatFilter gathers
 * condition text and bound values side by side; a caller joins both into a TStatQuery, which
 * OpenStatTable executes into a result table. The unit-cost helpers share one zero threshold, so
 * figures computed in C++ and in SQL agree.
 */
#include "fun_StatCommon.h"

#include "cls_ResultTable.h"
#include "fun_SQLPublic.h"

#include <QSqlQuery>
#include "fun_SearchPublic.h"
#include "fun_SqlMatch.h"
#include "var_GlobeUnit.h"

#include <cmath>

void TStatFilter::StartsWith(const QString &column, const QString &text)
{
    Add(LikeCI(column), {LikePrefix(text)});
}

void TStatFilter::StartsWith(const QString &column, const TStatCriterion &criterion)
{
    if (criterion.Active())
        StartsWith(column, criterion.text);
}

void TStatFilter::Add(const QString &term, const QVariantList &params)
{
    // Each term brings its own leading AND, so the text must follow an existing WHERE condition;
    // values must be added in placeholder order.
    m_sql += QStringLiteral(" AND ") + term;
    m_params += params;
}

void TStatFilter::StoreScope(const QString &column, const TStatCriterion &storeCode)
{
    const bool given = storeCode.Active();
    const QString code = NeedStoreFilter(given, storeCode.text) ? g_sOperatorStore : storeCode.text;
    // An empty prefix matches every row: no term needed.
    if (!code.isEmpty())
        StartsWith(column, code);
}

double StatZeroQuantity()
{
    const int decimals = qBound(0, g_iQtyDecimals, 10);
    // With 2 decimals this gives 0.005; with 0 it gives 0.5.
    return 0.5 * std::pow(10.0, -decimals);
}

double StatUnitCost(double amount, double quantity)
{
    // The absolute value lets negative quantities through and also keeps zero from reaching the
    // division.
    if (std::fabs(quantity) < StatZeroQuantity())
        return 0;
    return amount / quantity;
}

QString StatUnitCostSql(const QString &amount, const QString &quantity)
{
    // The bound is the program's own number, not input: it may be spliced.
    return QStringLiteral("CASE WHEN ABS(%2) < %3 THEN 0.0 ELSE (%1) / (%2) END")
        .arg(amount, quantity, QString::number(StatZeroQuantity(), 'g', 17));
}

QList<TStatPeriod> StatPeriods(const QString &beginDate, const QString &endDate)
{
    // The same overlap as GetStatPeriodList, with each period's dates.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq, f_qsrq, f_jsrq FROM tbxtjzq WHERE "
                                         "(f_qsrq >= ? AND f_qsrq <= ?) OR "
                                         "(f_jsrq >= ? AND f_jsrq <= ?) OR "
                                         "(f_qsrq <= ? AND f_jsrq >= ?) ORDER BY f_jzq"),
                          {beginDate, endDate, beginDate, endDate, beginDate, endDate});
    QList<TStatPeriod> periods;
    while (q.next()) {
        const TStatPeriod p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        // One malformed code abandons the whole list, not just its row.
        if (!IsValidPeriodCode(p.code))
            throw EInvalidPeriod(p.code);
        periods << p;
    }
    return periods;
}

void CodePrefix(TStatFilter &filter, const QString &column, const QString &code)
{
    if (code.isEmpty())
        return;
    QString above = code;
    // Raising the last character gives the exclusive upper bound: "0102" yields "0103".
    above[above.size() - 1] = QChar(above.back().unicode() + 1);
    filter.Add(QStringLiteral("%1 >= ? AND %1 < ?").arg(column), {code, above});
    filter.StartsWith(column, code);
}

void OpenStatTable(const TStatQuery &query, TResultTable &out)
{
    QSqlQuery q = ExecSql(query.sql, query.params);
    // Columns come from the record, so an empty result still has them.
    out.Reset(q.record());
    while (q.next())
        out.AppendRow(q);
}

QString StatDateText(const QString &d)
{
    // Only the length is tested, not the digits.
    if (d.size() != 8)
        return d;
    return d.left(4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
}
