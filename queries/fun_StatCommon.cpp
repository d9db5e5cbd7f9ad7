#include "fun_StatCommon.h"

#include "fun_SQLPublic.h"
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

namespace {
// Half a unit of the last quantity decimal: below it a quantity shows as 0.
double ZeroQuantityBound()
{
    const int decimals = qBound(0, g_iQtyDecimals, 10);
    return 0.5 * std::pow(10.0, -decimals);
}
} // namespace

double StatUnitCost(double amount, double quantity)
{
    if (std::fabs(quantity) < ZeroQuantityBound())
        return 0;
    return amount / quantity;
}

QString StatUnitCostSql(const QString &amount, const QString &quantity)
{
    // The bound is the program's own number, not input: it may be spliced.
    return QStringLiteral("CASE WHEN ABS(%2) < %3 THEN 0.0 ELSE (%1) / (%2) END")
        .arg(amount, quantity, QString::number(ZeroQuantityBound(), 'g', 17));
}

QStringList StatPeriods(const QString &beginDate, const QString &endDate)
{
    const QStringList periods =
        GetStatPeriodList(beginDate, endDate).split(u';', Qt::SkipEmptyParts);
    for (const QString &p : periods)
        if (!IsValidPeriodCode(p))
            throw EInvalidPeriod(p);
    return periods;
}

QString StatDateText(const QString &d)
{
    if (d.size() != 8)
        return d;
    return d.left(4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
}
