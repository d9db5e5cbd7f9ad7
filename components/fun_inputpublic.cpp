/*
 * Answers the bill windows' questions with SQL, mostly over the current period's tables. A table
 * suffix or date column passed in by a caller is looked up in the schema before it is spliced into
 * a statement, while codes and bill numbers travel as parameters. Bill numbers follow one order,
 * worked in memory by CompareBillNo and in SQL by BillNoOrder and BillNoSteps, and these must stay
 * in agreement. The stock functions share one balance expression, and unit cost is built from the
 * quantity and amount they return. The store-room scope comes from the global g_sOperatorStore;
 * counters and input modes live in the registry.
 */
#include "fun_inputpublic.h"

#include "cls_GridColumns.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlMatch.h"
#include "Registry.h"
#include "var_GlobeUnit.h"


namespace {

const QString kBillIdKey = QStringLiteral("software\\Orvane\\Vantry\\BillId");
const QString kInputMeansKey = QStringLiteral("\\Software\\Orvane\\Vantry\\InputMeans");

// Accepts ASCII digits alone, so a number with full-width digits is ordered as text. An empty
// number is not digits either and sorts with the texts.
bool IsDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A text of zeros alone becomes empty: "000" has length 0 and so sorts before "1".
QString StripZeros(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u'0')
        ++i;
    return s.mid(i);
}

// The period table of a suffix the program names ("_clrk" or "clrk"); a suffix
// of no period table is refused before any SQL is built from it.
const TTableDef &TableDef(const QString &suffix)
{
    const QString s = suffix.startsWith(u'_') ? suffix.mid(1) : suffix;
    const TTableDef *def = FindPeriodTableDef(s);
    if (!def)
        throw EDatabaseError(QStringLiteral("未知的数据表后缀：%1").arg(suffix));
    return *def;
}

// The suffix passes through TableDef first, so an unknown one throws here and no table name is
// made. For "clrk" the part after the underscore of the definition's name is used, whatever case
// the caller wrote.
QString TableOf(const QString &period, const QString &suffix)
{
    const TTableDef &def = TableDef(suffix);
    // The definition's name is "tb%1_Clrk": its suffix keeps the schema's spelling.
    return PeriodTable(period, def.name.mid(def.name.indexOf(u'_') + 1));
}

QString CurTableOf(const QString &suffix)
{
    return TableOf(g_sCurPeriod, suffix);
}

// An empty result marks an unknown kind; both counter routines test for it and then leave the
// registry alone.
QString BillCounterName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("inputbillno");
    case 2: return QStringLiteral("outputbillno");
    case 3: return QStringLiteral("movebillno");
    case 4: return QStringLiteral("indecreasebillno");
    case 5: return QStringLiteral("Inventorybillno");
    default: return QString();
    }
}

// True when the table has a row with the code and its name is exactly the name.
bool NameMatches(const QString &suffix, const QString &codeColumn, const QString &nameColumn,
                 const QVariant &code, const QString &name)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(nameColumn, CurTable(suffix), codeColumn),
                          {code});
    // The comparison is made here and not in the WHERE clause, so it stays case-sensitive whatever
    // the database's collation. A code without a row fails.
    return q.next() && q.value(0).toString() == name;
}

// The balance expression of the period totals, and the table it reads.
QString StockBalanceSql(bool byBatch, bool amounts)
{
    // The same formula serves both measures, because the column names differ only in the ending
    // put in for %1: incoming columns are added, outgoing ones subtracted.
    const QString x = amounts ? QStringLiteral("je") : QStringLiteral("sl");
    // The batch totals hold no other-in and other-out movements.
    return byBatch ? QStringLiteral("SUM(f_qc%1 + f_rk%1 + f_yr%1 + f_sy%1 - (f_ck%1 + f_yc%1 + "
                                    "f_sh%1)) FROM %2")
                         .arg(x, CurTable(QStringLiteral("clypc")))
                   : QStringLiteral("SUM(f_qc%1 + f_rk%1 + f_yr%1 + f_sy%1 + f_qtsr%1 - (f_ck%1 + "
                                    "f_qtzc%1 + f_yc%1 + f_sh%1)) FROM %2")
                         .arg(x, CurTable(QStringLiteral("clyhj")));
}

