/*
 * Finds the first, last, prior or next bill number by handing a direction, the table and columns
 * chosen at construction, and the caller's filters to NavigateBillNo. The members are const, so
 * the object serves one bill kind for its whole life.
 */
#include "cls_BillClass.h"

#include "cls_BillKind.h"
#include "dmd_inputDataModule.h"

// The store column passed here replaces the default f_ckbm given in the class, even when it is
// empty.
TBillClass::TBillClass(const TBillKind &kind)
    : m_tableSuffix(kind.lineTable), m_dateColumn(kind.dateColumn), m_storeColumn(kind.storeColumn)
{
}

QString TBillClass::FirstBillNo(const QString &period, const QString &lowerDate,
                                const QString &upperDate, const QString &storeFilter) const
{
    // The empty QString takes the place of the current bill number, which only the prior and next
    // moves have.
    return NavigateBillNo(bsFirst, period, m_tableSuffix, m_dateColumn, QString(), lowerDate,
                          upperDate, storeFilter, m_storeColumn);
}

QString TBillClass::LastBillNo(const QString &period, const QString &lowerDate,
                               const QString &upperDate, const QString &storeFilter) const
{
    return NavigateBillNo(bsLast, period, m_tableSuffix, m_dateColumn, QString(), lowerDate,
                          upperDate, storeFilter, m_storeColumn);
}

QString TBillClass::PriorBillNo(const QString &period, const QString &billNo,
                                const QString &lowerDate, const QString &upperDate,
                                const QString &storeFilter) const
{
    return NavigateBillNo(bsPrior, period, m_tableSuffix, m_dateColumn, billNo, lowerDate,
                          upperDate, storeFilter, m_storeColumn);
}

QString TBillClass::NextBillNo(const QString &period, const QString &billNo,
                               const QString &lowerDate, const QString &upperDate,
                               const QString &storeFilter) const
{
    return NavigateBillNo(bsNext, period, m_tableSuffix, m_dateColumn, billNo, lowerDate, upperDate,
                          storeFilter, m_storeColumn);
}
