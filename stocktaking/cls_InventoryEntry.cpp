/*
 * Runs the entry form of a stocktaking sheet on top of the general bill entry, adding the sheet's
 * columns, its price rules and its save and load. Cells and records are two views of a line: an
 * edit goes through the base class first, then the record's BaseUnitPrice is brought in step.
 * Prices are kept per base unit and multiplied by the unit's ratio for display, so a change of
 * unit starts from the same figure. LoadLines remembers the loaded lines and the maker, which a
 * later save of the edited sheet needs.
 */
#include "cls_InventoryEntry.h"

#include "fun_DatabaseFailure.h"
#include "fun_Inventory.h"
#include "fun_OutStoreRules.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// The order of the rows has to match the col constants: ArrangeColumnWidths takes everything
// before colQty as fixed and shares the rest among quantity, price and amount.
std::vector<TEntryColumn> InventoryGridColumns()
{
    return {
        {ecMaterial, QStringLiteral("货物名称"), eaLeft, 168, ekAny},
        {ecModelAndSize, QStringLiteral("规格型号"), eaLeft, 80, ekAny},
        {ecUnit, QStringLiteral("单位"), eaCentre, 50, ekNone},
        // Hidden, the position and the batch give their width to the name;
        // the batch's dates give theirs to quantity, price and amount.
        {ecPosition, QStringLiteral("仓位"), eaLeft, 60, ekAny, 0, 0},
        {ecBatch, QStringLiteral("批次"), eaLeft, 70, ekDigits, 0, 0},
        {ecProductionDate, QStringLiteral("生产日期"), eaLeft, 76, ekNone},
        {ecShelfLife, QStringLiteral("保质期"), eaRight, 50, ekNone},
        {ecQty, QStringLiteral("数量"), eaRight, 80, ekSignedNumber},
        {ecPrice, QStringLiteral("单价"), eaRight, 80, ekNumber},
        {ecAmount, QStringLiteral("金额"), eaRight, 100, ekSignedNumber},
    };
}

std::vector<TEntryField> InventoryFields()
{
    return {
        {QStringLiteral("edtdjh"), QStringLiteral("№："), elBillNo, 0, 2, 12,
         QStringLiteral("单据号不能为空")},
        {QStringLiteral("edtlsdmc"), QStringLiteral("仓库名称"), elStoreRoom, 1, 0, 0,
         QStringLiteral("仓库没填写")},
        {QStringLiteral("btnGjrq"), QStringLiteral("日期："), elDate, 0, 1, 0, QString()},
    };
}

// The price of a base unit a line proposes: its book unit price, else its
// latest purchase price; 0 without either.
double ProposedBasePrice(const TInventoryRecord &r)
{
    return r.BaseUnitPrice > 0       ? r.BaseUnitPrice
           : r.BookPurchasePrice > 0 ? r.BookPurchasePrice
                                     : 0;
}

} // namespace

TInventoryEntry::TInventoryEntry() : TBillEntryOf(InventoryGridColumns(), InventoryFields()) {}

// Production date and shelf life belong to a batch, so they go when batches are not kept. The base
// class decides about the other columns.
bool TInventoryEntry::ColumnHidden(int col) const
{
    if ((col == colProductionDate || col == colShelfLife) && !g_bBatchAccounting)
        return true;
    return TBillEntryOf::ColumnHidden(col);
}

void TInventoryEntry::ArrangeColumnWidths(std::vector<int> &widths) const
{
    // Widths count one grid line each.
    int rest = 0;
    // Starts from the full design width, 814 for the ten columns plus 10 grid lines, 824. A
    // negative width marks a hidden column and takes nothing off. With a name of 300,
    // specification 80 and unit 50 shown and the other four hidden, 824 - 301 - 81 - 51 leaves
    // 391. A third is 130, so quantity and price get 129 each and the amount 130, which also takes
    // up the remainder of the division.
    for (const TEntryColumn &c : Columns())
        rest += c.width + 1;
    for (int c = 0; c < colQty; ++c)
        if (widths[size_t(c)] >= 0)
            rest -= widths[size_t(c)] + 1;
    const int third = rest / 3;
    widths[colQty] = widths[colPrice] = third - 1;
    widths[colAmount] = rest - 2 * third - 1;
}

QString TInventoryEntry::Hint(int col, int row) const
{
    Q_UNUSED(row)
    return col == colUnit ? QStringLiteral("提示：按空格键选择相应的计量单位") : QString();
}

