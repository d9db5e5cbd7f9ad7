#include "fun_SqlMatch.h"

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
    return QStringLiteral("UPPER(%1) LIKE UPPER(?) ESCAPE '\\'").arg(column);
}
