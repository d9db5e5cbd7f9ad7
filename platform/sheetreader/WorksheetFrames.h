#pragma once
// What the worksheet reader writes to its caller through the pipe: frames of
// a kind byte and fixed-size little-endian numbers, a text as its UTF-8 bytes
// after their count.
//   'C' row column count text   a cell's text
//   'U' row column              a formula without a cached value
//   'E' count text              the file is refused, with the reason
//   'D'                         the whole sheet was sent
#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace SheetFrames {

constexpr qsizetype kHeader = 1 + 4 + 4 + 4; // the longest fixed part ('C')

inline void PutU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline QByteArray Cell(int row, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(kHeader + utf8.size());
    out.append('C');
    PutU32(out, quint32(row));
    PutU32(out, quint32(column));
    PutU32(out, quint32(utf8.size()));
    out.append(utf8);
    return out;
}

inline QByteArray Uncomputed(int row, int column)
{
    QByteArray out(1, 'U');
    PutU32(out, quint32(row));
    PutU32(out, quint32(column));
    return out;
}

inline QByteArray Refused(const QString &reason)
{
    const QByteArray utf8 = reason.toUtf8();
    QByteArray out(1, 'E');
    PutU32(out, quint32(utf8.size()));
    out.append(utf8);
    return out;
}

inline QByteArray Done() { return QByteArray(1, 'D'); }

} // namespace SheetFrames
