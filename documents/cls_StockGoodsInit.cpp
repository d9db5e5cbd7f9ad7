/*
 * Holds the opening stock bill while it is entered: its header, the rules for each cell, the
 * cursor's path, the checks, and saving, loading and deleting. The lines live only in the grid
 * behind m_cells, from row 1 on, and Lines turns them into table rows. The position and batch
 * settings steer the cursor, the duplicate check and the loaded cells, so they must be set before
 * a bill is entered or loaded. Load starts change mode and remembers the bill's number, period and
 * rows for Save and DeleteLoaded; success in either, or Clear, ends it. Save does not call
 * CheckBeforeSave, so the caller runs that first.
 */
#include "cls_StockGoodsInit.h"

#include "Registry.h"
#include "cls_LinkUnit.h"
#include "fun_CurrentPeriod.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_SysParam.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <set>

// The counter keeps the last number used at this workstation: ProposeBillNo reads it and Save
// writes it.
const QString TStockGoodsInit::kCounterKey = QStringLiteral("Software\\Orvane\\Vantry\\BILLNUM");
const QString TStockGoodsInit::kCounterName = QStringLiteral("STOCKGOODSINIT");

namespace {

const QString kInputKey = QStringLiteral("init");

// "yyyy.mm.dd" as the tables keep it (characters 1-4, 6-7 and 9-10).
QString StoredInitDate(const QString &shown)
{
    if (shown.trimmed().isEmpty())
        return QString();
    // The separators are skipped by position, so month and day need two digits each: 2003.01.05
    // becomes 20030105.
    return shown.mid(0, 4) + shown.mid(5, 2) + shown.mid(8, 2);
}

// YYYYMMDD as the grid shows it; an empty date stays empty.
QString ShownInitDate(const QString &stored)
{
    const QString s = stored.trimmed();
    if (s.isEmpty())
        return QString();
    // The reverse of StoredInitDate: 20030105 becomes 2003.01.05.
    return s.left(4) + u'.' + s.mid(4, 2) + u'.' + s.mid(6, 2);
}

} // namespace

TStockGoodsInit::TStockGoodsInit(IInitCells &cells) : m_cells(cells)
{
}

// --- Settings ----------------------------------------------------------------

void TStockGoodsInit::ReadSettings()
{
    m_positions = g_bPositionManagement;
    // Batches count as on only when the parameter is exactly "1". A missing or different value
    // turns them off.
    m_batches = GetSysParam(QStringLiteral("PCHS")) == u"1";
}

void TStockGoodsInit::SetSettings(bool positions, bool batches)
{
    // Sets the same two flags as ReadSettings, but from the caller's values instead of the
    // system's.
    m_positions = positions;
    m_batches = batches;
}

void TStockGoodsInit::ReadInputMode()
{
    m_inputMode = ::ReadInputMode(kInputKey);
    // An empty or unknown stored mode becomes "mc", the lookup by name, so the choice below has a
    // defined result.
    if (m_inputMode != u"bm" && m_inputMode != u"hh" && m_inputMode != u"tm")
        m_inputMode = QStringLiteral("mc");
    m_lookupMode = m_inputMode == u"bm"   ? TLink::lmCode
                   : m_inputMode == u"hh" ? TLink::lmArticle
                   : m_inputMode == u"tm" ? TLink::lmBarcode
                                          : TLink::lmName;
}

void TStockGoodsInit::CycleInputMode()
{
    // The order is bm, hh, tm, mc and then bm again.
    const QString next = m_inputMode == u"bm"   ? QStringLiteral("hh")
                         : m_inputMode == u"hh" ? QStringLiteral("tm")
                         : m_inputMode == u"tm" ? QStringLiteral("mc")
                                                : QStringLiteral("bm");
    // The new mode is stored and then read back, so m_inputMode and m_lookupMode are set in one
    // place and cannot disagree.
    WriteInputMode(kInputKey, next);
    ReadInputMode();
}

int TStockGoodsInit::GoodsLookupMode(const QString &typed)
{
    // Double-byte text is looked up as a name whatever the mode is. The change is kept for later
    // lookups until ReadInputMode sets the mode again.
    if (HasDoubleByteChar(typed))
        m_lookupMode = TLink::lmName;
    return m_lookupMode;
}

