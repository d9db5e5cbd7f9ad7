/*
 * Applies the rules of a transfer between two places: which header choices may stand together,
 * what stock a line may take, which price and amount follow from it, and how the bill is saved and
 * loaded. The header lives in the entry's fields, and CopyHeaderIntoLine writes the transfer's
 * part of it into a line. LoadLines keeps the bill as saved in m_savedLines, so that Available and
 * CheckQtyCell count what it already issued as still available. SaveLines leaves the refused line
 * in m_refusedLine, which DescribeSaveFailure reads afterwards.
 */
#include "cls_MoveEntry.h"

#include "fun_BillLoad.h"
#include "fun_Public.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

const QString TMoveEntry::kStockRefused = QStringLiteral("该商品的当前库存数量低于出库数量，不能出库！");
const QString TMoveEntry::kNegativeStock = QStringLiteral("系统不允许负库存销售！");

namespace {

// The entries stand in the order of the column enum, so an index such as colQty must keep pointing
// at its own entry here.
std::vector<TEntryColumn> MoveGrid()
{
    return {
        {ecMaterial, QStringLiteral("货物名称"), eaLeft, 185, ekAny},
        {ecModelAndSize, QStringLiteral("规格型号"), eaLeft, 65, ekAny},
        {ecUnit, QStringLiteral("计量单位"), eaCentre, 59, ekNone},
        // Hidden, the batch's width goes to the name and the model and size.
        {ecBatch, QStringLiteral("批次"), eaLeft, 59, ekAny, 0, 1},
        {ecQty, QStringLiteral("数量"), eaRight, 82, ekSignedNumber},
        {ecPrice, QStringLiteral("单价"), eaRight, 82, ekNumber},
        {ecAmount, QStringLiteral("金额"), eaRight, 121, ekSignedNumber},
    };
}

// The entries stand in the order of the field enum. Each position also names the store room field
// it depends on, with the message for that field being empty.
std::vector<TEntryField> MoveFields()
{
    return {
        {QStringLiteral("edtdjh"), QStringLiteral("№："), elBillNo, 0, 2, 12,
         QStringLiteral("单据号不能为空")},
        {QStringLiteral("edtycck"), QStringLiteral("移出仓库"), elStoreRoom, 1, 0, 0,
         QStringLiteral("移出仓库编码和名称为空或不一致")},
        {QStringLiteral("edtyccw"), QStringLiteral("移出仓位"), elPosition, 1, 1, 0, QString(),
         TMoveEntry::fldOutStore, QStringLiteral("移出仓库不能为空")},
        {QStringLiteral("edtyrck"), QStringLiteral("移入仓库"), elStoreRoom, 2, 0, 0,
         QStringLiteral("移入仓库编码和名称为空或不一致")},
        {QStringLiteral("edtyrcw"), QStringLiteral("移入仓位"), elPosition, 2, 1, 0, QString(),
         TMoveEntry::fldInStore, QStringLiteral("移入仓库不能为空")},
        {QStringLiteral("btnDjrq"), QStringLiteral("日期："), elDate, 0, 1, 0, QString()},
    };
}

} // namespace

TMoveEntry::TMoveEntry() : TBillEntryOf(MoveGrid(), MoveFields()) {}

bool TMoveEntry::OnePlace() const
{
    // An empty issuing store room is no place yet, so a blank header does not count as a transfer
    // within one place.
    const QString out = FieldCode(fldOutStore);
    if (out.isEmpty() || out != FieldCode(fldInStore))
        return false;
    // With positions managed, store room 01 on both sides with positions A and B is two places.
    // With both positions still empty it is one.
    return !g_bPositionManagement || FieldCode(fldOutPosition) == FieldCode(fldInPosition);
}

QString TMoveEntry::HeaderChoiceRefusal(int field) const
{
    if (!OnePlace())
        return QString();
    // With positions managed, two positions of one store room may exchange
    // stock: the store rooms are compared when the positions are chosen.
    switch (field) {
    case fldOutStore:
        return g_bPositionManagement ? QString() : QStringLiteral("移出仓库和移入仓库不能相同！");
    case fldInStore:
        return g_bPositionManagement ? QString() : QStringLiteral("移入仓库和移出仓库不能相同！");
    case fldOutPosition:
        // Two positions not yet chosen compare as equal. An emptied position is therefore let
        // through here, and CheckBill refuses the pair at the save if it is still one place.
        return FieldCode(fldOutPosition).isEmpty() ? QString()
                                                   : QStringLiteral("移出仓位和移入仓位不能相同！");
    case fldInPosition:
        return FieldCode(fldInPosition).isEmpty() ? QString()
                                                  : QStringLiteral("移入仓位和移出仓位不能相同！");
    default: return QString();
    }
}

