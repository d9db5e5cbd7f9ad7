#pragma once
// What every bill browser does, without its window: it shows one saved bill
// at a time, steps through the live bills of a period within a date range
// and the operator's store room, finds a bill by number over the periods that
// a date range touches, deletes the shown bill of the current period with its
// postings, and builds the two print grids. A browser kind is a description
// (TBrowserKind): the bill kind, the names joined to its lines, its texts,
// its deletion and its print grids.
//
// The commands report what the operator must be told as a TBrowserNotice;
// the window shows it. Database errors propagate as EDatabaseError.
#include "PrintData.h"
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "dmd_inputDataModule.h"
#include "fun_Prompt.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TBillBrowser;

// A table of the bill's period left-joined to its lines (alias "l") for the
// names shown: "LEFT JOIN tb<period>_<table> <alias> ON <on>", taking columns.
struct TBrowserJoin
{
    QString table;
    QString alias;
    QString on;
    QStringList columns;
};

// What the operator is told: a message box's text, title and icon.
struct TBrowserNotice
{
    QString text;
    QString title;
    Prompt::Icon icon = Prompt::Icon::Information;
    bool IsEmpty() const { return text.isEmpty(); }
};

// The messages of a browser kind (titled "提示" unless a notice says otherwise).
struct TBrowserTexts
{
    QString noneInPeriod;   // opening finds no bill
    QString atFirst;        // "首单" on the first bill
    QString noPrior;        // "前单" on the first bill
    QString noNext;         // "后单", and "末单" on the last bill
    QString noFirst;        // "首单" finds none
    QString noLast;         // "末单" finds none
    QString deleteQuestion; // %1 the bill number
    TBrowserNotice closedPeriod; // deleting a bill of another period
    // Deleting a bill the operator did not make, for an operator bound to a
    // store room; empty: whoever sees the bill may delete it.
    TBrowserNotice notMaker;
    TBrowserNotice deleteFailed;
    TBrowserNotice outOfRange; // a find whose bill is dated outside the range
    TBrowserNotice missing;    // a find whose bill is not there
};
// The texts of the stock-in, stock-out, transfer and profit/loss browsers,
// which differ only in the bill's name ("入库单").
TBrowserTexts StandardBrowserTexts(const QString &billWord);

struct TBrowserKind
{
    const TBillKind *bill = nullptr;
    // The bill class whose navigation the browser uses.
    std::function<std::unique_ptr<TBillClass>()> billClass;
    // The command that opens the browser from the menu: its right guards the
    // deletion in a browser opened by a drill-down.
    QString rightName;
    std::vector<TBrowserJoin> joins;
    TBrowserTexts texts;
    // The deletion transaction of the kind (reversal and marking); false
    // when the bill has no live line.
    std::function<bool(const QString &period, const QString &billNo)> deleteBill;
    // The quantity and amount a line adds to the totals, and the tax rate of
    // its derived money values.
    QString qtyColumn = QStringLiteral("f_sl");
    QString amountColumn = QStringLiteral("f_je");
    QString taxRateColumn = QStringLiteral("f_clsl");
    // The print grids of the shown bill, and the bill's name in the print
    // dictionary.
    QString printKind;
    std::function<TTextGrid(const TBillBrowser &)> printHead;
    std::function<TTextGrid(const TBillBrowser &)> printLines;
};

// Derived values a loaded line carries besides its columns, rounded as the
// entry windows round them.
inline const QString kLineTax = QStringLiteral("x_tax");
inline const QString kLineTaxAmount = QStringLiteral("x_taxamount");
inline const QString kLineTaxPrice = QStringLiteral("x_taxprice");

class TBillBrowser
{
public:
    explicit TBillBrowser(const TBrowserKind &kind);
    virtual ~TBillBrowser();
    TBillBrowser(const TBillBrowser &) = delete;
    TBillBrowser &operator=(const TBillBrowser &) = delete;

    const TBrowserKind &Kind() const { return m_kind; }

    // Opening from the menu (drillBillNo empty): the current period from its
    // earliest bill date to today, the operator's store room, its last bill.
    // A drill-down: that one bill of that period, no range and no filter.
    TBrowserNotice Open(const QString &drillPeriod = {}, const QString &drillBillNo = {});

    TBrowserNotice First();
    TBrowserNotice Prior();
    TBrowserNotice Next();
    TBrowserNotice Last();

    // The search dialog's presets: the shown number and the range, "yyyy.mm.dd".
    QString FindBillNoPreset() const { return ShownBillNo(); }
    QString FindBeginPreset() const;
    QString FindEndPreset() const;
    // Find by number: begin and end (YYYYMMDD) become the range; the periods
    // that hold either date are searched in order.
    virtual TBrowserNotice Find(const QString &beginDate, const QString &endDate,
                                const QString &billNo);

    // Deletion in three steps: whether it may go on (false with a notice to
    // show, or with none when there is nothing to delete), the question, and
    // the deletion itself. After it, the last bill of the range is shown.
    bool MayDelete(TBrowserNotice &refusal) const;
    QString DeleteQuestion() const;
    TBrowserNotice DeleteShown();

    // Shows a bill: false, keeping the shown one, when it has no live line.
    bool LoadBill(const QString &period, const QString &billNo);
    void ClearBill();

    // Printing: a notice when there is nothing to print (flag 0 preview, 1 print).
    TBrowserNotice PrintRefusal(int flag) const;
    TTextGrid PrintHead() const { return m_kind.printHead(*this); }
    TTextGrid PrintLines() const { return m_kind.printLines(*this); }

    bool IsDrillDown() const { return m_drillDown; }
    const QString &Period() const { return m_period; }
    const QString &CurrentBillNo() const { return m_current; }
    const QString &LowerDate() const { return m_lowerDate; }
    const QString &UpperDate() const { return m_upperDate; }
    const QString &StoreFilter() const { return m_storeFilter; }
    // The lines of the shown bill: every column of the line table, the joined
    // names and the derived money values; empty when none is shown.
    const TBillRows &Lines() const { return m_lines; }
    QString ShownBillNo() const;
    // The totals as shown: quantity and amount decimals.
    QString QtyTotal() const;
    QString AmountTotal() const;

protected:
    // The navigation range of an opening from the menu: the period's earliest
    // bill date (deleted bills too) to today, and the operator's store room.
    virtual void SetOpeningRange();
    // The bill's first row in the period (deleted rows too) is dated within
    // the range.
    bool BillInDateRange(const QString &period, const QString &billNo) const;
    // LoadBill for a find: a bill outside the store filter counts as absent.
    bool LoadFound(const QString &period, const QString &billNo);
    TBrowserNotice Seek(TBillNoSeek seek);

    const TBrowserKind &m_kind;
    std::unique_ptr<TBillClass> m_bill;
    bool m_drillDown = false;
    QString m_period;
    QString m_current;
    QString m_lowerDate;
    QString m_upperDate;
    QString m_storeFilter;
    TBillRows m_lines;
};

// "yyyy.mm.dd" of YYYYMMDD, and back (characters 1-4, 6-7 and 9-10).
QString DottedDate(const QString &date);
QString UndottedDate(const QString &dotted);
