/*
 * Builds LIKE patterns in which the caller's own wildcards match literally, the case-blind
 * condition that reads them, and a text's byte count in a GB encoding.
 */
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

int GbByteLength(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "a中" counts 1 + 2 = 3; a surrogate pair counts 4 and is stepped over whole.
        if (c.unicode() < 0x80)
            n += 1;
        else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            n += 4;
            ++i;
        } else
            n += 2;
    }
    return n;
}
