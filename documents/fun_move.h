#pragma once
// Saving a transfer bill with its posting (a move-in pair on the receiving
// store room and position, a move-out pair on the issuing one, in every stock
// totals table), the reversal of a saved bill's posting, and the stock check
// of the issuing store rooms.
#include "cls_move.h"

#include <QString>

#include <utility>

// Saves a new bill, or replaces the bill editBillNo when edit is set, and
// posts every line, all in one transaction on DM.g_conn with the tables of
// g_sCurPeriod. Returns -1 on success, kStepStockShort when the stock check
// refused the bill (refusedLine, when given, gets the index of the first line
// short of stock), else the step that failed (0 to 4, see MoveSaveMessage);
// a failure or a refusal leaves the database as it was. loaded: the edited
// bill as it was loaded (see SaveBill).
int SaveMoveBill(const TmoveStoreRecords &lines, bool edit, const QString &editBillNo,
                 int *refusedLine = nullptr, const TBillRows *loaded = nullptr);
inline int SaveMoveBill(const TmoveStoreClass &bill, bool edit, const QString &editBillNo,
                        int *refusedLine = nullptr, const TBillRows *loaded = nullptr)
{
    return SaveMoveBill(bill.Records, edit, editBillNo, refusedLine, loaded);
}

// The transfer's own rule in the generic save: the stock check.
const TBillRules &MoveRules();

// Takes the live rows of a saved bill of the period back out of the stock
// totals; only updates existing rows. False when the bill has no live row.
// Runs inside the caller's transaction. Throws EDatabaseError.
bool ReverseMoveBill(const QString &period, const QString &billNo);

// The transfer browser's deletion (see DeleteBill). Throws EDatabaseError.
bool DeleteMoveBill(const QString &period, const QString &billNo,
                    const TBillRows *shown = nullptr);

// The message the entry window shows for a failed step of SaveMoveBill.
QString MoveSaveMessage(int step);

// The entry window's early look at the stock (at the quantity cell), over the
// unlocked stock of the current period; the save's own check is MoveRules(). A line
// issues its standard quantity from its issuing store room; a negative line
// (a transfer given back) issues from its receiving one. The issues of one
// store room, material and batch (batch only with batch accounting) are
// summed and must fit into that stock plus what the saved lines (the edited
// bill's, still posted) issued from the same store room, material and batch.
// Returns the index of the first line of the first issue that does not fit;
// -1 when all fit or negative stock is allowed. Throws EDatabaseError.
int FirstMoveLineOverStock(const TBillRows &savedLines, const TBillRows &lines);

// What the saved lines issued from a store room of a material and batch:
// standard quantity and amount, the credit of an edited bill while entering.
std::pair<double, double> MoveIssuedFrom(const TBillRows &savedLines, const QString &storeCode,
                      const QString &materialCode, const QString &batch);
