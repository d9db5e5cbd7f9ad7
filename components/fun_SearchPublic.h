#pragma once
// Services shared by the query, statistics and stocktaking windows: period
// lists over a date range, stock-in and stock-out types, display formats, the
// column layouts that result grids keep in the settings, the signed-on
// operator's store-room scope, work-table names and code-range conditions.
// Database errors propagate as EDatabaseError unless a routine says otherwise.
#include <QString>
#include <QVariantList>

class IGridColumns;
struct TPrompter;

// Periods and dates ------------------------------------------------------------

// The codes of the periods of tbxtjzq whose range meets from..to (YYYYMMDD,
// bounds inclusive), in period order, joined with ";"; empty when none.
QString GetPeriodList(const QString &fromDate, const QString &toDate);
QString GetStatPeriodList(const QString &fromDate, const QString &toDate);
// The start date (YYYYMMDD) of a period; empty when there is no such period.
QString GetPeriodStartText(const QString &period);
// Start date of the first period as "YYYY.MM.DD"; empty when it cannot be read.
QString GetFirstPeriodDate();
// GetServerNow's date as "YYYY.MM.DD".
QString GetTodayText();
// The text preceded by blanks up to column 76 of a line of that many GB bytes.
QString IndentToColumn(const QString &lineSoFar, const QString &text);

// Types --------------------------------------------------------------------------

// Every type name of the current period, each followed by ";".
QString GetInTypeNames();
QString GetOutTypeNames();
// The code of the type with that name; -1 when there is none.
int GetInTypeCode(const QString &name);
int GetOutTypeCode(const QString &name);

// Display ------------------------------------------------------------------------

// "0." and the decimals of the kind: 0 quantity, 1 unit price, 2 tax-inclusive
// unit price, 3 amount.
QString GetDecimalFormat(int kind);
// The animation the query windows play while a query runs.
QString GetWaitAviPath();

// Column layouts ---------------------------------------------------------------

// "Software\Orvane\<module>\Columns\<grid>", and its three subkeys.
QString ColumnsKey(const QString &module, const QString &grid);
inline const QString kColWidths = QStringLiteral("colwidths");
inline const QString kColIndex = QStringLiteral("ColIndex");
inline const QString kColVisible = QStringLiteral("ColVisible");

// Writes every column's width under its title. On failure tells the prompter
// "保存宽度出错" and returns false.
bool SaveGridColWidths(const IGridColumns &grid, const QString &widthsKey,
                       const TPrompter &prompter);
// Writes position and visibility of every column under its title (what the
// column chooser saves).
bool SaveGridOrderAndVisibility(const IGridColumns &grid, const QString &orderKey,
                                const QString &visibilityKey);
// Applies widths, then positions, then visibility. A key that does not exist
// is skipped; a column without a saved value ends the load there. Never fails.
void LoadGridLayout(IGridColumns &grid, const QString &widthsKey, const QString &orderKey,
                    const QString &visibilityKey);

// Operator scope ---------------------------------------------------------------

// Whether a query must still limit the store rooms: true without a filter, or
// when a bound operator's filter lies outside his store room.
bool NeedStoreFilter(bool filterGiven, const QString &storeCode);
// Whether a query may run: an operator bound to no store room always; a bound
// one only with the filter ticked and inside his store room. Callers refuse
// with kStoreScopeMessage.
bool CheckStoreScope(bool filterTicked, const QString &storeCode);
inline const QString kStoreScopeMessage =
    QStringLiteral("选择的仓库不在操作员所属仓库范围之内,请重新选择仓库");

// Work tables and codes ----------------------------------------------------------

// "temp" + the operator's code (its letters and digits only) + now as
// YYYYMMDDHHMMSS: a name safe to splice into SQL.
QString GetWorkTableName();
bool IsLeafGoods(const QString &code);
// " and (...)" over the comma-separated items of ranges: an item is a code
// prefix, "b|c" the codes whose first len(c) characters lie between b and c.
// The codes are appended to params. Empty items are dropped ("01," is "01");
// a list of empty items alone (",") matches no code. Empty for an empty text.
QString BuildCodeRangeFilter(const QString &ranges, const QString &alias, const QString &column,
                             QVariantList &params);
// True, after telling the prompter, when an item "b|c" has ends of different
// lengths or b after c; false when every item is sound.
bool CheckCodeRange(const QString &ranges, const TPrompter &prompter);
