#pragma once
// Services shared by the bill entry windows, the bill browsers and the bill
// saves: bill numbers and the per-workstation counters, input modes, header
// checks, the operator's store-room scope, stock balances and number formats.
// Tables are those of the current period unless a period is passed; database
// errors propagate as EDatabaseError.
#include <QString>
#include <QVariantList>

#include <map>
#include <utility>
#include <vector>

class IGridColumns;

// Bill numbers ---------------------------------------------------------------

// Order of bill numbers: numbers written in digits compare as numbers ("100"
// after "99", "00000100" after "99"), and come before numbers with other
// characters, which compare as text. <0, 0, >0.
int CompareBillNo(const QString &a, const QString &b);
// The same order as SQL sort keys for an ORDER BY: "k1 DESC, k2 DESC, ...";
// the keys are those the bill tables' bill-number index holds.
QString BillNoOrder(const QString &column, bool descending = false);
// The number next to billNo in that order (the one before it when before is
// set), sought as the index on the keys allows: try each step in turn, adding
// its condition with its parameters and ordering by its order; the first that
// finds a row gives the neighbour. One condition over all four keys at once
// could not be bounded by the index, and read every line before the number.
struct TBillNoStep
{
    QString condition;
    QVariantList params;
    QString order;
};
std::vector<TBillNoStep> BillNoSteps(const QString &column, const QString &billNo, bool before);

// The highest bill number of the live rows of the current period's table
// ("_clrk" or "clrk"); empty when there is none.
QString GetMaxBillNo(const QString &tableSuffix);
// The next bill number: the trailing digits plus one, the text before them and
// a leading "0" width kept ("A0009" -> "A0010", "99" -> "100"); "1" for an empty
// number. Throws EConvertError when the number does not end in a digit.
QString IncBillNo(const QString &billNo);

// Per-workstation counters, kind 1 stock-in ... 5 stocktaking sheet. A missing
// value is created with "00000001"; an unknown kind leaves the counter as it is.
void ReadBillCounter(int kind, QString &counter);
void WriteBillCounter(int kind, const QString &counter);

bool BillExists(const QString &tableSuffix, const QString &billNo);
// The smallest value of a date column of tb + period + suffix, deleted rows
// included; empty when the table has no rows.
QString GetMinDate(const QString &period, const QString &dateColumn, const QString &tableSuffix);

// Header checks: the code still names an entry of exactly that name.
bool CheckDepartment(const QString &code, const QString &name);
bool CheckStoreRoom(const QString &code, const QString &name);
bool CheckKeeper(const QString &code, const QString &name);
bool CheckSupplier(const QString &code, const QString &name);
bool CheckOutType(int code, const QString &name);
bool CheckInType(int code, const QString &name);

// Operators and store rooms --------------------------------------------------

// True when the operator is bound to no store room (or has no row).
bool IsOperatorUnrestricted(const QString &operatorCode);
// An unrestricted operator may change any bill; a bound one only the live
// bills that he made.
bool CanModifyBill(const QString &operatorCode, const QString &billNo, const QString &tableSuffix);
// The operator's store-room code as bound (for the signed-on operator the
// same as g_sOperatorStore), empty when he is bound to none; a store room
// that no longer exists still scopes him (its name is then empty). Its name
// into storeName when given.
QString GetOperatorStoreRoom(const QString &operatorCode, QString *storeName = nullptr);
// Scope of the signed-on operator (g_sOperatorStore): the store rooms whose
// code starts with his own; every store room for an operator bound to none.
bool InOperatorStoreScope(const QString &storeCode);
// " AND <column> LIKE <operator's code>%" for the signed-on operator, its
// parameter appended to params; empty for an operator bound to none.
QString OperatorStoreScopeSql(const QString &column, QVariantList &params);

// Stock of one material in one store room over all positions ----------------

double GetStockQty(bool byBatch, const QString &storeCode, const QString &materialCode,
                   const QString &batch);
double GetStockAmount(bool byBatch, const QString &storeCode, const QString &materialCode,
                      const QString &batch);
double GetStockUnitCost(bool byBatch, const QString &storeCode, const QString &materialCode,
                        const QString &batch);
// The quantities of many materials of one store room in one statement, as
// GetStockQty reads each: by material and batch with byBatch, else by
// material (batch empty). Materials without a totals row are left out.
std::map<std::pair<QString, QString>, double> GetStockQtys(bool byBatch, const QString &storeCode,
                                                           const QStringList &materialCodes);

// Input modes and texts --------------------------------------------------------

// Window keys: "rkd", "ckd", "ykd", "syd", "Inventory", "init". Modes "bm",
// "mc", "hh", "tm"; "bm" when none was written.
QString ReadInputMode(const QString &windowKey);
bool WriteInputMode(const QString &windowKey, const QString &mode);
// True when the text holds a character of code 127 or above (a Chinese name).
bool HasDoubleByteChar(const QString &text);

// Kinds 0 quantity, 1 unit price, 2 amount, 12 tax-inclusive unit price.
QString FormatNumberByKind(int kind, double value);

// Grid columns -----------------------------------------------------------------

// How the two neighbours share a hidden column of this width and one grid
// line: (left, right) = (round((w + 1) / 2), w + 1 - left), halves to even.
std::pair<int, int> HiddenColumnShares(int width);
// Hides the column; its neighbours absorb its width.
void HideBatchColumn(IGridColumns &grid, int column, int leftNeighbour, int rightNeighbour);
void HidePositionColumn(IGridColumns &grid, int column, int leftNeighbour, int rightNeighbour);
