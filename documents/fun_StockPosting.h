#pragma once
// The one way the totals tables are written. Every bill that posts (stock-in,
// stock-out, transfer, profit/loss, opening stock, stocktaking conversion) adds
// a quantity/amount pair of one line to a totals row by its key, creating the
// row when it is missing, and takes it out again the same way.
//
// Each statement is atomic (INSERT ... ON CONFLICT DO UPDATE, or UPDATE with
// the arithmetic in SQL): the totals are never read into the program, so two
// workstations posting the same key cannot lose each other's movement. Both
// dialects accept the same statements. A posting object holds its prepared
// statement (PrepareSql); the caller posts every line of a bill through it
// inside its own transaction on DM.g_conn (see fun_BillSave for the frame).
//
// Errors throw EDatabaseError, as ExecSql does.
#include "fun_SQLPublic.h"

#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <vector>

// The four stock totals tables in the order every bill posts them.
enum class TStockTotals
{
    Daily,       // _clrhj: date, store room, position, material
    Period,      // _clyhj: store room, position, material
    DailyBatch,  // _clrpc: date, store room, position, material, batch
    PeriodBatch, // _clypc: store room, position, material, batch
};
inline constexpr TStockTotals kStockTotalsOrder[] = {
    TStockTotals::Daily, TStockTotals::Period, TStockTotals::DailyBatch, TStockTotals::PeriodBatch};
QString StockTotalsSuffix(TStockTotals table);

// A line's place in the stock totals; each table takes the part it is keyed
// by. An empty position or batch is a key value like any other.
struct TStockKey
{
    QString date; // YYYYMMDD, the bill date
    QString store;
    QString position;
    QString material;
    QString batch;
};

// What a stock-in or an opening-stock line leaves on its batch row of _clypc.
struct TBatchInfo
{
    QString stockInDate;
    QString productionDate;
    int shelfLife = 0;
};

enum class TPostingMode
{
    // Adds the pair. A new _clypc row gets empty dates and shelf life 0; an
    // existing row keeps its own.
    Add,
    // Adds the pair, and sets the batch info of _clypc from the line on a new
    // row and on an existing one (the latest stock-in describes the batch).
    AddWithBatchInfo,
    // Takes the pair back out of an existing row. A missing row stays missing;
    // a row brought to 0 stays.
    Subtract,
};

class TStockPosting
{
public:
    // pair: the movement pair's letters ("rk", "ck", "yr", "yc", "sy", "sh",
    // "qc", "qtsr", "qtzc"); it must be one the table holds.
    TStockPosting(const QString &period, TStockTotals table, const QString &pair,
                  TPostingMode mode = TPostingMode::Add);
    void Post(const TStockKey &key, double qty, double amount, const TBatchInfo &info = {});

private:
    TStockTotals m_table;
    TPostingMode m_mode;
    QSqlQuery *m_query;
};

// The payables totals that a stock-in posts its tax-included amounts to.
enum class TPayablesTotals
{
    Daily,  // _yfrhj: date, supplier; the department is that of the line that created the row
    Period, // _yfyhj: supplier, department
};
QString PayablesTotalsSuffix(TPayablesTotals table);

class TPayablesPosting
{
public:
    // mode Add or Subtract (batch info means nothing here).
    TPayablesPosting(const QString &period, TPayablesTotals table, TPostingMode mode);
    void Post(const QString &date, const QString &supplier, const QString &department,
              double amount);

private:
    TPayablesTotals m_table;
    bool m_subtract;
    QSqlQuery *m_query;
};

// The order in which to post lines to one table: by the table's key, equal
// keys kept in line order (so "last line wins" and "first line creates" stay
// as in line order). Every saver taking its row locks in this one order keeps
// two database-server sessions posting overlapping keys from deadlocking.
std::vector<int> PostingOrder(const std::vector<TStockKey> &keys, TStockTotals table);

// PrepareSql, BindText and ExecPrepared (core/fun_SQLPublic.h) run the
// statements of the posting code.

// The key columns of a stock totals table, in key order, and the binding of
// a line's key to them (returns the next position).
QStringList StockTotalsKeys(TStockTotals table);
int BindStockKey(QSqlQuery &q, int pos, TStockTotals table, const TStockKey &key);
// Whether the table keeps the batch info (stock-in date, production date,
// shelf life) of _clypc.
bool StockTotalsHaveBatchInfo(TStockTotals table);
// Whether two keys are one row of the table.
bool SameStockRow(const TStockKey &a, const TStockKey &b, TStockTotals table);
