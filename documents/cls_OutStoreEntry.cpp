/*
 * Applies the rules of a stock-out bill: a line is priced and costed from the stock balance of its
 * material and batch in the bill's store room. EditCell lets the base store the typed text, then
 * has the stock rules work on the stored line and writes the results back into the cells.
 * LoadLines hands the saved bill to m_stock, which credits its quantities while it is edited,
 * until ClearOwnHeader makes m_stock forget it. SaveLines records the refused line, and
 * DescribeSaveFailure turns it into a place in the grid.
 */
#include "cls_OutStoreEntry.h"

#include "PrintData.h"
#include "fun_BillLoad.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>

const QString TOutStoreEntry::kStockRefused =
    QStringLiteral("该商品的当前库存数量低于出库数量，不能出库！");
const QString TOutStoreEntry::kNegativeStock = QStringLiteral("系统不允许负库存销售！");
// Worded as a question because ExpiryNotice only returns it: the decision lies with the operator.
const QString TOutStoreEntry::kExpired = QStringLiteral("该材料已过期,你想领用吗？");

namespace {

// The entries stand in the order of the column enum. The position is a column here, so each line
// can be issued from a different one.
std::vector<TEntryColumn> OutStoreColumnsOfGrid()
{
    return {
        {ecMaterial, QStringLiteral("货物名称"), eaLeft, 168, ekAny},
        {ecModelAndSize, QStringLiteral("规格型号"), eaLeft, 67, ekAny},
        {ecUnit, QStringLiteral("计量单位"), eaCentre, 59, ekNone},
        // Hidden, the position's and the batch's widths go to the name and
        // the model and size.
        {ecPosition, QStringLiteral("仓位"), eaLeft, 66, ekAny, 0, 1},
        {ecBatch, QStringLiteral("批次"), eaLeft, 70, ekAny, 0, 1},
        {ecQty, QStringLiteral("数量"), eaRight, 79, ekSignedNumber},
        {ecPrice, QStringLiteral("单价"), eaRight, 79, ekNumber},
        {ecAmount, QStringLiteral("金额"), eaRight, 109, ekSignedNumber},
    };
}

// The entries stand in the order of the field enum, which the fld indexes used throughout this
// class depend on.
std::vector<TEntryField> OutStoreFields()
{
    return {
        {QStringLiteral("edtdjh"), QStringLiteral("№："), elBillNo, 0, 2, 12,
         QStringLiteral("单据号不能为空")},
        {QStringLiteral("edtlybm"), QStringLiteral("提货部门"), elDepartment, 0, 0, 0,
         QStringLiteral("部门编码和名称为空或不一致")},
        {QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), elStoreRoom, 1, 0, 0,
         QStringLiteral("仓库编码和名称为空或不一致")},
        {QStringLiteral("edtcly"), QStringLiteral("业务员"), elKeeper, 1, 1, 0,
         QStringLiteral("业务员编码和名称为空或不一致")},
        {QStringLiteral("edtcklx"), QStringLiteral("出库类型"), elType, 2, 0, 0,
         QStringLiteral("出库类型编码和名称为空或不一致")},
        {QStringLiteral("btnDjrq"), QStringLiteral("日期："), elDate, 0, 1, 0, QString()},
    };
}

} // namespace

TOutStoreEntry::TOutStoreEntry() : TBillEntryOf(OutStoreColumnsOfGrid(), OutStoreFields()) {}

QList<QPair<QString, int>> TOutStoreEntry::ReadTypes() const
{
    QList<QPair<QString, int>> types;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_cklxmc, f_cklxbm FROM %1 ORDER BY f_cklxbm")
                              .arg(CurTable(QStringLiteral("cklxda"))));
    // The name comes first and the numeric code second in each pair, in the order of the codes.
    while (q.next())
        types.append({q.value(0).toString(), q.value(1).toInt()});
    return types;
}

const TStockBalance &TOutStoreEntry::Balance(int row) const
{
    // Rows count from 1 and records from 0. The caller must have made sure that the row has a
    // line.
    return StockBalance(StoreCode(), Record(row - 1).MaterialCode, Record(row - 1).BatchNo);
}

QString TOutStoreEntry::Hint(int col, int row) const
{
    if (col != colQty)
        return TBillEntryOf::Hint(col, row);
    if (!HasLine(row) || Record(row - 1).MaterialCode.isEmpty() || StoreCode().isEmpty())
        return QString();
    // The figure is the balance by itself. EditCell works with the balance after crediting what
    // the edited bill issued.
    return QStringLiteral("库存数量为：") + FormatByPrecision(pkQuantity, Balance(row).qty);
}

QStringList TOutStoreEntry::BatchChoices(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return {};
    const ToutStoreRecord &r = Record(row - 1);
    // The position comes from the line, so two lines of one material can be offered different
    // batches.
    return GetStockBatches(StoreCode(), r.MaterialCode, g_bPositionManagement, r.PositionCode);
}

QString TOutStoreEntry::CheckQtyCell(int row) const
{
    // A row without a line has nothing to refuse. For the others m_stock decides, with an edited
    // bill's own issue taken into account.
    if (!HasLine(row) || m_stock.LineFits(StoreCode(), Record(row - 1)))
        return QString();
    return kStockRefused;
}

