/*
 * Finds a free number for a new bill and moves the stored counter on after saving.
 */
#include "fun_BillCounter.h"

#include "fun_Public.h"
#include "fun_inputpublic.h"

QString FreeBillNo(const QString &tableSuffix, const QString &billNo)
{
    QString free = billNo;
    try {
        // If A7 and A8 are taken, A7 leads to A9. When IncBillNo throws, the assignment does not
        // happen and free keeps its last value.
        while (!free.isEmpty() && BillExists(tableSuffix, free))
            free = IncBillNo(free);
    } catch (const EConvertError &) {
    }
    return free;
}

QString CounterBillNo(int counterKind, const QString &tableSuffix)
{
    QString counter;
    ReadBillCounter(counterKind, counter);
    return FreeBillNo(tableSuffix, counter);
}

QString AdvanceBillCounter(int counterKind, const QString &lastUsed)
{
    QString next;
    try {
        next = IncBillNo(lastUsed);
    } catch (const EConvertError &) {
        // Returning here leaves the stored counter untouched.
        return QString();
    }
    WriteBillCounter(counterKind, next);
    return next;
}
