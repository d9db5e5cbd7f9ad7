/*
 * Collects the helpers that search windows share: accounting periods, type names and codes, number
 * formats, saved grid layouts, store scope checks and code range filters. Most lookups run one
 * query against either the period table or a table that CurTable names. Grid layouts are stored
 * per column title, so LoadGridLayout can restore them whatever order the columns are in. A code
 * range text goes through CheckCodeRange for its form and through BuildCodeRangeFilter for its
 * SQL, and both split it at the same commas and bars.
 */
#include "fun_SearchPublic.h"

#include "cls_GridColumns.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "GbText.h"
#include "fun_SqlMatch.h"
#include "Registry.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <optional>

namespace {

// Joins the first column of the remaining rows. Two rows A and B give "A;B", or "A;B;" with
// trailing set; no rows give an empty string either way, without a lone separator.
QString JoinColumn(QSqlQuery &q, const QString &separator, bool trailing)
{
    QStringList items;
    while (q.next())
        items << q.value(0).toString();
    QString s = items.join(separator);
    if (trailing && !items.isEmpty())
        s += separator;
    return s;
}

// The names come in the order of their codes, each followed by a semicolon.
QString TypeNames(const QString &suffix, const QString &codeColumn, const QString &nameColumn)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(nameColumn, CurTable(suffix), codeColumn));
    return JoinColumn(q, QStringLiteral(";"), true);
}

// Finds the code for a name, or -1 when no row has that name or its code is null. The ordering
// puts the lowest code first if a name occurs twice.
int TypeCode(const QString &suffix, const QString &codeColumn, const QString &nameColumn,
             const QString &name)
{
    const QVariant v = SelectValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                                       .arg(codeColumn, CurTable(suffix), nameColumn),
                                   {name});
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

// Looks for the last part of the path among the subkeys of its parent, ignoring case as registry
// key names do. "Columns/G" becomes parent "Columns" and last part "G"; a path without a separator
// is looked up under the empty parent.
bool KeyExists(const QString &keyPath)
{
    QString p = keyPath;
    p.replace(u'/', u'\\');
    const qsizetype cut = p.lastIndexOf(u'\\');
    const QString parent = cut < 0 ? QString() : p.left(cut);
    const QString last = p.mid(cut + 1);
    const QStringList subKeys = Registry::SubKeys(parent);
    return std::any_of(subKeys.begin(), subKeys.end(), [&](const QString &k) {
        return k.compare(last, Qt::CaseInsensitive) == 0;
    });
}

// A saved integer, or nothing when the value is missing or is no integer.
std::optional<int> SavedInt(const QString &key, const QString &title)
{
    if (!Registry::ValueExists(key, title))
        return std::nullopt;
    // toInt returns 0 for unreadable text, and 0 is also a legal saved value, so the flag decides
    // and not the number.
    bool ok = false;
    const int v = Registry::ReadString(key, title).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Returns the first column with that title, or -1 if none has it.
int FindTitle(const IGridColumns &grid, const QString &title)
{
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.ColumnTitle(i) == title)
            return i;
    return -1;
}

// One step of the load; false ends the whole load.
bool LoadWidths(IGridColumns &grid, const QString &key)
{
    QStringList titles;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        titles << grid.ColumnTitle(i);
    for (const QString &title : titles) {
        const std::optional<int> w = SavedInt(key, title);
        // Widths set before the missing one stay in place; the load just goes no further.
        if (!w)
            return false;
        grid.SetColumnWidth(FindTitle(grid, title), *w);
    }
    return true;
}

