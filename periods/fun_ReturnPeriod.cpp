/*
 * Folds the current period's tables back into the previous period's in one transaction and then
 * makes the previous period current. The table of steps drives the work: Replace and Merge empty
 * the previous table before the copy, Append keeps its rows, and Merge first recomputes the
 * current rows from both periods. The period lock is taken before any of this, the system tables
 * are changed last, and the program's own current period switches only after the commit. Each kind
 * of failure has its own exception type, which decides the text the operator gets.
 */
#include "fun_ReturnPeriod.h"

#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "fun_PeriodCode.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

namespace {

// A failed copy: the message for the operator travels with the error.
class ECopyBackError : public EDatabaseError
{
public:
    // The operator's message becomes the text of the base class, so a handler for EDatabaseError
    // still gets it. The database's own text is kept apart as the cause and ends up in
    // result.error.
    ECopyBackError(const QString &message, const QString &cause)
        : EDatabaseError(message), m_cause(cause)
    {
    }
    QString Cause() const { return m_cause; }

private:
    QString m_cause;
};

enum class TMode
{
    Replace,
    Append,
    Merge,
};

struct TReturnStep
{
    const char *suffix;
    TMode mode;
    int position; // progress after the table; 0 leaves it
};

// The tables in the order handled. The extra barcodes are master data and
// come back with the rest.
const TReturnStep kSteps[] = {
    {"bmda", TMode::Replace, 10},   {"ckda", TMode::Replace, 10},  {"cklxda", TMode::Replace, 0},
    {"clda", TMode::Replace, 0},    {"clyda", TMode::Replace, 0},  {"cwda", TMode::Replace, 0},
    {"czyda", TMode::Replace, 30},  {"gysda", TMode::Replace, 0},  {"rklxda", TMode::Replace, 0},
    {"cltm", TMode::Replace, 0},    {"clck", TMode::Append, 0},    {"clkccsh", TMode::Append, 0},
    {"clpd", TMode::Append, 0},     {"clrk", TMode::Append, 0},    {"clsy", TMode::Append, 0},
    {"clyk", TMode::Append, 0},     {"czrz", TMode::Append, 0},    {"pdsy", TMode::Append, 0},
    {"pdxz", TMode::Append, 50},    {"yfrhj", TMode::Append, 0},   {"clrhj", TMode::Append, 0},
    {"clrpc", TMode::Append, 0},    {"clyhj", TMode::Merge, 60},   {"clypc", TMode::Merge, 80},
    {"yfyhj", TMode::Merge, 0},     {"tcda", TMode::Replace, 0},   {"tcnr", TMode::Replace, 90},
};

// Links a step's suffix to the definition of its totals table. A Merge step without one throws
// before its table is copied, and the whole return is rolled back.
TTotalsKind KindOf(const QString &periodSuffix)
{
    for (TTotalsKind k : kTotalsKinds)
        if (TotalsDef(k).periodSuffix == periodSuffix)
            return k;
    throw EDatabaseError(QStringLiteral("no totals table \"%1\"").arg(periodSuffix));
}

// The current period's rows of a key the previous period has take the
// previous opening and add the previous movements.
void MergeTotals(const QString &current, const QString &previous, TTotalsKind kind)
{
    // The result is put into the current table; the previous one is only read. Example: a previous
    // opening of 100 with a movement of 30, and a current opening of 130 with a movement of 20,
    // give opening 100 and movement 50.
    const TPeriodTotalsDef &d = TotalsDef(kind);
    const QString t = PeriodTable(current, d.periodSuffix);
    QStringList sets;
    for (const QString &c : d.OpeningColumns())
        sets << QStringLiteral("%1 = p.%1").arg(c);
    for (const QString &c : d.MovementColumns())
        sets << QStringLiteral("%1 = %2.%1 + p.%1").arg(c, t);
    // A key found only in the current period matches no row of p and keeps its own opening and
    // movements.
    ExecSql(QStringLiteral("UPDATE %1 SET %2 FROM %3 p WHERE %4")
                .arg(t, sets.join(QStringLiteral(", ")), PeriodTable(previous, d.periodSuffix),
                     KeysEqualSql(d.keys, t, QStringLiteral("p"))));
}

} // namespace

