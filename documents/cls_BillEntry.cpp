/*
 * Keeps one bill while it is entered or edited: header codes and texts by field, grid texts by row
 * and column, and the lines behind the grid. EditCell formats a typed text, works out dependent
 * cells and passes the figures through StoreLine into the line; a material chosen in SetMaterial
 * ends in StoreLine too. Save checks header, lines and bill in that order, copies the header into
 * the lines and calls SaveLines; BeginNextBill relies on what a successful Save left behind. Grid
 * row 0 has no line, so grid row n belongs to line n - 1.
 */
#include "cls_BillEntry.h"

#include "fun_DatabaseFailure.h"

#include "PrintData.h"
#include "cls_DataSet.h"
#include "fun_BillCounter.h"
#include "fun_BillSave.h"
#include "fun_CurrentPeriod.h"
#include "fun_Public.h"
#include "fun_SearchPublic.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <algorithm>

const QString TBillEntry::kBadNumber = QStringLiteral("输入的数值无效，请重新输入！");

namespace {

// The position in these three tables is the value of m_inputMode, so they must keep the same order
// and length. The keys are also what WriteInputMode stores: after a renamed key,
// ReadInputModeSetting would fall back to mode 0 for a setting saved earlier.
const char *const kModeKeys[] = {"bm", "mc", "hh", "tm"};
const char *const kModeCaptions[] = {"编码", "名称", "货号", "条码"};
const char *const kMaterialCaptions[] = {"货物名称（编码）", "货物名称", "货物名称（货号）",
                                         "货物名称（条码）"};

// Packs a cell position into one number: column 2 of row 3 gives 3 * 65536 + 2 = 196610. InsertRow
// and DeleteRow shift a mark by one row by adding or subtracting 65536, so the column must stay
// below that value.
qint64 CellKey(int col, int row)
{
    return (qint64(row) << 16) | col;
}

QString Qty(double v)
{
    return FormatByPrecision(pkQuantity, v);
}

} // namespace

TBillEntry::TBillEntry(std::vector<TEntryColumn> columns, std::vector<TEntryField> fields)
    : m_columns(std::move(columns)), m_fields(std::move(fields))
{
    m_codes.resize(qsizetype(m_fields.size()));
    m_texts.resize(qsizetype(m_fields.size()));
    m_makerName = g_sOperatorName;
    m_period = g_sCurPeriod;
}

TBillEntry::~TBillEntry() = default;

// --- Description ----------------------------------------------------------

int TBillEntry::ColumnOf(TEntryCell cell) const
{
    // Gives -1 when the bill has no such column. Cell answers that index with empty text and
    // SetCell ignores it, so callers pass the result on without a test.
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[size_t(i)].cell == cell)
            return i;
    return -1;
}

int TBillEntry::FirstField() const
{
    const int department = FieldOf(elDepartment);
    return department >= 0 ? department : FieldOf(elStoreRoom);
}

bool TBillEntry::FieldHidden(int field) const
{
    return field >= 0 && field < int(m_fields.size())
           && m_fields[size_t(field)].lookup == elPosition && !g_bPositionManagement;
}

QString TBillEntry::HeaderChoiceRefusal(int field) const
{
    Q_UNUSED(field)
    return QString();
}

bool TBillEntry::SpaceInOwnCell(int col, int row)
{
    Q_UNUSED(col)
    Q_UNUSED(row)
    return false;
}

int TBillEntry::FieldOf(TEntryLookup lookup) const
{
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[size_t(i)].lookup == lookup)
            return i;
    return -1;
}

bool TBillEntry::ColumnHidden(int col) const
{
    if (col < 0 || col >= ColumnCount())
        return true;
    switch (m_columns[size_t(col)].cell) {
    case ecBatch: return !g_bBatchAccounting;
    case ecPosition: return !g_bPositionManagement;
    default: return false;
    }
}

// Steps over hidden columns and the model-and-size column, whose text comes from the material.
// When nothing is left in that direction the starting column comes back. direction must not be 0,
// or the loop would never leave a hidden column.
int TBillEntry::NextColumn(int col, int direction) const
{
    for (int c = col + direction; c >= 0 && c < ColumnCount(); c += direction)
        if (!ColumnHidden(c) && m_columns[size_t(c)].cell != ecModelAndSize)
            return c;
    return col;
}

int TBillEntry::LastVisibleColumn() const
{
    for (int c = ColumnCount() - 1; c > 0; --c)
        if (!ColumnHidden(c))
            return c;
    return 0;
}

// --- Header ---------------------------------------------------------------

void TBillEntry::SetField(int field, const QString &code, const QString &text)
{
    if (field < 0 || field >= m_codes.size())
        return;
    m_codes[field] = code;
    m_texts[field] = text;
}

void TBillEntry::SetFieldText(int field, const QString &text)
{
    if (field >= 0 && field < m_texts.size())
        m_texts[field] = text;
}

QString TBillEntry::BillNo() const
{
    return FieldText(FieldOf(elBillNo));
}