QStringList TInventoryEntry::BatchChoices(int row) const
{
    // Batches are looked up in one store, so without a store there is nothing to offer.
    if (!HasLine(row) || StoreCode().isEmpty())
        return {};
    const TInventoryRecord &r = Record(row - 1);
    return GetStockBatches(StoreCode(), r.MaterialCode, g_bPositionManagement, r.PositionCode);
}

bool TInventoryEntry::EditCell(int col, int row, const QString &text)
{
    // A price needs a quantity to go with it: typed on a line without one it
    // is not taken.
    if (col == colPrice && HasLine(row) && CellNumber(ecQty, row) == 0) {
        // Returning true treats the entry as dealt with: the price is dropped without an error and
        // the cell keeps its old text. A zero or text that is no number goes on to the base class.
        double typed = 0;
        if (ParseNumber(text.trimmed(), typed) && typed != 0)
            return true;
    }
    // Read before the base class changes the cell, as only an amount that really changed may set
    // the price. Confirming the old amount again would otherwise replace a typed price by the
    // rounded quotient.
    const QString before = Cell(colAmount, row);
    if (!TBillEntryOf::EditCell(col, row, text))
        return false;
    if (!HasLine(row))
        return true;
    TInventoryRecord &r = Record(row - 1);
    if (col == colAmount && !Cell(colAmount, row).isEmpty() && Cell(colAmount, row) != before) {
        // A typed amount sets the price; the quantity takes the amount's sign
        // (the base turned it already).
        const double qty = CellNumber(ecQty, row);
        // An amount of 10 for a quantity of 4 gives the price 2.5. For -10 and -4, or any mix of
        // signs, abs keeps the price positive; the sign lives in quantity and amount. A zero
        // quantity is left out, as it cannot divide.
        if (qty != 0) {
            SetCell(colPrice, row,
                    FormatByPrecision(pkPrice, std::abs(CellNumber(ecAmount, row) / qty)));
            StoreLine(row);
        }
    }
    // Brings the typed price back to one base unit: 24 for a unit holding 12 gives 2. It must
    // follow StoreLine above, so that UnitPrice is already the one worked out from the amount.
    if (col == colPrice || col == colAmount)
        r.BaseUnitPrice = r.UnitPrice / r.UnitRatio();
    return true;
}

void TInventoryEntry::ProposePrice(int row)
{
    if (!HasLine(row))
        return;
    TInventoryRecord &r = Record(row - 1);
    // The snapshot row is found by count date, store, position, material and batch together, so
    // the line must have these before the call. The line's batch number counts only when batches
    // are kept.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_zhjj, f_zmdj FROM %1 WHERE f_pdrq = ? AND "
                                         "f_ckbm = ? AND f_cwbm = ? AND f_clbm = ? AND f_pc = ?")
                              .arg(CurTable(QStringLiteral("pdxz"))),
                          {BillDate(), StoreCode(), r.PositionCode, r.MaterialCode,
                           g_bBatchAccounting ? r.BatchNo : QString()});
    const bool found = q.next();
    auto rounded = [](double v) { return FormatByPrecision(pkPrice, v).toDouble(); };
    // Both prices are set to 0 when no row is found, so a price of the material entered before
    // does not stay in the record. Rounding to the price precision makes the record hold the same
    // figure that the cell shows.
    r.BookPurchasePrice = found ? rounded(q.value(0).toDouble()) : 0;
    r.BaseUnitPrice = found ? rounded(q.value(1).toDouble()) : 0;
    if (ProposedBasePrice(r) > 0)
        PutProposedPrice(row, false);
}

void TInventoryEntry::PutProposedPrice(int row, bool onlyWithAmount)
{
    // Expects a row that has a line; both callers check it. With a base price of 2 and a ratio of
    // 12 the cell shows 24, and a quantity of 3 makes the amount 72. onlyWithAmount is set on a
    // change of unit, where an amount still empty stays empty; a new proposal fills it as soon as
    // there is a quantity.
    TInventoryRecord &r = Record(row - 1);
    SetCell(colPrice, row, FormatByPrecision(pkPrice, ProposedBasePrice(r) * r.UnitRatio()));
    if (!Cell(colQty, row).isEmpty() && (!onlyWithAmount || !Cell(colAmount, row).isEmpty()))
        SetCell(colAmount, row,
                FormatByPrecision(pkAmount, CellNumber(ecPrice, row) * CellNumber(ecQty, row)));
    StoreLine(row);
}

