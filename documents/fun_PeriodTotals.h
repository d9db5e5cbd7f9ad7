#pragma once
// The three totals a period keeps (goods, goods per batch, payables), each a
// period table and a daily table keyed by the same columns plus the date. The
// period table's movement columns are the sums of the daily ones; its opening
// plus the incoming and minus the outgoing movements is its closing, which
// the next period opens with. Carry-over, return and rebuild all work from
// this one description, and so does the exchange's merge where it changes a
// closed period.
//
// The routines run on DM.g_conn inside the caller's transaction and throw
// EDatabaseError.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

// How a long period operation reports its steps: the status text before a
// step and the position of its progress bar (0 to 100). Either may be empty.
struct TPeriodProgress
{
    std::function<void(const QString &)> status;
    std::function<void(int)> position;

    void Status(const QString &text) const
    {
        if (status)
            status(text);
    }
    void Position(int value) const
    {
        if (position)
            position(value);
    }
};

// The outcome of a period operation: ok, or the database's error text and,
// where the operation names what failed, the message for the operator.
struct TPeriodResult
{
    bool ok = false;
    QString message;
    QString error;
};

enum class TTotalsKind
{
    Goods,    // _clyhj from _clrhj
    Payables, // _yfyhj from _yfrhj
    Batch,    // _clypc from _clrpc
};
// The order in which the carry-over handles them.
inline constexpr TTotalsKind kTotalsKinds[] = {TTotalsKind::Goods, TTotalsKind::Payables,
                                               TTotalsKind::Batch};

struct TTotalsColumn
{
    QString period; // column of the period table
    QString daily;  // the daily table's column summed into it
};

struct TOpeningColumn
{
    QString column;    // f_qcsl
    QStringList plus;  // movement columns that add to the closing
    QStringList minus; // and those that take from it
};

struct TPeriodTotalsDef
{
    QString periodSuffix;
    QString dailySuffix;
    QStringList keys; // of the period table; the daily one adds f_rq
    std::vector<TTotalsColumn> movements;
    std::vector<TOpeningColumn> openings;
    // Columns a new period row needs beside key, opening and movements, with
    // the values a row made by the rebuild gets; a copied row keeps its own.
    QStringList extraColumns;
    QStringList extraValues;

    QStringList MovementColumns() const;
    QStringList OpeningColumns() const;
};

const TPeriodTotalsDef &TotalsDef(TTotalsKind kind);

// The movement pairs of the goods totals (8) and of the batch totals (6),
// incoming ones first.
const QStringList &GoodsPairs();
const QStringList &BatchPairs();
bool IsIncomingPair(const QString &pair);

// The closing of an opening column over the row alias ("f.f_qcsl + f.f_rksl
// ... - f.f_cksl ..."), and the net movement alone ("0 + f.f_rksl ...").
QString ClosingSql(const TOpeningColumn &opening, const QString &alias);
QString NetMovementSql(const TOpeningColumn &opening, const QString &alias);

// "a.k1 = b.k1 AND a.k2 = b.k2 ..."
QString KeysEqualSql(const QStringList &keys, const QString &left, const QString &right);
// "(a.c1 <> b.c1 OR ...)": true when any column differs.
QString AnyDiffersSql(const QStringList &columns, const QString &left, const QString &right);

// Writes the rows of a grouped SELECT (the key columns, then the value
// columns, in the order given) into a table: each row whose key the SELECT
// gives gets its values; with zeroOthers every other row gets 0 in those
// columns; with insertMissing a key the table lacks gets a new row (other
// columns at their defaults, extraColumns at extraValues). Rows that already
// hold their values are not written. The sums go through a temporary table of
// the session that is dropped before the routine returns.
struct TSumsTarget
{
    QString table;
    QStringList keys;
    QStringList columns;
    bool zeroOthers = true;
    bool insertMissing = false;
    QStringList extraColumns;
    QStringList extraValues;
};
void WriteSums(const TSumsTarget &target, const QString &groupedSelect,
               const QVariantList &params = {});

// Movement columns of the period's totals := the sums of its daily totals;
// rows without daily rows get 0 (RecomputePeriodTotals does all three kinds).
void RecomputeTotals(const QString &period, TTotalsKind kind);
void RecomputePeriodTotals(const QString &period);

// Openings of the next period's rows := the closing of the same key in the
// from-period (rows of other keys keep theirs).
void SetNextOpening(const QString &from, const QString &next, TTotalsKind kind);
void SetNextOpening(const QString &from, const QString &next);

// The extra columns of the next period's rows (the batch's stock-in date,
// production date and shelf life) := those of the same key's row in the
// from-period, as the carry-over copies them with every row; only the rows
// of the next period's table (alias t) that condition picks, and those of a
// key the from-period has. Nothing for a kind without extra columns.
void CarryExtraColumns(const QString &from, const QString &next, TTotalsKind kind,
                       const QString &condition, const QVariantList &params = {});

// The greatest period of the period list before the given one; empty when
// there is none.
QString PreviousPeriod(const QString &period);

// The previous period's closing per key of its period totals ("clyhj" or
// "clypc"): opening plus the net movement of its daily totals. Columns: the
// keys, then quantity and amount (q, a). Empty when there is no previous
// period.
QString PreviousClosingSql(const QString &targetSuffix, const QString &period);

// What the openings of a period's goods or batch totals are made of, one row
// per source, not yet summed: the period's live opening-stock lines and the
// previous period's closing (PreviousClosingSql). Columns: the keys, then q
// and a. The rebuild sets the openings to their sums by key, and so does the
// merge for the periods after one it changed.
QString OpeningSourcesSql(const QString &period, TTotalsKind kind);

// Column names of a period table from the schema definition, to name in the
// statements that copy rows between periods.
QString PeriodColumnList(const QString &suffix);
