#pragma once
// Text in GB18030 bytes, the encoding in which fixed-size records, wire
// frames and length limits "in bytes" carry Chinese text (a superset of
// GB2312: a Chinese character takes two bytes, ASCII one). Converted with
// the C library's iconv.
#include <QByteArray>
#include <QString>

// The length of the text in GB18030 bytes.
int GbByteLength(const QString &text);

// The text in GB18030, and back; a byte sequence that is not GB18030 reads
// as "?".
QByteArray ToGb18030(const QString &text);
QString FromGb18030(const QByteArray &bytes);