TStockBalance TMoveEntry::Available(int row) const
{
    const TmoveStoreRecord &r = Record(row - 1);
    // Without batch accounting neither lookup below gets the batch number that a line may still
    // carry.
    const QString batch = g_bBatchAccounting ? r.BatchNo : QString();
    // This is a copy, so adding stock back below leaves the balance that StockBalance returns as
    // it was.
    TStockBalance b = StockBalance(StoreCode(), r.MaterialCode, batch);
    const auto [qty, amount] = MoveIssuedFrom(m_savedLines, StoreCode(), r.MaterialCode, batch);
    if (qty != 0) {
        // What the bill issued comes back at the cost it went out at.
        b.qty += qty;
        b.amount += amount;
        // The unit cost is averaged anew: a balance of 6 worth 60 and an issue of 4 worth 44 give
        // 10 worth 104, so 10.4 each. A quantity of zero gives a cost of 0 instead of a division
        // by zero.
        b.unitCost = b.qty != 0 ? RoundByPrecision(pkPrice, b.amount / b.qty) : 0;
    }
    return b;
}

QString TMoveEntry::Hint(int col, int row) const
{
    if (col != colQty)
        return TBillEntryOf::Hint(col, row);
    if (!HasLine(row) || Record(row - 1).MaterialCode.isEmpty() || StoreCode().isEmpty())
        return QString();
    const TmoveStoreRecord &r = Record(row - 1);
    // The stock is kept in the base unit and shown in the line's unit: 120 with a ratio of 12
    // reads as 10. A ratio of 0 shows 0.
    const double ratio = r.UnitRatio();
    return QStringLiteral("提示：库存数量为：") +
           FormatByPrecision(pkQuantity, ratio != 0 ? Available(row).qty / ratio : 0) + r.Unit +
           QStringLiteral("\n当前录入的标准数量为：") + FormatByPrecision(pkQuantity, r.StandardQty) +
           r.BaseUnit;
}

QStringList TMoveEntry::BatchChoices(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return {};
    return GetStockBatches(StoreCode(), Record(row - 1).MaterialCode, g_bPositionManagement,
                           FieldCode(fldOutPosition));
}

QString TMoveEntry::CheckQtyCell(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return QString();
    // The save's rule, for this one line, before the save checks it locked.
    TmoveStoreRecord line = Record(row - 1);
    // The header goes into a copy, so the check sees the line with the bill's places while the
    // line in the bill stays unchanged.
    CopyHeader(line);
    // A negative result means that no line is over the stock. Since only this line is passed, two
    // lines that together exceed the stock are not noticed here.
    return FirstMoveLineOverStock(m_savedLines, {BillRow(MoveColumns(), line)}) >= 0
               ? kStockRefused
               : QString();
}

void TMoveEntry::FillMaterial(int index, const TCailiaoInfo &material)
{
    TBillEntryOf::FillMaterial(index, material);
    // Kept on the line because EditCell falls back on it when the stock gives no price.
    Record(index).LatestPrice = material.zhjj;
}

bool TMoveEntry::EditCell(int col, int row, const QString &text)
{
    // A quantity proposes the price of the issuing store room's stock (the
    // latest price without one) before the amount follows it.
    if (col == colQty && HasLine(row) && !StoreCode().isEmpty()
        && !Record(row - 1).MaterialCode.isEmpty()) {
        const TmoveStoreRecord &r = Record(row - 1);
        // The price cell is written before the base takes the quantity, because the amount is
        // worked out from it there. Each accepted entry of a quantity thus replaces a price typed
        // earlier.
        SetCell(colPrice, row,
                FormatByPrecision(pkPrice, ProposedPrice(r, Available(row).unitCost, r.LatestPrice)));
    }
    return TBillEntryOf::EditCell(col, row, text);
}

