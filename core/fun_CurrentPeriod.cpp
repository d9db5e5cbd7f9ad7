#include "fun_CurrentPeriod.h"

#include "fun_SqlDialect.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

namespace {
// The advisory lock of the current period: two 32-bit keys, the first one
// naming this program ("PELL") so no other user of the database meets it.
constexpr int kLockClass = 0x50454C4C;
constexpr int kLockPeriod = 1;

QString Caption(const QString &period)
{
    return period.left(4) + QStringLiteral("年") + period.mid(4, 2) + QStringLiteral("期");
}
} // namespace

EPeriodChanged::EPeriodChanged(const QString &current, const QString &text)
    : EDatabaseError(text), m_current(current)
{
}

QString PeriodChangedMessage(const QString &current)
{
    return QStringLiteral("当前业务期已变更为%1，单据未保存，请重新打开窗口").arg(Caption(current));
}

QString StalePeriodOperationMessage(const QString &current)
{
    return QStringLiteral("当前业务期已变更为%1，本次操作未执行，请重新打开窗口")
        .arg(Caption(current));
}

QString LockCurrentPeriod(TPeriodLock mode)
{
    if (SqlDialect::IsServer()) {
        // A statement of its own: the read that follows must take its
        // snapshot after the lock was granted.
        QSqlQuery &lock = PrepareSql(QStringLiteral("SELECT %1(%2, %3)")
                                         .arg(mode == TPeriodLock::Shared
                                                  ? QStringLiteral("pg_advisory_xact_lock_shared")
                                                  : QStringLiteral("pg_advisory_xact_lock"))
                                         .arg(kLockClass)
                                         .arg(kLockPeriod));
        ExecPrepared(lock);
        lock.finish();
    }
    QSqlQuery &read =
        PrepareSql(QStringLiteral("SELECT f_Csz FROM tbSysMsg WHERE f_Csmc = 'DQYWQ'"));
    ExecPrepared(read);
    const QString period = read.next() ? read.value(0).toString().trimmed() : QString();
    read.finish();
    return period;
}

void RequireCurrentPeriod(const QString &expected, TPeriodLock mode)
{
    const QString current = LockCurrentPeriod(mode);
    if (current != expected)
        throw EPeriodChanged(current, mode == TPeriodLock::Shared
                                          ? PeriodChangedMessage(current)
                                          : StalePeriodOperationMessage(current));
}

void AdoptCurrentPeriod(const QString &period)
{
    if (!IsValidPeriodCode(period) || period == g_sCurPeriod)
        return;
    g_sCurPeriod = period;
    RefreshMainStatusBar();
}

void WriteCurrentPeriod(const QString &period)
{
    SetSysParam(QStringLiteral("DQYWQ"), period);
}
