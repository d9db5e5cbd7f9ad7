#pragma once
// Matching typed text in SQL. What the operator typed is always bound as a
// parameter; inside LIKE patterns its "%", "_" and "\" are escaped so they
// match themselves. Matching ignores letter case on both database kinds, as
// the original server's collation did.
#include <QString>

// The text with "\", "%" and "_" escaped by "\" (the ESCAPE character of LikeCI).
QString EscapeLike(const QString &text);
// Patterns for LikeCI: the text at the start, or anywhere.
QString LikePrefix(const QString &text);
QString LikeContains(const QString &text);
// "UPPER(column) LIKE UPPER(?) ESCAPE '\'": one parameter, a pattern from above.
QString LikeCI(const QString &column);

