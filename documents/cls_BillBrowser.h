#pragma once
// What every bill browser does, without its window: it shows one saved bill
// at a time, steps through the live bills of a period within a date range
// and the operator's store room, finds a bill by number over the periods that
// a date range touches, deletes the shown bill of the current period with its
// postings, and builds the two print grids. A browser kind is a description
// (TBrowserKind): the bill kind, the bill it shows (the kind's class, loader
// and print grids), its texts and its deletion.
//
// The commands report what the operator must be told as a TBrowserNotice;
// the window shows it. Database errors propagate as EDatabaseError.
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "dmd_inputDataModule.h"
#include "fun_BillLoad.h"
#include "fun_BillPrintGrids.h"
#include "fun_Prompt.h"

#include <QString>
#include <functional>
#include <memory>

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
    // The opening's last bill cannot be loaded (gone, or a database error);
    // empty: the window stays empty without a word, and a database error
    // goes to the caller.
    TBrowserNotice loadFailed;
};
// The texts of the stock-in, stock-out, transfer and profit/loss browsers,
// which differ only in the bill's name ("入库单").
TBrowserTexts StandardBrowserTexts(const QString &billWord);

// The bill a browser shows, held in its kind's bill class: the class's
// navigation steps through a period, its records hold the shown lines, loaded
// by the kind's loader and printed by the kind's print grids, as the kind's
// entry window loads and prints a bill.
class TBrowserBill
{
public:
    virtual ~TBrowserBill() = default;
    virtual const TBillClass &Class() const = 0;
    // Replaces the lines with the live lines of the bill; false, keeping the
    // shown ones, when it has none. Throws EDatabaseError.
    virtual bool Load(const QString &period, const QString &billNo) = 0;
    virtual void Clear() = 0;
    // The shown lines as stored (LoadBill's rows): a deletion goes ahead only
    // while the bill still stands so.
    virtual const TBillRows &Stored() const = 0;
    virtual int Count() const = 0;
    virtual const TBillLine &Line(int index) const = 0;
    // The print grids of the shown lines, the batch dates read in period.
    virtual TBillPrintGrids PrintGrids(const QString &period) const = 0;
};

template <class TClass, class TRecord> class TKindBrowserBill final : public TBrowserBill
{
public:
    using TGrids = TBillPrintGrids (*)(const TBillRecords<TRecord> &lines, const QString &period);
    // What a kind fills in after its lines were read (a type's name).
    using TAfterLoad = void (*)(TRecord &line);

    TKindBrowserBill(const TBillLoad<TRecord> &load, TGrids grids, TAfterLoad afterLoad = nullptr)
        : m_load(load), m_grids(grids), m_afterLoad(afterLoad)
    {
    }
    const TBillClass &Class() const override { return m_class; }
    bool Load(const QString &period, const QString &billNo) override
    {
        TBillRecords<TRecord> lines;
        TBillRows stored;
        if (!LoadBillRecords(m_load, period, billNo, lines, &stored))
            return false;
        for (int i = 0; m_afterLoad && i < lines.Count(); ++i)
            m_afterLoad(lines.Items(i));
        m_class.Records = std::move(lines);
        m_stored = std::move(stored);
        return true;
    }
    void Clear() override
    {
        m_class.Records.Clear();
        m_stored.clear();
    }
    const TBillRows &Stored() const override { return m_stored; }
    int Count() const override { return m_class.Records.Count(); }
    const TBillLine &Line(int index) const override { return m_class.Records.Items(index); }
    TBillPrintGrids PrintGrids(const QString &period) const override
    {
        return m_grids(m_class.Records, period);
    }

private:
    TClass m_class;
    TBillRows m_stored;
    const TBillLoad<TRecord> &m_load;
    TGrids m_grids;
    TAfterLoad m_afterLoad;
};

