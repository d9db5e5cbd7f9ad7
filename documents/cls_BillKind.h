#pragma once
// Bill kinds as data. A kind's description holds what differs between the
// bill kinds (stock-in, stock-out, transfer, profit/loss, opening stock,
// stocktaking sheet): its line table, date and store columns, how it numbers
// its lines, the movement pairs it posts to the stock totals, and its step
// messages. A record type binds its fields to the columns by name
// (TBillBinding). One generic save, reversal, load and delete work over any
// kind; a kind's own rules (the latest price and payables of a stock-in) come
// in through TBillRules.
//
// The statements' column lists come from the schema definition (fun_Schema)
// of the line table: a save writes every column of the table that the lines
// carry, a load reads every column. Values are taken and set by column name.
#include "fun_BillSave.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <map>
#include <variant>
#include <vector>

// One line as stored: values by lower-case column name. A line may carry
// values of other tables' columns (the latest price f_zhjj of a stock-in);
// the save writes only those of its line table.
using TBillRow = QHash<QString, QVariant>;
using TBillRows = std::vector<TBillRow>;

// One movement pair that a kind posts per line into every stock totals table
// it posts to: the pair's letters and where in the line the key and the
// figures are found.
struct TKindPass
{
    enum TSign
    {
        All,    // every line, as it is
        Gains,  // lines of f_sl >= 0, as they are
        Losses, // lines of f_sl < 0, quantity and amount negated
    };
    QString pair;
    QString storeColumn = QStringLiteral("f_ckbm");
    QString positionColumn = QStringLiteral("f_cwbm");
    // Opening stock posts f_sl: an imported line may carry another f_bzsl.
    QString qtyColumn = QStringLiteral("f_bzsl");
    QString amountColumn = QStringLiteral("f_je");
    TSign sign = All;
    // Column of the stock-in date that, with f_scrq and f_bzq, describes the
    // batch on _clypc when the line is posted (a stock-in and opening stock);
    // empty: the batch info stays.
    QString batchDateColumn;
};

// Whether a line of a kind that posts by the sign of f_sl (profit/loss) is a
// gain: f_sl not below 0. A line of quantity 0 with an amount posts that
// amount as a gain (the entry window refuses 0; stored and received lines
// may hold it).
bool IsGainLine(const TBillRow &row);
// IsGainLine's rule as an SQL condition over a line table's columns (a NULL
// f_sl reads as 0), for what selects lines by a statement (the stock ledger).
QString GainLineSql();
// A pass's figure of a line as an SQL expression over the line table's
// columns, for what posts lines by a statement (the ledger rebuild): the
// column; for a gain or loss pass, the column of a line the pass takes by
// IsGainLine's rule (negated for a loss) and 0 for another.
QString PassFigureSql(const TKindPass &pass, const QString &column);

struct TBillKind
{
    QString name;        // the bill kind's name as the print dictionary has it
    QString lineTable;   // suffix of the period table holding the lines
    QString dateColumn;  // the bill date
    QString storeColumn; // the store room the browser's store filter looks at
    int firstLineNo = 0; // f_dnxh of the first line
    // The stock totals it posts to, in step order (steps 1, 2...); empty for a
    // kind that posts nothing (the stocktaking sheet).
    std::vector<TStockTotals> totals;
    // With batch accounting off, the batch tables are left out (opening stock).
    bool batchTablesNeedBatchAccounting = false;
    std::vector<TKindPass> passes;
    // The messages of the steps: step 0 writes the lines, the other steps are
    // the kind's own; a step without one here has the stock totals' message.
    std::map<int, QString> messages;
    // A deleted bill keeps its lines marked "1"; without, they are removed
    // (opening stock).
    bool keepsDeletedLines = true;

    // The message for a failed step of the save.
    QString StepMessage(int step) const;
    // The stock totals the save posts to under the current settings.
    std::vector<TStockTotals> PostedTotals() const;
};

// The line table's columns in schema order, lower case.
QStringList BillLineColumns(const TBillKind &kind);

// The six kinds of the system.
const TBillKind &InStoreKind();
const TBillKind &OutStoreKind();
const TBillKind &MoveKind();
const TBillKind &ProfitLossKind();
const TBillKind &OpeningStockKind();
const TBillKind &StocktakingKind();

