/*
 * Converts stocktaking sheets between the records edited in memory and the rows of the bill table,
 * and lays them out for printing. A save checks permission and number, builds the rows and checks
 * their widths before WriteSheet opens the transaction that removes old lines, numbers the new
 * ones and posts them. What stops that transaction comes back as a step, which SaveInventory
 * translates into its result. Loading can also hand out the rows as stored; given back to the save
 * or the deletion, they reveal a change made by another workstation in between.
 */
#include "fun_Inventory.h"

#include "fun_BillSave.h"
#include "fun_DatabaseFailure.h"
#include "fun_Public.h"
#include "fun_Schema.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

namespace {

QString StoredRemark(QString remark)
{
    return remark.trimmed().replace(u',', QStringLiteral("，")).replace(u'\'', QStringLiteral("’"));
}

} // namespace

TBillRows InventoryRows(const TInventoryRecords &lines)
{
    // One row per record in the same order, which the index below relies on; the assignments then
    // override the columns whose stored form differs from the record.
    TBillRows rows = BillRows(InventoryColumns(), lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const TInventoryRecord &r = lines.Items(i);
        TBillRow &row = rows[size_t(i)];
        row[QStringLiteral("f_djh")] = r.BillNo.trimmed();
        // With a ratio of 12, a price of 120 is stored as 10.
        row[QStringLiteral("f_dj")] = r.UnitPrice / r.UnitRatio();
        row[QStringLiteral("f_bz")] = StoredRemark(r.Remark);
        row[QStringLiteral("f_scbz")] = QStringLiteral("0");
        // Written as unchecked, so that a later replacing save finds the line and removes it.
        row[QStringLiteral("f_jzbz")] = 0;
        if (!g_bBatchAccounting)
            row[QStringLiteral("f_pc")] = QString();
    }
    return rows;
}

namespace {

// The sheet's lines in one transaction. Lines the comparison took over
// (f_jzbz 1) are not part of the sheet as loaded for editing: a replacing
// save removes only the unchecked ones and numbers its lines after those that
// stay, which keep their place under the number. A new number's lines are
// numbered from 1, so that the table's key refuses them when another
// workstation saved the number first; that refusal is kStepBillNoTaken.
// Removes the sheet's unchecked lines and returns them as they were, in line
// order: one statement finds and removes them, so that of two workstations
// replacing one sheet the second finds nothing of what it loaded.
TBillRows RemoveUncheckedLines(const QString &table, const QString &number)
{
    const QStringList columns = BillLineColumns(StocktakingKind());
    QSqlQuery &q = PrepareSql(QStringLiteral("DELETE FROM %1 WHERE %2 AND f_jzbz = 0 RETURNING %3")
                                  .arg(table, BillLinesWhere(), columns.join(QStringLiteral(", "))));
    BindText(q, 0, number);
    ExecPrepared(q);
    return ReadBillLines(StocktakingKind(), q);
}

// Returns -1 on success, otherwise the step that stopped the save. loaded matters only when
// replacing; null skips the comparison.
int WriteSheet(const TBillRows &rows, const QString &number, bool replace,
               const TBillRows *loaded)
{
    const int step = RunBillSave([&](TBillSave &) {
        const QString table = CurTable(StocktakingKind().lineTable);
        int last = 0;
        if (replace) {
            // Not the lines loaded: another workstation changed the sheet,
            // and this save would undo that unseen.
            const TBillRows taken = RemoveUncheckedLines(table, number);
            // The lines are already deleted at this point; the exception abandons the transaction,
            // which brings them back.
            if (loaded && !SameBillLines(StocktakingKind(), taken, *loaded))
                throw EBillGone();
            // Must follow the removal, so that only the lines that stay count. If the highest of
            // them is 5, the new lines start at 6; if none stay, MAX is NULL, toInt gives 0 and
            // they start at 1.
            last = SelectValue(QStringLiteral("SELECT MAX(f_dnxh) FROM %1 WHERE %2")
                                   .arg(table, BillLinesWhere()),
                               {number})
                       .toInt();
        }
        TBillRows numbered = rows;
        for (size_t i = 0; i < numbered.size(); ++i)
            numbered[i][QStringLiteral("f_dnxh")] = last + 1 + int(i);
        WriteAndPostLines(StocktakingKind(), numbered);
    });
    return replace ? step : NewBillNoSaveStep(step, StocktakingKind().lineTable, number);
}

} // namespace

TInventorySave SaveInventory(const TInventoryRecords &lines, bool edit, const QString &loadedNo,
                             const TBillRows *loaded)
{
    if (lines.Count() == 0)
        return TInventorySave::Failed;
    // The first line's number decides for the whole sheet, while InventoryRows writes each
    // record's own, so the caller must give all lines the same number.
    const QString number = lines.Items(0).BillNo.trimmed();
    const bool replace = edit && number == loadedNo.trimmed();
    try {
        // Asked only when replacing: a save under another number touches no line of the loaded
        // sheet.
        if (replace && !CanModifyBill(g_sOperatorCode, loadedNo, StocktakingKind().lineTable))
            return TInventorySave::NotMaker;
        // A hint: the save checks the number again inside its transaction.
        if (!replace && BillExists(StocktakingKind().lineTable, number))
            return TInventorySave::NumberInUse;
    } catch (const EDatabaseError &e) {
        // These reads run outside WriteSheet, so their errors yield no step and are sorted into
        // busy and failed here.
        return IsDatabaseBusyFailure(e.Text()) ? TInventorySave::Busy : TInventorySave::Failed;
    }
    const TBillRows rows = InventoryRows(lines);
    // Checked on the finished rows, because the price and remark have taken their stored form only
    // there.
    if (const QString wide = WideValueRefusal(StocktakingKind(), rows); !wide.isEmpty()) {
        NoteDatabaseFailure(wide);
        return TInventorySave::TooWide;
    }
    switch (WriteSheet(rows, number, replace, loaded)) {
    case -1:
        return TInventorySave::Saved;
    case kStepBillGone:
        return TInventorySave::Gone;
    case kStepBillNoTaken:
        return TInventorySave::NumberInUse;
    case kStepPeriodChanged:
        return TInventorySave::PeriodChanged;
    case kStepDateOutsidePeriod:
        return TInventorySave::OutsidePeriod;
    case kStepDatabaseBusy:
        return TInventorySave::Busy;
    default:
        return TInventorySave::Failed;
    }
}

