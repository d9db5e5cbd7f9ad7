#include "dmd_inputDataModule.h"

#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlMatch.h"
#include "fun_inputpublic.h"

#include <optional>

TDMinput DMinput;

namespace {

// Up to this many lines in the date range, the range is read through its
// date index and sorted by number; past it, the bill-number index is walked.
constexpr int kNarrowRangeLines = 50000;
// How many lines next to the end (or to the current bill) in number order
// are looked at first. They are sorted again on every step, so they are few:
// a bill or two of each store room.
constexpr int kNearestLines = 100;

bool DateLeadsAnIndex(const QString &tableSuffix, const QString &dateColumn)
{
    const TTableDef *def = FindPeriodTableDef(tableSuffix);
    if (!def)
        return false;
    for (const TIndexDef &ix : def->indexes)
        if (!ix.columns.isEmpty() && ix.columns.first().compare(dateColumn, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the date range holds few lines, counted on the date index alone
// and no further than the limit. The bill-number index, read from one end,
// passes every line between that end and the range's nearest bill: from a
// range far behind the period's last bills that is most of the table.
bool NarrowDateRange(const QString &table, const QString &tableSuffix, const QString &dateColumn,
                     const QString &lowerDate, const QString &upperDate)
{
    if (!DateLeadsAnIndex(tableSuffix, dateColumn))
        return false;
    const QVariant n = SelectValue(
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 <= ? AND %2 >= ? LIMIT %3) r")
            .arg(table, dateColumn)
            .arg(kNarrowRangeLines),
        {upperDate, lowerDate});
    return n.toInt() < kNarrowRangeLines;
}

} // namespace

QString NavigateBillNo(TBillNoSeek seek, const QString &period, const QString &tableSuffix,
                       const QString &dateColumn, const QString &current, const QString &lowerDate,
                       const QString &upperDate, const QString &storeFilter,
                       const QString &storeColumn)
{
    // The columns are constants of the bill kind, never input. Numbers follow
    // the order of GetMaxBillNo, so "100" comes after "99"; the index on that
    // order finds the end or the neighbour without reading the other lines.
    const QString table = PeriodTable(period, tableSuffix);
    QString range = QStringLiteral("%1 <= ? AND %1 >= ?").arg(dateColumn);
    QVariantList rangeParams{upperDate, lowerDate};
    if (!storeFilter.isEmpty()) {
        range += QStringLiteral(" AND ") + LikeCI(storeColumn);
        rangeParams << LikePrefix(storeFilter);
    }
    TDataSet &ds = DMinput.ADSinput;
    auto value = [&](const QString &sql, const QVariantList &values) {
        ds.Close();
        ds.Open(sql, values);
        const QVariant v = ds.IsEmpty() ? QVariant() : ds.Row(0).value(0);
        ds.Close();
        return v.isNull() ? QString() : v.toString();
    };
    std::optional<bool> narrow;
    // The first number in the given order past the condition, in range.
    auto first = [&](const QString &condition, const QVariantList &conditionParams,
                     const QString &order) {
        const QString past = condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition;
        // The nearest lines in number order first: a range that reaches the
        // period's end (the usual one) has its bill among them. Fewer of them
        // than asked for were all there are: then the answer is final.
        ds.Close();
        ds.Open(QStringLiteral("WITH w AS (SELECT f_djh, %1, %2 FROM %3 WHERE f_scbz = '0'%4 "
                               "ORDER BY %5 LIMIT %6) SELECT (SELECT f_djh FROM w WHERE %7 "
                               "ORDER BY %5 LIMIT 1), (SELECT COUNT(*) FROM w)")
                    .arg(dateColumn, storeColumn, table, past, order)
                    .arg(kNearestLines)
                    .arg(range),
                conditionParams + rangeParams);
        const QVariant nearest = ds.Row(0).value(0);
        const int seen = ds.Row(0).value(1).toInt();
        ds.Close();
        if (!nearest.isNull())
            return nearest.toString();
        if (seen < kNearestLines)
            return QString();
        if (!narrow)
            narrow = NarrowDateRange(table, tableSuffix, dateColumn, lowerDate, upperDate);
        if (*narrow) {
            // The range's own bills through the date index, sorted. The
            // concatenation is no column the bill-number index (which leads
            // with f_scbz) could seek by, so that index stays out of the plan.
            return value(QStringLiteral("SELECT f_djh FROM (SELECT DISTINCT f_djh FROM %1 WHERE "
                                        "f_scbz || '' = '0' AND %2%3) d ORDER BY %4 LIMIT 1")
                             .arg(table, range, past, order),
                         rangeParams + conditionParams);
        }
        return value(QStringLiteral("SELECT f_djh FROM %1 WHERE f_scbz = '0' AND %2%3 ORDER BY %4 "
                                    "LIMIT 1")
                         .arg(table, range, past, order),
                     rangeParams + conditionParams);
    };
    const QString column = QStringLiteral("f_djh");
    if (seek == bsFirst || seek == bsLast)
        return first(QString(), {}, BillNoOrder(column, seek == bsLast));
    for (const TBillNoStep &step : BillNoSteps(column, current, seek == bsPrior)) {
        const QString found = first(step.condition, step.params, step.order);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