// Without byBatch the batch argument is ignored and the sum covers the material's whole stock in
// the store room. With no totals row the SUM is NULL, which reads as 0. Formatting and reading
// back rounds the sum to the configured decimals, so a floating-point remainder does not pass for
// stock.
double StockSum(bool byBatch, bool amounts, const QString &storeCode,
                const QString &materialCode, const QString &batch)
{
    QVariantList params{storeCode, materialCode};
    QString sql = QStringLiteral("SELECT ") + StockBalanceSql(byBatch, amounts) +
                  QStringLiteral(" WHERE f_ckbm = ? AND f_clbm = ?");
    if (byBatch) {
        sql += QStringLiteral(" AND f_pc = ?");
        params << batch;
    }
    const double v = SelectValue(sql, params).toDouble();
    return FormatByPrecision(amounts ? pkAmount : pkQuantity, v).toDouble();
}

} // namespace

// ---------------------------------------------------------------------------
// Bill numbers

int CompareBillNo(const QString &a, const QString &b)
{
    const bool da = IsDigits(a), db = IsDigits(b);
    if (da != db)
        return da ? -1 : 1;
    if (da) {
        // With the zeros gone, the longer number is the larger and equal lengths compare correctly
        // as text. "00000100" against "99" becomes "100" against "99": 3 characters against 2, so
        // the result is 1.
        const QString sa = StripZeros(a), sb = StripZeros(b);
        if (sa.size() != sb.size())
            return sa.size() < sb.size() ? -1 : 1;
        if (const int c = sa.compare(sb))
            return c;
    }
    // Equal values written differently are settled by the full text, "007" before "7", so 0 is
    // returned only for identical numbers.
    return a.compare(b);
}

QString BillNoOrder(const QString &column, bool descending)
{
    const QString by = descending ? QStringLiteral(" DESC") : QString();
    // DESC applies to a single key in SQL, so it has to follow each of them; the join covers all
    // but the last key and the final term covers that one.
    return BillNoSortKeys(column).join(by + QStringLiteral(", ")) + by;
}

std::vector<TBillNoStep> BillNoSteps(const QString &column, const QString &billNo, bool before)
{
    // The keys of the given number are worked out here exactly as the SQL
    // keys work them out of a column, so the comparisons run in the
    // database's own collation, the one its ORDER BY uses.
    const bool digits = IsDigits(billNo);
    const QString stripped = digits ? StripZeros(billNo) : billNo;
    // One value for each sort key, in the order of BillNoSortKeys: the digits flag, the stripped
    // length, the stripped text, the full text. "00000100" gives 0, 3, "100", "00000100"; "A12"
    // gives 1, 0, "A12", "A12". A change to the keys must be made here and in CompareBillNo too.
    const QVariantList values{digits ? 0 : 1, digits ? int(stripped.size()) : 0, stripped, billNo};
    const QStringList keys = BillNoSortKeys(column);
    const QString by = before ? QStringLiteral(" DESC") : QString();
    // The nearest number shares the most leading keys: fix all but the last
    // key and pass it, then fix one key fewer, and so on.
    std::vector<TBillNoStep> steps;
    // Four keys give four steps. The first reads k1 = ? AND k2 = ? AND k3 = ? AND k4 > ?, the last
    // only k1 > ?. The steps must be tried in this sequence, since a later one finds numbers
    // further away.
    for (qsizetype fixed = keys.size() - 1; fixed >= 0; --fixed) {
        TBillNoStep step;
        QStringList terms;
        for (qsizetype k = 0; k < fixed; ++k) {
            terms << keys.at(k) + QStringLiteral(" = ?");
            step.params << values.at(k);
        }
        terms << keys.at(fixed) + (before ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        step.params << values.at(fixed);
        step.condition = terms.join(QStringLiteral(" AND "));
        // The fixed keys are equal in each row the condition lets through, so ordering starts at
        // the first key that can differ.
        step.order = keys.mid(fixed).join(by + QStringLiteral(", ")) + by;
        steps.push_back(std::move(step));
    }
    return steps;
}

// Sorting by the number keys puts "100" above "99", which plain text order would not. Numbers with
// other characters sort last, so a live "A1" is returned ahead of any number written in digits.
QString GetMaxBillNo(const QString &tableSuffix)
{
    return SelectValue(QStringLiteral("SELECT f_djh FROM %1 WHERE f_scbz = '0' ORDER BY %2 LIMIT 1")
                           .arg(CurTableOf(tableSuffix), BillNoOrder(QStringLiteral("f_djh"), true)))
        .toString();
}

QString IncBillNo(const QString &billNo)
{
    if (billNo.isEmpty())
        return QStringLiteral("1");
    // Finds where the trailing digits begin; what stands before them is copied unchanged. For
    // "A0009" start stops at 1 and the run is "0009".
    qsizetype start = billNo.size();
    while (start > 0 && billNo.at(start - 1) >= u'0' && billNo.at(start - 1) <= u'9')
        --start;
    if (start == billNo.size())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(billNo));
    // Add one digit by digit, so a run of any length stays exact. A run of
    // nines grows by a digit: wrapping 99 round to 01 would propose the number
    // of a bill that exists.
    QString run = billNo.mid(start);
    qsizetype i = run.size() - 1;
    // A nine turns to zero and carries to the left; the first other digit takes the carry and ends
    // the loop. "0009" becomes "0010", its width unchanged.
    for (; i >= 0; --i) {
        if (run[i] == u'9') {
            run[i] = u'0';
            continue;
        }
        run[i] = QChar(run[i].unicode() + 1);
        break;
    }
    // The index runs below zero only when each digit was a nine: "99" has become "00" and gets its
    // leading 1 here, giving "100".
    if (i < 0)
        run.prepend(u'1');
    return billNo.left(start) + run;
}