// --- Header ----------------------------------------------------------------

void TStockGoodsInit::ReadBoundStoreRoom()
{
    // The name is emptied first, so one from an earlier read cannot remain beside a new code.
    // Clear returns the header to this pair.
    m_boundStoreName.clear();
    m_boundStoreCode = GetOperatorStoreRoom(g_sOperatorCode, &m_boundStoreName);
    if (IsBound())
        SetStoreRoom(m_boundStoreCode, m_boundStoreName);
}

void TStockGoodsInit::SetStoreRoom(const QString &code, const QString &name)
{
    m_storeCode = code;
    m_storeName = name;
}

void TStockGoodsInit::SetDate(const QDate &date)
{
    // Month and day keep their leading zeros because FillAutoBatch joins the parts into a
    // fixed-width prefix.
    year = date.toString(QStringLiteral("yyyy"));
    month = date.toString(QStringLiteral("MM"));
    day = date.toString(QStringLiteral("dd"));
}

QString TStockGoodsInit::CheckBillDate(const QString &date) const
{
    const QString start =
        SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq WHERE f_jzq = ?"), {g_sCurPeriod})
            .toString()
            .trimmed();
    // Both sides are YYYYMMDD text, which sorts like the dates themselves: 20030105 comes before
    // 20030201. A period without a start date refuses nothing, since no text sorts before an empty
    // one.
    if (StoredInitDate(date) < start)
        return QStringLiteral("所选日期在本期") + g_sCurPeriod + QStringLiteral("启始日期之前，请检查！");
    return QString();
}

bool TStockGoodsInit::ProposeBillNo()
{
    QString last;
    // On first use there is no counter yet. It is created from the number in the header, and since
    // there is nothing to count on from, no number is proposed.
    if (Registry::ValueExists(kCounterKey, kCounterName))
        last = Registry::ReadString(kCounterKey, kCounterName);
    else
        Registry::WriteString(kCounterKey, kCounterName, billNo);
    // The single-user edition numbers on from its own bills; a network
    // workstation from the counter, since the others number too.
    if (!last.isEmpty() && g_iEdition == 0)
        last = MaxOpeningStockBillNo();
    // Emptied before the attempt, so a false result always leaves the number blank for the
    // operator.
    billNo.clear();
    if (last.isEmpty())
        return false;
    try {
        billNo = IncBillNo(last);
    } catch (const EConvertError &) {
        return false; // a number without digits at its end (imported): the operator types one
    }
    return true;
}

// --- Lines -------------------------------------------------------------------

bool TStockGoodsInit::IsLine(int row) const
{
    // The goods name alone decides whether a row is a line. Counting, checking and saving all rely
    // on this, so a row with goods must never have an empty name.
    return !m_cells.Cells(icGoodsName, row).trimmed().isEmpty();
}

int TStockGoodsInit::LineCount() const
{
    int n = 0;
    // All rows are looked at, so an empty row between two lines does not end the count.
    for (int row = 1; row < m_cells.RowCount(); ++row)
        n += IsLine(row) ? 1 : 0;
    return n;
}

double TStockGoodsInit::Number(int col, int row) const
{
    // An empty or unreadable cell counts as 0, so the totals need no test of their own.
    return m_cells.Cells(col, row).trimmed().toDouble();
}

QString TStockGoodsInit::Format(int kind, double value) const
{
    return FormatByPrecision(kind, value);
}

QString TStockGoodsInit::QtyTotal() const
{
    double sum = 0;
    // The sum is taken from the cells as shown, already rounded, so the total agrees with the
    // column above it.
    for (int row = 1; row < m_cells.RowCount(); ++row)
        sum += Number(icQty, row);
    return Format(pkQuantity, sum);
}

QString TStockGoodsInit::AmountTotal() const
{
    double sum = 0;
    for (int row = 1; row < m_cells.RowCount(); ++row)
        sum += Number(icAmount, row);
    return Format(pkAmount, sum);
}

