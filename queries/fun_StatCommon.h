#pragma once
// What the statistics and warning reports share: a criterion as the dialogs
// keep it, a statement with its parameters, the conditions every report
// builds the same way (prefix matches, the operator's store-room scope), the
// one unit-cost rule and the periods of a date range.
//
// The reports read only: they run single statements (sub-selects, no work
// tables) outside any transaction, so a long report never holds locks that a
// saving workstation waits for. Database errors propagate as EDatabaseError.
#include <QString>
#include <QStringList>
#include <QVariantList>

class TResultTable;

// A criterion of a dialog: its box and its text.
struct TStatCriterion
{
    bool checked = false;
    QString text;
    // A criterion narrows a report only with its box ticked and a text.
    bool Active() const { return checked && !text.isEmpty(); }
};

struct TStatQuery
{
    QString sql;
    QVariantList params;
};

// " AND ..." terms with their parameters, in the order they were added.
class TStatFilter
{
public:
    // The column starts with the text (letter case ignored, "%" and "_"
    // match themselves).
    void StartsWith(const QString &column, const QString &text);
    // Only when the criterion is active.
    void StartsWith(const QString &column, const TStatCriterion &criterion);
    void Add(const QString &term, const QVariantList &params = {});

    // The store-room condition every report adds: the operator's own store
    // room unless the ticked code lies inside it (NeedStoreFilter), otherwise
    // the ticked code. An operator bound to none and no code: every store room.
    void StoreScope(const QString &column, const TStatCriterion &storeCode);

    QString Sql() const { return m_sql; }
    const QVariantList &Params() const { return m_params; }
    bool IsEmpty() const { return m_sql.isEmpty(); }

private:
    QString m_sql;
    QVariantList m_params;
};

// Half a unit of the last quantity decimal: a quantity below it shows as 0.
double StatZeroQuantity();

// Unit cost = amount over the unrounded quantity; 0 when the quantity
// rounds to 0 at the quantity decimals. The SQL form gives the same figure.
double StatUnitCost(double amount, double quantity);
QString StatUnitCostSql(const QString &amount, const QString &quantity);

// The periods of tbxtjzq that meet begin..end (YYYYMMDD), ascending; every
// code is checked to be six digits before it names a table.
struct TStatPeriod
{
    QString code, start, end; // YYYYMMDD
    // The whole period lies in the range: its rows need no date condition,
    // and a full scan beats an index walk over every row.
    bool Within(const QString &beginDate, const QString &endDate) const
    {
        return start >= beginDate && end <= endDate;
    }
};
QList<TStatPeriod> StatPeriods(const QString &beginDate, const QString &endDate);

// The codes starting with a tree code, as a range the material-code index
// serves ("f_clbm >= ? AND f_clbm < ?") with the prefix match beside it.
void CodePrefix(TStatFilter &filter, const QString &column, const QString &code);

// Runs the statement into the table, which holds a year of rows in little
// memory (codes and names kept once per column). Throws EDatabaseError.
void OpenStatTable(const TStatQuery &query, TResultTable &out);

// "YYYYMMDD" as "YYYY-MM-DD"; any other text as it is.
QString StatDateText(const QString &yyyymmdd);