// Stock that a bill's lines take out of a store room, in base units. batch
// counts only with batch accounting on (the balance is then the batch's).
struct TStockDraw
{
    QString store;
    QString material;
    QString batch;
    double qty = 0;
    int line = -1; // the index of the line that draws it
    // What the same line puts back into the same balance (a transfer between
    // two positions of one store room): posted, but no stock to draw on.
    double keptIn = 0;
};

// The draws of a stock-out kind: every line takes its f_bzsl of f_clbm/f_pc
// from f_ckbm.
std::vector<TStockDraw> LineStockDraws(const TBillRows &lines);

// What a kind adds to the generic save and reversal, inside their transaction.
struct TBillRules
{
    // The stock check of a kind that issues stock. When set and negative
    // stock is forbidden, the save sums the draws of its new lines by store
    // room, material (and batch), and after posting reads those balances
    // (a material's balance over all its positions) with their totals rows
    // locked; when one that the bill draws on is below 0 the save is refused
    // with kStepStockShort and writes nothing; the first line drawing on a
    // short balance is the refused line. An edited bill's old lines are
    // taken back first, so what it drew before counts as available. A kind
    // returns the stock each line takes out (LineStockDraws for a plain
    // issue; a transfer its issuing side); lines giving stock back may be
    // left out or drawn negative.
    std::function<std::vector<TStockDraw>(const TBillRows &lines)> stockDraws;
    // After the lines were written (step 0).
    std::function<void(const QString &period, const TBillRows &lines)> afterWrite;
    // After the stock totals: the old lines taken out and the new ones posted
    // elsewhere, from step firstStep on (the reversal passes no new lines).
    std::function<void(TBillSave &save, const QString &period, const TBillRows &oldLines,
                       const TBillRows &newLines, int firstStep)>
        postMore;
};

// The first value of the line (in the line table's column order) longer than
// the kind's line holds (LineValueWidth: its column's width, a position code's
// no more than the totals take), as "仓位编码长于12个字符", the field by its
// caption (ColumnCaption). Empty when every value fits.
QString WideLineValue(const TBillKind &kind, const TBillRow &line);
// The first such value of the lines, line by line, as the operator is told of
// it: "第3行的仓位编码长于12个字符，不能保存", the line counted from 1; its
// index in line when given. Empty when every value fits.
QString WideValueRefusal(const TBillKind &kind, const TBillRows &lines, int *line = nullptr);

// Every line's date (the kind's date column) within the dates of period, the
// current one: throws EDateOutsidePeriod naming the first date that is not
// (RequireDatesInPeriod, core/fun_CurrentPeriod.h). Inside the caller's
// transaction, after its period lock; SaveBill and WriteAndPostLines check
// their new lines so. The lines an edit or a deletion takes back are held to
// the period only: a bill filed in the wrong period can still be taken out.
void RequireLinesInPeriod(const TBillKind &kind, const QString &period, const TBillRows &lines);

// Saves a new bill, or replaces the live lines of editBillNo when edit is set,
// and posts the lines, all in one transaction on DM.g_conn with the tables of
// g_sCurPeriod (refused with kStepPeriodChanged when that is no longer the
// current period, see RunBillSave). The old lines are read, removed and taken back out of the
// totals together with the posting of the new ones. Returns -1 on success,
// else the step that failed (see TBillKind::StepMessage); a failure leaves the
// database as it was.
// With a stock check in the rules, a refusal returns kStepStockShort with the
// refused line's index in refusedLine (when given), nothing changed.
// A new number (a new bill, or an edited one given another number) that
// another workstation's live bill holds by then is refused with
// kStepBillNoTaken, nothing changed. An edited bill that has no live line
// any more (another workstation deleted or changed it meanwhile; on the
// server the save waits for that one's commit) is refused with
// kStepBillGone, nothing changed; so is one whose live lines differ from
// loaded, when given: the bill as the workstation loaded it (LoadBill's
// rows), which another one changed since. A line dated outside the current
// period's dates is refused with kStepDateOutsidePeriod, nothing changed, the
// message naming the date and the period. A line with a value longer than its
// column holds (WideValueRefusal) is refused with kStepValueTooWide before
// anything is written, on either database: SQLite would store it, and the
// server's own refusal names no field.
int SaveBill(const TBillKind &kind, const TBillRows &lines, bool edit, const QString &editBillNo,
             const TBillRules &rules = {}, int *refusedLine = nullptr,
             const TBillRows *loaded = nullptr);