bool TOutStoreEntry::EditCell(int col, int row, const QString &text)
{
    // The base goes first because the pricing below reads the quantity or price from the stored
    // line. Refused text stops here with nothing repriced.
    if (!TBillEntryOf::EditCell(col, row, text))
        return false;
    // The entry itself was accepted, so this is still a success. There is just no stock to price
    // it from.
    if ((col != colQty && col != colPrice) || !HasLine(row) || StoreCode().isEmpty())
        return true;
    ToutStoreRecord &r = Record(row - 1);
    if (r.MaterialCode.isEmpty())
        return true;
    const TStockBalance stock = m_stock.Credited(StoreCode(), r, Balance(row));
    // A quantity sets both price and cost, while a typed price stands and only the cost is worked
    // out.
    if (col == colQty)
        PriceOutStoreLine(r, stock);
    else
        CostOutStoreLine(r, stock);
    // The cells show what the line holds.
    if (col == colQty)
        SetCell(colPrice, row, FormatByPrecision(pkPrice, r.UnitPrice));
    // The amount follows either entry. The price cell is rewritten after a quantity only, so a
    // price just typed is not replaced.
    SetCell(colAmount, row, FormatByPrecision(pkAmount, r.Amount));
    return true;
}

QString TOutStoreEntry::ExpiryNotice(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return QString();
    const ToutStoreRecord &r = Record(row - 1);
    if (r.MaterialCode.isEmpty())
        return QString();
    // The batch is read from the grid cell and not from the record, so the notice concerns what
    // the operator sees in the row.
    const std::optional<TBatchInfo> batch =
        ReadBatchInfo(StoreCode(), r.MaterialCode, r.PositionCode, Cell(colBatch, row));
    // The server's time decides, so a workstation with a wrong clock gives the same answer. A
    // batch without stored information gives no notice.
    return batch && IsBatchExpired(*batch, GetServerNow()) ? kExpired : QString();
}

void TOutStoreEntry::FillMaterial(int index, const TCailiaoInfo &material)
{
    TBillEntryOf::FillMaterial(index, material);
    // Set after the base call, so that filling the line cannot overwrite it.
    Record(index).LatestPrice = material.zhjj;
}

bool TOutStoreEntry::CheckOwnField(int field) const
{
    if (field != fldType)
        return true;
    // Code and name are checked together, because a typed type is not looked up on entry. An empty
    // code becomes 0.
    return CheckOutType(FieldCode(fldType).toInt(), FieldText(fldType));
}

QString TOutStoreEntry::CheckLine(int row, int &col) const
{
    // The position is among the cells checked, the batch is not.
    return CheckLineCells(row, col, {ecMaterial, ecUnit, ecPosition, ecQty, ecPrice, ecAmount});
}

void TOutStoreEntry::CopyHeaderIntoLine(TBillLine &line) const
{
    auto &r = static_cast<ToutStoreRecord &>(line);
    r.StoreName = FieldText(fldStoreRoom);
    r.DepartmentCode = FieldCode(fldDepartment);
    r.DepartmentName = FieldText(fldDepartment);
    r.KeeperCode = FieldCode(fldKeeper);
    r.KeeperName = FieldText(fldKeeper);
    r.OutTypeCode = FieldCode(fldType).toInt();
    r.OutTypeName = FieldText(fldType);
}

int TOutStoreEntry::SaveLines(QString &message)
{
    // The stock is checked by the save, inside its transaction.
    m_refusedLine = -1;
    const int step = SaveOutStoreBill(Bill, m_editing, m_editBillNo, &m_refusedLine, LoadedLines());
    if (step != -1)
        message = step == kStepStockShort ? kNegativeStock : OutStoreSaveMessage(step);
    return step;
}

void TOutStoreEntry::DescribeSaveFailure(int step, TEntrySaveResult &r) const
{
    DescribeStockRefusal(step, m_refusedLine, colQty, r);
}

bool TOutStoreEntry::LoadLines(const QString &billNo)
{
    ToutStoreRecords lines;
    TBillRows stored;
    if (!LoadBillRecords(OutStoreLoad(), g_sCurPeriod, billNo, lines, &stored))
        return false;
    // Clearing comes after a successful read, so a failed load keeps the form, and before
    // SetEditedBill, whose effect ClearOwnHeader undoes.
    ClearForm();
    Bill.Records = std::move(lines);
    m_loadedLines = std::move(stored);
    // The saved quantity is kept separately, since StandardQty changes as the line is edited.
    for (int i = 0; i < LineCount(); ++i)
        Record(i).QtyBeforeEdit = Record(i).StandardQty;
    // What the saved bill issued is available to it again while it is edited.
    m_stock.SetEditedBill(Bill.Records);
    // The header is repeated on the lines, so the first one supplies it.
    const ToutStoreRecord &h = Record(0);
    SetField(fldDepartment, h.DepartmentCode, h.DepartmentName);
    if (!StoreRoomFixed())
        SetField(fldStoreRoom, h.StoreCode, h.StoreName);
    SetField(fldKeeper, h.KeeperCode, h.KeeperName);
    SetField(fldType, QString::number(h.OutTypeCode), h.OutTypeName);
    SetRemark(h.Remark);
    SetBillDateText(h.BillDate);
    SetMakerName(h.MakerName);
    return true;
}

void TOutStoreEntry::ClearOwnHeader()
{
    // Otherwise the next bill would be credited with stock that this one had issued.
    m_stock.ForgetEditedBill();
}

TBillPrintGrids TOutStoreEntry::PrintGrids() const
{
    return OutStorePrintGrids(LinesWithHeader());
}