void TBillEntry::SetBillNo(const QString &billNo)
{
    SetFieldText(FieldOf(elBillNo), billNo);
}

// The stored remark holds no ASCII comma or apostrophe, since each becomes its full-width form.
// CopyHeader applies this to the lines only; m_remark keeps what was typed.
QString TBillEntry::StoredRemark(const QString &remark)
{
    QString r = remark.trimmed();
    r.replace(u',', QStringLiteral("，")).replace(u'\'', QStringLiteral("＇"));
    return r;
}

void TBillEntry::FixOperatorStoreRoom()
{
    QString name;
    const QString code = GetOperatorStoreRoom(g_sOperatorCode, &name);
    if (code.isEmpty())
        return;
    SetField(FieldOf(elStoreRoom), code, name);
    m_storeFixed = true;
}

QString TBillEntry::StoreCode() const
{
    return FieldCode(FieldOf(elStoreRoom));
}

QString TBillEntry::StoreText() const
{
    return FieldText(FieldOf(elStoreRoom));
}

void TBillEntry::SetSupplier(const TGYSInfo &supplier)
{
    SetField(FieldOf(elSupplier), supplier.gysbm, supplier.gysmc);
}

QString TBillEntry::TypeName(int code) const
{
    for (const auto &[name, c] : ReadTypes())
        if (c == code)
            return name;
    return QString();
}

// Both dates are compared as yyyyMMdd texts, whose text order is also date order. Only the start
// of the period is tested here; the save can still answer with kStepDateOutsidePeriod. A refused
// date leaves m_billDate unchanged.
bool TBillEntry::SetBillDate(const QDate &date)
{
    const QString text = date.toString(QStringLiteral("yyyyMMdd"));
    if (!date.isValid() || text < GetPeriodStartText(g_sCurPeriod))
        return false;
    m_billDate = text;
    return true;
}

void TBillEntry::SetInitialDate()
{
    m_billDate = std::max(GetPeriodStartDate(), GetServerNow().date())
                     .toString(QStringLiteral("yyyyMMdd"));
    // FollowPeriod compares the two to see whether the date is still the proposed one.
    m_proposedDate = m_billDate;
}

void TBillEntry::ProposeNewBill()
{
    SetInitialDate();
    SetProposedBillNo(ProposeBillNo());
}

bool TBillEntry::FollowPeriod()
{
    if (m_period == g_sCurPeriod)
        return false;
    // Both steps come before the test for editing, so an edited bill also drops balances read
    // under the old period. The period it was loaded from is kept apart in m_editPeriod.
    m_period = g_sCurPeriod;
    m_stockBalances.clear();
    if (m_editing)
        return false;
    // A proposed number may be another bill's in the new period, and stays
    // the program's to change; a date stays once lines were entered under it,
    // since the save tells the operator when it lies outside the period.
    const QString date = m_billDate, billNo = BillNo();
    if (m_billDate == m_proposedDate && LineCount() == 0)
        SetInitialDate();
    if (billNo == m_proposedBillNo)
        SetProposedBillNo(ProposeBillNo());
    return m_billDate != date || BillNo() != billNo;
}

void TBillEntry::SetProposedBillNo(const QString &billNo)
{
    m_proposedBillNo = billNo;
    SetBillNo(billNo);
}

// --- Numbering and modes ----------------------------------------------------

QString TBillEntry::ProposeBillNo() const
{
    // Edition 1 takes its number from the bill counter; other editions go one past the highest
    // number GetMaxBillNo reports.
    if (g_iEdition == 1)
        return CounterBillNo(CounterKind(), TableSuffix());
    const QString max = GetMaxBillNo(TableSuffix());
    return max.isEmpty() ? QStringLiteral("00000001") : IncBillNo(max);
}

QString TBillEntry::ReadCounter() const
{
    QString counter;
    ReadBillCounter(CounterKind(), counter);
    return counter;
}

QString TBillEntry::NextEditProposal() const
{
    if (m_editBillNo.isEmpty())
        return QString();
    // Adds one and pads back to the old width: 00000099 has eight characters, so 100 becomes
    // 00000100. A number with letters does not parse and gives no proposal.
    bool ok = false;
    const qlonglong n = m_editBillNo.toLongLong(&ok);
    return ok ? PadZero(int(m_editBillNo.size()), QString::number(n + 1)) : QString();
}

void TBillEntry::ReadInputModeSetting()
{
    const QString mode = ReadInputMode(InputModeKey());
    m_inputMode = 0;
    for (int i = 0; i < 4; ++i)
        if (mode == QLatin1String(kModeKeys[i]))
            m_inputMode = i;
}

void TBillEntry::CycleInputMode()
{
    m_inputMode = (m_inputMode + 1) % 4;
    WriteInputMode(InputModeKey(), QLatin1String(kModeKeys[m_inputMode]));
}

QString TBillEntry::InputModeCaption() const
{
    return QString::fromUtf8(kModeCaptions[m_inputMode]);
}