bool LoadInventory(const QString &period, const QString &billNo, TInventoryRecords &lines,
                   bool onlyOwn, TBillRows *stored)
{
    TBillRows rows;
    if (!LoadBillRecords(InventoryLoad(), period, billNo, lines, &rows))
        return false;
    // Runs backwards so that a deletion does not shift the indexes still to visit. Both lists lose
    // the same index, which keeps record and stored row paired.
    for (int i = lines.Count() - 1; i >= 0; --i)
        if (lines.Items(i).Checked != 0) {
            lines.Delete(i);
            rows.erase(rows.begin() + i);
        }
    if (lines.Count() == 0)
        return false;
    // The first line's maker stands for the whole sheet. A refusal looks to the caller like a
    // sheet that was not found, and stored is left untouched.
    if (onlyOwn && !IsOperatorUnrestricted(g_sOperatorCode) &&
        lines.Items(0).MakerCode.compare(g_sOperatorCode, Qt::CaseInsensitive) != 0) {
        lines.Clear();
        return false;
    }
    if (stored)
        *stored = std::move(rows);
    // Changes only the records; the rows handed out keep the stored values that a later save
    // compares.
    for (int i = 0; i < lines.Count(); ++i)
        TakeStoredUnit(lines.Items(i));
    return true;
}

void TakeStoredUnit(TInventoryRecord &line)
{
    // Unit, quantity and price have to change together: 2 boxes of 12 at 120, stored as 24 pieces
    // at 10, become 24 at 10 with the base unit.
    line.UnitChoice = 0;
    line.Unit = line.BaseUnit;
    line.Qty = line.StandardQty;
    line.UnitPrice = line.BaseUnitPrice;
}

bool DeleteInventory(const QString &period, const QString &billNo, const TBillRows *shown)
{
    return DeleteBill(StocktakingKind(), period, billNo, {}, shown);
}

TBillPrintGrids InventoryPrintGrids(const TInventoryRecords &lines)
{
    TBillPrintGrids g{TTextGrid::Sized(1, 22), TTextGrid::Sized(19, lines.Count())};
    if (lines.Count() == 0)
        return g;
    const TInventoryRecord &h = lines.Items(0);
    g.head.SetCell(0, 0, h.BillNo.trimmed());
    // The same date goes in twice, split into year, month and day: rows 1 to 3, then rows 4 to 6.
    for (int i = 0; i < 2; ++i) {
        g.head.SetCell(0, 1 + 3 * i, h.BillDate.mid(0, 4));
        g.head.SetCell(0, 2 + 3 * i, h.BillDate.mid(4, 2));
        g.head.SetCell(0, 3 + 3 * i, h.BillDate.mid(6, 2));
    }
    g.head.SetCell(0, 7, h.StoreName.trimmed());
    g.head.SetCell(0, 8, h.MakerName);
    g.head.SetCell(0, 9, h.Remark.trimmed().replace(u',', QStringLiteral("，")));
    std::vector<TMoneyLine> money;
    for (int i = 0; i < lines.Count(); ++i)
        money.push_back({lines.Items(i).Amount, lines.Items(i).TaxRate});
    PutMoneyTotals(g.head, 17, money);
    for (int i = 0; i < lines.Count(); ++i) {
        const TInventoryRecord &r = lines.Items(i);
        // The price columns are per base unit even when the unit column shows a larger one. A
        // price of 120 at ratio 12 and tax rate 13 prints as 10 without tax and 11.3 with it.
        const double price = r.UnitPrice / r.UnitRatio();
        const double withTax = 1 + r.TaxRate / 100;
        const QString unit = r.UnitChoice == 2   ? r.SecondUnit
                             : r.UnitChoice == 3 ? r.ThirdUnit
                                                 : r.BaseUnit;
        // The place in this array is the column number; adding a cell also means changing the loop
        // bound and the grid width above.
        const QString cells[] = {
            r.MaterialCode,
            r.ArticleNo,
            r.Barcode,
            r.ModelAndSize,
            r.Origin,
            r.MaterialName,
            unit,
            FormatByPrecision(pkQuantity, r.Qty),
            FormatByPrecision(pkQuantity, r.StandardQty),
            FormatByPrecision(pkPrice, price * withTax),
            FormatByPrecision(pkAmount, r.Amount * withTax),
            FormatByPrecision(pkPrice, price),
            FormatByPrecision(pkAmount, r.Amount),
            FormatByPrecision(pkAmount, r.TaxRate),
            FormatByPrecision(pkAmount, LineTax(r.Amount, r.TaxRate)),
            r.PositionCode,
            r.BatchNo,
            r.ProductionDate,
            QString::number(r.ShelfLife),
        };
        for (int c = 0; c < 19; ++c)
            g.lines.SetCell(c, i, cells[c]);
    }
    return g;
}

QString DefaultCountDate()
{
    const QDate start = GetPeriodStartDate();
    const QDate today = GetServerNow().date();
    // Only the lower bound is applied: before the period's first day that day is returned,
    // otherwise today.
    return (start > today ? start : today).toString(QStringLiteral("yyyyMMdd"));
}
