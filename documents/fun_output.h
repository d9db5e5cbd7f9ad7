#pragma once
// Saving a stock-out bill with its posting to the stock totals, the reversal
// of a saved bill's posting, and the cost of a stock-out line.
#include "cls_output.h"

#include <QString>

// Saves a new bill, or replaces the bill editBillNo when edit is set, and
// posts every line with its cost, all in one transaction on DM.g_conn with the
// tables of g_sCurPeriod. Returns -1 on success, kStepStockShort when the
// stock check refused the bill (refusedLine, when given, gets the index of the
// first line short of stock), else the step that failed (0 to 4, see
// OutStoreSaveMessage); a failure or a refusal leaves the database as it was.
// loaded: the edited bill as it was loaded (see SaveBill).
int SaveOutStoreBill(const ToutStoreRecords &lines, bool edit, const QString &editBillNo,
                     int *refusedLine = nullptr, const TBillRows *loaded = nullptr);
inline int SaveOutStoreBill(const ToutStoreClass &bill, bool edit, const QString &editBillNo,
                            int *refusedLine = nullptr, const TBillRows *loaded = nullptr)
{
    return SaveOutStoreBill(bill.Records, edit, editBillNo, refusedLine, loaded);
}

// The stock-out's own rules in the generic save: its stock check (every line
// issues its standard quantity).
const TBillRules &OutStoreRules();

// Takes the live rows of a saved bill of the period back out of the stock
// totals; only updates existing rows. False when the bill has no live row.
// Runs inside the caller's transaction. Throws EDatabaseError.
bool ReverseOutStoreBill(const QString &period, const QString &billNo);

// The stock-out browser's deletion (see DeleteBill): false, with nothing
// changed, when the bill has no live row (or not those of shown). Throws
// EDatabaseError.
bool DeleteOutStoreBill(const QString &period, const QString &billNo,
                        const TBillRows *shown = nullptr);

// The message the entry window shows for a failed step of SaveOutStoreBill.
QString OutStoreSaveMessage(int step);

// The cost of a line issuing standardQty base units from a stock of stockQty
// base units worth stockAmount, whose cost per base unit is unitCost: the whole
// remaining amount when the line issues exactly the remaining stock (so a full
// issue empties the amount balance), else unitCost x standardQty. Both are in
// base units, whatever unit the quantity was entered in. Rounded to the amount
// decimals.
double OutStoreLineCost(double standardQty, double stockQty, double stockAmount, double unitCost);
// Whether a line of standardQty base units issues exactly the remaining stock
// of stockQty base units, compared as quantities are shown.
bool OutStoreIsFullIssue(double standardQty, double stockQty);

// The unit price per entered unit of that cost: unitCost x base units per
// entered unit (standardQty / qty), rounded to the unit-price decimals.
double OutStoreUnitPrice(double unitCost, double standardQty, double qty);