struct TBrowserKind
{
    // The bill kind: its line table, date and store columns, and its name in
    // the print dictionary.
    const TBillKind *bill = nullptr;
    std::function<std::unique_ptr<TBrowserBill>()> newBill;
    // The command that opens the browser from the menu: its right guards the
    // deletion in a browser opened by a drill-down.
    QString rightName;
    TBrowserTexts texts;
    // The deletion transaction of the kind (reversal and marking); false
    // when the bill has no live line, or not those shown (as stored).
    std::function<bool(const QString &period, const QString &billNo, const TBillRows *shown)>
        deleteBill;
    // Lines stored signed (profit/loss) show and total their quantity and
    // amount as absolute figures.
    bool absoluteFigures = false;
    // The opening range (and the find's preset) starts at the earliest date
    // of the live bills, or the current period's first day when there is
    // none; without, at the earliest date of every line, deleted ones too
    // (empty for an empty table).
    bool rangeFromLiveBills = false;
    // A failed find brings back the period, range and bill shown before it;
    // without, the find's range stays.
    bool failedFindKeepsPlace = false;
};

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

    // First, Last and Find look at the database's current period first
    // (CheckPeriod); Prior and Next step on from the bill shown.
    TBrowserNotice First();
    TBrowserNotice Prior();
    TBrowserNotice Next();
    TBrowserNotice Last();

    // After the workstation took another current period (AdoptCurrentPeriod):
    // a browser opened from the menu that shows the period it was opened in
    // opens again as one opened now would (the current period, its range,
    // its last bill, no notice). A drill-down keeps its bill, and a bill a
    // find showed of another period stays. True when it opened again.
    bool FollowPeriod();
    // Takes the database's current period (FollowCurrentPeriod) and follows
    // it: First, Last and Find do it first, and the window before it shows
    // the find's presets.
    void CheckPeriod();

    // The search dialog's presets: the shown number and the range, "yyyy.mm.dd".
    QString FindBillNoPreset() const { return ShownBillNo(); }
    QString FindBeginPreset() const;
    QString FindEndPreset() const;
    // Find by number: begin and end (YYYYMMDD) become the range. The bill is
    // shown when its number has live lines in a period the range touches,
    // dated within the range, of a store room the filter lets through; the
    // periods are tried in order. A range after the last period's end looks
    // in the current period.
    virtual TBrowserNotice Find(const QString &beginDate, const QString &endDate,
                                const QString &billNo);

    // Deletion in three steps: whether it may go on (false with a notice to
    // show, or with none when there is nothing to delete), the question, and
    // the deletion itself. After it, the last bill of the range is shown. A
    // bill that another workstation deleted or changed since it was shown is
    // left as it is: the notice tells so and the browser shows the bill as it
    // stands now (the last of the range once it is gone).
    bool MayDelete(TBrowserNotice &refusal) const;
    QString DeleteQuestion() const;
    TBrowserNotice DeleteShown();

    // Shows a bill: false, keeping the shown one, when it has no live line.
    bool LoadBill(const QString &period, const QString &billNo);
    void ClearBill();

    // Printing: a notice when there is nothing to print (flag 0 preview, 1 print).
    TBrowserNotice PrintRefusal(int flag) const;
    TBillPrintGrids PrintGrids() const { return m_bill->PrintGrids(m_period); }

    bool IsDrillDown() const { return m_drillDown; }
    const QString &Period() const { return m_period; }
    const QString &CurrentBillNo() const { return m_current; }
    const QString &LowerDate() const { return m_lowerDate; }
    const QString &UpperDate() const { return m_upperDate; }
    const QString &StoreFilter() const { return m_storeFilter; }
    // The lines of the shown bill with their names; none when none is shown.
    int Count() const { return m_bill->Count(); }
    const TBillLine &Line(int index) const { return m_bill->Line(index); }
    QString ShownBillNo() const;
    // A line's quantity and amount as shown (absolute for signed lines), and
    // the totals of what is shown, with quantity and amount decimals.
    double ShownQty(const TBillLine &line) const;
    double ShownAmount(const TBillLine &line) const;
    QString QtyTotal() const;
    QString AmountTotal() const;

protected:
    // The navigation range of an opening from the menu: the period's earliest
    // bill date (see TBrowserKind::rangeFromLiveBills) to today, and the
    // operator's store room.
    virtual void SetOpeningRange();
    QString EarliestDate() const;
    TBrowserNotice FindInPeriods(const QString &beginDate, const QString &endDate,
                                 const QString &billNo);
    // Shows the bill of a find when its live lines are in the period, dated
    // within the range and of a store room the filter lets through.
    bool ShowFound(const QString &period, const QString &billNo);
    TBrowserNotice Seek(TBillNoSeek seek);
    // The last bill of the range, or none.
    void ShowLast();

    const TBrowserKind &m_kind;
    std::unique_ptr<TBrowserBill> m_bill;
    bool m_drillDown = false;
    // The current period of the opening from the menu.
    QString m_openedIn;
    QString m_period;
    QString m_current;
    QString m_lowerDate;
    QString m_upperDate;
    QString m_storeFilter;
};

// "yyyy.mm.dd" of YYYYMMDD, and back (characters 1-4, 6-7 and 9-10).
QString DottedDate(const QString &date);
QString UndottedDate(const QString &dotted);
