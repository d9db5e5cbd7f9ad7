/*
 * Drives the entry of a stock loss or gain bill, from the choice of type and material to saving,
 * loading and printing. The cells carry positive figures and EnteredGain carries the direction;
 * StoreLine joins the two into a signed line, so a change of direction has to go through it. The
 * price is proposed from the balance of the store room, material and batch, and a quantity equal
 * to the whole stock takes over the stock's amount. Loading goes the other way and derives
 * EnteredGain from the stored line.
 */
#include "cls_InDecreaseEntry.h"

#include "fun_BillLoad.h"
#include "fun_Public.h"
#include "fun_indecrease.h"
#include "fun_inputpublic.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <cmath>

const QString TInDecreaseEntry::kLoss = QStringLiteral("损耗");
const QString TInDecreaseEntry::kGain = QStringLiteral("溢余");

namespace {

// The order must match the col constants in the class, because EditCell, Hint and SetCell address
// columns by those positions.
std::vector<TEntryColumn> InDecreaseGrid()
{
    return {
        {ecMaterial, QStringLiteral("货物名称"), eaLeft, 184, ekAny},
        {ecModelAndSize, QStringLiteral("规格型号"), eaLeft, 55, ekAny},
        {ecUnit, QStringLiteral("计量单位"), eaCentre, 50, ekNone},
        // Hidden, the position's and the batch's widths go to the name and
        // the model and size.
        {ecPosition, QStringLiteral("仓位"), eaLeft, 56, ekAny, 0, 1},
        {ecBatch, QStringLiteral("批次"), eaLeft, 56, ekAny, 0, 1},
        {ecKindOwn, QStringLiteral("方式"), eaCentre, 45, ekNone},
        // The direction carries the sign: the figures are entered positive.
        {ecQty, QStringLiteral("数量"), eaRight, 73, ekNumber},
        {ecPrice, QStringLiteral("单价"), eaRight, 67, ekNumber},
        {ecAmount, QStringLiteral("金额"), eaRight, 100, ekNumber},
    };
}

std::vector<TEntryField> InDecreaseFields()
{
    return {
        {QStringLiteral("edtdjh"), QStringLiteral("№："), elBillNo, 0, 2, 12,
         QStringLiteral("单据号不能为空")},
        {QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), elStoreRoom, 1, 0, 0,
         QStringLiteral("仓库编码和名称为空或不一致")},
        {QStringLiteral("edtsylx"), QStringLiteral("损溢类型"), elType, 1, 1, 0,
         QStringLiteral("损溢类型不能为空")},
        {QStringLiteral("btnDjrq"), QStringLiteral("日期："), elDate, 0, 1, 0, QString()},
    };
}

} // namespace

TInDecreaseEntry::TInDecreaseEntry() : TBillEntryOf(InDecreaseGrid(), InDecreaseFields()) {}

QList<QPair<QString, int>> TInDecreaseEntry::ReadTypes() const
{
    QList<QPair<QString, int>> types;
    const QStringList names = InDecreaseTypeList();
    // A type's code is its place in the list, which TypeCode relies on when it returns indexOf;
    // reordering the list would change the meaning of the codes.
    for (int i = 0; i < names.size(); ++i)
        types.append({names.at(i), i});
    return types;
}

int TInDecreaseEntry::TypeCode() const
{
    const QString text = FieldText(fldType).trimmed();
    if (text.isEmpty())
        return -1;
    const int listed = int(InDecreaseTypeList().indexOf(text));
    if (listed >= 0)
        return listed;
    // A loaded bill's type (a converted count's 9) while its text stands.
    bool ok = false;
    const int code = FieldCode(fldType).toInt(&ok);
    // toInt gives 0 for text that is no number, so without ok a blank code could pass as type 0.
    // The name comparison drops the loaded code once the text has been changed.
    return ok && InDecreaseTypeName(code) == text ? code : -1;
}

const TStockBalance &TInDecreaseEntry::Balance(int row) const
{
    // Grid rows count from 1 and records from 0. Callers make sure that the row has a line and the
    // store room is set before asking.
    return StockBalance(StoreCode(), Record(row - 1).MaterialCode, Record(row - 1).BatchNo);
}

