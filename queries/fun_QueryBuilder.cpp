/*
 * Turns a description and the values of one run into a parameterised statement and its memo.
 * BuildPeriodQuery has BuildWhere collect the filters once, then repeats them behind the dates in
 * one SELECT per period, where PeriodFrom puts in that period's tables. TWhere carries the SQL,
 * the parameters and the memo side by side. Columns and table names come from the description and
 * go into the text, so they must be constants of the program.
 */
#include "fun_QueryBuilder.h"

#include "cls_BillBrowser.h"
#include "fun_Schema.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_SqlMatch.h"
#include "var_GlobeUnit.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

// Each question mark added to sql needs its value appended to params in the same step. Filters
// begin with " and " because they follow the date test in the WHERE clause.
struct TWhere
{
    QString sql;
    QVariantList params;
    QStringList memo;

    void Prefix(const QString &column, const QString &text)
    {
        sql += QStringLiteral(" and ") + LikeCI(column);
        params << LikePrefix(text);
    }
    void ListOrPrefix(const QString &column, const QString &text)
    {
        // A comma or a bar marks list or range syntax, so "01,02" goes to the range filter while
        // plain "01" is a prefix.
        if (text.contains(u',') || text.contains(u'|'))
            sql += BuildCodeRangeFilter(text, QString(), column, params);
        else
            Prefix(column, text);
    }
};

// The store rule: an operator bound to a store room never sees another, whatever
// the list or range typed (the own prefix joins every item and bound).
void AddStoreCondition(const TQueryDescription &query, const TQueryCondition &c,
                       const TQueryValues &values, TWhere &w)
{
    const QString text = values.Text(c.key);
    const bool given = values.Given(c.key);
    const QString own = g_sOperatorStore;
    QString shown;
    if (NeedStoreFilter(given, text)) {
        // Unbound: every row whose store code is set.
        if (own.isEmpty())
            w.sql += QStringLiteral(" and ") + c.column + QStringLiteral(" IS NOT NULL");
        else
            w.Prefix(c.column, own);
        shown = own;
    } else {
        // With storePlainPrefix a typed comma is part of the prefix and starts no list.
        if (query.storePlainPrefix)
            w.Prefix(c.column, text);
        else
            w.ListOrPrefix(c.column, text);
        if (!own.isEmpty())
            w.Prefix(c.column, own);
        shown = text;
    }
    // The entered text goes ahead of the entries collected so far, even if the operator's own
    // store was applied instead; the other branch shows the store that was really used.
    if (query.storeMemoShowsEntered)
        w.memo.prepend(c.label + text);
    else
        w.memo << c.label + shown;
}

TWhere BuildWhere(const TQueryDescription &query, const TQueryValues &values)
{
    TWhere w;
    if (query.singleDate && !query.dateMemoLabel.isEmpty())
        w.memo << query.dateMemoLabel + DottedDate(values.begin);
    for (const TQueryCondition &c : query.conditions) {
        const QString text = values.Text(c.key);
        if (c.match == TMatch::Store) {
            AddStoreCondition(query, c, values, w);
            continue;
        }
        // A type without a check box is looked at on every run. A text without a code adds no
        // filter, and the memo says 全部 if the description asks for it.
        if (c.match == TMatch::Type && !c.hasCheckBox) {
            const int code = c.typeCode ? c.typeCode(text) : -1;
            if (code >= 0) {
                w.sql += QStringLiteral(" and ") + c.column + QStringLiteral(" = ?");
                w.params << code;
                w.memo << c.label + text;
            } else if (c.typeAll) {
                w.memo << c.label + QStringLiteral("全部");
            }
            continue;
        }
        if (!values.Given(c.key))
            continue;
        switch (c.match) {
        case TMatch::ListRange: w.ListOrPrefix(c.column, text); break;
        case TMatch::Prefix: w.Prefix(c.column, text); break;
        case TMatch::Contains:
            w.sql += QStringLiteral(" and ") + LikeCI(c.column);
            w.params << LikeContains(text);
            break;
        case TMatch::Type:
            // A name that is no type matches nothing (code -1).
            w.sql += QStringLiteral(" and ") + c.column + QStringLiteral(" = ?");
            w.params << (c.typeCode ? c.typeCode(text) : -1);
            break;
        case TMatch::Store: break;
        }
        // A store name alone could match rooms of other operators, so the operator's store code is
        // required as well.
        if (!c.ownStoreColumn.isEmpty())
            w.Prefix(c.ownStoreColumn, g_sOperatorStore);
        w.memo << c.label + text;
    }
    if (query.hasStatus) {
        const QString code = StatusCode(values.statusText);
        // Codes 0 and 1 are compared with the deletion column as they are, whereas 2 is derived
        // from two columns. An empty code adds neither filter nor memo entry.
        if (code == QLatin1String("0") || code == QLatin1String("1")) {
            w.sql += QStringLiteral(" and ") + query.deletedColumn + QStringLiteral(" = ?");
            w.params << code;
        } else if (code == QLatin1String("2")) {
            // Reversing lines are live lines with a negative amount; deleted
            // lines are no part of them.
            w.sql += QStringLiteral(" and ") + query.deletedColumn + QStringLiteral(" = '0' and ") +
                     query.amountColumn + QStringLiteral(" < 0");
        }
        if (!code.isEmpty())
            w.memo << QStringLiteral("查询类别：") + values.statusText;
    }
    return w;
}

