/*
 * Builds the SQL and the note of the operation-log query, deletes log rows, and supplies the
 * period list statement. BuildLogSearch calls BuildLogQuery once per period, and each call appends
 * to the same params list, so placeholders and values must be added in the same order. Table and
 * column names go into the text, while dates and typed values are bound.
 */
#include "fun_LogSearch.h"

#include "fun_SQLPublic.h"

namespace {

// "yyyy年mm月dd日" (and "hh点mm分" with time) of a text column, or '' when empty.
QString ChineseTimeSql(const QString &column, bool withTime)
{
    // A single arg call fills every %1, so the column is named once here: 200301151230 is shown as
    // 2003年01月15日12点30分.
    QString e = QStringLiteral("substr(%1, 1, 4) || '年' || substr(%1, 5, 2) || '月' || "
                               "substr(%1, 7, 2) || '日'")
                    .arg(column);
    if (withTime)
        e += QStringLiteral(" || substr(%1, 9, 2) || '点' || substr(%1, 11, 2) || '分'").arg(column);
    return QStringLiteral("CASE WHEN %1 IS NULL OR %1 = '' THEN '' ELSE %2 END").arg(column, e);
}

// LIKE pattern of a value taken literally.
QString Literal(const QString &value)
{
    // The escape sign must be doubled first; done last, it would also double the signs put before
    // % and _. For example, 5%_a! becomes 5!%!_a!!.
    QString v = value;
    v.replace(u'!', QStringLiteral("!!"));
    v.replace(u'%', QStringLiteral("!%"));
    v.replace(u'_', QStringLiteral("!_"));
    return v;
}

QString Dotted(const QString &d)
{
    // Text shorter than a full date is returned unchanged instead of being cut into odd pieces.
    if (d.size() < 8)
        return d;
    return d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2);
}

// Ties a condition to its label in the note. The order is kept apart from the enum because the
// remark stands third here but last there.
struct TNoteItem
{
    TLogConditions::Item item;
    const char *label;
};
// The order of the filters and of the note.
const TNoteItem kNoteOrder[] = {{TLogConditions::OperatorCode, "操作员编码："},
                                {TLogConditions::OperatorName, "操作员名称："},
                                {TLogConditions::Remark, "备注："},
                                {TLogConditions::ModuleCode, "模块编码："},
                                {TLogConditions::ModuleName, "模块名称："}};

} // namespace

QString LogRangeBegin(const QString &yyyymmdd)
{
    return yyyymmdd + QStringLiteral("0000");
}

QString LogRangeEnd(const QString &yyyymmdd)
{
    // 2400 sorts after the day's last minute, 2359, and before 0000 of the next day, so a text
    // comparison covers the whole day.
    return yyyymmdd + QStringLiteral("2400");
}

QString BuildLogQuery(const QString &period, const QString &begin, const QString &end,
                      const TLogConditions &c, QVariantList *params)
{
    const QString log = PeriodTable(period, QStringLiteral("czrz"));
    const QString operators = PeriodTable(period, QStringLiteral("czyda"));
    // A row meets the range when its entry lies inside, its exit lies inside, or its stay covers
    // the whole range; hence begin and end are bound three times. The left joins keep rows whose
    // operator or command has no record.
    QString sql =
        QStringLiteral("SELECT a.f_czybm AS f_czybm, b.f_czymc AS f_czymc, c.f_qxmc AS f_qxmc, "
                       "%1 AS f_jrsj, %2 AS f_tcsj, a.f_bz AS f_bz "
                       "FROM %3 a LEFT JOIN %4 b ON a.f_czybm = b.f_czybm "
                       "LEFT JOIN tbqx c ON a.f_qxbm = c.f_qxbm "
                       "WHERE ((a.f_jrsj >= ? AND a.f_jrsj <= ?) OR (a.f_tcsj >= ? AND a.f_tcsj <= ?) "
                       "OR (a.f_jrsj <= ? AND a.f_tcsj >= ?))")
            .arg(ChineseTimeSql(QStringLiteral("a.f_jrsj"), true),
                 ChineseTimeSql(QStringLiteral("a.f_tcsj"), true), log, operators);
    *params << begin << end << begin << end << begin << end;
    // The remark is searched anywhere in the text, the others from the start: 01 is bound as %01%
    // for the remark and as 01% elsewhere.
    const struct
    {
        TLogConditions::Item item;
        const char *column;
        bool contains;
    } filters[] = {{TLogConditions::OperatorCode, "a.f_czybm", false},
                   {TLogConditions::OperatorName, "b.f_czymc", false},
                   {TLogConditions::Remark, "a.f_bz", true},
                   {TLogConditions::ModuleCode, "a.f_qxbm", false},
                   {TLogConditions::ModuleName, "c.f_qxmc", false}};
    for (const auto &f : filters) {
        if (!c.Active(f.item))
            continue;
        sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(QLatin1String(f.column));
        const QString v = Literal(c.values[f.item]);
        *params << (f.contains ? u'%' + v + u'%' : v + u'%');
    }
    return sql;
}