TStockGoodsInit::TTake TStockGoodsInit::TakeCell(int col, int row, const QString &text)
{
    // Text that is not a number leaves the numeric cell unwritten and is not refused. A refusal
    // carries either a message or the column to go to first.
    const QString t = text.trimmed();
    auto amountOfLine = [&] {
        // The factors are read back from the cells, so the amount agrees with the rounded quantity
        // and price on show.
        m_cells.SetCells(icAmount, row, Format(pkAmount, Number(icQty, row) * Number(icPrice, row)));
    };
    bool ok = false;
    switch (col) {
    case icBatch:
    case icShelfLife:
        // Taken as typed. The shelf life is tested for a whole number only when Lines builds the
        // rows.
        m_cells.SetCells(col, row, text);
        return {};
    case icInDate:
    case icProdDate:
        if (t.isEmpty()) {
            m_cells.SetCells(col, row, QString());
            return {};
        }
        // One dot in the fifth or eighth place is enough. The length is tested before each at(),
        // which must not be called beyond the end of the text.
        if ((t.size() > 4 && t.at(4) == u'.') || (t.size() > 7 && t.at(7) == u'.')) {
            m_cells.SetCells(col, row, t);
            return {};
        }
        return {false,
                (col == icProdDate ? QStringLiteral("生产日期") : QStringLiteral("入库日期")) +
                    QStringLiteral("格式不对，格式如：2003.01.01，请输入！"),
                -1};
    case icQty: {
        if (t.isEmpty()) {
            m_cells.SetCells(icQty, row, QString());
            return {};
        }
        const double qty = t.toDouble(&ok);
        if (!ok)
            return {};
        // A zero empties the cell, so CheckBeforeSave reports the line as incomplete instead of
        // saving it without a quantity.
        m_cells.SetCells(icQty, row, qty == 0 ? QString() : Format(pkQuantity, qty));
        if (qty != 0 && !m_cells.Cells(icPrice, row).isEmpty())
            amountOfLine();
        return {};
    }
    case icPrice: {
        if (t.isEmpty()) {
            m_cells.SetCells(icPrice, row, QString());
            return {};
        }
        const double price = t.toDouble(&ok);
        if (!ok)
            return {};
        m_cells.SetCells(icPrice, row, Format(pkPrice, price));
        // The price is kept, but there is nothing to multiply it by yet, so the cursor is sent to
        // the quantity.
        if (m_cells.Cells(icQty, row).isEmpty())
            return {false, QString(), icQty};
        amountOfLine();
        return {};
    }
    case icAmount: {
        if (t.isEmpty()) {
            m_cells.SetCells(icAmount, row, QString());
            return {};
        }
        const double entered = t.toDouble(&ok);
        if (!ok)
            return {};
        // The price is derived by dividing by the quantity, so the quantity has to be there first.
        if (m_cells.Cells(icQty, row).isEmpty())
            return {false, QString(), icQty};
        const double a = Format(pkAmount, entered).toDouble();
        double qty = Number(icQty, row);
        // The rounded texts are compared, not the numbers, so tiny binary remainders do not count
        // as a difference and the price changes only when the amount really does.
        if (qty != 0 && Format(pkAmount, qty * Number(icPrice, row)) != Format(pkAmount, a)) {
            // The price stays positive and the quantity carries the sign. With quantity 4 and
            // price 2.50, an amount of 12 makes the price 3; an amount of -12 makes the price 3
            // and the quantity -4.
            m_cells.SetCells(icPrice, row, Format(pkPrice, std::abs(a / qty)));
            if ((a > 0 && qty <= 0) || (a < 0 && qty >= 0))
                m_cells.SetCells(icQty, row, Format(pkQuantity, -qty));
        }
        // The entered amount stands and is not recomputed from the rounded price: with two
        // decimals, 10 for a quantity of 3 gives 3.33 but stays 10, not 9.99.
        m_cells.SetCells(icAmount, row, Format(pkAmount, entered));
        return {};
    }
    default:
        return {};
    }
}

void TStockGoodsInit::SetGoods(int row, const TCailiaoInfo &goods)
{
    m_cells.SetCells(icGoodsCode, row, goods.clbm);
    // Writing the name is what makes the row a line for IsLine.
    m_cells.SetCells(icGoodsName, row, goods.clmc);
    m_cells.SetCells(icUnit, row, goods.jldw1);
    m_cells.SetCells(icModel, row, goods.ggxh);
}

