#include "dmd_inputDataModule.h"

#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"
#include "fun_inputpublic.h"

TDMinput DMinput;

QString NavigateBillNo(TBillNoSeek seek, const QString &period, const QString &tableSuffix,
                       const QString &dateColumn, const QString &current, const QString &lowerDate,
                       const QString &upperDate, const QString &storeFilter,
                       const QString &storeColumn)
{
    // The columns are constants of the bill kind, never input. Numbers follow
    // the order of GetMaxBillNo, so "100" comes after "99"; the index on that
    // order finds the end or the neighbour without reading the other lines.
    QString where = QStringLiteral("SELECT f_djh FROM %1 WHERE f_scbz = '0' AND %2 <= ? AND %2 >= ?")
                        .arg(PeriodTable(period, tableSuffix), dateColumn);
    QVariantList params{upperDate, lowerDate};
    if (!storeFilter.isEmpty()) {
        where += QStringLiteral(" AND ") + LikeCI(storeColumn);
        params << LikePrefix(storeFilter);
    }
    TDataSet &ds = DMinput.ADSinput;
    auto first = [&](const QString &sql, const QVariantList &values) {
        ds.Close();
        ds.Open(sql + QStringLiteral(" LIMIT 1"), values);
        const QVariant v = ds.IsEmpty() ? QVariant() : ds.Row(0).value(0);
        ds.Close();
        return v.isNull() ? QString() : v.toString();
    };
    const QString column = QStringLiteral("f_djh");
    if (seek == bsFirst || seek == bsLast)
        return first(where + QStringLiteral(" ORDER BY ") + BillNoOrder(column, seek == bsLast),
                     params);
    for (const TBillNoStep &step : BillNoSteps(column, current, seek == bsPrior)) {
        const QString found = first(where + QStringLiteral(" AND ") + step.condition +
                                        QStringLiteral(" ORDER BY ") + step.order,
                                    params + step.params);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
