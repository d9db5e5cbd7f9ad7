#include "cls_BillBrowser.h"

#include "cls_BillLine.h"
#include "fun_BillSave.h"
#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <cmath>

namespace {

const QString kHint = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

TBrowserNotice Hint(const QString &text)
{
    return {text, kHint, Prompt::Icon::Information};
}

// A message of a kind's texts with the bill number in it.
QString WithNumber(const QString &text, const QString &billNo)
{
    return QString(text).replace(QStringLiteral("%1"), billNo);
}

// Sum of one figure of every line as the window shows it, formatted again
// with the same decimals.
QString Total(const TBillBrowser &b, double (TBillBrowser::*figure)(const TBillLine &) const,
              int kind)
{
    if (b.Count() == 0)
        return QString();
    double sum = 0;
    for (int i = 0; i < b.Count(); ++i)
        sum += FormatByPrecision(kind, (b.*figure)(b.Line(i))).toDouble();
    return FormatByPrecision(kind, sum);
}

} // namespace

TBrowserTexts StandardBrowserTexts(const QString &billWord)
{
    return {
        .noneInPeriod = QStringLiteral("本期中没有%1!\n如需查询，请查询其它期的%1").arg(billWord),
        .atFirst = QStringLiteral("已是首号%1!").arg(billWord),
        .noPrior = QStringLiteral("已是最首号%1!").arg(billWord),
        .noNext = QStringLiteral("已是最末号%1!").arg(billWord),
        .noFirst = QStringLiteral("没有%1!").arg(billWord),
        .noLast = QStringLiteral("没有%1!").arg(billWord),
        .deleteQuestion = QStringLiteral("确认要删除第 %1 号") + billWord + QStringLiteral("吗?"),
        .closedPeriod = Hint(QStringLiteral("该期已结转过，不能删除该单号")),
        .notMaker = Hint(QStringLiteral("你无权对该单据删除")),
        .deleteFailed = {QStringLiteral("删单时出现错误"), kError, Prompt::Icon::Error},
        .outOfRange = Hint(QStringLiteral("此单据在该日期范围内不存在!")),
        .missing = {QStringLiteral("该单据不存在"), kError, Prompt::Icon::Error},
    };
}

QString DottedDate(const QString &date)
{
    if (date.isEmpty())
        return QString();
    return date.left(4) + u'.' + date.mid(4, 2) + u'.' + date.mid(6, 2);
}

QString UndottedDate(const QString &dotted)
{
    return dotted.mid(0, 4) + dotted.mid(5, 2) + dotted.mid(8, 2);
}

TBillBrowser::TBillBrowser(const TBrowserKind &kind) : m_kind(kind), m_bill(kind.newBill()) {}

TBillBrowser::~TBillBrowser() = default;

TBrowserNotice TBillBrowser::Open(const QString &drillPeriod, const QString &drillBillNo)
{
    if (!drillBillNo.isEmpty()) {
        // One bill of the period the query found it in. A period the query
        // could not name shows nothing rather than failing the opening.
        m_drillDown = true;
        m_period = drillPeriod;
        if (IsValidPeriodCode(drillPeriod) && LoadBill(drillPeriod, drillBillNo))
            m_current = drillBillNo;
        return {};
    }
    m_period = m_openedIn = g_sCurPeriod;
    SetOpeningRange();
    const QString last = m_bill->Class().LastBillNo(m_period, m_lowerDate, m_upperDate, m_storeFilter);
    bool loaded = false;
    try {
        loaded = !last.isEmpty() && LoadBill(m_period, last);
    } catch (const EDatabaseError &) {
        // A kind with its own words for it says them instead of the error box.
        if (m_kind.texts.loadFailed.IsEmpty())
            throw;
    }
    if (loaded) {
        m_current = last;
        return {};
    }
    ClearBill();
    return last.isEmpty() ? Hint(m_kind.texts.noneInPeriod) : m_kind.texts.loadFailed;
}

QString TBillBrowser::EarliestDate() const
{
    if (!m_kind.rangeFromLiveBills)
        return GetMinDate(m_period, m_kind.bill->dateColumn, m_kind.bill->lineTable);
    const QString earliest =
        SelectValue(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE f_scbz = '0'")
                        .arg(m_kind.bill->dateColumn,
                             PeriodTable(m_period, m_kind.bill->lineTable)))
            .toString();
    return earliest.isEmpty() ? GetPeriodStartDate().toString(QStringLiteral("yyyyMMdd"))
                              : earliest;
}

void TBillBrowser::SetOpeningRange()
{
    m_lowerDate = EarliestDate();
    m_upperDate = GetServerNow().toString(QStringLiteral("yyyyMMdd"));
    m_storeFilter = GetOperatorStoreRoom(g_sOperatorCode);
}

