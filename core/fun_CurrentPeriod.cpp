#include "fun_CurrentPeriod.h"

#include "dmd_DataModule.h"
#include "fun_SqlDialect.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

namespace {
// The advisory lock of the current period: two 32-bit keys, the first one
// naming this program ("PELL") so no other user of the database meets it.
constexpr int kLockClass = 0x50454C4C;
constexpr int kLockPeriod = 1;

// The statement that takes (or releases) the period lock: function and mode.
QString LockSql(const char *function)
{
    return QStringLiteral("SELECT %1(%2, %3)")
        .arg(QLatin1String(function))
        .arg(kLockClass)
        .arg(kLockPeriod);
}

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
        QSqlQuery &lock =
            PrepareSql(LockSql(mode == TPeriodLock::Shared ? "pg_advisory_xact_lock_shared"
                                                           : "pg_advisory_xact_lock"));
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

TPeriodSnapshot::TPeriodSnapshot()
{
    if (SqlDialect::IsServer()) {
        ExecSql(LockSql("pg_advisory_lock_shared"));
        m_sessionLock = true;
    }
    try {
        SqlDialect::BeginReadSnapshot();
    } catch (...) {
        Release();
        throw;
    }
}

TPeriodSnapshot::~TPeriodSnapshot()
{
    DM.g_conn.rollback();
    Release();
}

void TPeriodSnapshot::Release()
{
    if (m_sessionLock) {
        // A connection lost meanwhile took the lock with it.
        QSqlQuery unlock(DM.g_conn);
        unlock.exec(LockSql("pg_advisory_unlock_shared"));
        m_sessionLock = false;
    }
}