QString FirstPeriodMessage()
{
    return QStringLiteral("  当前期已经是第一期!  ");
}

// For the period "200302" and the suffix "bmda" the text names the table tb200302_bmda.
QString CopyBackMessage(const QString &current, const QString &suffix)
{
    return QStringLiteral("结转表tb") + current + u'_' + suffix +
           QStringLiteral("返回上期时出错！\n可能是表中有重复数据。");
}

// Opens no transaction of its own. When the INSERT fails after the DELETE, the previous rows come
// back only through the caller's rollback.
void CopyBackTable(const QString &current, const QString &previous, bool replace,
                   const QString &suffix)
{
    try {
        if (replace)
            ExecSql(QStringLiteral("DELETE FROM %1").arg(PeriodTable(previous, suffix)));
        // The same list names the target and the source columns, so the two tables may hold them
        // in a different order.
        const QString cols = PeriodColumnList(suffix);
        ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                    .arg(PeriodTable(previous, suffix), cols, PeriodTable(current, suffix)));
    } catch (const EDatabaseError &e) {
        // A wait that ended at the bound is no sign of duplicate rows.
        if (IsDatabaseBusyFailure(e.Text()))
            throw;
        // Other failures, of the DELETE as well as of the INSERT, get the message naming the
        // table. A busy one rethrown above reaches the general handler of ReturnToPreviousPeriod,
        // where BusyMessage words it.
        throw ECopyBackError(CopyBackMessage(current, suffix), e.Text());
    }
}

TPeriodResult ReturnToPreviousPeriod(const QString &current, const QString &previous,
                                     const TPeriodProgress &progress)
{
    TPeriodResult result;
    // The codes are compared as text, which follows time because year and number have fixed
    // widths: "200212" is less than "200301". Equal codes are refused too, since a table would be
    // emptied and then copied onto itself.
    if (!IsValidPeriodCode(current) || !IsValidPeriodCode(previous) || previous >= current) {
        result.error = QStringLiteral("no return from \"%1\" to \"%2\"").arg(current, previous);
        return result;
    }
    QString newPeriod;
    try {
        TTransaction t;
        // A workstation whose period is out of date would merge the wrong period.
        RequireCurrentPeriod(current, TPeriodLock::Exclusive);
        progress.Position(0);
        progress.Status(QStringLiteral("正在结转回上期..."));
        for (const TReturnStep &s : kSteps) {
            const QString suffix = QLatin1String(s.suffix);
            // Has to precede the copy, which empties the previous table that the merge reads. The
            // copy then runs with replace set for Merge as well, so the merged rows take the place
            // of the previous ones.
            if (s.mode == TMode::Merge)
                MergeTotals(current, previous, KindOf(suffix));
            CopyBackTable(current, previous, s.mode != TMode::Append, suffix);
            if (s.position)
                progress.Position(s.position);
        }
        progress.Position(95);
        progress.Status(QStringLiteral("正在修改系统参数..."));
        // Part of the same transaction as the copies, so the stored current period cannot change
        // without the data, nor the data without it.
        WriteCurrentPeriod(previous);
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = '99999999' WHERE f_jzq = ?"),
                {previous});
        // Removes the current period's row and any later one, so that no f_jzq beyond the previous
        // period remains.
        ExecSql(QStringLiteral("DELETE FROM tbxtjzq WHERE f_jzq > ?"), {previous});
        t.Commit();
    } catch (const EPeriodChanged &e) {
        // Just noted here and adopted below, outside the try block and after the transaction has
        // ended.
        newPeriod = e.Current();
        result.message = result.error = e.Text();
    } catch (const ECopyBackError &e) {
        // This handler must stand before the one for EDatabaseError, its base class, which would
        // otherwise catch the error and lose the cause.
        result.message = e.Text();
        result.error = e.Cause();
        return result;
    } catch (const EDatabaseError &e) {
        result.error = e.Text();
        result.message = BusyMessage(e.Text());
        return result;
    }
    if (!newPeriod.isEmpty()) {
        AdoptCurrentPeriod(newPeriod);
        return result;
    }
    // Reached only after a successful commit; an earlier switch would leave the program on the
    // previous period after a rollback.
    AdoptCurrentPeriod(previous);
    progress.Position(100);
    result.ok = true;
    return result;
}
