#pragma once
// Clearing old periods: the closed periods that ended at least half a year
// before the server's date, and dropping a period's tables with its row of
// the period list. GUI-free; the window "清除数据" calls it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TOldPeriod
{
    QString code;  // f_jzq
    QString start; // f_qsrq, YYYYMMDD
    QString end;   // f_jsrq, YYYYMMDD
};

// Periods that ended this many days or more before the server's date qualify.
inline constexpr int kOldPeriodDays = 183;

// The server's date minus kOldPeriodDays, as YYYYMMDD.
QString OldDataCutOff();
// The periods of tbxtjzq whose end date is not after the cut-off, oldest
// first; the open period ("99999999") never qualifies. Throws EDatabaseError.
QList<TOldPeriod> LoadOldPeriods();

// The check marks of the list stay a prefix: after the line at clicked
// changed, a checked line checks every line above it, an unchecked one
// unchecks every line below it.
void KeepChecksContiguous(QList<bool> &checks, int clicked);

// Of the table names given, those of the period: "tb" + period + "_" and a
// suffix, in any letter case. Nothing for a period code that is not valid.
QStringList PeriodTablesOf(const QStringList &tables, const QString &period);

// "2003年01月15日" for "20030115"; anything shorter than 8 characters unchanged.
QString ChineseDateText(const QString &yyyymmdd);

// Reports each table looked at: step from 1 to total, and the table name
// when it is being dropped (empty otherwise).
using TClearProgress = std::function<void(int step, int total, const QString &dropping)>;

// Clears the periods oldest first: each period's tables and its row of
// tbxtjzq go in one transaction. Stops at the first failure, whose period is
// rolled back; the periods cleared before stay cleared. Returns the error
// text, empty on success.
QString ClearOldPeriods(const QStringList &periods, const TClearProgress &progress = {});
