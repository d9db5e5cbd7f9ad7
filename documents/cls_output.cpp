/*
 * Finds the first, last, previous or next stock-out bill number of a period through
 * NavigateBillNo, which runs its queries on the shared DMinput.ADSinput and closes it, so a result
 * still open there is lost with each call.
 */
#include "cls_output.h"

#include "dmd_inputDataModule.h"

namespace {
// Selects both the period's table and the table definition whose indexes decide how a long date
// range is searched.
const QString kSuffix = QStringLiteral("clck");
const QString kDate = QStringLiteral("f_ckrq");
} // namespace

QString ToutStoreClass::FirstBillNo(const QString &period, const QString &lowerDate,
                                    const QString &upperDate, const QString &storeFilter) const
{
    return NavigateBillNo(bsFirst, period, kSuffix, kDate, QString(), lowerDate, upperDate,
                          storeFilter);
}

QString ToutStoreClass::LastBillNo(const QString &period, const QString &lowerDate,
                                   const QString &upperDate, const QString &storeFilter) const
{
    // The empty current number is ignored here: bsLast is the bsFirst search with the order
    // reversed.
    return NavigateBillNo(bsLast, period, kSuffix, kDate, QString(), lowerDate, upperDate,
                          storeFilter);
}

QString ToutStoreClass::PriorBillNo(const QString &period, const QString &billNo,
                                    const QString &lowerDate, const QString &upperDate,
                                    const QString &storeFilter) const
{
    return NavigateBillNo(bsPrior, period, kSuffix, kDate, billNo, lowerDate, upperDate,
                          storeFilter);
}

// An empty storeFilter drops the store condition, so bills of every store room are stepped
// through.
QString ToutStoreClass::NextBillNo(const QString &period, const QString &billNo,
                                   const QString &lowerDate, const QString &upperDate,
                                   const QString &storeFilter) const
{
    return NavigateBillNo(bsNext, period, kSuffix, kDate, billNo, lowerDate, upperDate,
                          storeFilter);
}
