#pragma once
// The frame every bill save runs in: one transaction on DM.g_conn and a step
// number that tells the window which table failed.
//
// Row locks: every save takes its locks table by table in the order of
// kStockTotalsOrder and the payables after them, and within a table in
// PostingOrder, the reversal of an edited bill's old lines merged with the
// posting of its new ones. Sessions that all lock in that one order cannot
// deadlock one another on the totals.
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_StockPosting.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// One line's movement in the stock totals.
struct TStockMovement
{
    TStockKey key;
    double qty = 0;
    double amount = 0;
    TBatchInfo info; // read only by TPostingMode::AddWithBatchInfo
};

// The lines posted to one stock totals table with one pair and mode; a
// failure reports step.
struct TStockPass
{
    QString pair;
    TPostingMode mode;
    int step;
    const std::vector<TStockMovement> *lines;
};

// One line's tax-included amount in the payables totals.
struct TPayablesMovement
{
    QString date;
    QString supplier;
    QString department;
    double amount = 0;
};

struct TPayablesPass
{
    TPostingMode mode;
    int step;
    const std::vector<TPayablesMovement> *lines;
};

// The refusals of a save that name no table (TBillKind::StepMessage gives
// their messages for every kind): the stock it draws on would go below 0
// while negative stock is forbidden; the current period is no longer the one
// the workstation saves into (it has taken the new one); the connection to
// the database server broke; another workstation saved a bill of the new
// bill's number first; the edited bill has no live line any more (another
// workstation deleted or changed it meanwhile); a value too wide for its
// column; the server ended the save as a deadlock victim or a lock wait, or
// the database file stayed busy past its timeout (repeating the save works).
inline constexpr int kStepStockShort = 100;
inline constexpr int kStepPeriodChanged = 101;
inline constexpr int kStepConnectionLost = 102;
inline constexpr int kStepBillNoTaken = 103;
inline constexpr int kStepBillGone = 104;
// A value of a line is longer than its column holds (WideValueRefusal,
// cls_BillKind.h): refused before anything is written, the message saying
// which field of which line.
inline constexpr int kStepValueTooWide = 105;
inline constexpr int kStepDatabaseBusy = 106;
// A line dated outside the current period's dates (RequireDatesInPeriod,
// core/fun_CurrentPeriod.h): refused before anything is written, the message
// naming the date and the period.
inline constexpr int kStepDateOutsidePeriod = 107;
// What a workstation is told when the bill it saves or deletes was deleted or
// changed by another one meanwhile.
inline const QString kBillGoneText = QStringLiteral("此单据已被其他工作站删除或修改，请重新调出");
// Its box, one kind in the entry windows and the browsers: the operator did
// nothing wrong and only needs to take the bill up again.
inline const Prompt::TShown kBillGoneNotice{kBillGoneText, QStringLiteral("提示"),
                                            Prompt::Icon::Information};
// The message of one of those refusals; empty for other steps.
QString SaveRefusalMessage(int step);

// The message of a failure in posting to one of the four stock totals
// (steps 1 to 4 of every bill save that posts them); empty for other steps.
QString StockTotalsStepMessage(int step);

// Thrown inside a save whose stock check failed: the save is refused.
class EStockShort : public EDatabaseError
{
public:
    EStockShort();
};

// Thrown inside the save of an edited bill that has no live line any more.
class EBillGone : public EDatabaseError
{
public:
    EBillGone();
};

class TBillSave
{
public:
    TBillSave();
    ~TBillSave();
    TBillSave(const TBillSave &) = delete;
    TBillSave &operator=(const TBillSave &) = delete;

    // The step reached; a failure returns it.
    int step = 0;

    // From here on PostStock and PostPayables sum what they are given by
    // period, table and row instead of posting it, and FlushSums posts the
    // sums. For a caller that changes many bills' lines in batches beside
    // saving workstations (a merge): it changes all its lines first, as a
    // save does its own, and then takes the totals rows in the saves' one
    // order, so it and they cannot deadlock. A row's figures post as one
    // net movement (a missing row is created); its batch info is that of
    // the last line posted with it. The stock and payables sums are kept in
    // temporary tables of the session as they grow, so their memory stays
    // bounded at any number of rows.
    void SumInstead();
    // Rows of one stock table that the caller changes itself after
    // FlushSums: they are taken (and a missing one created) with the others,
    // in the one order, by a zero movement.
    void TakeStockRows(const QString &period, TStockTotals table,
                       const std::vector<TStockKey> &keys);
    // Posts the sums: period by period the stock tables in kStockTotalsOrder,
    // each in one statement that takes its rows in key order (PostingOrder's
    // order), then the daily and the period payables, each in one statement
    // in PostPayables's key order, as a new bill's save posts. A row that no
    // line described keeps its batch info (a new one gets none); only the
    // rows posted are written. Throws EDatabaseError.
    void FlushSums();

    // Runs the passes on one table, their lines merged in PostingOrder (equal
    // keys in the order of the passes, then of the lines): a new bill's in one
    // statement per table, its rows summed by key; an edited or deleted bill's
    // line by line (taking old lines out only updates, and a failure in it
    // reports step 0).
    void PostStock(const QString &period, TStockTotals table,
                   const std::vector<TStockPass> &passes);
    void PostPayables(const QString &period, TPayablesTotals table,
                      const std::vector<TPayablesPass> &passes);

private:
    struct TSums;
    std::unique_ptr<TSums> m_sums;

    // The summed rows written to the session's tables of sums and dropped
    // from memory; when they grow too many, and before the flush.
    void SpillWhenFull();
    void SpillSums(TSums &sums);

    void PostStockByLine(const QString &period, TStockTotals table,
                         const std::vector<TStockPass> &passes);
    void PostPayablesByLine(const QString &period, TPayablesTotals table,
                            const std::vector<TPayablesPass> &passes);
};

// How many summed rows a summing save holds in memory before it writes them
// to its tables of sums (0: the usual 20,000). For tests, which make a small
// merge spill often.
void SetHeldSumRowsForTests(size_t rows);

// Rolls back a transaction left pending on DM.g_conn, begins one, takes the
// period lock shared and checks that g_sCurPeriod is still the database's
// current period, runs body and commits. Returns -1 on success; on an
// EDatabaseError everything is rolled back and the step that body had reached
// is returned, or kStepPeriodChanged (g_sCurPeriod then is the new period),
// kStepConnectionLost, kStepStockShort when body threw EStockShort, or
// kStepBillGone when it threw EBillGone, kStepDatabaseBusy when the database
// ended it for waiting on another session (IsDatabaseBusyFailure; on the
// server after the session's bound, SqlDialect::kLockWaitMs), or
// kStepDateOutsidePeriod when body threw EDateOutsidePeriod (the body checks
// its lines' dates with RequireDatesInPeriod after the period lock taken here).
int RunBillSave(const std::function<void(TBillSave &)> &body);

// What a save of a new bill number that ended in step says: kStepBillNoTaken
// when it failed and the number is now taken. The window's check of a new
// number is a hint: another workstation may have saved the number since, and
// the line table's key then refused this bill's first line. Checked after the
// failure, a save that succeeds costs nothing for it.
int NewBillNoSaveStep(int step, const QString &lineTable, const QString &billNo);