void TStockGoodsInit::SetPosition(int row, const QString &code)
{
    m_cells.SetCells(icPosition, row, code);
}

void TStockGoodsInit::FillAutoBatch(int row)
{
    // A batch already in the cell is kept. Otherwise the serial runs under the bill date's prefix:
    // 2003, 01 and 05 give 030105.
    if (!g_bBatchAccounting || !g_bAutoBatch || !m_cells.Cells(icBatch, row).isEmpty())
        return;
    // Consecutive serials within the window, from the highest of the day's prefix.
    if (m_lastBatch.isEmpty())
        m_lastBatch = GetMaxBatchNo(year.right(2) + month + day);
    // The last serial given is remembered because the lines above are not saved yet, so asking the
    // tables again could yield the same number twice.
    m_lastBatch = NextBatchNo(m_lastBatch);
    m_cells.SetCells(icBatch, row, m_lastBatch);
}

int TStockGoodsInit::EnterColumn(int from) const
{
    switch (from) {
    // Enter passes over model and unit, which SetGoods has filled. With positions off and batches
    // on, it goes from the name straight to the batch.
    case icGoodsName: return m_positions ? icPosition : !m_batches ? icQty : icBatch;
    case icModel: return icUnit;
    case icUnit: return m_positions ? icPosition : m_batches ? icBatch : icQty;
    case icPosition: return m_batches ? icBatch : icQty;
    case icBatch: return icProdDate;
    // There is no further column, so -1 tells the caller that the line is finished.
    case icAmount: return -1;
    default: return from + 1;
    }
}

int TStockGoodsInit::LeftColumn(int from) const
{
    switch (from) {
    case icModel:
    case icUnit:
    case icPosition: return from - 1;
    // Columns that are switched off are jumped over: without positions the batch leads back to the
    // unit, and without batches the quantity does so too.
    case icBatch: return m_positions ? icPosition : icUnit;
    case icProdDate: return icBatch;
    case icShelfLife:
    case icPrice:
    case icAmount: return from - 1;
    case icQty: return m_batches ? icShelfLife : m_positions ? icPosition : icUnit;
    // The first column stays where it is instead of leaving the grid.
    default: return from;
    }
}

int TStockGoodsInit::RightColumn(int from) const
{
    switch (from) {
    case icGoodsName:
    case icModel: return from + 1;
    // Model and unit can be reached with the arrows, unlike with Enter. From the unit on, the same
    // switched-off columns are skipped.
    case icUnit: return m_positions ? icPosition : m_batches ? icBatch : icQty;
    case icPosition: return m_batches ? icBatch : icQty;
    case icBatch: return icProdDate;
    case icProdDate:
    case icShelfLife:
    case icQty:
    case icPrice: return from + 1;
    default: return from;
    }
}

// --- Saving ------------------------------------------------------------------

QString TStockGoodsInit::CheckBeforeSave(TFocus &focus) const
{
    // Only a missing bill number or store room names a place for the cursor. The findings about
    // lines leave it at none.
    focus = fcNone;
    if (billNo.trimmed().isEmpty()) {
        focus = fcBillNo;
        return QStringLiteral("没有输入单据号，请输入！");
    }
    // A name typed over without choosing from the list names no store room.
    if (m_storeName.isEmpty() || m_storeCode.isEmpty()) {
        focus = fcStoreRoom;
        return QStringLiteral("没有选择仓库，请选择！");
    }
    if (LineCount() == 0)
        return QStringLiteral("没有选择货物，请选择！");
    std::set<QString> keys;
    for (int row = 1; row < m_cells.RowCount(); ++row) {
        const QString code = m_cells.Cells(icGoodsCode, row).trimmed();
        if (code.isEmpty())
            break;
        // The same goods may stand on several lines as long as position or batch differ, where
        // those are kept. The separator keeps the parts apart: A1 with 2 and A with 12 would
        // otherwise both read A12.
        QString key = code;
        if (m_positions)
            key += u'\x1f' + m_cells.Cells(icPosition, row).trimmed();
        if (m_batches)
            key += u'\x1f' + m_cells.Cells(icBatch, row).trimmed();
        // The insertion reports false when the key is already in the set, which is how a duplicate
        // shows.
        if (!keys.insert(key).second)
            return QStringLiteral("存在重复的输入，请检查！");
    }
    for (int row = 1; row < m_cells.RowCount(); ++row) {
        if (!IsLine(row))
            continue;
        // Only emptiness is tested, so a price or amount shown as zero passes.
        for (int col : {int(icQty), int(icPrice), int(icAmount)})
            if (m_cells.Cells(col, row).trimmed().isEmpty())
                return QStringLiteral("有数据没有填写完整，请检查！");
        if (m_positions && m_cells.Cells(icPosition, row).trimmed().isEmpty())
            return QStringLiteral("有数据没有填写完整，请检查！");
    }
    return QString();
}