bool LoadOrder(IGridColumns &grid, const QString &key)
{
    // Every column's saved position is read first; then the columns are put
    // in the order of those positions. Moving each column in turn to its
    // saved position, while the others shift, would not give the saved order
    // back in general.
    const int n = grid.ColumnCount();
    QList<std::pair<int, QString>> wanted;
    for (int i = 0; i < n; ++i) {
        const std::optional<int> to = SavedInt(key, grid.ColumnTitle(i));
        // Nothing has been moved yet, so an incomplete saved order leaves the column order
        // untouched.
        if (!to)
            return false;
        wanted.append({*to, grid.ColumnTitle(i)});
    }
    // Being stable, the sort keeps columns with equal saved positions in their present order.
    // Columns A, B, C with saved positions 2, 0, 1 become B, C, A.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Everything left of target is already settled, so the search starts at target. To reach B, C,
    // A from A, B, C, B moves from 1 to 0, giving B, A, C; then C moves from 2 to 1, and A is in
    // place. Starting there also lets two columns of the same title each be taken once.
    for (int target = 0; target < n; ++target) {
        for (int p = target; p < n; ++p)
            if (grid.ColumnTitle(p) == wanted.at(target).second) {
                grid.MoveColumn(p, target);
                break;
            }
    }
    return true;
}

bool LoadVisibility(IGridColumns &grid, const QString &key)
{
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const std::optional<int> v = SavedInt(key, grid.ColumnTitle(i));
        if (!v)
            return false;
        // Any number but 0 means visible; the save writes 1 or 0.
        grid.SetColumnVisible(i, *v != 0);
    }
    return true;
}

// Letters and digits of other scripts are refused, which QChar's own letter test would let
// through.
bool IsAsciiAlnum(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// ---------------------------------------------------------------------------
// Periods and dates

QString GetPeriodList(const QString &fromDate, const QString &toDate)
{
    // A period is listed when it starts inside the range, ends inside it, or covers it whole. All
    // bounds are inclusive, so sharing a single day is enough. The two dates are bound three times
    // in turn and must have the same form as the stored ones.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE "
                                         "(f_qsrq >= ? AND f_qsrq <= ?) OR "
                                         "(f_jsrq >= ? AND f_jsrq <= ?) OR "
                                         "(f_qsrq <= ? AND f_jsrq >= ?) ORDER BY f_jzq"),
                          {fromDate, toDate, fromDate, toDate, fromDate, toDate});
    return JoinColumn(q, QStringLiteral(";"), false);
}

QString GetStatPeriodList(const QString &fromDate, const QString &toDate)
{
    return GetPeriodList(fromDate, toDate);
}

QString GetPeriodStartText(const QString &period)
{
    // An unknown period gives an empty string.
    return SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq WHERE f_jzq = ?"), {period})
        .toString();
}

QString GetFirstPeriodDate()
{
    try {
        const QString d =
            SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq ORDER BY f_jzq LIMIT 1")).toString();
        // An empty period table or a text too short to slice gives an empty string, the same as a
        // database error below.
        if (d.size() < 8)
            return QString();
        // The stored text is eight digits, yyyymmdd, and is cut at 4 and 6 to give yyyy.mm.dd.
        return d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2);
    } catch (const EDatabaseError &) {
        return QString();
    }
}

QString GetTodayText()
{
    // The day comes from the server's clock, so workstations with differing clocks agree on it.
    return GetServerNow().date().toString(QStringLiteral("yyyy.MM.dd"));
}

QString IndentToColumn(const QString &lineSoFar, const QString &text)
{
    // Pads so that the text starts after 75 bytes; after a line of 10 bytes come 65 spaces. The
    // width is counted in bytes and not in characters. The result holds the padding and the text,
    // not the line so far, and a line of 75 bytes or more gets no padding.
    const int n = 75 - GbByteLength(lineSoFar);
    return n > 0 ? QString(n, u' ') + text : text;
}

// ---------------------------------------------------------------------------
// Types

QString GetInTypeNames()
{
    return TypeNames(QStringLiteral("rklxda"), QStringLiteral("f_rklxbm"), QStringLiteral("f_rklxmc"));
}

QString GetOutTypeNames()
{
    return TypeNames(QStringLiteral("cklxda"), QStringLiteral("f_cklxbm"), QStringLiteral("f_cklxmc"));
}

int GetInTypeCode(const QString &name)
{
    return TypeCode(QStringLiteral("rklxda"), QStringLiteral("f_rklxbm"), QStringLiteral("f_rklxmc"),
                    name);
}