QString TBillEntry::MaterialColumnCaption() const
{
    return QString::fromUtf8(kMaterialCaptions[m_inputMode]);
}

// --- Cells ------------------------------------------------------------------

QStringList &TBillEntry::RowCells(int row)
{
    // Grows the grid up to this row and the row up to the column count, so the caller may index
    // any column. The reference is good only until m_cells changes again.
    while (m_cells.size() <= row)
        m_cells.append(TGridRow());
    QStringList &cells = m_cells[row].texts;
    while (cells.size() < ColumnCount())
        cells.append(QString());
    return cells;
}

QString TBillEntry::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || row >= m_cells.size())
        return QString();
    return m_cells.at(row).texts.value(col);
}

void TBillEntry::SetCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColumnCount() || row < 1)
        return;
    RowCells(row)[col] = text;
    // The held number belonged to the old text. If it stayed, CellNumber would go on returning it
    // and the new text would not count.
    m_cells[row].held.remove(col);
}

bool TBillEntry::ParseNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Prefers the number held since loading, which may have more digits than the cell shows, and
// otherwise reads the text. A missing column, blank text and unreadable text all count as 0.
double TBillEntry::CellNumber(TEntryCell cell, int row) const
{
    const int col = ColumnOf(cell);
    if (row >= 0 && row < m_cells.size())
        if (const auto held = m_cells.at(row).held.constFind(col);
            held != m_cells.at(row).held.cend())
            return *held;
    double v = 0;
    return ParseNumber(Cell(cell, row), v) ? v : 0;
}

void TBillEntry::SetInvalid(int col, int row, bool invalid)
{
    if (invalid)
        m_invalid.insert(CellKey(col, row));
    else
        m_invalid.remove(CellKey(col, row));
}

bool TBillEntry::CellValid(int col, int row) const
{
    return !m_invalid.contains(CellKey(col, row));
}

QString TBillEntry::LeaveCellMessage(int col, int row) const
{
    return CellValid(col, row) ? QString() : kBadNumber;
}

// False means the text was refused as a value and the cell is marked, which stops Save. Lookup
// columns, unknown columns and rows below 1 return true with nothing changed.
bool TBillEntry::EditCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColumnCount() || row < 1)
        return true;
    const int qtyCol = ColumnOf(ecQty), priceCol = ColumnOf(ecPrice), amountCol = ColumnOf(ecAmount);
    const TEntryCell cell = m_columns[size_t(col)].cell;
    double value = 0;
    const QString trimmed = text.trimmed();
    bool ok = true;
    switch (cell) {
    case ecMaterial:
    case ecModelAndSize:
    case ecPosition:
        // The typed text is a lookup's text; the cell changes with the choice.
        return true;
    case ecUnit:
        break;
    case ecQty:
        ok = ParseNumber(trimmed, value);
        if (!ok)
            break;
        SetCell(col, row, trimmed.isEmpty() ? QString() : Qty(value));
        // Without a price the amount is left alone, so an amount typed first survives the
        // quantity. With one, the product uses the cells as just formatted: 3 at 2.5 gives 7.5.
        if (!Cell(priceCol, row).isEmpty())
            SetCell(amountCol, row,
                    FormatByPrecision(pkAmount, CellNumber(ecPrice, row) * CellNumber(ecQty, row)));
        break;
    case ecPrice:
        ok = ParseNumber(trimmed, value);
        if (!ok)
            break;
        SetCell(col, row, trimmed.isEmpty() ? QString() : FormatByPrecision(pkPrice, value));
        // Recomputed even when the price was cleared: the price then counts as 0, and the amount
        // becomes 0 too.
        SetCell(amountCol, row,
                FormatByPrecision(pkAmount, CellNumber(ecPrice, row) * CellNumber(ecQty, row)));
        break;
    case ecAmount: {
        ok = ParseNumber(trimmed, value);
        if (!ok)
            break;
        SetCell(col, row, trimmed.isEmpty() ? QString() : FormatByPrecision(pkAmount, value));
        const double amount = CellNumber(ecAmount, row);
        const double qty = CellNumber(ecQty, row);
        // A negative amount turns the line into a return; a positive one on a
        // return turns it back.
        if (amount < 0 && qty > 0) {
            // An amount of -20 on a quantity of 4 gives price 20 / 4 = 5 and quantity -4, so the
            // product is again -20. When the signs already agree, the price stays as it is and
            // need not match the amount.
            SetCell(priceCol, row, FormatByPrecision(pkPrice, -amount / qty));
            SetCell(qtyCol, row, u'-' + Cell(qtyCol, row));
        } else if (amount > 0 && qty < 0) {
            // The reverse: 20 on a quantity of -4 gives quantity 4 and price 5. qty was read
            // before the cell changed, so it is still -4 in the price below.
            SetCell(qtyCol, row, Qty(-qty));
            SetCell(priceCol, row, FormatByPrecision(pkPrice, amount / -qty));
        }
        break;
    }
    case ecShelfLife:
        if (!trimmed.isEmpty())
            trimmed.toInt(&ok);
        if (ok)
            SetCell(col, row, trimmed);
        break;
    case ecProductionDate:
        // A date is checked at the save, not while it is being typed.
        SetCell(col, row, trimmed);
        break;
    case ecBatch:
        SetCell(col, row, trimmed);
        break;
    case ecKindOwn:
        ok = EditOwnCell(col, row, text);
        break;
    }
    if (!ok) {
        // The operator's text stays in the cell; the line takes no value the
        // cell does not show.
        SetCell(col, row, text);
        // Unreadable text reaches the line as 0, which looks like a real figure; this mark is how
        // Save tells the difference.
        SetInvalid(col, row, true);
    } else {
        SetInvalid(col, row, false);
    }
    // A row below the last line can have cells but no line yet. SetMaterial picks the figures up
    // from the cells when it adds the line.
    if (HasLine(row))
        StoreLine(row);
    return ok;
}