bool TStockGoodsInit::Lines(TBillRows &lines) const
{
    lines.clear();
    const QString number = billNo.trimmed();
    for (int row = 1; row < m_cells.RowCount(); ++row) {
        if (!IsLine(row))
            continue;
        const QString shelf = m_cells.Cells(icShelfLife, row).trimmed();
        bool ok = true;
        // An empty shelf life is stored as 0, and Load shows 0 as empty again. Any other text that
        // is not a whole number makes the method fail, and the rows gathered so far must then not
        // be used.
        const int shelfLife = shelf.isEmpty() ? 0 : shelf.toInt(&ok);
        if (!ok)
            return false;
        const double qty = Number(icQty, row);
        TBillRow line;
        line.insert(QStringLiteral("f_djh"), number);
        line.insert(QStringLiteral("f_cshrq"), BillDate());
        line.insert(QStringLiteral("f_ckbm"), m_storeCode);
        line.insert(QStringLiteral("f_cwbm"),
                    m_positions ? m_cells.Cells(icPosition, row).trimmed() : QString());
        line.insert(QStringLiteral("f_clbm"), m_cells.Cells(icGoodsCode, row).trimmed());
        line.insert(QStringLiteral("f_jldw"), m_cells.Cells(icUnit, row));
        line.insert(QStringLiteral("f_pc"), m_cells.Cells(icBatch, row).trimmed());
        line.insert(QStringLiteral("f_sl"), qty);
        // The quantity goes unconverted into both columns, since the grid has a single unit per
        // line.
        line.insert(QStringLiteral("f_bzsl"), qty);
        line.insert(QStringLiteral("f_dj"), Number(icPrice, row));
        line.insert(QStringLiteral("f_je"), Number(icAmount, row));
        line.insert(QStringLiteral("f_rkrq"), StoredInitDate(m_cells.Cells(icInDate, row)));
        line.insert(QStringLiteral("f_scrq"), StoredInitDate(m_cells.Cells(icProdDate, row)));
        line.insert(QStringLiteral("f_bzq"), shelfLife);
        line.insert(QStringLiteral("f_zdrbm"), g_sOperatorCode);
        line.insert(QStringLiteral("f_scbz"), QStringLiteral("0"));
        lines.push_back(std::move(line));
    }
    return true;
}

int TStockGoodsInit::Save()
{
    const QString number = billNo.trimmed();
    m_refusal.clear();
    // A bill loaded from a period that another workstation carried over
    // since stays with that period: the save checks g_sCurPeriod against the
    // database under the period lock, this the loaded period against it.
    if (m_changing && m_loadedPeriod != g_sCurPeriod) {
        // The refusal text is kept in m_refusal, and nothing has been written at this point.
        m_refusal = PeriodChangedMessage(g_sCurPeriod);
        return osRefused;
    }
    TBillRows lines;
    // Lines runs first and fills the rows that the save then takes. The rows as loaded go along,
    // so the save can tell what the bill held when it was opened.
    const int result = Lines(lines)
                           ? SaveOpeningStockBill(lines, number, m_changing, m_loadedBillNo, m_batches,
                                                  &m_loadedLines, &m_refusal)
                           : int(osFailed);
    // A changed bill leaves the counter alone, since its older number would set the count back.
    if (!m_changing)
        Registry::WriteString(kCounterKey, kCounterName, number);
    // A failed save stays in change mode: the next attempt must still
    // replace the loaded bill, not add a second one beside it.
    if (result != osSaved)
        return result;
    // The bill is stored, so whatever follows is a new one with the next number. The grid keeps
    // its lines until the caller clears it.
    m_changing = false;
    m_loadedBillNo.clear();
    try {
        billNo = IncBillNo(number);
    } catch (const EConvertError &) {
        billNo.clear();
    }
    return result;
}

