#pragma once
// Turns a query description, the conditions of a run and the periods the
// dates touch into one statement: one SELECT per period in period order,
// joined by UNION ALL, every typed value bound as a parameter, the same text
// on both database kinds. Also writes the condition memo of the run.
#include "cls_QueryDescription.h"

#include <QStringList>
#include <QVariantList>

struct TBuiltQuery
{
    QString sql;          // empty when there is no period
    QVariantList params;
    QStringList memo;     // the lines of the condition memo
    QStringList periods;  // in the order of the SELECTs
};

// Throws EInvalidPeriod for a period code that is not six digits with a
// number 01-99, and std::invalid_argument for a table the description names
// that is not a period table. Reads the type codes of the stock-in and
// stock-out types (EDatabaseError).
TBuiltQuery BuildPeriodQuery(const TQueryDescription &query, const TQueryValues &values,
                             QStringList periods);

// The condition memo: entries two to a line, the first after five blanks, the
// second from byte column 76 (GB18030 width, a Chinese character counts two).
QStringList PairMemoEntries(const QStringList &entries);

// The memo's first line: the begin and end date as the dialog shows them.
QString DateMemoLine(const TQueryValues &values);
