/*
 * Steps through one period's stock-in bills by passing each request to NavigateBillNo with this
 * bill kind's table, date column and direction; Records is neither read nor changed, so loading
 * the bill found is left to the caller.
 */
#include "cls_instore.h"

#include "dmd_inputDataModule.h"

namespace {
const QString kSuffix = QStringLiteral("clrk");
// Pasted into the SQL text as a column name, so it must remain a constant and never come from
// input.
const QString kDate = QStringLiteral("f_rkrq");
} // namespace

// Both dates count as inside the range; an empty result means no bill matches.
QString TInStoreClass::FirstBillNo(const QString &period, const QString &lowerDate,
                                   const QString &upperDate, const QString &storeFilter) const
{
    return NavigateBillNo(bsFirst, period, kSuffix, kDate, QString(), lowerDate, upperDate,
                          storeFilter);
}

QString TInStoreClass::LastBillNo(const QString &period, const QString &lowerDate,
                                  const QString &upperDate, const QString &storeFilter) const
{
    return NavigateBillNo(bsLast, period, kSuffix, kDate, QString(), lowerDate, upperDate,
                          storeFilter);
}

// Empty when nothing in the range precedes billNo, so the caller has to keep its current number
// itself.
QString TInStoreClass::PriorBillNo(const QString &period, const QString &billNo,
                                   const QString &lowerDate, const QString &upperDate,
                                   const QString &storeFilter) const
{
    return NavigateBillNo(bsPrior, period, kSuffix, kDate, billNo, lowerDate, upperDate,
                          storeFilter);
}

QString TInStoreClass::NextBillNo(const QString &period, const QString &billNo,
                                  const QString &lowerDate, const QString &upperDate,
                                  const QString &storeFilter) const
{
    return NavigateBillNo(bsNext, period, kSuffix, kDate, billNo, lowerDate, upperDate,
                          storeFilter);
}