// --- Change and deletion ---------------------------------------------------

bool TStockGoodsInit::Load(const QString &number)
{
    TBillRows rows = LoadOpeningStockLines(number);
    // An unknown number returns before Clear, so what is on the screen survives.
    if (rows.empty())
        return false;
    // Clearing must come first: it empties the cells and ends change mode, both of which are set
    // up below.
    Clear();
    const TBillRow &first = rows.front();
    SetStoreRoom(first.value("f_ckbm").toString(), first.value("f_ckmc").toString());
    const QString date = first.value("f_cshrq").toString();
    // The stored date is cut by position: 20030105 gives 2003, 01 and 05.
    year = date.left(4);
    month = date.mid(4, 2);
    day = date.mid(6, 2);
    makerName = first.value("f_czymc").toString();
    billNo = number;
    // One row more than there are lines, because row 0 holds none, and never fewer than the
    // starting size.
    m_cells.SetRowCount(std::max(kStartRows, int(rows.size()) + 1));
    int row = 1;
    for (const TBillRow &r : rows) {
        const QString code = r.value("f_clbm").toString();
        const QString name = r.value("f_clmc").toString();
        m_cells.SetCells(icPosition, row, r.value("f_cwbm").toString());
        m_cells.SetCells(icModel, row, r.value("f_ggxh").toString());
        m_cells.SetCells(icGoodsCode, row, code);
        // Goods gone from the archive keep their line under their code, so a
        // change does not drop the line unseen.
        m_cells.SetCells(icGoodsName, row, name.isEmpty() ? code : name);
        m_cells.SetCells(icUnit, row, r.value("f_jldw").toString());
        // Without batches these cells stay blank from the clearing above.
        if (m_batches) {
            m_cells.SetCells(icBatch, row, r.value("f_pc").toString());
            m_cells.SetCells(icInDate, row, ShownInitDate(r.value("f_rkrq").toString()));
            m_cells.SetCells(icProdDate, row, ShownInitDate(r.value("f_scrq").toString()));
            const int shelf = r.value("f_bzq").toInt();
            m_cells.SetCells(icShelfLife, row, shelf == 0 ? QString() : QString::number(shelf));
        }
        m_cells.SetCells(icQty, row, Format(pkQuantity, r.value("f_sl").toDouble()));
        m_cells.SetCells(icPrice, row, Format(pkPrice, r.value("f_dj").toDouble()));
        m_cells.SetCells(icAmount, row, Format(pkAmount, r.value("f_je").toDouble()));
        ++row;
    }
    m_changing = true;
    m_loadedBillNo = number;
    m_loadedPeriod = g_sCurPeriod;
    // The rows are moved only now, after the loop and the header have finished reading them.
    m_loadedLines = std::move(rows);
    return true;
}

bool TStockGoodsInit::DeleteLoaded()
{
    // The period and number are those of the loaded bill, so a number typed over in the header
    // cannot delete another bill. On failure change mode stays, and the deletion can be tried
    // again.
    if (!DeleteOpeningStockBill(m_loadedPeriod, m_loadedBillNo, m_batches, &m_loadedLines))
        return false;
    m_changing = false;
    m_loadedBillNo.clear();
    return true;
}

void TStockGoodsInit::Clear()
{
    // The rows are emptied before their number is reduced, so no old text can reappear when the
    // grid grows again.
    for (int row = 1; row < m_cells.RowCount(); ++row)
        for (int col = 0; col < icColumnCount; ++col)
            m_cells.SetCells(col, row, QString());
    m_cells.SetRowCount(kStartRows);
    // The header returns to the operator's own store room, or to none if there is none. The bill
    // number and the date are not touched.
    m_storeCode = m_boundStoreCode;
    m_storeName = m_boundStoreName;
    m_changing = false;
    m_loadedBillNo.clear();
}