bool TBillEntry::EditOwnCell(int col, int row, const QString &text)
{
    SetCell(col, row, text.trimmed());
    return true;
}

// Carries cells into the line, so a quantity, price or amount set only in the line is overwritten
// here. The row must have a line. Quantity is set before ComputeStandardQty, and price and amount
// before ComputeTaxFigures, so that both work on the new values.
void TBillEntry::StoreLine(int row)
{
    TBillLine &line = Line(row - 1);
    line.Qty = CellNumber(ecQty, row);
    line.ComputeStandardQty();
    line.UnitPrice = CellNumber(ecPrice, row);
    line.Amount = CellNumber(ecAmount, row);
    line.ComputeTaxFigures();
    const int batchCol = ColumnOf(ecBatch);
    if (batchCol >= 0)
        line.BatchNo = Cell(batchCol, row);
}

// Fills what describes the material and resets the unit to the base unit, choice 1. Quantity,
// price, amount, batch and position are not touched and are left to the callers.
void TBillEntry::FillMaterial(int index, const TCailiaoInfo &m)
{
    TBillLine &line = Line(index);
    line.MaterialCode = m.clbm;
    line.MaterialName = m.clmc;
    line.ArticleNo = m.clhh;
    line.Barcode = m.cltm;
    line.Origin = m.clcd;
    line.ModelAndSize = m.ggxh;
    line.BaseUnit = m.jldw1;
    line.SecondUnit = m.jldw2;
    line.SecondRatio = m.dwbl2;
    line.ThirdUnit = m.jldw3;
    line.ThirdRatio = m.dwbl3;
    line.TaxRate = m.clsl;
    line.PlannedCost = m.jhcb;
    line.UnitChoice = 1;
    line.Unit = m.jldw1;
}

bool TBillEntry::SetMaterial(int row, const TCailiaoInfo &material)
{
    if (!CanChooseMaterial(row) || material.clbm.isEmpty())
        return false;
    // The row just below the last line appends a line. m_rowCount includes row 0, so row 8 needs a
    // count of 9 to be part of the grid.
    if (row == LineCount() + 1) {
        InsertLine(LineCount());
        if (row >= m_rowCount)
            m_rowCount = row + 1;
    }
    FillMaterial(row - 1, material);
    ShowLineCells(row);
    // The hook runs between showing and storing: figures it writes into cells reach the line,
    // whereas a quantity, price or amount written only to the line would be lost in StoreLine.
    AfterMaterial(row);
    StoreLine(row);
    return true;
}

void TBillEntry::AfterMaterial(int row)
{
    Q_UNUSED(row)
}

void TBillEntry::ShowLineCells(int row)
{
    for (int col = 0; col < ColumnCount(); ++col) {
        const TEntryCell cell = m_columns[size_t(col)].cell;
        if (cell == ecMaterial || cell == ecModelAndSize || cell == ecUnit || cell == ecShelfLife)
            SetCell(col, row, LineCellText(row, cell));
    }
}

QString TBillEntry::LineCellText(int row, TEntryCell cell) const
{
    const TBillLine &line = Line(row - 1);
    switch (cell) {
    case ecMaterial: return line.MaterialName;
    case ecModelAndSize: return line.ModelAndSize;
    case ecUnit: return line.Unit;
    case ecPosition: return line.PositionCode;
    case ecBatch: return line.BatchNo;
    case ecQty: return Qty(LineCellValue(row, cell));
    case ecPrice: return FormatByPrecision(pkPrice, LineCellValue(row, cell));
    case ecAmount: return FormatByPrecision(pkAmount, LineCellValue(row, cell));
    default: return QString();
    }
}

double TBillEntry::LineCellValue(int row, TEntryCell cell) const
{
    const TBillLine &line = Line(row - 1);
    switch (cell) {
    case ecQty: return line.Qty;
    case ecPrice: return line.UnitPrice;
    case ecAmount: return line.Amount;
    default: return 0;
    }
}