void ReadBillCounter(int kind, QString &counter)
{
    const QString name = BillCounterName(kind);
    if (name.isEmpty())
        return;
    // The start value is stored before the read, so the first use on a workstation also leaves a
    // counter behind in the registry.
    if (!Registry::ValueExists(kBillIdKey, name))
        Registry::WriteString(kBillIdKey, name, QStringLiteral("00000001"));
    counter = Registry::ReadString(kBillIdKey, name);
}

void WriteBillCounter(int kind, const QString &counter)
{
    const QString name = BillCounterName(kind);
    if (!name.isEmpty())
        Registry::WriteString(kBillIdKey, name, counter);
}

bool BillExists(const QString &tableSuffix, const QString &billNo)
{
    // Prepared once: every new bill's save asks it.
    QSqlQuery &q =
        PrepareSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                       .arg(CurTableOf(tableSuffix), BillLinesWhere()));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    const bool exists = q.next() && q.value(0).toInt() > 0;
    // The query is a reference to a statement kept for reuse, so its result is closed here, after
    // the count has been read.
    q.finish();
    return exists;
}

QString GetMinDate(const QString &period, const QString &dateColumn, const QString &tableSuffix)
{
    // The column is spliced into the statement: only a column of that table will do.
    const TTableDef &def = TableDef(tableSuffix);
    // The caller's spelling serves only for the lookup, in any case; the statement is built from
    // the definition's own column name.
    const auto col = std::find_if(def.columns.begin(), def.columns.end(), [&](const TColumnDef &c) {
        return c.name.compare(dateColumn, Qt::CaseInsensitive) == 0;
    });
    if (col == def.columns.end())
        throw EDatabaseError(QStringLiteral("未知的列：%1").arg(dateColumn));
    return SelectValue(
               QStringLiteral("SELECT MIN(%1) FROM %2").arg(col->name, TableOf(period, tableSuffix)))
        .toString();
}

// This and the five checks after it differ only in table and columns; all read the current period,
// so an entry missing there fails.
bool CheckDepartment(const QString &code, const QString &name)
{
    return NameMatches(QStringLiteral("bmda"), QStringLiteral("f_bmbm"), QStringLiteral("f_bmmc"),
                       code, name);
}

bool CheckStoreRoom(const QString &code, const QString &name)
{
    return NameMatches(QStringLiteral("ckda"), QStringLiteral("f_ckbm"), QStringLiteral("f_ckmc"),
                       code, name);
}

bool CheckKeeper(const QString &code, const QString &name)
{
    return NameMatches(QStringLiteral("clyda"), QStringLiteral("f_clybm"),
                       QStringLiteral("f_clymc"), code, name);
}