int GetOutTypeCode(const QString &name)
{
    return TypeCode(QStringLiteral("cklxda"), QStringLiteral("f_cklxbm"), QStringLiteral("f_cklxmc"),
                    name);
}

// ---------------------------------------------------------------------------
// Display

QString GetDecimalFormat(int kind)
{
    // Two decimals give "0.00". A negative setting counts as 0, and both 0 and an unknown kind
    // give "0." with the point kept.
    int n = 0;
    switch (kind) {
    case 0: n = g_iQtyDecimals; break;
    case 1: n = g_iPriceDecimals; break;
    case 2: n = g_iTaxPriceDecimals; break;
    case 3: n = g_iAmountDecimals; break;
    default: n = 0;
    }
    return QStringLiteral("0.") + QString(qMax(0, n), u'0');
}

QString GetWaitAviPath()
{
    // The path starts from the program's directory, so the working directory does not matter.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("avi/Orvane.avi"));
}

// ---------------------------------------------------------------------------
// Column layouts

QString ColumnsKey(const QString &module, const QString &grid)
{
    // Module and grid name together identify a layout; two grids with the same pair would share
    // their saved settings.
    return QStringLiteral("Software\\Orvane\\%1\\Columns\\%2").arg(module, grid);
}

// Stores each column's width under its title. A failed write and an exception end alike, with one
// message and false, so the caller need not report the failure again.
bool SaveGridColWidths(const IGridColumns &grid, const QString &widthsKey,
                       const TPrompter &prompter)
{
    try {
        Registry::CreateKey(widthsKey);
        bool ok = true;
        // The write stands left of the && so that it runs for every column even after an earlier
        // one has failed.
        for (int i = 0; i < grid.ColumnCount(); ++i)
            ok = Registry::WriteString(widthsKey, grid.ColumnTitle(i),
                                       QString::number(grid.ColumnWidth(i))) &&
                 ok;
        if (ok)
            return true;
        prompter.Message(QStringLiteral("保存宽度出错"), QStringLiteral("错误"),
                         Prompt::Icon::Error);
        return false;
    } catch (const std::exception &) {
        prompter.Message(QStringLiteral("保存宽度出错"), QStringLiteral("错误"),
                         Prompt::Icon::Error);
        return false;
    }
}

// Unlike the width save, this shows no message and catches nothing; the caller reports a false
// result. The grid must already be in its final order, because the current index of each column is
// what gets stored.
bool SaveGridOrderAndVisibility(const IGridColumns &grid, const QString &orderKey,
                                const QString &visibilityKey)
{
    Registry::CreateKey(orderKey);
    Registry::CreateKey(visibilityKey);
    bool ok = true;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        // Positions are zero-based, as LoadOrder expects them when it sorts.
        ok = Registry::WriteString(orderKey, grid.ColumnTitle(i), QString::number(i)) && ok;
        ok = Registry::WriteString(visibilityKey, grid.ColumnTitle(i),
                                   grid.ColumnVisible(i) ? QStringLiteral("1") : QStringLiteral("0")) &&
             ok;
    }
    return ok;
}

void LoadGridLayout(IGridColumns &grid, const QString &widthsKey, const QString &orderKey,
                    const QString &visibilityKey)
{
    try {
        // A key that does not exist was never saved, and its step is skipped. A key that exists
        // but lacks a usable value for some column ends the load, and the later steps do not run.
        if (KeyExists(widthsKey) && !LoadWidths(grid, widthsKey))
            return;
        if (KeyExists(orderKey) && !LoadOrder(grid, orderKey))
            return;
        if (KeyExists(visibilityKey))
            LoadVisibility(grid, visibilityKey);
    } catch (const std::exception &) {
        // A layout that cannot be read leaves the grid as it is.
    }
}

// ---------------------------------------------------------------------------
// Operator scope

