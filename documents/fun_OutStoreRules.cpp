/*
 * Works out what a stock-out line may take from stock and what it costs. GetStockBatches and
 * ReadBatchInfo query the batch totals, while ReadStockBalance collects quantity, amount and unit
 * cost for one material. PriceOutStoreLine and CostOutStoreLine turn such a balance into line
 * figures. For a saved bill under edit, TOutStoreStockCheck must first be given the saved lines;
 * Credited then adjusts a balance before it is used for costing, and LineFits counts the same
 * credit in its check.
 */
#include "fun_OutStoreRules.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <cmath>

namespace {

// Rounds by way of the displayed text, so that binary residue cannot decide a comparison: 0.1 +
// 0.2 and 0.3 become the same number.
double RoundedQty(double qty)
{
    return FormatByPrecision(pkQuantity, qty).toDouble();
}

// Whether issuing qty base units from available base units leaves the stock
// at or above 0, compared as the quantities are shown.
bool Fits(double qty, double available)
{
    const double q = RoundedQty(qty);
    // The test for 0 or less comes first, so a line giving stock back passes even when the
    // available quantity is already negative.
    return q <= 0 || q <= RoundedQty(available);
}

} // namespace

QStringList GetStockBatches(const QString &storeCode, const QString &materialCode,
                            bool onlyPosition, const QString &positionCode)
{
    QVariantList params{storeCode, materialCode};
    QString where = QStringLiteral("f_ckbm = ? AND f_clbm = ?");
    if (onlyPosition) {
        where += QStringLiteral(" AND f_cwbm = ?");
        // Placeholders bind by position, so this value has to be appended last, just as its
        // condition is.
        params << positionCode;
    }
    // Balances are summed over all positions unless onlyPosition is set, so 5 at one position and
    // -5 at another cancel out and the batch is not listed.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_pc, SUM(f_qcsl + f_rksl + f_yrsl + f_sysl - "
                                         "f_cksl - f_ycsl - f_shsl) FROM %1 WHERE %2 "
                                         "GROUP BY f_pc ORDER BY f_pc")
                              .arg(CurTable(QStringLiteral("clypc")), where),
                          params);
    QStringList batches;
    while (q.next()) {
        // The test below is against 0 only: 0.004 rounds to 0 and is skipped, while a negative
        // balance such as -3 stays in the list.
        const QString batch = q.value(0).toString();
        // A batch whose balance shows as 0.00 is used up.
        if (batch.isEmpty() || std::round(q.value(1).toDouble() * 100) == 0)
            continue;
        batches << batch;
    }
    return batches;
}

std::optional<TBatchInfo> ReadBatchInfo(const QString &storeCode, const QString &materialCode,
                                        const QString &positionCode, const QString &batch,
                                        const QString &period)
{
    // The four conditions cover the whole key of the batch totals, so reading one row is enough.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_rkrq, f_scrq, f_bzq FROM %1 WHERE f_ckbm = ? "
                                         "AND f_clbm = ? AND f_cwbm = ? AND f_pc = ?")
                              .arg(period.isEmpty()
                                       ? CurTable(QStringLiteral("clypc"))
                                       : PeriodTable(period, QStringLiteral("clypc"))),
                          {storeCode, materialCode, positionCode, batch});
    if (!q.next())
        return std::nullopt;
    return TBatchInfo{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                      q.value(2).toInt()};
}

bool IsBatchExpired(const TBatchInfo &batch, const QDateTime &now)
{
    const QDate produced = QDate::fromString(batch.productionDate, QStringLiteral("yyyyMMdd"));
    // An empty or malformed production date parses as invalid, and such a batch never counts as
    // expired.
    if (!produced.isValid() || batch.shelfLife == 0)
        return false;
    // The limit is the midnight that starts the last day: produced 20240101 with 30 days gives 31
    // January 00:00, so at noon on 31 January the batch is expired.
    return QDateTime(produced.addDays(batch.shelfLife), QTime(0, 0)) < now;
}

TStockBalance ReadStockBalance(const QString &storeCode, const QString &materialCode,
                               const QString &batch)
{
    const bool byBatch = g_bBatchAccounting;
    TStockBalance b;
    b.qty = GetStockQty(byBatch, storeCode, materialCode, batch);
    // With no quantity, amount and unit cost stay 0 too; PriceOutStoreLine then falls back on the
    // line's latest price.
    if (b.qty == 0)
        return b;
    b.amount = GetStockAmount(byBatch, storeCode, materialCode, batch);
    b.unitCost = GetStockUnitCost(byBatch, storeCode, materialCode, batch);
    return b;
}