bool CheckSupplier(const QString &code, const QString &name)
{
    return NameMatches(QStringLiteral("gysda"), QStringLiteral("f_gysbm"),
                       QStringLiteral("f_gysmc"), code, name);
}

bool CheckOutType(int code, const QString &name)
{
    return NameMatches(QStringLiteral("cklxda"), QStringLiteral("f_cklxbm"),
                       QStringLiteral("f_cklxmc"), code, name);
}

bool CheckInType(int code, const QString &name)
{
    return NameMatches(QStringLiteral("rklxda"), QStringLiteral("f_rklxbm"),
                       QStringLiteral("f_rklxmc"), code, name);
}

// ---------------------------------------------------------------------------
// Operators and store rooms

bool IsOperatorUnrestricted(const QString &operatorCode)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm FROM %1 WHERE UPPER(f_czybm) = UPPER(?)")
                              .arg(CurTable(QStringLiteral("czyda"))),
                          {operatorCode});
    return !q.next() || q.value(0).toString().isEmpty();
}

bool CanModifyBill(const QString &operatorCode, const QString &billNo, const QString &tableSuffix)
{
    if (IsOperatorUnrestricted(operatorCode))
        return true;
    QSqlQuery q = ExecSql(
        QStringLiteral("SELECT f_zdrbm FROM %1 WHERE %2")
            .arg(CurTableOf(tableSuffix), BillLinesWhere()),
        {billNo});
    // The first line found speaks for the whole bill. When no line matches, a bound operator gets
    // false.
    return q.next() && q.value(0).toString().compare(operatorCode, Qt::CaseInsensitive) == 0;
}

QString GetOperatorStoreRoom(const QString &operatorCode, QString *storeName)
{
    // The operator's own binding, whether or not its store room still exists:
    // a binding to a store room that is gone scopes to nothing, never to all.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT czy.f_ckbm, ck.f_ckmc FROM %1 czy LEFT JOIN %2 ck ON "
                                         "ck.f_ckbm = czy.f_ckbm WHERE UPPER(czy.f_czybm) = UPPER(?)")
                              .arg(CurTable(QStringLiteral("czyda")), CurTable(QStringLiteral("ckda"))),
                          {operatorCode});
    if (!q.next() || q.value(0).toString().isEmpty())
        return QString();
    // The caller's storeName is written only for a bound operator; on the early return above it
    // keeps its old value.
    if (storeName)
        *storeName = q.value(1).toString();
    return q.value(0).toString();
}

// Store rooms nest by code prefix: an operator bound to "01" reaches "01" and "0102" but not "02".
bool InOperatorStoreScope(const QString &storeCode)
{
    return g_sOperatorStore.isEmpty() || storeCode.startsWith(g_sOperatorStore, Qt::CaseInsensitive);
}

QString OperatorStoreScopeSql(const QString &column, QVariantList &params)
{
    if (g_sOperatorStore.isEmpty())
        return QString();
    // The prefix is escaped, so an underscore in a store code matches only itself. The parameter
    // is appended at the end, so the returned text must go into the statement after the conditions
    // whose parameters are already in the list.
    params << LikePrefix(g_sOperatorStore);
    return QStringLiteral(" AND ") + LikeCI(column);
}

// ---------------------------------------------------------------------------
// Stock

double GetStockQty(bool byBatch, const QString &storeCode, const QString &materialCode,
                   const QString &batch)
{
    return StockSum(byBatch, false, storeCode, materialCode, batch);
}

