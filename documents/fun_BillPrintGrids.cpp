/*
 * Lays a bill out as text cells at fixed positions for printing. Each builder sizes both grids and
 * stops there if the bill has no lines; otherwise it fills the head from the first line, adds
 * money totals over all lines, and writes each line through PutLine followed by the kind's own
 * columns. SavedBillPrintGrids loads a bill and hands it to the builder of its kind. The row and
 * column numbers are the layout the printing side relies on, so a moved cell prints in another
 * field's place.
 */
#include "fun_BillPrintGrids.h"

#include "cls_GoodsSupplierArchives.h"
#include "cls_indecrease.h"
#include "cls_instore.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_BillLoad.h"
#include "fun_indecrease.h"
#include "fun_OutStoreRules.h"
#include "fun_Public.h"
#include "var_GlobeUnit.h"

#include <cmath>

namespace {

QString Figure(int kind, double value)
{
    return FormatByPrecision(kind, value);
}

QString ShownDate(const QString &yyyymmdd)
{
    // Eight characters are cut 4, 2 and 2 and joined with dots. Text of any other length, empty
    // included, is returned unchanged.
    return yyyymmdd.size() == 8
               ? yyyymmdd.left(4) + u'.' + yyyymmdd.mid(4, 2) + u'.' + yyyymmdd.mid(6, 2)
               : yyyymmdd;
}

// Rows 0 to 3 of every head: the number and the date.
void PutNumberAndDate(TTextGrid &head, const TBillLine &first)
{
    head.SetCell(0, 0, first.BillNo);
    // BillDate is cut as yyyymmdd into year, month and day. For a shorter text mid() gives empty
    // strings, so the cells stay blank.
    head.SetCell(0, 1, first.BillDate.mid(0, 4));
    head.SetCell(0, 2, first.BillDate.mid(4, 2));
    head.SetCell(0, 3, first.BillDate.mid(6, 2));
}

template <class TRecord> std::vector<TMoneyLine> MoneyOf(const TBillRecords<TRecord> &lines)
{
    // Each amount keeps its own rate, because the lines of one bill may be taxed differently.
    // Signs stay as stored; a caller that wants positive totals changes this copy.
    std::vector<TMoneyLine> money;
    for (int i = 0; i < lines.Count(); ++i)
        money.push_back({lines.Items(i).Amount, lines.Items(i).TaxRate});
    return money;
}

// Columns 0 to 14 that every kind's line grid begins with: the material, the
// quantities and the money of the line, its tax figures derived from its
// amount and rate. A profit/loss line prints its figures positive.
void PutLine(TTextGrid &grid, int row, TBillLine line, bool positive = false)
{
    // The line is a copy, so dropping signs and computing tax leaves the bill's records untouched.
    // It holds only the TBillLine part; the fields of a kind are written by its builder.
    if (positive) {
        line.Qty = std::abs(line.Qty);
        line.StandardQty = std::abs(line.StandardQty);
        line.Amount = std::abs(line.Amount);
    }
    // Must follow the sign change, so that the tax figures are worked out from the positive
    // amount.
    line.ComputeTaxFigures();
    const QString cells[] = {
        line.MaterialCode,
        line.ArticleNo,
        line.Barcode,
        line.ModelAndSize,
        line.Origin,
        line.MaterialName,
        line.Unit,
        Figure(pkQuantity, line.Qty),
        Figure(pkQuantity, line.StandardQty),
        Figure(pkTaxPrice, line.TaxUnitPrice),
        Figure(pkAmount, line.TaxAmount),
        Figure(pkPrice, line.UnitPrice),
        Figure(pkAmount, line.Amount),
        QString::number(line.TaxRate),
        Figure(pkAmount, line.Tax),
    };
    // The array order is the column order, and 15 is its length. One more shared cell would need a
    // higher bound and would push every kind's own columns along.
    for (int c = 0; c < 15; ++c)
        grid.SetCell(c, row, cells[c]);
}

// A line without a shelf life stores 0; the print leaves it blank.
QString ShelfLifeShown(int days)
{
    return days > 0 ? QString::number(days) : QString();
}

QString BatchShown(const QString &batch)
{
    // Without batch accounting the cell is blank even if the line carries a batch number; the
    // column itself stays, so its neighbours do not shift.
    return g_bBatchAccounting ? batch : QString();
}

} // namespace

