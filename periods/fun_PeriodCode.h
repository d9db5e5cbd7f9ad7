#pragma once
// Period codes: a four-digit year and a period number 01 to 99 counted within
// the year (not a month). A carry-over within a year adds one; one whose
// carry date lies in a later year starts that year at 01. Period 99 has no
// successor within its year.
#include <QString>

// Six digits with a period number from 01 to 99.
bool IsPeriodCode(const QString &code);

// The period after the given one as seen from a date (YYYYMMDD: today when
// the carry-over dialog opens, the carry date when it runs): the date's year
// with 01 when that year is later than the period's, else the period plus
// one. Empty when there is none (period 99 within its year, or no period code).
QString NextPeriod(const QString &period, const QString &date);

// "2003年第12期".
QString PeriodCaption(const QString &period);

// The day after a YYYYMMDD date, as YYYYMMDD; empty when the text is no date.
QString NextStartDate(const QString &carryDate);