std::map<std::pair<QString, QString>, double> GetStockQtys(bool byBatch, const QString &storeCode,
                                                           const QStringList &materialCodes)
{
    std::map<std::pair<QString, QString>, double> qtys;
    const QString keys = byBatch ? QStringLiteral("f_clbm, f_pc") : QStringLiteral("f_clbm");
    // Bounded lists of parameters: every server takes a few hundred.
    constexpr qsizetype kChunk = 400;
    // 900 codes run as three statements of 400, 400 and 100; an empty list runs none and returns
    // an empty map.
    for (qsizetype from = 0; from < materialCodes.size(); from += kChunk) {
        const QStringList chunk = materialCodes.mid(from, kChunk);
        QVariantList params{storeCode};
        QStringList marks;
        for (const QString &m : chunk) {
            params << m;
            marks << QStringLiteral("?");
        }
        QSqlQuery q = ExecSql(QStringLiteral("SELECT %1, %2 WHERE f_ckbm = ? AND f_clbm IN (%3) "
                                             "GROUP BY %1")
                                  .arg(keys, StockBalanceSql(byBatch, false),
                                       marks.join(QStringLiteral(", "))),
                              params);
        // The sum follows the key columns, of which there are two by batch and one otherwise.
        const int sum = byBatch ? 2 : 1;
        // Values are assigned, not added, so a code that is listed twice and falls into two chunks
        // is not counted double.
        while (q.next())
            qtys[{q.value(0).toString(), byBatch ? q.value(1).toString() : QString()}] =
                RoundByPrecision(pkQuantity, q.value(sum).toDouble());
    }
    return qtys;
}

double GetStockAmount(bool byBatch, const QString &storeCode, const QString &materialCode,
                      const QString &batch)
{
    return StockSum(byBatch, true, storeCode, materialCode, batch);
}

double GetStockUnitCost(bool byBatch, const QString &storeCode, const QString &materialCode,
                        const QString &batch)
{
    const double qty = GetStockQty(byBatch, storeCode, materialCode, batch);
    // The quantity is already rounded, so a balance too small for the configured decimals also
    // returns 0 here and never becomes a divisor. An amount of 30 over a quantity of 12 gives 2.5
    // before price rounding.
    if (qty == 0)
        return 0;
    const double amount = GetStockAmount(byBatch, storeCode, materialCode, batch);
    return FormatByPrecision(pkPrice, amount / qty).toDouble();
}

// ---------------------------------------------------------------------------
// Input modes and texts

QString ReadInputMode(const QString &windowKey)
{
    Registry::CreateKey(kInputMeansKey);
    // The default is returned without being stored, unlike a bill counter's.
    if (!Registry::ValueExists(kInputMeansKey, windowKey))
        return QStringLiteral("bm");
    return Registry::ReadString(kInputMeansKey, windowKey);
}

bool WriteInputMode(const QString &windowKey, const QString &mode)
{
    Registry::WriteString(kInputMeansKey, windowKey, mode);
    return true;
}

bool HasDoubleByteChar(const QString &text)
{
    // The test is on the code alone, so an accented Latin letter counts as well as a Chinese
    // character.
    for (QChar c : text)
        if (c.unicode() >= 127)
            return true;
    return false;
}

QString FormatNumberByKind(int kind, double value)
{
    // These numbers are not those of GetDecimalFormat, where 2 is the tax-inclusive price and 3
    // the amount. An unlisted kind is formatted as a quantity.
    switch (kind) {
    case 1: return FormatByPrecision(pkPrice, value);
    case 2: return FormatByPrecision(pkAmount, value);
    case 12: return FormatByPrecision(pkTaxPrice, value);
    default: return FormatByPrecision(pkQuantity, value);
    }
}

// ---------------------------------------------------------------------------
// Grid columns

std::pair<int, int> HiddenColumnShares(int width)
{
    // Width 4 makes 5 to share: 2.5 goes to the even 2, leaving 3. Width 6 makes 7: 3.5 goes to 4,
    // leaving 3. Taking the right share as the remainder keeps the grid's overall width exact.
    const int total = width + 1;
    int left = total / 2;
    if (total % 2 != 0 && left % 2 != 0)
        ++left; // a half rounds to the even neighbour
    return {left, total - left};
}

void HideBatchColumn(IGridColumns &grid, int column, int leftNeighbour, int rightNeighbour)
{
    // The shares are taken while the column is still visible. Each call widens the neighbours
    // again, so a column should be hidden this way once.
    const auto [left, right] = HiddenColumnShares(grid.ColumnWidth(column));
    grid.SetColumnVisible(column, false);
    grid.SetColumnWidth(leftNeighbour, grid.ColumnWidth(leftNeighbour) + left);
    grid.SetColumnWidth(rightNeighbour, grid.ColumnWidth(rightNeighbour) + right);
}

void HidePositionColumn(IGridColumns &grid, int column, int leftNeighbour, int rightNeighbour)
{
    HideBatchColumn(grid, column, leftNeighbour, rightNeighbour);
}
