#pragma once
// Saving a profit/loss bill with its posting (a gain to the sy pair, a loss to
// the sh pair, both as positive movements, in every stock totals table) and
// the reversal of a saved bill's posting. A line's direction is the sign of
// its stored quantity, for the save, the reversal and the ledger rebuild alike.
#include "cls_indecrease.h"

#include <QString>
#include <QStringList>

// Saves a new bill, or replaces the bill editBillNo when edit is set, and
// posts every line, all in one transaction on DM.g_conn with the tables of
// g_sCurPeriod. Returns -1 on success, else the step that failed (0 to 4, see
// InDecreaseSaveMessage); a failure leaves the database as it was. loaded:
// the edited bill as it was loaded (see SaveBill).
int SaveInDecreaseBill(const TsyStoreRecords &lines, bool edit, const QString &editBillNo,
                       const TBillRows *loaded = nullptr);
inline int SaveInDecreaseBill(const TsyStoreClass &bill, bool edit, const QString &editBillNo,
                              const TBillRows *loaded = nullptr)
{
    return SaveInDecreaseBill(bill.Records, edit, editBillNo, loaded);
}

// Takes the live rows of a saved bill of the period back out of the stock
// totals; only updates existing rows. False when the bill has no live row.
// Runs inside the caller's transaction. Throws EDatabaseError.
bool ReverseInDecreaseBill(const QString &period, const QString &billNo);

// The profit/loss browser's deletion (see DeleteBill). Throws EDatabaseError.
bool DeleteInDecreaseBill(const QString &period, const QString &billNo,
                          const TBillRows *shown = nullptr);

// The message the entry window shows for a failed step of SaveInDecreaseBill.
QString InDecreaseSaveMessage(int step);

// The types the entry's type list offers, their codes being their places.
QStringList InDecreaseTypeList();
// The text of a stored type code: 0 to 3 the list's types (3 as "其他损溢"),
// 9 a bill of the stocktaking conversion; empty for any other code.
QString InDecreaseTypeName(int code);
