/*
 * Finds periods old enough to discard and drops their tables. LoadOldPeriods offers the
 * candidates, KeepChecksContiguous keeps the selection an unbroken run from the oldest, and
 * ClearOldPeriods takes the chosen codes and uses PeriodTablesOf to pick each one's tables from
 * the catalogue. ClearOldPeriods does not look at a period's age again, so its caller must pass
 * only codes that qualify.
 */
#include "fun_ClearOldData.h"

#include "fun_CurrentPeriod.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"

#include <algorithm>

namespace {
// Catalogue names are spliced into DROP TABLE quoted, so no name can be read
// as anything but one identifier.
QString Quoted(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}
} // namespace

QString OldDataCutOff()
{
    return GetServerNow().date().addDays(-kOldPeriodDays).toString(QStringLiteral("yyyyMMdd"));
}

QList<TOldPeriod> LoadOldPeriods()
{
    // Dates compare as text, which works because YYYYMMDD sorts chronologically. With a server
    // date of 20030731 the cut-off is 20030129, so a period ending that day is listed and one
    // ending 20030130 is not.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq, f_qsrq, f_jsrq FROM tbxtjzq "
                                         "WHERE f_jsrq <= ? AND f_jsrq <> '99999999' "
                                         "ORDER BY f_jzq"),
                          {OldDataCutOff()});
    QList<TOldPeriod> periods;
    while (q.next())
        periods << TOldPeriod{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return periods;
}

void KeepChecksContiguous(QList<bool> &checks, int clicked)
{
    if (clicked < 0 || clicked >= checks.size())
        return;
    // With four lines, checking index 2 also checks 0 and 1; unchecking index 1 then clears 2 and
    // 3.
    if (checks.at(clicked)) {
        for (int i = 0; i < clicked; ++i)
            checks[i] = true;
    } else {
        for (int i = clicked + 1; i < checks.size(); ++i)
            checks[i] = false;
    }
}

QStringList PeriodTablesOf(const QStringList &tables, const QString &period)
{
    if (!IsValidPeriodCode(period))
        return {};
    const QString prefix = QStringLiteral("tb") + period + u'_';
    QStringList found;
    for (const QString &t : tables)
        if (t.size() > prefix.size() && t.startsWith(prefix, Qt::CaseInsensitive))
            found << t;
    return found;
}

QString ChineseDateText(const QString &d)
{
    if (d.size() < 8)
        return d;
    return d.left(4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2) +
           QStringLiteral("日");
}

QString ClearOldPeriods(const QStringList &periods, const TClearProgress &progress)
{
    for (const QString &p : periods)
        if (!IsValidPeriodCode(p))
            return EInvalidPeriod(p).Text();
    QStringList ordered = periods;
    std::sort(ordered.begin(), ordered.end());
    // unique removes only adjacent repeats, so the sort must come first.
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    try {
        const QStringList tables = SqlDialect::TableNames();
        const int total = int(ordered.size() * tables.size());
        int step = 0;
        for (const QString &period : ordered) {
            const QStringList own = PeriodTablesOf(tables, period);
            // One transaction per period: its end releases the period lock, so waiting saves can
            // get in between two periods.
            TTransaction t;
            // No carry-over or return runs over the tables being dropped.
            LockCurrentPeriod(TPeriodLock::Exclusive);
            for (const QString &table : tables) {
                ++step;
                const bool drop = own.contains(table);
                // Called before the drop and with the lock held, so a slow callback keeps other
                // workstations' saves waiting.
                if (progress)
                    progress(step, total, drop ? table : QString());
                if (drop)
                    ExecSql(QStringLiteral("DROP TABLE %1").arg(Quoted(table)));
            }
            ExecSql(QStringLiteral("DELETE FROM tbxtjzq WHERE f_jzq = ?"), {period});
            t.Commit();
        }
    } catch (const EDatabaseError &e) {
        return e.Text();
    }
    return QString();
}