void TInventoryEntry::CycleSheetUnit(int row)
{
    if (!HasLine(row))
        return;
    TInventoryRecord &r = Record(row - 1);
    if (r.UnitChoice == 0)
        return;
    // Goes round 1, 2, 3 and back to 1, passing over a unit whose ratio is not above 0. With a
    // second ratio of 0 and a third of 24 it goes 1, 3, 1. From unit 3, or with no other unit, it
    // ends at 1.
    int next = 1;
    if (r.UnitChoice == 1)
        next = r.SecondRatio > 0 ? 2 : r.ThirdRatio > 0 ? 3 : 1;
    else if (r.UnitChoice == 2)
        next = r.ThirdRatio > 0 ? 3 : 1;
    r.UnitChoice = next;
    r.Unit = next == 2 ? r.SecondUnit : next == 3 ? r.ThirdUnit : r.BaseUnit;
    SetCell(colUnit, row, r.Unit);
    // Called after the choice is set, because it reads the line's ratio. The counted quantity is
    // not converted: 3 stays 3, now in the new unit, and price and amount follow.
    PutProposedPrice(row, true);
}

void TInventoryEntry::ShowBatchInfo(int row)
{
    if (!HasLine(row))
        return;
    TInventoryRecord &r = Record(row - 1);
    const std::optional<TBatchInfo> batch =
        ReadBatchInfo(StoreCode(), r.MaterialCode, r.PositionCode, r.BatchNo);
    // An unknown batch clears both fields, so the dates of the batch entered before do not stay
    // beside the new number.
    r.ProductionDate = batch ? batch->productionDate : QString();
    r.ShelfLife = batch ? batch->shelfLife : 0;
    SetCell(colProductionDate, row, LineCellText(row, ecProductionDate));
    SetCell(colShelfLife, row, LineCellText(row, ecShelfLife));
}

QString TInventoryEntry::LineCellText(int row, TEntryCell cell) const
{
    const TInventoryRecord &r = Record(row - 1);
    switch (cell) {
    case ecProductionDate:
        // 20240315 is shown as 2024.03.15; text of another length is shown as stored, since it
        // cannot be split into year, month and day.
        return r.ProductionDate.size() == 8
                   ? r.ProductionDate.left(4) + u'.' + r.ProductionDate.mid(4, 2) + u'.' +
                         r.ProductionDate.mid(6, 2)
                   : r.ProductionDate;
    case ecShelfLife:
        return r.ShelfLife == 0 ? QString() : QString::number(r.ShelfLife);
    case ecUnit:
        return r.Unit.isEmpty() ? r.BaseUnit : r.Unit;
    default:
        return TBillEntryOf::LineCellText(row, cell);
    }
}

QString TInventoryEntry::CheckLine(int row, int &col) const
{
    // The shown entry columns in order; n is the cell's place among the
    // shown columns.
    int n = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (ColumnHidden(c))
            continue;
        ++n;
        // Specification, unit and the batch's dates may stay empty. With position, batch and dates
        // hidden, an empty quantity in row 2 is reported as "第2行，第4列没填写", the fourth column the
        // operator sees, while col gets the real index for the cursor. The first gap ends the
        // search.
        const bool entered = c == colName || c == colPosition || c == colBatch || c == colQty ||
                             c == colPrice || c == colAmount;
        const QString text = c == colName ? Record(row - 1).MaterialName : Cell(c, row);
        if (entered && text.trimmed().isEmpty()) {
            col = c;
            return QStringLiteral("第%1行，第%2列没填写").arg(row).arg(n);
        }
    }
    return QString();
}

void TInventoryEntry::CopyHeaderIntoLine(TBillLine &line) const
{
    // The cast holds because this entry's lines are all TInventoryRecord. EntryDate repeats
    // BillDate, so BillDate must be in the line before this runs.
    auto &r = static_cast<TInventoryRecord &>(line);
    r.EntryDate = r.BillDate;
    // An edited sheet keeps the maker it was loaded with, whoever saves it now.
    if (m_editing && !m_loadedMaker.isEmpty()) {
        r.MakerCode = m_loadedMaker;
        r.MakerName = m_makerName;
    }
    if (r.UnitChoice == 0)
        r.Unit = r.BaseUnit;
}

