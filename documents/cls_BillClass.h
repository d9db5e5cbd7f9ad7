#pragma once
// What every bill class shares: the lookups of TLink for its entry window and
// bill-number navigation over the live bills of its line table.
#include "cls_LinkUnit.h"

struct TBillKind;

#include <QString>

class TBillClass : public TLink
{
public:
    // Bill-number navigation over the live bills of tb + period + the kind's
    // line table dated within [lowerDate, upperDate] whose store-room code
    // starts with storeFilter (empty: all), in the order of GetMaxBillNo.
    // Empty text when there is none. Throws EDatabaseError.
    QString FirstBillNo(const QString &period, const QString &lowerDate, const QString &upperDate,
                        const QString &storeFilter) const;
    QString LastBillNo(const QString &period, const QString &lowerDate, const QString &upperDate,
                       const QString &storeFilter) const;
    QString PriorBillNo(const QString &period, const QString &billNo, const QString &lowerDate,
                        const QString &upperDate, const QString &storeFilter) const;
    QString NextBillNo(const QString &period, const QString &billNo, const QString &lowerDate,
                       const QString &upperDate, const QString &storeFilter) const;

protected:
    // Navigation over the kind's line table, date and store columns.
    explicit TBillClass(const TBillKind &kind);

private:
    const QString m_tableSuffix;
    const QString m_dateColumn;
    const QString m_storeColumn = QStringLiteral("f_ckbm");
};
