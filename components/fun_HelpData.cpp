/*
 * Reads the entries, captions and messages for the help pickers, chosen by the kind number. Tree
 * kinds share one pair of queries, with TreeTable supplying the table and column names. An entry
 * belongs under another when its code starts with the other's code and its level, f_jb, is one
 * higher. List kinds have a query each and return all their rows at once.
 */
#include "fun_HelpData.h"

#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"

namespace {

// Table suffix and column names of one tree kind. They are put into the SQL text itself, so they
// must stay fixed names and never come from input.
struct TTreeTable
{
    QString suffix, code, name;
};

TTreeTable TreeTable(int kind)
{
    switch (kind) {
    case hkDepartment:
        return {QStringLiteral("bmda"), QStringLiteral("f_bmbm"), QStringLiteral("f_bmmc")};
    case hkSupplier:
        return {QStringLiteral("gysda"), QStringLiteral("f_gysbm"), QStringLiteral("f_gysmc")};
    // Goods share the default branch, so a kind without a tree of its own would read the goods
    // table too.
    default: return {QStringLiteral("clda"), QStringLiteral("f_clbm"), QStringLiteral("f_clmc")};
    }
}

// Tells whether any code starting with the given one sits at that level. For "01" and level 2, an
// entry "0105" of level 2 counts, while "010501" of level 3 does not.
bool HasEntriesAt(const TTreeTable &t, const QString &code, int level)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND f_jb = ?")
                           .arg(CurTable(t.suffix), LikeCI(t.code)),
                       {LikePrefix(code), level})
               .toInt() > 0;
}

// Returns the entries at one level whose codes start with the prefix, in code order. An empty
// prefix matches every code, which is how HelpTreeTop gets the whole first level. The bound values
// follow the order of the placeholders: prefix, then level.
QList<THelpEntry> EntriesAt(const TTreeTable &t, const QString &prefix, int level)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND f_jb = ? ORDER BY %1")
                              .arg(t.code, t.name, CurTable(t.suffix), LikeCI(t.code)),
                          {LikePrefix(prefix), level});
    QList<THelpEntry> entries;
    while (q.next())
        entries.append({q.value(0).toString(), q.value(1).toString(), false});
    // The children are checked once the first query has been read to its end, at the cost of one
    // count query per entry.
    for (THelpEntry &e : entries)
        e.hasChildren = HasEntriesAt(t, e.code, level + 1);
    return entries;
}

} // namespace

bool IsTreeHelpKind(int kind)
{
    return kind == hkGoods || kind == hkDepartment || kind == hkSupplier;
}

QString HelpCaption(int kind)
{
    switch (kind) {
    case hkGoods: return QStringLiteral("货物帮助");
    case hkDepartment: return QStringLiteral("部门帮助");
    case hkSupplier: return QStringLiteral("供应商帮助");
    // The list kinds get this general caption.
    default: return QStringLiteral("帮助");
    }
}

QString HelpRootText(int kind)
{
    switch (kind) {
    case hkGoods: return QStringLiteral("所有货物");
    case hkDepartment: return QStringLiteral("所有部门");
    case hkSupplier: return QStringLiteral("所有供应商");
    default: return QString();
    }
}

QList<THelpEntry> HelpTreeTop(int kind)
{
    return EntriesAt(TreeTable(kind), QString(), 1);
}

QList<THelpEntry> HelpTreeChildren(int kind, const QString &code)
{
    // The level comes from the entry's own row and not from the length of its code, so levels may
    // use codes of any width. For "01" at level 1, the entries of level 2 starting with "01" are
    // returned; "01" itself is kept out by its level.
    const TTreeTable t = TreeTable(kind);
    const QVariant level = SelectValue(
        QStringLiteral("SELECT f_jb FROM %1 WHERE %2 = ?").arg(CurTable(t.suffix), t.code), {code});
    // An unknown code gives no valid value and an entry without a level gives null; both count as
    // having no children.
    if (!level.isValid() || level.isNull())
        return {};
    return EntriesAt(t, code, level.toInt() + 1);
}

// Builds the query for the kind and reads it into code and name pairs. The filter is used for
// positions alone; store rooms and keepers are listed in full.
QList<THelpEntry> HelpListRows(int kind, const QString &filter)
{
    QString sql;
    QVariantList params;
    switch (kind) {
    case hkStoreRoom:
        sql = QStringLiteral("SELECT f_ckbm, f_ckmc FROM %1 ORDER BY f_ckbm")
                  .arg(CurTable(QStringLiteral("ckda")));
        break;
    case hkKeeper:
        sql = QStringLiteral("SELECT f_clybm, f_clymc FROM %1 ORDER BY f_clybm")
                  .arg(CurTable(QStringLiteral("clyda")));
        break;
    case hkPosition:
        // Several store rooms can hold the same position code, and DISTINCT reduces these to one
        // row.
        sql = QStringLiteral("SELECT DISTINCT f_cwbm FROM %1 WHERE %2 ORDER BY f_cwbm")
                  .arg(CurTable(QStringLiteral("cwda")), LikeCI(QStringLiteral("f_ckbm")));
        params << LikePrefix(filter);
        break;
    // Returning here keeps an empty statement from reaching ExecSql.
    default: return {};
    }
    QSqlQuery q = ExecSql(sql, params);
    QList<THelpEntry> rows;
    // The position query selects a single column, so a second value must not be read from it.
    while (q.next())
        rows.append({q.value(0).toString(), kind == hkPosition ? QString() : q.value(1).toString(),
                     false});
    return rows;
}

QStringList HelpListTitles(int kind)
{
    switch (kind) {
    case hkStoreRoom: return {QStringLiteral("仓库编码"), QStringLiteral("仓库名称")};
    case hkKeeper: return {QStringLiteral("业务员编码"), QStringLiteral("业务员名称")};
    // The list has two columns for each kind, so positions get a second heading although their
    // names stay empty.
    case hkPosition: return {QStringLiteral("仓位编码"), QStringLiteral("名称")};
    default: return {QStringLiteral("编码"), QStringLiteral("名称")};
    }
}

QString HelpListEmptyMessage(int kind)
{
    switch (kind) {
    case hkKeeper: return QStringLiteral("请选择一个营业员");
    case hkPosition: return QStringLiteral("请选择一个仓位");
    // Store rooms use the default text.
    default: return QStringLiteral("请选择一个仓库");
    }
}