// The save's writing and posting of new lines without its transaction, for a
// caller that writes several bills inside one of its own: every line carries
// its f_djh and f_dnxh. The lines' dates are checked against the current
// period first (RequireLinesInPeriod): the caller holds the period lock.
// Throws EDatabaseError (EDateOutsidePeriod for a date outside the period).
void WriteAndPostLines(const TBillKind &kind, const TBillRows &lines,
                       const TBillRules &rules = {});
// Takes the posting of the live lines of a saved bill of the period back out
// of the totals, by update only. False when the bill has no live line. Runs
// inside the caller's transaction. Throws EDatabaseError.
bool ReverseBill(const TBillKind &kind, const QString &period, const QString &billNo,
                 const TBillRules &rules = {});
// Takes lines as they are stored out of the totals of the period and posts
// others in their place, by the kind's passes and its rules' further
// postings, inside the caller's transaction. For a caller that writes and
// removes the lines itself (a merge of a partner's lines). Throws
// EDatabaseError.
void RepostLines(const TBillKind &kind, const QString &period, const TBillRows &oldLines,
                 const TBillRows &newLines, const TBillRules &rules = {});
// The same through the caller's save (one that sums, see TBillSave::SumInstead).
void RepostLines(TBillSave &save, const TBillKind &kind, const QString &period,
                 const TBillRows &oldLines, const TBillRows &newLines, const TBillRules &rules = {});
// The live lines of a saved bill in line order, every column of the line table.
// Throws EDatabaseError.
TBillRows LoadBill(const TBillKind &kind, const QString &period, const QString &billNo);
// The lines an executed statement hands back that selects or returns every
// column of the kind's line table in schema order (BillLineColumns), in line
// order. Throws EDatabaseError.
TBillRows ReadBillLines(const TBillKind &kind, QSqlQuery &q);
// A browser's deletion, in one transaction: the removal of older deleted
// lines of the number, the marking of its live lines deleted ("1") and their
// reversal. False, with nothing changed, when the bill has no live line: it
// was never saved, or another workstation deleted or changed it meanwhile
// (on the server the deletion waits for that one's commit); so too when its
// live lines differ from shown, when given: the bill as the browser loaded
// it (LoadBill's rows).
// Throws EDatabaseError (everything rolled back); EPeriodChanged when period
// is no longer the current one (the workstation then takes the new one).
bool DeleteBill(const TBillKind &kind, const QString &period, const QString &billNo,
                const TBillRules &rules = {}, const TBillRows *shown = nullptr);
// DeleteBill's work inside the caller's transaction. False when the bill
// has no live line (or not those of shown): older deleted lines of the
// number may be gone, so the caller rolls back. Throws EDatabaseError.
bool TakeBackBill(const TBillKind &kind, const QString &period, const QString &billNo,
                  const TBillRules &rules = {}, const TBillRows *shown = nullptr);
// Whether the lines taken back are the bill as a workstation loaded it:
// as many lines, in line order, every column of the kind's line table equal.
bool SameBillLines(const TBillKind &kind, const TBillRows &taken, const TBillRows &loaded);

// --- Binding of a record's fields to columns --------------------------------

template <class TRecord> struct TColumnBinding
{
    const char *column; // lower case
    std::variant<QString TRecord::*, double TRecord::*, int TRecord::*> field;
};
template <class TRecord> using TBillBinding = std::vector<TColumnBinding<TRecord>>;

template <class TRecord>
TBillRow BillRow(const TBillBinding<TRecord> &binding, const TRecord &record)
{
    TBillRow row;
    row.reserve(static_cast<qsizetype>(binding.size()));
    for (const TColumnBinding<TRecord> &b : binding)
        std::visit([&](auto field) { row.insert(QLatin1String(b.column), record.*field); },
                   b.field);
    return row;
}

template <class TRecords, class TRecord>
TBillRows BillRows(const TBillBinding<TRecord> &binding, const TRecords &records)
{
    TBillRows rows;
    rows.reserve(static_cast<size_t>(records.Count()));
    for (int i = 0; i < records.Count(); ++i)
        rows.push_back(BillRow(binding, records.Items(i)));
    return rows;
}

// Sets the bound fields that the row holds; the others keep their values.
template <class TRecord>
void SetFromBillRow(const TBillBinding<TRecord> &binding, const TBillRow &row, TRecord &record)
{
    for (const TColumnBinding<TRecord> &b : binding) {
        const auto it = row.constFind(QLatin1String(b.column));
        if (it == row.constEnd())
            continue;
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(record.*field)>;
                record.*field = it->template value<T>();
            },
            b.field);
    }
}