void PriceOutStoreLine(ToutStoreRecord &line, const TStockBalance &stock)
{
    const double unitCost = stock.unitCost != 0 ? stock.unitCost : line.LatestPrice;
    line.UnitPrice = OutStoreUnitPrice(unitCost, line.StandardQty, line.Qty);
    line.Amount = OutStoreLineCost(line.StandardQty, stock.qty, stock.amount, unitCost);
    line.ComputeTaxFigures();
}

void CostOutStoreLine(ToutStoreRecord &line, const TStockBalance &stock)
{
    // Taking the stock's own amount avoids a remainder on an empty stock: 3 units worth 10.00 at a
    // price of 3.33 would come to 9.99 and leave 0.01 behind.
    if (OutStoreIsFullIssue(line.StandardQty, stock.qty))
        line.Amount = FormatByPrecision(pkAmount, stock.amount).toDouble();
    else
        line.ComputeAmount();
    line.ComputeTaxFigures();
}

// ---------------------------------------------------------------------------

void TOutStoreStockCheck::SetEditedBill(const ToutStoreRecords &savedLines)
{
    m_credit.clear();
    for (int i = 0; i < savedLines.Count(); ++i) {
        const ToutStoreRecord &r = savedLines.Items(i);
        // Lines with the same key add up, so saved lines of 4 and 6 give a credit of 10. The batch
        // is kept as saved, even without batch accounting; Credit decides whether it matters.
        TIssued &issued = m_credit[r.StoreCode][{r.MaterialCode, r.BatchNo}];
        issued.qty += r.StandardQty;
        issued.cost += r.Amount;
    }
}

void TOutStoreStockCheck::ForgetEditedBill()
{
    m_credit.clear();
}

TOutStoreStockCheck::TKey TOutStoreStockCheck::KeyOf(const ToutStoreRecord &line)
{
    // Without batch accounting a material's stock is one balance, whatever
    // batch text a line carries.
    return {line.MaterialCode, g_bBatchAccounting ? line.BatchNo : QString()};
}

TOutStoreStockCheck::TIssued TOutStoreStockCheck::Credit(const QString &storeCode,
                                                          const TKey &key) const
{
    TIssued credit;
    const auto store = m_credit.find(storeCode);
    if (store == m_credit.end())
        return credit;
    // A direct lookup would miss entries, because KeyOf empties the batch when batch accounting is
    // off while the saved keys keep theirs. Saved batches A with 4 and B with 6 then credit 10
    // together; with batch accounting on, a line of batch A gets 4.
    for (const auto &[saved, issued] : store->second)
        if (saved.first == key.first && (!g_bBatchAccounting || saved.second == key.second)) {
            credit.qty += issued.qty;
            credit.cost += issued.cost;
        }
    return credit;
}

double TOutStoreStockCheck::Available(const QString &storeCode, const ToutStoreRecord &line) const
{
    const TKey key = KeyOf(line);
    return GetStockQty(g_bBatchAccounting, storeCode, key.first, key.second) +
           Credit(storeCode, key).qty;
}

TStockBalance TOutStoreStockCheck::Credited(const QString &storeCode,
                                            const ToutStoreRecord &line,
                                            TStockBalance stock) const
{
    const TIssued credit = Credit(storeCode, KeyOf(line));
    if (credit.qty == 0 && credit.cost == 0)
        return stock;
    stock.qty = RoundedQty(stock.qty + credit.qty);
    stock.amount = FormatByPrecision(pkAmount, stock.amount + credit.cost).toDouble();
    // The unit cost is derived again from the credited totals: an empty stock plus a credit of 10
    // units costing 25.00 gives 2.50. A quantity of 0 gives 0 instead of a division by zero.
    stock.unitCost =
        stock.qty != 0 ? FormatByPrecision(pkPrice, stock.amount / stock.qty).toDouble() : 0;
    return stock;
}

bool TOutStoreStockCheck::LineFits(const QString &storeCode, const ToutStoreRecord &line) const
{
    if (g_bAllowNegativeStock)
        return true;
    return Fits(line.StandardQty, Available(storeCode, line));
}