TBrowserNotice TBillBrowser::Seek(TBillNoSeek seek)
{
    const TBillClass &b = m_bill->Class();
    QString found;
    switch (seek) {
    case bsFirst:
        found = b.FirstBillNo(m_period, m_lowerDate, m_upperDate, m_storeFilter);
        if (found == m_current)
            return Hint(m_kind.texts.atFirst);
        if (found.isEmpty())
            return Hint(m_kind.texts.noFirst);
        break;
    case bsLast:
        found = b.LastBillNo(m_period, m_lowerDate, m_upperDate, m_storeFilter);
        if (found == m_current)
            return Hint(m_kind.texts.noNext);
        if (found.isEmpty())
            return Hint(m_kind.texts.noLast);
        break;
    case bsPrior:
        found = b.PriorBillNo(m_period, m_current, m_lowerDate, m_upperDate, m_storeFilter);
        if (found.isEmpty())
            return Hint(m_kind.texts.noPrior);
        break;
    case bsNext:
        found = b.NextBillNo(m_period, m_current, m_lowerDate, m_upperDate, m_storeFilter);
        if (found.isEmpty())
            return Hint(m_kind.texts.noNext);
        break;
    }
    // A bill deleted meanwhile elsewhere cannot be shown: the shown one stays.
    if (LoadBill(m_period, found))
        m_current = found;
    return {};
}

bool TBillBrowser::FollowPeriod()
{
    if (m_drillDown || m_openedIn.isEmpty() || m_openedIn == g_sCurPeriod)
        return false;
    if (m_period != m_openedIn) {
        m_openedIn = g_sCurPeriod;
        return false;
    }
    m_current.clear();
    Open();
    return true;
}

void TBillBrowser::CheckPeriod()
{
    FollowCurrentPeriod();
    FollowPeriod();
}

TBrowserNotice TBillBrowser::First()
{
    CheckPeriod();
    return Seek(bsFirst);
}

TBrowserNotice TBillBrowser::Prior()
{
    return Seek(bsPrior);
}

TBrowserNotice TBillBrowser::Next()
{
    return Seek(bsNext);
}

TBrowserNotice TBillBrowser::Last()
{
    CheckPeriod();
    return Seek(bsLast);
}

QString TBillBrowser::FindBeginPreset() const
{
    // The sheet browser offers the shown period's live range afresh each time.
    if (m_kind.rangeFromLiveBills && IsValidPeriodCode(m_period))
        return DottedDate(EarliestDate());
    return DottedDate(m_lowerDate.isEmpty() ? m_upperDate : m_lowerDate);
}

QString TBillBrowser::FindEndPreset() const
{
    if (m_kind.rangeFromLiveBills)
        return DottedDate(GetServerNow().toString(QStringLiteral("yyyyMMdd")));
    return DottedDate(m_upperDate);
}

bool TBillBrowser::ShowFound(const QString &period, const QString &billNo)
{
    // The date and store room of the bill's first live line, as the
    // navigation judges them.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY f_dnxh LIMIT 1")
                              .arg(m_kind.bill->dateColumn, m_kind.bill->storeColumn,
                                   PeriodTable(period, m_kind.bill->lineTable), BillLinesWhere()),
                          {billNo});
    if (!q.next())
        return false;
    const QString date = q.value(0).toString();
    const QString store = q.value(1).toString();
    q.finish();
    if (date < m_lowerDate || date > m_upperDate)
        return false;
    if (!m_storeFilter.isEmpty() && !store.startsWith(m_storeFilter, Qt::CaseInsensitive))
        return false;
    if (!LoadBill(period, billNo))
        return false;
    m_period = period;
    m_current = billNo;
    return true;
}

TBrowserNotice TBillBrowser::Find(const QString &beginDate, const QString &endDate,
                                  const QString &billNo)
{
    CheckPeriod();
    if (!m_kind.failedFindKeepsPlace)
        return FindInPeriods(beginDate, endDate, billNo);
    const QString period = m_period, lower = m_lowerDate, upper = m_upperDate,
                  current = m_current;
    const TBrowserNotice notice = FindInPeriods(beginDate, endDate, billNo);
    if (notice.IsEmpty())
        return notice;
    // Home, PageUp, PageDown and End go on from where the find started.
    m_period = period;
    m_lowerDate = lower;
    m_upperDate = upper;
    m_current = current;
    if (current.isEmpty() || !LoadBill(period, current))
        ClearBill();
    return notice;
}

