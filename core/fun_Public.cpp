/*
 * Helpers for delimited text, dates, rounding, the clock and batch numbers. Rounding takes its
 * decimals from global settings, so results follow those settings at the time of the call.
 * GetServerNow is the common clock: a test time wins, then the database server, then this
 * computer, and GetPeriodStartDate falls back on it. GetMaxBatchNo yields a number in the form
 * NextBatchNo can count up, provided the prefix has six characters.
 */
#include "fun_Public.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QHostInfo>
#include <cmath>

namespace {
QDateTime &TestNow()
{
    // Starts out invalid, which means that no test time is set.
    static QDateTime now;
    return now;
}
} // namespace

EConvertError::EConvertError(const QString &text)
    : std::runtime_error(text.toStdString()), m_text(text)
{
}

QString GetStrField(const QString &text, QChar separator, quint8 n)
{
    // Fields count from 1, and 0 is treated as 1. Text without a separator is its own first field.
    if (n <= 1) {
        int end = text.indexOf(separator);
        return end < 0 ? text : text.left(end);
    }
    // For "a,b,c" and field 2, start moves to 2 and the next separator is at 3, giving "b". Field
    // 4 returns the whole text, not an empty one.
    int start = 0;
    for (int found = 0; found < n - 1; ++found) {
        int pos = text.indexOf(separator, start);
        if (pos < 0)
            return text; // fewer than n-1 separators: the whole text
        start = pos + 1;
    }
    int end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int GetFieldCount(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return 0;
    // Only a single-character separator is searched for; with any other, text that is not empty
    // counts as one field.
    if (separator.size() != 1)
        return 1;
    // A trailing separator opens another, empty field: "a,b," has 3.
    return 1 + int(text.count(separator.at(0)));
}

QString PadZero(int width, const QString &text)
{
    // Empty text stays empty and long text is never cut; width 4 turns "7" into "0007".
    if (text.isEmpty() || text.size() >= width)
        return text;
    return QString(width - text.size(), u'0') + text;
}

QString NormalizeDate(const QString &text, const QString &separator)
{
    QString s = text;
    if (!separator.isEmpty())
        s.remove(separator);
    // Month and day need two digits each: "2024-1-05" leaves seven characters and fails.
    // "2024-02-30" leaves eight but is no date, so it gives an empty string too.
    if (s.size() != 8)
        return QString();
    bool okY = false, okM = false, okD = false;
    int y = s.left(4).toInt(&okY), m = s.mid(4, 2).toInt(&okM), d = s.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD || !QDate::isValid(y, m, d))
        return QString();
    return s;
}

QString ExtractDigits(const QString &text)
{
    QString out;
    // Only the ASCII digits pass; full-width digits are dropped.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

namespace {
int PrecisionDecimals(int kind)
{
    switch (kind) {
    case pkQuantity: return g_iQtyDecimals;
    case pkAmount: return g_iAmountDecimals;
    case pkPrice: return g_iPriceDecimals;
    case pkTaxPrice: return g_iTaxPriceDecimals;
    default: return 0;
    }
}
} // namespace

double RoundByPrecision(int kind, double value)
{
    // Infinity and NaN become 0 here, but empty text in FormatByPrecision.
    if (!std::isfinite(value))
        return 0;
    // Round half away from zero, as the mask formatting does; the tiny nudge
    // keeps 2.675 (stored as 2.67499..) from rounding down.
    const double scale = std::pow(10.0, PrecisionDecimals(kind));
    // The nudge is a factor, so it scales with the value and works alike for negative ones: with
    // two decimals, -2.345 becomes -2.35.
    const double r = std::round(value * scale * (1 + 4 * std::numeric_limits<double>::epsilon())) / scale;
    // With two decimals, -0.001 rounds to negative zero, which equals 0 and is replaced by a plain
    // 0.
    return r == 0 ? 0 : r; // no "-0.00"
}

QString FormatByPrecision(int kind, double value)
{
    if (!std::isfinite(value))
        return QString();
    // Rounded before printing because number() works on the exact binary value: with two decimals
    // it would print 1.005 as "1.00", whereas this gives "1.01".
    return QString::number(RoundByPrecision(kind, value), 'f', PrecisionDecimals(kind));
}

QString GetLocalComputerName()
{
    QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QStringLiteral("Unkown") : name.left(255);
}

QDateTime GetServerNow()
{
    // Returned as set, without the cut to whole seconds that the two real clocks get below.
    if (TestNow().isValid())
        return TestNow();
    if (DM.InUse() && SqlDialect::IsServer()) {
        QDateTime t = SelectValue(SqlDialect::ServerNowSql()).toDateTime();
        // Drops the milliseconds, so times from the server and from this computer have the same
        // precision.
        t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
        return t;
    }
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

void SetTestNow(const QDateTime &now)
{
    // An invalid QDateTime switches back to the real clock.
    TestNow() = now;
}

QDate GetPeriodStartDate()
{
    // An absent or malformed date and a database error all lead to the same fallback, the current
    // date, so callers see no exception from this query.
    try {
        const QString s = SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq WHERE f_jzq = ?"),
                                      {g_sCurPeriod})
                              .toString()
                              .trimmed();
        QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        if (d.isValid())
            return d;
    } catch (const EDatabaseError &) {
    }
    return GetServerNow().date();
}

QString GetOperatorStore(const QString &operatorCode)
{
    return SelectValue(QStringLiteral("SELECT f_ckbm FROM %1 WHERE UPPER(f_czybm) = UPPER(?)")
                           .arg(CurTable("czyda")),
                       {operatorCode})
        .toString();
}

QString GetMaxBatchNo(const QString &prefix)
{
    QString escaped = prefix;
    // The backslash must be doubled first, or those added for "%" and "_" would be doubled as
    // well. "A_1" becomes "A\_1" and matches only a real underscore.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    const QString max =
        SelectValue(QStringLiteral("SELECT MAX(f_pc) FROM %1 WHERE f_pc LIKE ? ESCAPE '\\' AND "
                                   "f_scbz = '0'")
                        .arg(CurTable("clrk")),
                    {escaped + u'%'})
            .toString();
    // Without a matching batch the serial starts at 0000, so that the next number is 0001.
    return max.isEmpty() ? prefix + QStringLiteral("0000") : max;
}

QString NextBatchNo(const QString &batchNo)
{
    bool ok = false;
    // Positions are fixed: six characters of prefix, then four of serial. "2401150007" splits into
    // "240115" and "0007" and gives "2401150008".
    const QString serial = batchNo.mid(6, 4);
    const int n = serial.toInt(&ok);
    // toInt alone would accept spaces around the digits, so the comparison refuses a serial like "
    // 7 ". Text of six characters or fewer has an empty serial and throws as well.
    if (!ok || serial.trimmed() != serial)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(serial));
    return batchNo.left(6) + PadZero(4, QString::number(n + 1));
}