// The FROM clause of one period: each "{suffix}" becomes that period's table.
QString PeriodFrom(const QString &from, const QString &period)
{
    static const QRegularExpression token(QStringLiteral("\\{([a-z]+)\\}"));
    QString out;
    qsizetype last = 0;
    // Copies the text between two tokens unchanged and replaces each token; what follows the last
    // one is added after the loop. A from text without tokens comes back as it was.
    for (auto it = token.globalMatch(from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString suffix = m.captured(1);
        if (!FindPeriodTableDef(suffix))
            throw std::invalid_argument("not a period table: " + suffix.toStdString());
        out += from.mid(last, m.capturedStart() - last) + PeriodTable(period, suffix);
        last = m.capturedEnd();
    }
    return out + from.mid(last);
}

} // namespace

QStringList PairMemoEntries(const QStringList &entries)
{
    QStringList lines;
    for (qsizetype i = 0; i < entries.size(); i += 2) {
        // Three entries give two lines, the second with the third entry alone.
        QString line = QStringLiteral("     ") + entries.at(i);
        if (i + 1 < entries.size())
            line += IndentToColumn(line, entries.at(i + 1));
        lines << line;
    }
    return lines;
}

QString DateMemoLine(const TQueryValues &values)
{
    return QStringLiteral("     开始日期：") + DottedDate(values.begin) + QString(50, u' ') +
           QStringLiteral("结束日期：") + DottedDate(values.end);
}

TBuiltQuery BuildPeriodQuery(const TQueryDescription &query, const TQueryValues &values,
                             QStringList periods)
{
    // Six-digit codes sort as text in time order. A repeated period would return its rows twice,
    // since UNION ALL keeps duplicates.
    std::sort(periods.begin(), periods.end());
    periods.removeDuplicates();
    TBuiltQuery built;
    built.periods = periods;
    // Built once for all periods: the filters name table aliases, which stay the same whichever
    // period's tables are put in.
    const TWhere where = BuildWhere(query, values);
    if (!query.singleDate)
        built.memo << DateMemoLine(values);
    built.memo += PairMemoEntries(where.memo);

    QStringList selects;
    for (const QString &period : periods) {
        // The code becomes part of a table name and cannot be bound, so it is checked before it
        // reaches the text.
        if (!IsValidPeriodCode(period))
            throw EInvalidPeriod(period);
        selects << QStringLiteral("SELECT ") + query.select + QStringLiteral(" FROM ") +
                       PeriodFrom(query.from, period) + QStringLiteral(" WHERE ") +
                       query.dateColumn + QStringLiteral(" >= ? and ") + query.dateColumn +
                       QStringLiteral(" <= ?") + where.sql;
        // The dates come first, as their placeholders precede the filters. Two periods with one
        // prefix condition bind begin, end, text, begin, end, text.
        built.params << values.begin << values.end;
        built.params += where.params;
    }
    built.sql = selects.join(QStringLiteral(" UNION ALL "));
    return built;
}
