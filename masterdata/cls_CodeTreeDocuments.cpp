/*
 * Runs the queries shared by tables whose codes form a tree, with the table and column names
 * supplied by the derived class through Kind and TableName. ReadLevel fetches one level for
 * display, while NextCode proposes a code from the highest one in use. SetCode, SetLevel and Name
 * work on the record in memory, and the other methods go to the database. ReadLevel and NextCode
 * share m_query with the base class, so each closes it before opening its own statement.
 */
#include "cls_CodeTreeDocuments.h"

#include "dmd_POSDM.h"
#include "fun_CodeLevels.h"
#include "fun_SQLPublic.h"

#include <QSet>

std::vector<TTreeRow> TCodeTreeDocuments::ReadLevel(int level, const QString &parentCode,
                                                    int codeLength)
{
    const TCodeTreeKind &k = Kind();
    const QString table = TableName();
    QString where = QStringLiteral("f_jb = ?");
    QVariantList params{level};
    if (!parentCode.isEmpty()) {
        where += QStringLiteral(" AND substr(%1, 1, ?) = ?").arg(k.codeColumn);
        // The values follow the order of the question marks: for parent "01" at level 2 they are
        // 2, 2, "01", that is level, prefix length, prefix.
        params << int(parentCode.size()) << parentCode;
    }
    std::vector<TTreeRow> rows;
    m_query.Close();
    try {
        m_query.Open(QStringLiteral("SELECT %1, %2, f_mj FROM %3 WHERE %4 ORDER BY %1")
                         .arg(k.codeColumn, k.nameColumn, table, where),
                     params);
        for (; !m_query.Eof(); m_query.Next())
            rows.push_back({m_query.Text(0), m_query.Text(1), m_query.Value(2).toInt() == 0});
        m_query.Close();
        if (k.groupByChildren && codeLength > 0) {
            // The same condition is reused one level deeper by replacing only its first value.
            // Cutting the deeper codes to codeLength gives their parents: with length 2, a child
            // "0103" yields "01", so row "01" becomes a group. This overrides the flag taken from
            // f_mj above.
            params[0] = level + 1;
            m_query.Open(QStringLiteral("SELECT DISTINCT substr(%1, 1, %2) FROM %3 WHERE %4")
                             .arg(k.codeColumn)
                             .arg(codeLength)
                             .arg(table, where),
                         params);
            QSet<QString> parents;
            for (; !m_query.Eof(); m_query.Next())
                parents.insert(m_query.Text(0));
            m_query.Close();
            for (TTreeRow &r : rows)
                r.group = parents.contains(r.code);
        }
    } catch (...) {
        // The query is a shared reference, so it must not stay open when the error passes on to
        // the caller.
        m_query.Close();
        throw;
    }
    return rows;
}

QString TCodeTreeDocuments::NextCode(const QString &parentCode, int partLength)
{
    const TCodeTreeKind &k = Kind();
    return AnswerFailure(QString(), m_query, [&] {
        const QString *level = Field(QStringLiteral("f_jb"));
        QString where = QStringLiteral("f_jb = ?");
        // The level comes from the record, not from a parameter, so SetLevel or Load has to fill
        // f_jb before this is called.
        QVariantList params{BindValue(QStringLiteral("f_jb"), level ? *level : QString())};
        if (!parentCode.isEmpty()) {
            where += QStringLiteral(" AND substr(%1, 1, ?) = ?").arg(k.codeColumn);
            params << int(parentCode.size()) << parentCode;
        }
        m_query.Close();
        m_query.Open(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3")
                         .arg(k.codeColumn, TableName(), where),
                     params);
        // MAX without GROUP BY returns one row even when nothing matches, so no Eof test is needed
        // before reading it.
        const QString highest = m_query.Text(0);
        m_query.Close();
        return NextLevelCode(parentCode, partLength, highest);
    });
}

void TCodeTreeDocuments::SetLeafFlag(const QString &code, bool hasChildren)
{
    const QString column = Kind().codeColumn;
    // Testing for f_mj = 1 leaves a parent that is already a group unwritten when it gains further
    // children.
    if (hasChildren)
        ExecSql(QStringLiteral("UPDATE %1 SET f_mj = 0 WHERE %2 = ? AND f_mj = 1").arg(TableName(), column),
                {code});
    else
        ExecSql(QStringLiteral("UPDATE %1 SET f_mj = 1 WHERE %2 = ?").arg(TableName(), column), {code});
}

bool TCodeTreeDocuments::CodeExists(const QString &code)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                           .arg(TableName(), Kind().codeColumn),
                       {code})
               .toInt()
           > 0;
}

bool TCodeTreeDocuments::NameExists(const QString &name)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                           .arg(TableName(), Kind().nameColumn),
                       {name})
               .toInt()
           > 0;
}

void TCodeTreeDocuments::SetCode(const QString &code)
{
    // Field answers null when the record has no such column, and the call then changes nothing.
    if (QString *f = Field(Kind().codeColumn))
        *f = code;
}

void TCodeTreeDocuments::SetLevel(int level)
{
    if (QString *f = Field(QStringLiteral("f_jb")))
        *f = QString::number(level);
}

QString TCodeTreeDocuments::Name()
{
    const QString *f = Field(Kind().nameColumn);
    return f ? *f : QString();
}