void TBillEntry::SetPosition(int row, const QString &positionCode)
{
    SetCell(ColumnOf(ecPosition), row, positionCode);
    // Stored directly, because EditCell ignores this column and StoreLine does not copy it.
    if (HasLine(row))
        Line(row - 1).PositionCode = positionCode;
}

void TBillEntry::SetBatch(int row, const QString &batch)
{
    EditCell(ColumnOf(ecBatch), row, batch);
}

// Goes round base, second and third unit and skips those without a name: with no second unit, 1
// leads to 3 and 3 back to 1. Quantity and price cells keep their figures; StoreLine has the
// standard quantity computed again.
void TBillEntry::CycleUnit(int row)
{
    if (!HasLine(row))
        return;
    TBillLine &line = Line(row - 1);
    int next = 1;
    switch (line.UnitChoice) {
    case 1: next = !line.SecondUnit.isEmpty() ? 2 : !line.ThirdUnit.isEmpty() ? 3 : 1; break;
    case 2: next = !line.ThirdUnit.isEmpty() ? 3 : 1; break;
    default: next = 1; break;
    }
    line.UnitChoice = next;
    line.Unit = next == 2 ? line.SecondUnit : next == 3 ? line.ThirdUnit : line.BaseUnit;
    SetCell(ColumnOf(ecUnit), row, line.Unit);
    StoreLine(row);
}

void TBillEntry::InsertRow(int row)
{
    if (row < 1 || row >= m_rowCount)
        return;
    const int linesBefore = LineCount();
    // Fills the grid to one row past its end, so that the insert and the removal below have valid
    // positions even when few rows hold cells yet.
    RowCells(m_rowCount);
    m_cells.insert(row, TGridRow());
    RowCells(row);
    // Invalid marks move with their rows.
    QSet<qint64> moved;
    for (qint64 k : std::as_const(m_invalid))
        moved.insert(int(k >> 16) >= row ? k + (qint64(1) << 16) : k);
    m_invalid = moved;
    // Below the last line only an empty grid row is added. Higher up a blank line goes in as well,
    // to keep row n at line n - 1.
    if (HasLine(row))
        InsertLine(row - 1);
    if (linesBefore <= 5)
        m_cells.removeAt(m_rowCount); // the grid keeps its rows
    else
        ++m_rowCount;
}

void TBillEntry::DeleteRow(int row)
{
    if (row < 1 || row >= m_rowCount)
        return;
    const int linesBefore = LineCount();
    if (row < m_cells.size())
        m_cells.removeAt(row);
    QSet<qint64> moved;
    // Marks of the deleted row go with it and those below move up; left in place, they would block
    // Save on the wrong cells.
    for (qint64 k : std::as_const(m_invalid)) {
        const int r = int(k >> 16);
        if (r != row)
            moved.insert(r > row ? k - (qint64(1) << 16) : k);
    }
    m_invalid = moved;
    if (HasLine(row))
        DeleteLine(row - 1);
    // The grid shrinks only when there were at least seven lines, and never below m_minRows.
    if (linesBefore > 6)
        --m_rowCount;
    m_rowCount = std::max(m_rowCount, m_minRows);
}

QString TBillEntry::QtyTotal() const
{
    double sum = 0;
    // Blank and unreadable cells add 0, and a return lowers the total: 5 and -2 give 3. Held
    // numbers are used where present, so rounding is left to the sum.
    for (int row = 1; row < m_rowCount; ++row)
        sum += CellNumber(ecQty, row);
    return Qty(sum);
}

QString TBillEntry::AmountTotal() const
{
    double sum = 0;
    for (int row = 1; row < m_rowCount; ++row)
        sum += CellNumber(ecAmount, row);
    return FormatByPrecision(pkAmount, sum);
}

// Appends one line per kit record with quantity f_bzsl times kitCount, so 2.5 in four kits gives
// 10. Materials already in the bill are not merged, and CanChooseMaterial and AfterMaterial are
// not called, unlike in SetMaterial.
void TBillEntry::AddKitLines(const TDataSet &kit, double kitCount)
{
    for (const QSqlRecord &r : kit.Rows()) {
        TCailiaoInfo m;
        m.clbm = r.value(QStringLiteral("f_clbm")).toString();
        m.clmc = r.value(QStringLiteral("f_clmc")).toString();
        m.clhh = r.value(QStringLiteral("f_clhh")).toString();
        m.cltm = r.value(QStringLiteral("f_cltm")).toString();
        m.clcd = r.value(QStringLiteral("f_clcd")).toString();
        m.ggxh = r.value(QStringLiteral("f_ggxh")).toString();
        m.clsl = r.value(QStringLiteral("f_clsl")).toDouble();
        m.jldw1 = r.value(QStringLiteral("f_jldw1")).toString();
        m.jldw2 = r.value(QStringLiteral("f_jldw2")).toString();
        m.dwbl2 = r.value(QStringLiteral("f_dwbl2")).toDouble();
        m.jldw3 = r.value(QStringLiteral("f_jldw3")).toString();
        m.dwbl3 = r.value(QStringLiteral("f_dwbl3")).toDouble();
        m.zhjj = r.value(QStringLiteral("f_zhjj")).toDouble();
        m.jhcb = r.value(QStringLiteral("f_jhcb")).toDouble();
        m.bzq = r.value(QStringLiteral("f_bzq")).toInt();
        // A list left without a choice leaves kits, not their materials.
        if (m.clbm.isEmpty())
            continue;
        const int row = LineCount() + 1;
        InsertLine(LineCount());
        if (row >= m_rowCount)
            m_rowCount = row + 1;
        FillMaterial(row - 1, m);
        ShowLineCells(row);
        EditCell(ColumnOf(ecQty), row, Qty(r.value(QStringLiteral("f_bzsl")).toDouble() * kitCount));
    }
}