bool TInDecreaseEntry::SpaceInOwnCell(int col, int row)
{
    if (col != colDirection || !HasLine(row))
        return false;
    TsyStoreRecord &r = Record(row - 1);
    r.EnteredGain = !r.EnteredGain;
    SetCell(colDirection, row, r.EnteredGain ? kGain : kLoss);
    // The sign is applied in StoreLine, so the line has to be stored again after the flag flips;
    // otherwise quantity and amount would keep the old direction.
    StoreLine(row);
    return true;
}

QString TInDecreaseEntry::Hint(int col, int row) const
{
    if (col == colDirection)
        return QStringLiteral("提示：请按空格选择计损溢方式！");
    if (col != colQty)
        return TBillEntryOf::Hint(col, row);
    if (!HasLine(row) || Record(row - 1).MaterialCode.isEmpty() || StoreCode().isEmpty())
        return QString();
    return QStringLiteral("提示：库存数量为：") + FormatByPrecision(pkQuantity, Balance(row).qty);
}

QStringList TInDecreaseEntry::BatchChoices(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return {};
    const TsyStoreRecord &r = Record(row - 1);
    return GetStockBatches(StoreCode(), r.MaterialCode, g_bPositionManagement, r.PositionCode);
}

void TInDecreaseEntry::FillMaterial(int index, const TCailiaoInfo &material)
{
    TBillEntryOf::FillMaterial(index, material);
    Record(index).LatestPrice = material.zhjj;
    // Choosing a material starts the line as a loss, also when it replaces one already marked as a
    // gain; AfterMaterial shows the flag in the cell.
    Record(index).EnteredGain = false;
}

void TInDecreaseEntry::AfterMaterial(int row)
{
    SetCell(colDirection, row, Record(row - 1).EnteredGain ? kGain : kLoss);
}

bool TInDecreaseEntry::EditCell(int col, int row, const QString &text)
{
    if (col == colQty || col == colPrice || col == colAmount) {
        // A pasted negative figure is refused: the direction carries the sign.
        double value = 0;
        if (ParseNumber(text, value) && value < 0) {
            // The refused text stays visible and marked, and the early return keeps it from
            // reaching the base class.
            SetCell(col, row, text);
            SetInvalid(col, row, true);
            return false;
        }
    }
    if (col == colQty && HasLine(row) && !StoreCode().isEmpty()
        && !Record(row - 1).MaterialCode.isEmpty()) {
        const TsyStoreRecord &r = Record(row - 1);
        // Each quantity edit proposes the price anew and replaces what the price cell held. It is
        // written before the base class handles the quantity at the end of the method.
        SetCell(colPrice, row,
                FormatByPrecision(pkPrice, ProposedPrice(r, Balance(row).unitCost, r.LatestPrice)));
    }
    if (col == colAmount && HasLine(row)) {
        // The price follows the amount, by a quantity that is not zero.
        if (!TBillEntryOf::EditCell(col, row, text))
            return false;
        const double qty = CellNumber(ecQty, row);
        if (qty != 0) {
            // An amount of 10 over a quantity of 4 gives a price of 2.5. The base class has
            // already taken the amount, so the line is stored once more with the new price.
            SetCell(colPrice, row, FormatByPrecision(pkPrice, CellNumber(ecAmount, row) / qty));
            StoreLine(row);
        }
        return true;
    }
    return TBillEntryOf::EditCell(col, row, text);
}

