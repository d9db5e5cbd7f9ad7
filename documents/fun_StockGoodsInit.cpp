/*
 * Saves, deletes, loads and posts opening-stock bills on top of the generic bill functions.
 * Saving, deleting and posting a single line all take their totals tables from one adjusted copy
 * of the bill kind, so a deletion undoes a save only if the caller passes the same batch value
 * both times. The rows read by the load function can be handed back to a later save or deletion,
 * which then refuses a bill that has changed since.
 */
#include "fun_StockGoodsInit.h"

#include "cls_BillKind.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

namespace {

const QString kLines = QStringLiteral("clkccsh");

// The opening-stock kind as posted under the batch setting: the batch totals
// first, then the period totals; without batch accounting the period totals only.
TBillKind OpeningStockPostingKind(bool batch)
{
    // A copy, so the changes below stay out of the kind that other callers share.
    TBillKind kind = OpeningStockKind();
    // The window's copy of the setting decides, not the process-wide switch.
    kind.batchTablesNeedBatchAccounting = false;
    if (!batch)
        kind.totals = {TStockTotals::Period};
    return kind;
}

} // namespace

bool OpeningStockBillExists(const QString &billNo)
{
    // The deletion flag is not tested, so a number held only by rows flagged deleted still counts
    // as taken.
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_djh = ?").arg(CurTable(kLines)),
                       {billNo})
               .toInt() > 0;
}

int SaveOpeningStockBill(const TBillRows &lines, const QString &billNo, bool edit,
                         const QString &editBillNo, bool batch, const TBillRows *loaded,
                         QString *refusal)
{
    // The lookup can throw, but this function reports by result code, so the exception becomes
    // osFailed here.
    try {
        // The edited bill's own rows give way to its new lines in the save.
        // A hint: the save checks a new number again inside its transaction.
        if (!(edit && billNo == editBillNo) && OpeningStockBillExists(billNo))
            return osNumberExists;
    } catch (const EDatabaseError &) {
        return osFailed;
    }
    const int step = SaveBill(OpeningStockPostingKind(batch), lines, edit, editBillNo, {}, nullptr, loaded);
    switch (step) {
    case -1:
        return osSaved;
    case kStepPeriodChanged:
    case kStepDateOutsidePeriod:
    case kStepDatabaseBusy:
        // Only these three refusals fill the text; for other results the caller's string stays as
        // it was.
        if (refusal)
            *refusal = SaveRefusalMessage(step);
        return osRefused;
    case kStepBillNoTaken:
        return osNumberExists;
    case kStepBillGone:
        return osBillGone;
    default:
        return osFailed;
    }
}

bool DeleteOpeningStockBill(const QString &period, const QString &billNo, bool batch,
                            const TBillRows *shown)
{
    return DeleteBill(OpeningStockPostingKind(batch), period, billNo, {}, shown);
}

TBillRows LoadOpeningStockLines(const QString &billNo)
{
    // One list serves both as the SELECT list and as the source of the row keys, so position i in
    // the query is column i here. The alias is needed because f_ckbm and f_clbm also exist in
    // joined tables.
    QStringList columns;
    for (const QString &n : BillLineColumns(OpeningStockKind()))
        columns << QStringLiteral("k.") + n;
    columns << QStringLiteral("ck.f_ckmc") << QStringLiteral("cl.f_clmc")
            << QStringLiteral("cl.f_ggxh") << QStringLiteral("czy.f_czymc");
    // Left joins keep a line whose store room, goods or maker has no archive row; its name is then
    // null. Maker codes match regardless of case.
    QSqlQuery q = ExecSql(
        QStringLiteral("SELECT %1 FROM %2 k LEFT JOIN %3 ck ON ck.f_ckbm = k.f_ckbm "
                       "LEFT JOIN %4 cl ON cl.f_clbm = k.f_clbm "
                       "LEFT JOIN %5 czy ON UPPER(czy.f_czybm) = UPPER(k.f_zdrbm) "
                       "WHERE k.f_djh = ? AND k.f_scbz = '0' ORDER BY k.f_dnxh")
            .arg(columns.join(QStringLiteral(", ")), CurTable(kLines), CurTable("ckda"),
                 CurTable("clda"), CurTable("czyda")),
        {billNo});
    TBillRows rows;
    while (q.next()) {
        TBillRow row;
        // Cuts off the alias: "k.f_sl" and "cl.f_clmc" are stored as "f_sl" and "f_clmc".
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i).section(u'.', 1), q.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

void PostOpeningStockLine(const TStockKey &key, double qty, double amount, const TBatchInfo &info,
                          bool batch, bool subtract)
{
    // Taking back ignores info, so a batch row keeps the dates and shelf life it has.
    const TPostingMode mode = subtract ? TPostingMode::Subtract : TPostingMode::AddWithBatchInfo;
    for (TStockTotals table : OpeningStockPostingKind(batch).PostedTotals())
        TStockPosting(g_sCurPeriod, table, QStringLiteral("qc"), mode).Post(key, qty, amount, info);
}

QString MaxOpeningStockBillNo()
{
    return SelectValue(QStringLiteral("SELECT f_djh FROM %1 ORDER BY %2 LIMIT 1")
                           .arg(CurTable(kLines), BillNoOrder(QStringLiteral("f_djh"), true)))
        .toString();
}