QString BuildLogSearch(const QStringList &periods, const QString &begin, const QString &end,
                       const TLogConditions &conditions, QVariantList *params)
{
    // Every period binds its own copy of the values: two periods with one active condition give 2
    // * (6 + 1) = 14 parameters.
    QStringList parts;
    for (const QString &p : periods)
        parts << BuildLogQuery(p, begin, end, conditions, params);
    return parts.join(QStringLiteral(" union all "));
}

QString LogNoteFirstLine(const QString &beginDate, const QString &endDate)
{
    return QStringLiteral("     开始日期：") + Dotted(beginDate) + QString(50, u' ') +
           QStringLiteral("结束日期：") + Dotted(endDate);
}

QString LogNoteText(const QString &beginDate, const QString &endDate, const TLogConditions &c,
                    const TIndentToColumn &indentToColumn)
{
    QStringList lines{LogNoteFirstLine(beginDate, endDate)};
    QString line;
    bool first = true;
    for (const TNoteItem &n : kNoteOrder) {
        if (!c.Active(n.item))
            continue;
        const QString text = QString::fromUtf8(n.label) + c.values[n.item];
        // The flag flips after each active condition, so one opens a line and the next completes
        // it. With three active, the third is still in line when the loop ends and is added below.
        if (first) {
            line = QStringLiteral("     ") + text;
        } else {
            line += indentToColumn ? indentToColumn(line, text) : text;
            lines << line;
            line.clear();
        }
        first = !first;
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

void DeleteLogRange(const QStringList &periods, const QString &beginDate, const QString &endDate)
{
    // An exception leaves the loop before Commit, so no period is purged alone. Both ends must lie
    // inside the range: a stay from the 15th to the 17th survives a purge of the 15th to the 16th.
    TTransaction t;
    for (const QString &p : periods)
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE substr(f_jrsj, 1, 8) >= ? "
                               "AND (f_tcsj IS NULL OR substr(f_tcsj, 1, 8) <= ?)")
                    .arg(PeriodTable(p, QStringLiteral("czrz"))),
                {beginDate, endDate});
    t.Commit();
}

QString PeriodListQuery()
{
    // The end date 99999999 is tested before it is sliced, or it would show as 9999年99月99日.
    return QStringLiteral("SELECT substr(f_jzq, 1, 4) || '年第' || substr(f_jzq, 5, 2) || '期' "
                          "AS f_jzq, %1 AS f_qsrq, "
                          "CASE WHEN f_jsrq = '99999999' THEN '----年--月--日' ELSE %2 END "
                          "AS f_jsrq, f_bz FROM tbxtjzq")
        .arg(ChineseTimeSql(QStringLiteral("f_qsrq"), false),
             ChineseTimeSql(QStringLiteral("f_jsrq"), false));
}