TEntryTexts TInventoryEntry::Texts() const
{
    // One notice serves both a sheet that is missing and one the operator may not edit, as its
    // text names both cases. DescribeSaveFailure uses it again for a save refused because of the
    // maker.
    const TEntryNotice notFound{QStringLiteral("没有找到此盘点表或权限不够"), QStringLiteral("信息"),
                                Prompt::Icon::Information};
    TEntryTexts t;
    t.noLines = {QStringLiteral("你还没有录入数据"), QStringLiteral("警告"), Prompt::Icon::Warning};
    t.saveQuestion = {QStringLiteral("数据是否正确，保存否？"), QStringLiteral("提示"),
                      Prompt::Icon::Question};
    t.printAsksSaveQuestion = false;
    t.noLinesPreview = QStringLiteral("没有数据，无法预览");
    t.noLinesPrint = QStringLiteral("没有数据，无法打印");
    t.numberTaken = {QStringLiteral("单据号重复，不能保存，请填入其它单据号\n\n如需修改单据请点击"
                                    "\"修改\"按钮进行修改"),
                     QString(), Prompt::Icon::Information};
    t.editUnsaved = {QStringLiteral("请先保存您已输入的盘点货物"), QStringLiteral("警告"),
                     Prompt::Icon::Warning};
    t.editRefusesUnsaved = true;
    t.editRefused = notFound;
    t.editMissing = notFound;
    t.editFailed = {QStringLiteral("取盘点表时异常"), QStringLiteral("错误"), Prompt::Icon::Error};
    t.closeQuestion = {QStringLiteral("当前数据未保存，是否确认退出？"), QStringLiteral("退出？"),
                       Prompt::Icon::Question};
    t.dateTooEarly = {QStringLiteral("选择的日期小于当前期的最小日期！"), QStringLiteral("错误"),
                      Prompt::Icon::Error};
    return t;
}

namespace {
// The sheet's refusals, as SaveLines reports them.
enum { kSheetFailed, kSheetNumberInUse, kSheetNotMaker };

// A refusal of the save frame, told in its own words.
int Refusal(int step, QString &message)
{
    message = SaveRefusalMessage(step);
    return step;
}
} // namespace

int TInventoryEntry::SaveLines(QString &message)
{
    // Set beforehand as the message for the outcomes that bring no text of their own. -1 means
    // saved. The sheet's own codes are 0, 1 and 2, and the kStep codes must differ from them, as
    // DescribeSaveFailure tells them apart by the number alone.
    message = QStringLiteral("保存表时异常");
    switch (SaveInventory(Bill.Records, m_editing, m_editBillNo, LoadedLines())) {
    case TInventorySave::Saved: return -1;
    case TInventorySave::Gone: return kStepBillGone;
    case TInventorySave::NumberInUse: return kSheetNumberInUse;
    case TInventorySave::NotMaker: return kSheetNotMaker;
    case TInventorySave::PeriodChanged: return Refusal(kStepPeriodChanged, message);
    case TInventorySave::OutsidePeriod: return Refusal(kStepDateOutsidePeriod, message);
    case TInventorySave::Busy: return Refusal(kStepDatabaseBusy, message);
    case TInventorySave::TooWide:
        message = LastDatabaseFailure();
        return kStepValueTooWide;
    case TInventorySave::Failed: break;
    }
    return kSheetFailed;
}

void TInventoryEntry::DescribeSaveFailure(int step, TEntrySaveResult &r) const
{
    const TEntryTexts texts = Texts();
    switch (step) {
    case kSheetNumberInUse:
        r.status = TEntrySaveResult::Refused;
        r.Describe(texts.numberTaken);
        // Names the bill number as the field at fault, as another number is what lets the sheet be
        // saved.
        r.field = FieldOf(elBillNo);
        break;
    case kSheetNotMaker:
        r.status = TEntrySaveResult::Refused;
        r.Describe(texts.editRefused);
        break;
    default:
        r.icon = Prompt::Icon::Information;
        break;
    }
}

bool TInventoryEntry::LoadLines(const QString &billNo)
{
    // Read into locals first, so a failed load leaves the form with what it held. ClearForm has to
    // come before the lines are moved in, or it would empty them again.
    TInventoryRecords lines;
    TBillRows stored;
    if (!LoadInventory(g_sCurPeriod, billNo, lines, true, &stored))
        return false;
    ClearForm();
    Bill.Records = std::move(lines);
    m_loadedLines = std::move(stored);
    // Every line carries the sheet header, so the first one supplies it for the form; a successful
    // load must bring at least one line. With a fixed store room the field is left alone.
    const TInventoryRecord &h = Record(0);
    if (!StoreRoomFixed())
        SetField(fldStoreRoom, h.StoreCode, h.StoreName);
    SetRemark(h.Remark);
    SetBillDateText(h.BillDate);
    SetMakerName(h.MakerName);
    m_loadedMaker = h.MakerCode;
    return true;
}

TBillPrintGrids TInventoryEntry::PrintGrids() const
{
    return InventoryPrintGrids(LinesWithHeader());
}