void TInDecreaseEntry::StoreLine(int row)
{
    TBillEntryOf::StoreLine(row);
    TsyStoreRecord &r = Record(row - 1);
    // A line for the whole stock takes the whole stock amount.
    if (!Loading() && !r.MaterialCode.isEmpty() && !StoreCode().isEmpty() && r.StandardQty != 0) {
        const TStockBalance &stock = Balance(row);
        // Three pieces at 3.33 make 9.99; if the stock is 3 pieces worth 10.00, the line takes
        // 10.00 and leaves no 0.01 on an empty stock. While a bill loads this is skipped, so its
        // stored amount is not replaced by today's balance.
        if (stock.qty != 0 && OutStoreIsFullIssue(r.StandardQty, stock.qty)) {
            r.Amount = RoundByPrecision(pkAmount, stock.amount);
            SetCell(colAmount, row, FormatByPrecision(pkAmount, r.Amount));
        }
    }
    // The cells hold the figures positive; the line holds them signed.
    const double sign = r.EnteredGain ? 1 : -1;
    // Taking the absolute value first makes repeated storing harmless: a loss of 2 stays -2 and
    // does not flip back to 2.
    r.Qty = sign * std::abs(r.Qty);
    r.StandardQty = sign * std::abs(r.StandardQty);
    r.Amount = sign * std::abs(r.Amount);
    r.ComputeTaxFigures();
    // ComputeTaxFigures works on the signed figures. With two decimals, a loss of 2 for 10.00 at
    // 13 percent gives tax -1.30 and tax-included -11.30, which become 1.30 and 11.30 here; only
    // quantity and amount keep the sign.
    r.Tax = std::abs(r.Tax);
    r.TaxAmount = std::abs(r.TaxAmount);
    r.TaxUnitPrice = std::abs(r.TaxUnitPrice);
}

QString TInDecreaseEntry::LineCellText(int row, TEntryCell cell) const
{
    const TsyStoreRecord &r = Record(row - 1);
    switch (cell) {
    // A loaded gain shows as "盈余"; the line's direction stays its flag.
    case ecKindOwn: return r.EnteredGain ? QStringLiteral("盈余") : kLoss;
    default: return TBillEntryOf::LineCellText(row, cell);
    }
}

double TInDecreaseEntry::LineCellValue(int row, TEntryCell cell) const
{
    // The cells show the figures positive.
    return std::abs(TBillEntryOf::LineCellValue(row, cell));
}

bool TInDecreaseEntry::CheckOwnField(int field) const
{
    return field != fldType || TypeCode() >= 0;
}

QString TInDecreaseEntry::CheckLine(int row, int &col) const
{
    // A zero quantity would have no direction: the quantity check refuses it.
    return CheckLineCells(row, col,
                          {ecMaterial, ecUnit, ecPosition, ecKindOwn, ecQty, ecPrice, ecAmount});
}

QString TInDecreaseEntry::OwnCellMissing(int row) const
{
    return Cell(colDirection, row).isEmpty() ? QStringLiteral("方式不能为空") : QString();
}

void TInDecreaseEntry::CopyHeaderIntoLine(TBillLine &line) const
{
    auto &r = static_cast<TsyStoreRecord &>(line);
    r.TypeCode = TypeCode();
    // Trimmed as in TypeCode, so that the name and the code on the line come from the same text.
    r.TypeName = FieldText(fldType).trimmed();
}

int TInDecreaseEntry::SaveLines(QString &message)
{
    const int step = SaveInDecreaseBill(Bill, m_editing, m_editBillNo, LoadedLines());
    // A step of -1 leaves message untouched; any other step is turned into its text.
    if (step != -1)
        message = InDecreaseSaveMessage(step);
    return step;
}

bool TInDecreaseEntry::LoadLines(const QString &billNo)
{
    TsyStoreRecords lines;
    TBillRows stored;
    if (!LoadBillRecords(ProfitLossLoad(), g_sCurPeriod, billNo, lines, &stored))
        return false;
    // The bill is read into local variables first, so a failed load returns before the form is
    // cleared and leaves the current entry as it was.
    ClearForm();
    Bill.Records = std::move(lines);
    m_loadedLines = std::move(stored);
    for (int i = 0; i < LineCount(); ++i)
        Record(i).EnteredGain = Record(i).IsGain();
    const TsyStoreRecord &h = Record(0);
    if (!StoreRoomFixed())
        SetField(fldStoreRoom, h.StoreCode, h.StoreName);
    // The code goes in along with the name because TypeCode falls back on it: a type 9 that is not
    // in the list is still recognised by its code while the name stands.
    SetField(fldType, QString::number(h.TypeCode), InDecreaseTypeName(h.TypeCode));
    SetRemark(h.Remark);
    SetBillDateText(h.BillDate);
    SetMakerName(h.MakerName);
    return true;
}

TBillPrintGrids TInDecreaseEntry::PrintGrids() const
{
    return InDecreasePrintGrids(LinesWithHeader());
}
