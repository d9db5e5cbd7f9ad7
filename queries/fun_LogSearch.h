#pragma once
// The operation-log query over a range of periods, its note, the deletion of
// log rows of a date range, and the period list. GUI-free: the windows
// "操作日志查询" and "结转期查询" call it. The periods of a range come from the
// caller (the period list over the dates).
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The optional conditions of the log query. A condition counts when it is
// ticked and its value is not empty.
struct TLogConditions
{
    enum Item
    {
        OperatorCode,
        OperatorName,
        ModuleCode,
        ModuleName,
        Remark,
        Count
    };
    QString values[Count];
    bool ticked[Count] = {};

    bool Active(Item i) const { return ticked[i] && !values[i].isEmpty(); }
};

// The range of the query: begin = YYYYMMDD + "0000", end = YYYYMMDD + "2400".
QString LogRangeBegin(const QString &yyyymmdd);
QString LogRangeEnd(const QString &yyyymmdd);

// The statement of one period: its log rows whose time span meets the range
// [begin, end], with the operator's and the command's names and the times as
// "2003年01月15日12点30分"; the condition values are appended to params.
// Throws EInvalidPeriod for a bad period code.
QString BuildLogQuery(const QString &period, const QString &begin, const QString &end,
                      const TLogConditions &conditions, QVariantList *params);
// One statement per period joined by " union all ", in the order given;
// empty when there is no period.
QString BuildLogSearch(const QStringList &periods, const QString &begin, const QString &end,
                       const TLogConditions &conditions, QVariantList *params);

// The note above the log grid: the range (dates YYYYMMDD, shown "yyyy.mm.dd")
// and the active conditions two to a line, the second of a pair moved to
// column 75 by indentToColumn (the text so far on the line, the text to add).
using TIndentToColumn = std::function<QString(const QString &lineSoFar, const QString &text)>;
QString LogNoteText(const QString &beginDate, const QString &endDate,
                    const TLogConditions &conditions, const TIndentToColumn &indentToColumn);
// Its first line alone.
QString LogNoteFirstLine(const QString &beginDate, const QString &endDate);

// Deletes from each period's log the rows entered on or after beginDate and
// left on or before endDate (YYYYMMDD; a row still open counts as left
// before), in one transaction. Throws EDatabaseError after rolling back.
void DeleteLogRange(const QStringList &periods, const QString &beginDate, const QString &endDate);

// Every period of tbxtjzq: "2003年第01期", the start and end dates as
// "2003年01月01日" ("----年--月--日" for the open period) and the remark.
QString PeriodListQuery();