void TMoveEntry::StoreLine(int row)
{
    TBillEntryOf::StoreLine(row);
    TmoveStoreRecord &r = Record(row - 1);
    // While a bill is being loaded, its lines keep the amounts they were saved with.
    if (Loading() || r.MaterialCode.isEmpty() || StoreCode().isEmpty() || r.StandardQty == 0)
        return;
    // A line for the whole stock takes the whole stock amount, so that the
    // store room's value goes to zero with its quantity.
    const TStockBalance stock = Available(row);
    if (stock.qty != 0 && OutStoreIsFullIssue(r.StandardQty, stock.qty)) {
        // With a stock of 3 worth 10.00, a price of 3.33 would give 9.99 and leave 0.01 behind
        // without any quantity. The line takes 10.00 instead.
        r.Amount = RoundByPrecision(pkAmount, stock.amount);
        // The tax figures are worked out again because the amount has just been replaced.
        r.ComputeTaxFigures();
        SetCell(colAmount, row, FormatByPrecision(pkAmount, r.Amount));
    }
}

QString TMoveEntry::CheckLine(int row, int &col) const
{
    return CheckLineCells(row, col, {ecMaterial, ecUnit, ecQty, ecPrice, ecAmount});
}

TEntrySaveResult TMoveEntry::CheckBill()
{
    TEntrySaveResult r;
    // This repeats the header's rule for the whole bill, and here two empty positions in one store
    // room are refused too.
    if (OnePlace()) {
        r.status = TEntrySaveResult::Refused;
        r.message = g_bPositionManagement ? QStringLiteral("移出仓位和移入仓位不能相同！")
                                          : QStringLiteral("移出仓库和移入仓库不能相同！");
        r.field = g_bPositionManagement ? fldOutPosition : fldOutStore;
    }
    // The stock is checked by the save, inside its transaction.
    return r;
}

void TMoveEntry::CopyHeaderIntoLine(TBillLine &line) const
{
    auto &r = static_cast<TmoveStoreRecord &>(line);
    // Positions are blanked when they are not managed, so no leftover code reaches the saved line.
    const bool positions = g_bPositionManagement;
    r.PositionCode = positions ? FieldCode(fldOutPosition) : QString();
    r.InStoreCode = FieldCode(fldInStore);
    r.InStoreName = FieldText(fldInStore);
    r.InPositionCode = positions ? FieldCode(fldInPosition) : QString();
}

int TMoveEntry::SaveLines(QString &message)
{
    // Reset first, so that a line refused by an earlier attempt is not reported for this one.
    m_refusedLine = -1;
    const int step = SaveMoveBill(Bill, m_editing, m_editBillNo, &m_refusedLine, LoadedLines());
    // A step of -1 is success and leaves the message alone. A stock shortage has its own text, and
    // the other steps get theirs from MoveSaveMessage.
    if (step != -1)
        message = step == kStepStockShort ? kNegativeStock : MoveSaveMessage(step);
    return step;
}

void TMoveEntry::DescribeSaveFailure(int step, TEntrySaveResult &r) const
{
    DescribeStockRefusal(step, m_refusedLine, colQty, r);
}

bool TMoveEntry::LoadLines(const QString &billNo)
{
    // The bill is read into locals first, so a failed load leaves the form as it was.
    TmoveStoreRecords lines;
    TBillRows stored;
    if (!LoadBillRecords(MoveLoad(), g_sCurPeriod, billNo, lines, &stored))
        return false;
    ClearForm();
    Bill.Records = std::move(lines);
    m_loadedLines = std::move(stored);
    // What the saved bill issued is available to it again while it is edited.
    m_savedLines = BillRows(MoveColumns(), Bill.Records);
    // The header is repeated on the lines, so the first one supplies it. A fixed store room is not
    // replaced by the bill's.
    const TmoveStoreRecord &h = Record(0);
    if (!StoreRoomFixed())
        SetField(fldOutStore, h.StoreCode, h.StoreName);
    SetField(fldOutPosition, h.PositionCode, h.PositionCode);
    SetField(fldInStore, h.InStoreCode, h.InStoreName);
    SetField(fldInPosition, h.InPositionCode, h.InPositionCode);
    SetRemark(h.Remark);
    SetBillDateText(h.BillDate);
    SetMakerName(h.MakerName);
    return true;
}

void TMoveEntry::ClearOwnHeader()
{
    // Otherwise the next bill would still count the stock issued by the one edited before it as
    // available.
    m_savedLines.clear();
}

TBillPrintGrids TMoveEntry::PrintGrids() const
{
    return MovePrintGrids(LinesWithHeader());
}