QStringList TBillEntry::BatchChoices(int row) const
{
    Q_UNUSED(row)
    return {};
}

QString TBillEntry::CheckQtyCell(int row) const
{
    Q_UNUSED(row)
    return QString();
}

QString TBillEntry::Hint(int col, int row) const
{
    if (col < 0 || col >= ColumnCount())
        return QString();
    Q_UNUSED(row)
    if (m_columns[size_t(col)].cell == ecUnit)
        return QStringLiteral("提示：请按空格选择计量单位！");
    return QString();
}

// --- Whole bill ---------------------------------------------------------------

bool TBillEntry::CheckOwnField(int field) const
{
    Q_UNUSED(field)
    return true;
}

// Stops at the first failure and says where it is: r.field for the header, r.row and r.col for a
// line. The entered lines are not cleared here, even on success; BeginNextBill does that.
TEntrySaveResult TBillEntry::Save()
{
    TEntrySaveResult r;
    if (LineCount() == 0) {
        r.status = TEntrySaveResult::NoLines;
        r.Describe(Texts().noLines);
        return r;
    }
    for (int f = 0; f < int(m_fields.size()); ++f) {
        const TEntryField &field = m_fields[size_t(f)];
        // A field without a message is not checked at all, so the message also decides whether the
        // field is required.
        if (field.checkMessage.isEmpty())
            continue;
        const QString code = FieldCode(f), text = FieldText(f);
        bool ok = true;
        switch (field.lookup) {
        case elBillNo: ok = !text.trimmed().isEmpty(); break;
        case elDepartment: ok = CheckDepartment(code, text); break;
        case elStoreRoom: ok = CheckStoreRoom(code, text); break;
        case elKeeper: ok = CheckKeeper(code, text); break;
        case elSupplier: ok = CheckSupplier(code, text); break;
        case elType:
        case elPosition:
        case elDate:
        case elOther: ok = CheckOwnField(f); break;
        }
        if (!ok) {
            r.status = TEntrySaveResult::HeaderInvalid;
            r.message = field.checkMessage;
            r.field = f;
            return r;
        }
    }
    for (int row = 1; row <= LineCount(); ++row) {
        // Marked cells come first. Typing abc as the quantity left 0 in the line, and CheckLine
        // could then complain of a zero quantity instead of the bad number.
        for (int col = 0; col < ColumnCount(); ++col)
            if (!CellValid(col, row)) {
                r.status = TEntrySaveResult::LineInvalid;
                r.message = kBadNumber;
                r.row = row;
                r.col = col;
                return r;
            }
        int col = 0;
        const QString message = CheckLine(row, col);
        if (!message.isEmpty()) {
            r.status = TEntrySaveResult::LineInvalid;
            r.message = message;
            r.row = row;
            r.col = col;
            return r;
        }
    }
    r = CheckBill();
    if (!r.Ok())
        return r;
    // A bill loaded before the workstation took a new period (another one
    // carried over or returned) belongs to the period it was loaded from:
    // its edit never goes into the tables of the one current now. The save
    // checks g_sCurPeriod against the database under the period lock, so
    // the two together hold the edit to the period it was loaded from.
    if (m_editing && m_editPeriod != g_sCurPeriod) {
        r.status = TEntrySaveResult::Refused;
        r.message = PeriodChangedMessage(g_sCurPeriod);
        return r;
    }
    // The right to change the bill may have gone since it was loaded.
    if (m_editing && !MayEdit(m_editBillNo)) {
        r.status = TEntrySaveResult::Refused;
        r.message = QStringLiteral("此单据不存在或您没权限修改!");
        return r;
    }
    // Runs after the checks above and before the header is copied, so a header change made in
    // BeforeSave still reaches the lines.
    BeforeSave();
    const QString billNo = BillNo();
    for (int i = 0; i < LineCount(); ++i)
        CopyHeader(Line(i));
    // A hint only: the save checks the number again inside its transaction.
    const bool taken = !m_editing && BillExists(TableSuffix(), billNo);
    QString message;
    // A result of -1 means saved; other values are step codes, told apart below.
    const int step = taken ? kStepBillNoTaken : SaveLines(message);
    if (step == kStepBillNoTaken) {
        r.status = TEntrySaveResult::Refused;
        r.Describe(Texts().numberTaken);
        r.field = FieldOf(elBillNo);
        return r;
    }
    if (step == kStepBillGone) {
        // The form keeps what the operator entered; the bill is to be taken
        // up again as it stands now.
        r.status = TEntrySaveResult::Refused;
        r.Describe(kBillGoneNotice);
        return r;
    }
    if (step == kStepDatabaseBusy) {
        // Ended for waiting on another workstation: only to be repeated.
        r.status = TEntrySaveResult::Refused;
        r.Describe(DatabaseBusyNotice());
        return r;
    }
    if (step == kStepPeriodChanged || step == kStepDateOutsidePeriod) {
        // The form keeps what was entered. A new bill may go into the period
        // current now once its date lies in it; an edited one stays with the
        // period it was loaded from.
        if (step == kStepPeriodChanged)
            FollowPeriod();
        r.status = TEntrySaveResult::Refused;
        r.message = step == kStepPeriodChanged && !m_editing ? PeriodChangedNewBillMessage(g_sCurPeriod)
                                                            : message;
        r.field = FieldOf(elDate);
        return r;
    }
    if (step != -1) {
        // A value too wide for its column is refused before the save writes:
        // the message says which field of which line, and no database cause.
        r.status = step == kStepValueTooWide ? TEntrySaveResult::Refused : TEntrySaveResult::StepFailed;
        r.message = message;
        // This call may change the status to Refused, so the status is tested only afterwards.
        DescribeSaveFailure(step, r);
        // A step that failed in the database says why; a kind's own refusal
        // stands as it is.
        if (r.status == TEntrySaveResult::StepFailed)
            r.message = WithDatabaseCause(r.message, LastDatabaseFailure());
        return r;
    }
    // Set on success only, for BeginNextBill, which needs the saved number and whether the bill
    // was new.
    m_savedBillNo = billNo.trimmed();
    m_savedWasEdit = m_editing;
    return r;
}