TBrowserNotice TBillBrowser::FindInPeriods(const QString &beginDate, const QString &endDate,
                                           const QString &billNo)
{
    m_lowerDate = beginDate;
    m_upperDate = endDate;
    // Every period the range touches, those lying wholly inside it too.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE f_qsrq <= ? AND "
                                         "f_jsrq >= ? ORDER BY f_jzq"),
                          {endDate, beginDate});
    QStringList periods;
    while (q.next())
        periods << q.value(0).toString().trimmed();
    q.finish();
    if (periods.isEmpty()) {
        const QString lastEnd =
            SelectValue(QStringLiteral("SELECT MAX(f_jsrq) FROM tbxtjzq")).toString();
        if (endDate <= lastEnd)
            return m_kind.texts.missing;
        periods << g_sCurPeriod;
    }
    for (const QString &period : std::as_const(periods))
        if (IsValidPeriodCode(period) && ShowFound(period, billNo))
            return {};
    return m_kind.texts.outOfRange;
}

bool TBillBrowser::MayDelete(TBrowserNotice &refusal) const
{
    refusal = {};
    if (m_current.isEmpty() || m_bill->Count() == 0)
        return false;
    // The drill-down opener checks no right: only an operator who could open
    // this browser from the menu may delete in it.
    if (m_drillDown && !HoldsRight(GetRightCode(m_kind.rightName)))
        return false;
    if (m_period != g_sCurPeriod) {
        refusal = m_kind.texts.closedPeriod;
        return false;
    }
    if (!m_kind.texts.notMaker.IsEmpty() &&
        !CanModifyBill(g_sOperatorCode, m_current, m_kind.bill->lineTable)) {
        refusal = m_kind.texts.notMaker;
        return false;
    }
    return true;
}

QString TBillBrowser::DeleteQuestion() const
{
    return WithNumber(m_kind.texts.deleteQuestion, m_current);
}

TBrowserNotice TBillBrowser::DeleteShown()
{
    TBrowserNotice refusal;
    if (!MayDelete(refusal))
        return refusal;
    bool deleted = false;
    try {
        // No live line, or not those shown: another workstation deleted or
        // changed it meanwhile. What it made of the bill is shown now.
        if (!m_kind.deleteBill(m_period, m_current, &m_bill->Stored())) {
            if (!LoadBill(m_period, m_current))
                ShowLast();
            return {kBillGoneNotice.text, kBillGoneNotice.title, kBillGoneNotice.icon};
        }
        deleted = true;
    } catch (const EConnectionLost &) {
        // Told as everywhere else by the window: repeating the deletion works.
        throw;
    } catch (const EPeriodChanged &e) {
        // Another workstation carried the period over since the bill was
        // shown: nothing was deleted, and the workstation has taken the new
        // period. Its window opens the browser again on it (FollowPeriod);
        // until then a repeat is refused as a closed period's bill.
        return Hint(StalePeriodOperationMessage(e.Current()));
    } catch (const EDatabaseError &e) {
        // Rolled back. Ended for waiting on another workstation (a deadlock,
        // a file busy behind a long merge): repeating it works.
        if (IsDatabaseBusyFailure(e.Text())) {
            const Prompt::TShown busy = DatabaseBusyNotice();
            return {busy.text, busy.title, busy.icon};
        }
        deleted = false;
    } catch (const std::exception &) {
        // Rolled back by the deletion: the bill and its postings stay.
        deleted = false;
    }
    if (!deleted)
        return m_kind.texts.deleteFailed;
    ShowLast();
    return {};
}

void TBillBrowser::ShowLast()
{
    const QString last = m_bill->Class().LastBillNo(m_period, m_lowerDate, m_upperDate, m_storeFilter);
    m_current.clear();
    if (!last.isEmpty() && LoadBill(m_period, last))
        m_current = last;
    else
        ClearBill();
}

bool TBillBrowser::LoadBill(const QString &period, const QString &billNo)
{
    return m_bill->Load(period, billNo);
}

void TBillBrowser::ClearBill()
{
    m_bill->Clear();
}

TBrowserNotice TBillBrowser::PrintRefusal(int flag) const
{
    if (m_bill->Count() > 0)
        return {};
    return Hint(flag == 0 ? QStringLiteral("没有数据，无法预览！")
                          : QStringLiteral("没有数据，无法打印！"));
}

QString TBillBrowser::ShownBillNo() const
{
    return m_bill->Count() == 0 ? QString() : m_bill->Line(0).BillNo;
}

double TBillBrowser::ShownQty(const TBillLine &line) const
{
    return m_kind.absoluteFigures ? std::abs(line.Qty) : line.Qty;
}

double TBillBrowser::ShownAmount(const TBillLine &line) const
{
    return m_kind.absoluteFigures ? std::abs(line.Amount) : line.Amount;
}

QString TBillBrowser::QtyTotal() const
{
    return Total(*this, &TBillBrowser::ShownQty, pkQuantity);
}

QString TBillBrowser::AmountTotal() const
{
    return Total(*this, &TBillBrowser::ShownAmount, pkAmount);
}
