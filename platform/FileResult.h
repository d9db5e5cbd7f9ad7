#pragma once
// What the archive and record-set units report: success, or the text of what
// went wrong, worded for the operator so a window can show it as it is.
#include <QString>

struct TFileResult
{
    bool ok = true;
    QString error;
    qint64 rows = 0; // record-set files: rows written, read or loaded

    explicit operator bool() const { return ok; }
    static TFileResult Fail(const QString &text) { return {false, text, 0}; }
};