// Does not itself touch m_billDate, so the date carries over to the next bill. The bill number
// also stays, because BeginNextBill and NewBill set it next, and so does a store room fixed for
// the operator.
void TBillEntry::ClearForm()
{
    m_lastBatch.clear();
    const int store = FieldOf(elStoreRoom);
    for (int f = 0; f < int(m_fields.size()); ++f) {
        if (m_fields[size_t(f)].lookup == elBillNo || (f == store && m_storeFixed))
            continue;
        m_codes[f].clear();
        m_texts[f].clear();
    }
    ClearOwnHeader();
    m_stockBalances.clear();
    m_makerName = g_sOperatorName;
    m_remark.clear();
    m_cells.clear();
    m_invalid.clear();
    ClearLines();
    m_rowCount = m_minRows;
}

// Call only after a successful Save, whose number and kind of save it reads. After a new bill the
// counter is advanced from the saved number; after an edit the proposal comes from CounterBillNo
// instead, since the edited bill may be an old one.
void TBillEntry::BeginNextBill()
{
    ClearForm();
    if (!m_savedWasEdit) {
        // A number typed with letters after its digits has no next one: the
        // field is left to the operator.
        const QString next = AdvanceBillCounter(CounterKind(), m_savedBillNo);
        SetProposedBillNo(next.isEmpty() ? next : FreeBillNo(TableSuffix(), next));
    } else {
        SetProposedBillNo(CounterBillNo(CounterKind(), TableSuffix()));
    }
    m_editing = false;
}

void TBillEntry::NewBill()
{
    ClearForm();
    SetProposedBillNo(CounterBillNo(CounterKind(), TableSuffix()));
    m_editing = false;
}

bool TBillEntry::MayEdit(const QString &billNo) const
{
    return CanModifyBill(g_sOperatorCode, billNo, TableSuffix());
}

bool TBillEntry::LoadForEdit(const QString &billNo)
{
    if (!LoadLines(billNo))
        return false;
    m_rowCount = std::max(m_minRows, LineCount() + 1);
    m_loading = true;
    for (int row = 1; row <= LineCount(); ++row) {
        for (int col = 0; col < ColumnCount(); ++col) {
            const TEntryCell cell = m_columns[size_t(col)].cell;
            // The rounded text goes in first and the full figure after it, because SetCell drops a
            // held number. StoreLine then reads the held one, so a price of 1.23456 shown as 1.23
            // returns to the line unrounded.
            SetCell(col, row, LineCellText(row, cell));
            if (cell == ecQty || cell == ecPrice || cell == ecAmount)
                m_cells[row].held.insert(col, LineCellValue(row, cell));
        }
        StoreLine(row);
    }
    m_loading = false;
    m_editing = true;
    m_editBillNo = billNo;
    m_editPeriod = g_sCurPeriod;
    SetBillNo(billNo);
    // Taken last: FormState includes the bill number, and an earlier snapshot could make the bill
    // look changed at once.
    m_loadedState = FormState();
    return true;
}

