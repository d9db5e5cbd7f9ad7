/*
 * Builds the WHERE terms and their bound values side by side, one of each per accepted condition,
 * so the values stay in placeholder order.
 */
#include "fun_GoodsSearch.h"

#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"

#include <QStringList>

bool BuildGoodsSearch(const QString &period, const QList<TGoodsCondition> &conditions,
                      QString &sql, QVariantList &params)
{
    // Column names become part of the SQL text, so only names listed here pass; a condition on
    // another column is dropped without an error.
    static const QStringList searchable{
        QStringLiteral("f_clmc"), QStringLiteral("f_clbm"), QStringLiteral("f_clhh"),
        QStringLiteral("f_cltm"), QStringLiteral("f_clcd"), QStringLiteral("f_ggxh")};
    const QString table = PeriodTable(period, QStringLiteral("clda"));
    QStringList terms;
    QVariantList values;
    for (const TGoodsCondition &c : conditions) {
        const QString text = c.text.trimmed();
        if (!c.checked || text.isEmpty() || !searchable.contains(c.column))
            continue;
        terms << LikeCI(c.column);
        values << LikeContains(text);
    }
    if (terms.isEmpty())
        return false;
    sql = QStringLiteral("SELECT f_clbm, f_clhh, f_clmc, f_ggxh, f_cltm, f_clcd, f_jb FROM %1 "
                         "WHERE %2 ORDER BY f_clbm")
              .arg(table, terms.join(QStringLiteral(" AND ")));
    // sql and params are assigned together, after the last early return.
    params = values;
    return true;
}
