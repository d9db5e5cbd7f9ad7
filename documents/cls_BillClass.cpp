#include "cls_BillClass.h"

#include "dmd_inputDataModule.h"

TBillClass::TBillClass(QString tableSuffix, QString dateColumn)
    : m_tableSuffix(std::move(tableSuffix)), m_dateColumn(std::move(dateColumn))
{
}

QString TBillClass::FirstBillNo(const QString &period, const QString &lowerDate,
                                const QString &upperDate, const QString &storeFilter) const
{
    return NavigateBillNo(bsFirst, period, m_tableSuffix, m_dateColumn, QString(), lowerDate,
                          upperDate, storeFilter);
}

QString TBillClass::LastBillNo(const QString &period, const QString &lowerDate,
                               const QString &upperDate, const QString &storeFilter) const
{
    return NavigateBillNo(bsLast, period, m_tableSuffix, m_dateColumn, QString(), lowerDate,
                          upperDate, storeFilter);
}

QString TBillClass::PriorBillNo(const QString &period, const QString &billNo,
                                const QString &lowerDate, const QString &upperDate,
                                const QString &storeFilter) const
{
    return NavigateBillNo(bsPrior, period, m_tableSuffix, m_dateColumn, billNo, lowerDate,
                          upperDate, storeFilter);
}

QString TBillClass::NextBillNo(const QString &period, const QString &billNo,
                               const QString &lowerDate, const QString &upperDate,
                               const QString &storeFilter) const
{
    return NavigateBillNo(bsNext, period, m_tableSuffix, m_dateColumn, billNo, lowerDate, upperDate,
                          storeFilter);
}