// A new bill counts as unsaved once it has a line; header entries alone do not count. An edited
// bill is compared with its loaded state, so a change that was taken back is no change.
bool TBillEntry::Unsaved() const
{
    if (!m_editing)
        return LineCount() > 0;
    return FormState() != m_loadedState;
}

QStringList TBillEntry::FormState() const
{
    QStringList state{m_remark, m_billDate, QString::number(LineCount())};
    state << m_codes << m_texts;
    // Rows below the last one with a text are the grid's, not the bill's.
    qsizetype rows = m_cells.size();
    while (rows > 1 && std::all_of(m_cells[rows - 1].texts.cbegin(), m_cells[rows - 1].texts.cend(),
                                   [](const QString &t) { return t.isEmpty(); }))
        --rows;
    // The separator keeps neighbouring cells apart: without it, ab beside an empty cell would
    // equal a beside b.
    for (qsizetype row = 1; row < rows; ++row)
        state << m_cells[row].texts.join(QChar(0x1F));
    return state;
}

// The maker becomes the current operator, also on an edited bill. CopyHeaderIntoLine comes last,
// so what it sets overrides the values given here.
void TBillEntry::CopyHeader(TBillLine &line) const
{
    line.BillDate = m_billDate;
    line.BillNo = BillNo();
    line.StoreCode = StoreCode();
    line.StoreName = StoreText();
    line.MakerCode = g_sOperatorCode;
    line.MakerName = g_sOperatorName;
    line.Remark = StoredRemark(m_remark);
    line.DeleteFlag = QStringLiteral("0");
    CopyHeaderIntoLine(line);
}

// Tests the cells in the order given and returns the first complaint, with col on the column at
// fault. col is written even when nothing is wrong, and is -1 for a column the bill lacks.
QString TBillEntry::CheckLineCells(int row, int &col, std::initializer_list<TEntryCell> cells) const
{
    const TBillLine &line = Line(row - 1);
    for (TEntryCell cell : cells) {
        col = ColumnOf(cell);
        switch (cell) {
        case ecMaterial:
            if (line.MaterialName.isEmpty())
                return QStringLiteral("货物名称不能为空");
            break;
        case ecUnit:
            if (line.Unit.isEmpty())
                return QStringLiteral("计量单位不能为空");
            break;
        case ecPosition:
            if (g_bPositionManagement && line.PositionCode.isEmpty())
                return QStringLiteral("仓位不能为空");
            break;
        case ecQty:
            // A quantity of 0 is refused like a blank one, while price and amount below need only
            // some text, so 0 passes there.
            if (Cell(col, row).isEmpty() || line.Qty == 0 || line.StandardQty == 0)
                return QStringLiteral("数量不能为零或空");
            break;
        case ecPrice:
            if (Cell(col, row).isEmpty())
                return QStringLiteral("单价不能为空");
            break;
        case ecAmount:
            if (Cell(col, row).isEmpty())
                return QStringLiteral("金额不能为空");
            break;
        case ecKindOwn:
            if (const QString missing = OwnCellMissing(row); !missing.isEmpty())
                return missing;
            break;
        default: break;
        }
    }
    return QString();
}

// Reads a balance once and then answers from m_stockBalances, so later stock movements stay unseen
// until FollowPeriod or ClearForm empties it. A reference returned earlier must not be used after
// that.
const TStockBalance &TBillEntry::StockBalance(const QString &storeCode, const QString &materialCode,
                                              const QString &batch) const
{
    // With batch accounting off, every batch maps to empty text, so all batches of a material in
    // one store room share an entry.
    const auto key = std::make_tuple(storeCode, materialCode,
                                     g_bBatchAccounting ? batch : QString());
    auto it = m_stockBalances.find(key);
    if (it == m_stockBalances.end())
        it = m_stockBalances
                 .emplace(key, ReadStockBalance(storeCode, materialCode, std::get<2>(key)))
                 .first;
    return it->second;
}

// Falls back to the latest price only when the unit cost is exactly 0. The ratio is applied before
// rounding: 2.504 times 12 gives 30.048, while rounding to 2.50 first would give 30.
double TBillEntry::ProposedPrice(const TBillLine &line, double unitCost, double latestPrice)
{
    // Both are prices of the base unit.
    return RoundByPrecision(pkPrice, (unitCost != 0 ? unitCost : latestPrice) * line.UnitRatio());
}

// Leaves r alone for steps other than kStepStockShort. When a kind calls it from
// DescribeSaveFailure, the status Refused keeps Save from adding a database cause to the message.
void TBillEntry::DescribeStockRefusal(int step, int refusedLine, int qtyCol, TEntrySaveResult &r)
{
    if (step != kStepStockShort)
        return;
    r.status = TEntrySaveResult::Refused;
    r.title = QStringLiteral("提示");
    r.icon = Prompt::Icon::Information;
    r.row = refusedLine + 1;
    r.col = qtyCol;
}
