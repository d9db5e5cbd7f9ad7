#include "fun_SqlMatch.h"

#include "fun_SqlDialect.h"

QString EscapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString LikePrefix(const QString &text)
{
    return EscapeLike(text) + u'%';
}

QString LikeContains(const QString &text)
{
    return u'%' + EscapeLike(text) + u'%';
}

QString LikeCI(const QString &column)
{
    // The desktop database's LIKE already ignores the case of letters (as its
    // UPPER, it knows ASCII letters only); leaving the column bare spares a
    // conversion of every row a query reads.
    if (!SqlDialect::IsServer())
        return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
    return QStringLiteral("%1 ILIKE ? ESCAPE '\\'").arg(column);
}