bool NeedStoreFilter(bool filterGiven, const QString &storeCode)
{
    // Without a filter the answer is true for every operator. With one, it is true only if the
    // operator is bound to a store and the code lies outside it: for an operator of "01", "0102"
    // gives false and "02" gives true.
    if (!filterGiven)
        return true;
    return !g_sOperatorStore.isEmpty() &&
           !storeCode.startsWith(g_sOperatorStore, Qt::CaseInsensitive);
}

bool CheckStoreScope(bool filterTicked, const QString &storeCode)
{
    // An operator without a store of their own may see all stores. Others must have ticked the
    // filter and given a code within their store; for "01", "0102" passes, while "02" and an empty
    // code fail.
    if (g_sOperatorStore.isEmpty())
        return true;
    return filterTicked && storeCode.startsWith(g_sOperatorStore, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Work tables and codes

QString GetWorkTableName()
{
    // Other characters are dropped from the operator code so that it can stand unquoted in a table
    // name: "a-01" becomes "a01". The server time that follows has a resolution of one second.
    QString code;
    for (QChar c : g_sOperatorCode)
        if (IsAsciiAlnum(c))
            code += c;
    return QStringLiteral("temp") + code +
           GetServerNow().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool IsLeafGoods(const QString &code)
{
    if (code.isEmpty())
        return false;
    const QVariant mj = SelectValue(
        QStringLiteral("SELECT f_mj FROM %1 WHERE f_clbm = ?").arg(CurTable(QStringLiteral("clda"))),
        {code});
    // An unknown code gives no valid value, and a null flag converts to 0, so both count as not
    // being a leaf.
    return mj.isValid() && mj.toInt() == 1;
}

// Turns a list such as "01,03|05" into a condition to append after an existing WHERE clause. A
// plain item matches every code that starts with it, and a pair with a bar matches a range of
// prefixes. The values are appended to params in the order of their placeholders, so whatever is
// bound earlier in the statement must already be in there.
QString BuildCodeRangeFilter(const QString &ranges, const QString &alias, const QString &column,
                             QVariantList &params)
{
    const QString col = alias.isEmpty() ? column : alias + u'.' + column;
    QStringList terms;
    for (const QString &item : ranges.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype bar = item.indexOf(u'|');
        if (bar < 0) {
            terms << LikeCI(col);
            params << LikePrefix(item);
            continue;
        }
        const QString from = item.left(bar);
        const QString to = item.mid(bar + 1);
        // The column is cut to the length of the upper bound before comparing. With "03|05", the
        // code "0512" is compared as "05" and falls inside; uncut, it would sort after "05" and be
        // lost. This relies on both bounds having the same length, which CheckCodeRange demands.
        terms << QStringLiteral("UPPER(SUBSTR(%1, 1, %2)) BETWEEN UPPER(?) AND UPPER(?)")
                     .arg(col)
                     .arg(to.size());
        params << from << to;
    }
    if (terms.isEmpty()) {
        // Empty items are dropped ("01," is "01"): an empty prefix would match
        // every code, and a list never widens what its items name. A list of
        // empty items alone names no code.
        if (ranges.isEmpty())
            return QString();
        return QStringLiteral(" and (1 = 0)");
    }
    // The parentheses keep the or-terms together; without them, the conditions before this one
    // would bind to the first term alone.
    return QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
}

// Returns true when the list is wrong, after telling the operator, and false when it can be used.
// Checking stops at the first bad range, so one message appears at most.
bool CheckCodeRange(const QString &ranges, const TPrompter &prompter)
{
    for (const QString &item : ranges.split(u',')) {
        const qsizetype bar = item.indexOf(u'|');
        if (bar < 0)
            continue;
        const QString from = item.left(bar);
        const QString to = item.mid(bar + 1);
        // Both bounds must have the same length and be in ascending order. "001|05" fails on
        // length and "005|001" on order, while "001|001" passes as a range of one prefix.
        if (from.size() != to.size() || from.toUtf8() > to.toUtf8()) {
            prompter.Message(QStringLiteral("请正确输入编码并将范围规定在同一级,如（001|005）"),
                             QStringLiteral("提示"), Prompt::Icon::Information);
            return true;
        }
    }
    return false;
}
