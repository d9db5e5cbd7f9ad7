/*
 * Works on period codes and dates as fixed-width digit texts, so years compare correctly as
 * strings; unusable input mostly gives an empty result.
 */
#include "fun_PeriodCode.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"

#include <QDate>

QString NextPeriod(const QString &period, const QString &date)
{
    if (!IsPeriodCode(period) || date.size() < 4)
        return {};
    const QString year = period.left(4);
    // From 200312, the date 20040105 gives 200401, while 20031231 gives 200313. A date in an
    // earlier year also just adds one.
    if (date.left(4) > year)
        return date.left(4) + QStringLiteral("01");
    const int number = period.mid(4, 2).toInt();
    if (number >= 99)
        return {};
    return year + PadZero(2, QString::number(number + 1));
}

bool IsPeriodCode(const QString &code)
{
    if (!IsValidPeriodCode(code))
        return false;
    const int number = code.mid(4, 2).toInt();
    return number >= 1 && number <= 99;
}

QString PeriodCaption(const QString &period)
{
    if (period.size() < 6)
        return period;
    return period.left(4) + QStringLiteral("年第") + period.mid(4, 2) + QStringLiteral("期");
}

QString NextStartDate(const QString &carryDate)
{
    const QDate d = QDate::fromString(carryDate, QStringLiteral("yyyyMMdd"));
    // The result crosses month and year ends: 20031231 becomes 20040101.
    if (carryDate.size() != 8 || !d.isValid())
        return {};
    return d.addDays(1).toString(QStringLiteral("yyyyMMdd"));
}
