#include "dmd_inputDataModule.h"

#include "fun_SQLPublic.h"

TDMinput DMinput;

QString NavigateBillNo(TBillNoSeek seek, const QString &period, const QString &tableSuffix,
                       const QString &dateColumn, const QString &current, const QString &lowerDate,
                       const QString &upperDate, const QString &storeFilter,
                       const QString &storeColumn)
{
    const bool greatest = seek == bsLast || seek == bsPrior;
    // The columns are constants of the bill kind, never input.
    QString sql = QStringLiteral("SELECT %1(f_Djh) AS %2 FROM %3 WHERE f_scbz = '0' AND "
                                 "%4 <= ? AND %4 >= ? AND %5 LIKE ?")
                      .arg(greatest ? QStringLiteral("MAX") : QStringLiteral("MIN"),
                           greatest ? QStringLiteral("MaxDjh") : QStringLiteral("MinDjh"),
                           PeriodTable(period, tableSuffix), dateColumn, storeColumn);
    QVariantList params{upperDate, lowerDate, QStringLiteral("%") + storeFilter + u'%'};
    if (seek == bsPrior || seek == bsNext) {
        sql +=
            seek == bsPrior ? QStringLiteral(" AND f_Djh < ?") : QStringLiteral(" AND f_Djh > ?");
        params << current;
    }
    TDataSet &ds = DMinput.ADSinput;
    ds.Close();
    ds.Open(sql, params);
    const QVariant v = ds.IsEmpty() ? QVariant() : ds.Row(0).value(0);
    ds.Close();
    return v.isNull() ? QString() : v.toString();
}
