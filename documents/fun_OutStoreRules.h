#pragma once
// What only a stock-out bill checks and computes while it is entered: the
// batches in stock that a line may take, the stock a line may issue (with the
// credit of the saved bill being edited), the stock check at the quantity cell
// (the save checks again, locked: see OutStoreRules), the expiry notice of a
// batch, and the price and cost of a line from the stock balance. All stock is that of the current period, by
// batch when batch accounting is on; every comparison is over standard
// quantities, so a line entered in a larger unit is checked as it is posted.
// Database errors propagate as EDatabaseError.
#include "cls_output.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>

// The batches of a material in a store room that hold stock: the f_pc of the
// batch totals whose balance, rounded to two decimals, is not 0, in batch
// order; empty batch numbers are left out. With onlyPosition set, only the
// batches at that position.
QStringList GetStockBatches(const QString &storeCode, const QString &materialCode,
                            bool onlyPosition, const QString &positionCode);

// The batch row of the batch totals of a material at a store room and
// position (its stock-in date, production date and shelf life in days), none
// when there is no such row. The totals of period (empty: the current one).
std::optional<TBatchInfo> ReadBatchInfo(const QString &storeCode, const QString &materialCode,
                                        const QString &positionCode, const QString &batch,
                                        const QString &period = QString());
// True when the batch has a production date and a shelf life, and these ran
// out before now.
bool IsBatchExpired(const TBatchInfo &batch, const QDateTime &now);

// The balance of one material in one store room (one batch of it when batch
// accounting is on), as GetStockQty, GetStockAmount and GetStockUnitCost read it.
struct TStockBalance
{
    double qty = 0;      // base units, rounded to the quantity decimals
    double amount = 0;   // rounded to the amount decimals
    double unitCost = 0; // per base unit; 0 without stock
};
TStockBalance ReadStockBalance(const QString &storeCode, const QString &materialCode,
                               const QString &batch);

// Sets the unit price and the cost of a line whose quantity was entered: the
// stock's cost per base unit (the material's latest purchase price when the
// stock has none) converted to the entered unit, and the cost of the standard
// quantity at it; a line that issues the whole remaining stock takes the whole
// remaining amount. The tax figures follow.
void PriceOutStoreLine(ToutStoreRecord &line, const TStockBalance &stock);
// Sets the cost of a line from its quantity and unit price as entered; a
// line that issues the whole remaining stock takes the whole remaining
// amount. The tax figures follow.
void CostOutStoreLine(ToutStoreRecord &line, const TStockBalance &stock);

// The stock checks of one bill being entered. When a saved bill is opened for
// editing, what it issued counts as available again: its lines are still
// posted, and the save takes them back before it posts the new ones. That
// credit belongs to the store room, material and batch the saved lines took
// stock from, not to the grid rows that showed them, so a row moved to another
// material or batch takes no credit with it.
class TOutStoreStockCheck
{
public:
    // The lines of the saved bill as loaded for editing; replaces any earlier.
    void SetEditedBill(const ToutStoreRecords &savedLines);
    // A new bill: no credit.
    void ForgetEditedBill();

    // What the line may issue from the store room: the balance of its
    // material (and batch) plus the credit of the edited bill.
    double Available(const QString &storeCode, const ToutStoreRecord &line) const;
    // The balance a line of the edited bill takes its cost from: what it
    // issued back in, quantity and cost, so that a bill that took the whole
    // stock still finds its cost while it is edited.
    TStockBalance Credited(const QString &storeCode, const ToutStoreRecord &line,
                           TStockBalance stock) const;

    // The check at the quantity cell: true when the line's standard quantity
    // fits into what is available, always with negative stock allowed. A line
    // that gives stock back (a quantity of 0 or less) always passes.
    bool LineFits(const QString &storeCode, const ToutStoreRecord &line) const;
    // (The check at the save is the save's own, see OutStoreRules.)

private:
    using TKey = std::pair<QString, QString>; // material, batch (empty without batch accounting)
    struct TIssued
    {
        double qty = 0; // standard quantity
        double cost = 0;
    };
    static TKey KeyOf(const ToutStoreRecord &line);
    TIssued Credit(const QString &storeCode, const TKey &key) const;

    // What the saved lines issued, by store room, then by material and batch.
    std::map<QString, std::map<TKey, TIssued>> m_credit;
};
