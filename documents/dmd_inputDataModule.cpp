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
    // the order of GetMaxBillNo, so "100" comes after "99".
    QString sql = QStringLiteral("SELECT f_djh FROM %1 WHERE f_scbz = '0' AND %2 <= ? AND %2 >= ?")
                      .arg(PeriodTable(period, tableSuffix), dateColumn);
    QVariantList params{upperDate, lowerDate};
    if (!storeFilter.isEmpty()) {
        sql += QStringLiteral(" AND ") + LikeCI(storeColumn);
        params << LikePrefix(storeFilter);
    }
    if (seek == bsPrior || seek == bsNext)
        sql += QStringLiteral(" AND ") +
               BillNoBeyond(QStringLiteral("f_djh"), current, seek == bsPrior, params);
    const bool greatest = seek == bsLast || seek == bsPrior;
    sql += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(BillNoOrder(QStringLiteral("f_djh"), greatest));
    TDataSet &ds = DMinput.ADSinput;
    ds.Close();
    ds.Open(sql, params);
    const QVariant v = ds.IsEmpty() ? QVariant() : ds.Row(0).value(0);
    ds.Close();
    return v.isNull() ? QString() : v.toString();
}
