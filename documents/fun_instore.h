#pragma once
// Saving a stock-in bill, with its posting to the stock totals and the
// payables totals, and the reversal of a saved bill's posting.
#include "cls_instore.h"

#include <QString>

// Saves a new bill, or replaces the bill editBillNo when edit is set, and
// posts every line, all in one transaction on DM.g_conn with the tables of
// g_sCurPeriod. The lines are not changed. Returns -1 on success, else the
// step that failed (0 to 6, see InStoreSaveMessage); a failure leaves the
// database as it was. loaded: the edited bill as it was loaded (see SaveBill).
int SaveInStoreBill(const TInStoreRecords &lines, bool edit, const QString &editBillNo,
                    const TBillRows *loaded = nullptr);
inline int SaveInStoreBill(const TInStoreClass &bill, bool edit, const QString &editBillNo,
                           const TBillRows *loaded = nullptr)
{
    return SaveInStoreBill(bill.Records, edit, editBillNo, loaded);
}

// The stock-in's own rules in the generic save: the latest price of each
// material and the payables totals (steps 5 and 6).
const TBillRules &InStoreRules();

// Takes the posting of the live rows of a saved bill of the period back out of
// the totals. Only updates existing totals rows. False when the bill has no
// live row. Opens no transaction: it runs inside the caller's. Throws
// EDatabaseError.
bool ReverseInStoreBill(const QString &period, const QString &billNo);

// The stock-in browser's deletion (see DeleteBill): false, with nothing
// changed, when the bill has no live row (or not those of shown). Throws
// EDatabaseError.
bool DeleteInStoreBill(const QString &period, const QString &billNo,
                       const TBillRows *shown = nullptr);

// The message the entry window shows for a failed step of SaveInStoreBill.
QString InStoreSaveMessage(int step);

// A line's tax-included amount: the tax rounded to the amount decimals, added
// to the amount, rounded again. The save posts it and the reversal takes it
// back, both from the stored amount and tax rate, so they always match.
double InStoreTaxIncludedAmount(double amount, double taxRatePercent);