void PutMoneyTotals(TTextGrid &head, int firstRow, const std::vector<TMoneyLine> &lines)
{
    // Tax is worked out line by line, not on the sum: 100 at 13 percent and 200 at 6 percent give
    // an amount of 300, tax of 13 + 12 = 25 and 325 with tax.
    double withTax = 0, amount = 0, tax = 0;
    for (const TMoneyLine &l : lines) {
        withTax += LineTaxIncludedAmount(l.amount, l.taxRate);
        amount += l.amount;
        tax += LineTax(l.amount, l.taxRate);
    }
    // The label is part of the cell's text. The caller must keep firstRow and the two rows after
    // it free of other fields.
    head.SetCell(0, firstRow, QStringLiteral("价税总计：") + Figure(pkAmount, withTax));
    head.SetCell(0, firstRow + 1, QStringLiteral("去税总计：") + Figure(pkAmount, amount));
    head.SetCell(0, firstRow + 2, QStringLiteral("税金总计：") + Figure(pkAmount, tax));
}

TBillPrintGrids InStorePrintGrids(const TInStoreRecords &lines)
{
    // 19 columns are the 15 of PutLine and four of this kind. With no lines there is no first
    // record to take the head from, hence the early return.
    TBillPrintGrids g{TTextGrid::Sized(1, 29), TTextGrid::Sized(19, lines.Count())};
    if (lines.Count() == 0)
        return g;
    const TInStoreRecord &h = lines.Items(0);
    PutNumberAndDate(g.head, h);
    // Row numbers paired with their text. Bank and account share one cell, as do address and
    // phone, with nothing between them.
    const std::pair<int, QString> rows[] = {
        {4, h.KeeperName},    {5, h.MakerName},       {6, h.DepartmentName},
        {7, h.DepartmentCode}, {8, h.InTypeName},     {9, h.StoreCode},
        {10, h.StoreName},    {20, h.SupplierCode},   {21, h.SupplierName},
        {22, SupplierTypeText(h.SupplierType)}, {23, h.SupplierBank + h.SupplierAccount},
        {24, h.SupplierTaxNo}, {25, h.SupplierAddress + h.SupplierPhone},
        {26, h.Remark},
    };
    for (const auto &[row, text] : rows)
        g.head.SetCell(0, row, text);
    // Takes rows 17 to 19, just before the supplier's fields, which start at 20.
    PutMoneyTotals(g.head, 17, MoneyOf(lines));
    for (int i = 0; i < lines.Count(); ++i) {
        const TInStoreRecord &r = lines.Items(i);
        PutLine(g.lines, i, r);
        g.lines.SetCell(15, i, r.ProductionDate);
        g.lines.SetCell(16, i, ShelfLifeShown(r.ShelfLife));
        g.lines.SetCell(17, i, BatchShown(r.BatchNo));
        g.lines.SetCell(18, i, r.PositionCode);
    }
    return g;
}

TBillPrintGrids OutStorePrintGrids(const ToutStoreRecords &lines, const QString &period)
{
    TBillPrintGrids g{TTextGrid::Sized(1, 23), TTextGrid::Sized(20, lines.Count())};
    if (lines.Count() == 0)
        return g;
    const ToutStoreRecord &h = lines.Items(0);
    PutNumberAndDate(g.head, h);
    const std::pair<int, QString> rows[] = {
        {4, h.KeeperName},     {5, h.MakerName}, {6, h.DepartmentName}, {7, h.DepartmentCode},
        {8, h.OutTypeName},    {9, h.StoreCode}, {10, h.StoreName},     {20, h.Remark},
    };
    for (const auto &[row, text] : rows)
        g.head.SetCell(0, row, text);
    PutMoneyTotals(g.head, 17, MoneyOf(lines));
    for (int i = 0; i < lines.Count(); ++i) {
        const ToutStoreRecord &r = lines.Items(i);
        PutLine(g.lines, i, r);
        // The batch's dates as the batch totals describe it.
        const std::optional<TBatchInfo> batch =
            ReadBatchInfo(r.StoreCode, r.MaterialCode, r.PositionCode, r.BatchNo, period);
        // The batch is looked up once per line, whether or not batch accounting is on. A batch
        // without totals gives no value, and its date and shelf life print blank.
        g.lines.SetCell(15, i, Figure(pkAmount, r.PlannedCost));
        g.lines.SetCell(16, i, batch ? ShownDate(batch->productionDate) : QString());
        g.lines.SetCell(17, i, batch ? ShelfLifeShown(batch->shelfLife) : QString());
        g.lines.SetCell(18, i, BatchShown(r.BatchNo));
        g.lines.SetCell(19, i, r.PositionCode);
    }
    return g;
}

TBillPrintGrids MovePrintGrids(const TmoveStoreRecords &lines)
{
    TBillPrintGrids g{TTextGrid::Sized(1, 24), TTextGrid::Sized(17, lines.Count())};
    if (lines.Count() == 0)
        return g;
    const TmoveStoreRecord &h = lines.Items(0);
    PutNumberAndDate(g.head, h);
    const std::pair<int, QString> rows[] = {
        {4, h.MakerName},   {5, h.MakerCode},      {6, h.MakerName},     {8, h.InStoreName},
        {9, h.StoreName},   {10, h.InPositionCode}, {11, h.PositionCode}, {21, h.Remark},
    };
    for (const auto &[row, text] : rows)
        g.head.SetCell(0, row, text);
    // One row lower than for stock-in and stock-out: rows 18 to 20, with the remark following at
    // 21.
    PutMoneyTotals(g.head, 18, MoneyOf(lines));
    for (int i = 0; i < lines.Count(); ++i) {
        PutLine(g.lines, i, lines.Items(i));
        // Column 15 is left unset for this kind; the batch goes to 16.
        g.lines.SetCell(16, i, BatchShown(lines.Items(i).BatchNo));
    }
    return g;
}

TBillPrintGrids InDecreasePrintGrids(const TsyStoreRecords &lines)
{
    TBillPrintGrids g{TTextGrid::Sized(1, 19), TTextGrid::Sized(18, lines.Count())};
    if (lines.Count() == 0)
        return g;
    const TsyStoreRecord &h = lines.Items(0);
    PutNumberAndDate(g.head, h);
    g.head.SetCell(0, 4, h.StoreName);
    g.head.SetCell(0, 5, h.MakerName);
    g.head.SetCell(0, 6, h.TypeName);
    g.head.SetCell(0, 16, h.Remark);
    // Gains and losses both count as positive amounts.
    std::vector<TMoneyLine> money = MoneyOf(lines);
    // Without this a gain of 100 and a loss of 40 would total 60; the print shows 140.
    for (TMoneyLine &m : money)
        m.amount = std::abs(m.amount);
    PutMoneyTotals(g.head, 13, money);
    for (int i = 0; i < lines.Count(); ++i) {
        const TsyStoreRecord &r = lines.Items(i);
        PutLine(g.lines, i, r, true);
        g.lines.SetCell(15, i, r.PositionCode);
        // Figures print without a sign, so this column is what tells a gain from a loss. It is
        // read from r, which PutLine did not change.
        g.lines.SetCell(16, i, r.Direction());
        g.lines.SetCell(17, i, r.BatchNo);
    }
    return g;
}

TBillPrintGrids SavedBillPrintGrids(const QString &kindName, const QString &period,
                                    const QString &billNo)
{
    if (kindName == InStoreKind().name) {
        TInStoreRecords lines;
        // The result can be ignored: a bill without live lines leaves the records empty, and the
        // builder then returns grids with no line rows.
        LoadBillRecords(InStoreLoad(), period, billNo, lines);
        return InStorePrintGrids(lines);
    }
    if (kindName == OutStoreKind().name) {
        ToutStoreRecords lines;
        LoadBillRecords(OutStoreLoad(), period, billNo, lines);
        return OutStorePrintGrids(lines, period);
    }
    if (kindName == MoveKind().name) {
        TmoveStoreRecords lines;
        LoadBillRecords(MoveLoad(), period, billNo, lines);
        return MovePrintGrids(lines);
    }
    // Declared outside the test, so a kind name that matches none of the four reaches the last
    // builder with no lines and gets its empty grids.
    TsyStoreRecords lines;
    if (kindName == ProfitLossKind().name) {
        LoadBillRecords(ProfitLossLoad(), period, billNo, lines);
        // The load brings only the type's code, while the head prints its name, so the names are
        // set before the grids are built.
        for (int i = 0; i < lines.Count(); ++i)
            lines.Items(i).TypeName = InDecreaseTypeName(lines.Items(i).TypeCode);
    }
    return InDecreasePrintGrids(lines);
}
