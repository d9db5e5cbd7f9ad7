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

// "2003.01.20" of "20030120", as the windows show a date.
QString Dotted(const QString &date)
{
    if (date.size() != 8)
        return date;
    return date.left(4) + u'.' + date.mid(4, 2) + u'.' + date.mid(6, 2);
}

// The end date of a period still open.
const QString kOpenEnd = QStringLiteral("99999999");
} // namespace

EPeriodChanged::EPeriodChanged(const QString &current, const QString &text)
    : EDatabaseError(text), m_current(current)
{
}

QString PeriodChangedMessage(const QString &current)
{
    return QStringLiteral("当前业务期已变更为%1，单据未保存，请重新打开窗口").arg(Caption(current));
}

QString PeriodChangedNewBillMessage(const QString &current)
{
    return QStringLiteral("当前业务期已变更为%1，单据未保存，请核对单据日期后再次保存").arg(Caption(current));
}

QString DateOutsidePeriodMessage(const QString &date, const QString &period, const QString &start,
                                 const QString &end)
{
    const QString shown = date.trimmed().isEmpty() ? QStringLiteral("（空）") : Dotted(date);
    if (end.isEmpty() || end == kOpenEnd)
        return QStringLiteral("单据日期%1不在当前业务期%2（%3起）内，单据未保存，"
                              "请把单据日期改为%3或以后的日期")
            .arg(shown, Caption(period), Dotted(start));
    return QStringLiteral("单据日期%1不在当前业务期%2（%3至%4）内，单据未保存，"
                          "请把单据日期改在%3至%4之间")
        .arg(shown, Caption(period), Dotted(start), Dotted(end));
}

QString StalePeriodOperationMessage(const QString &current)
{
    return QStringLiteral("当前业务期已变更为%1，本次操作未执行，请重新打开窗口")
        .arg(Caption(current));
}

QString LockCurrentPeriod(TPeriodLock mode)
{
    // What takes the lock exclusively (carry-over, return, rebuild, restore,
    // clearing) must get in between the saves however long it waits, and
    // then runs as long as it takes: the session's bound on lock waits is
    // for the workstations' own saves.
    if (mode == TPeriodLock::Exclusive)
        SqlDialect::UnboundLockWaits();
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

void RequireDatesInPeriod(const QString &period, const QStringList &dates)
{
    if (dates.isEmpty())
        return;
    QSqlQuery &read =
        PrepareSql(QStringLiteral("SELECT f_qsrq, f_jsrq FROM tbxtjzq WHERE f_jzq = ?"));
    BindText(read, 0, period);
    ExecPrepared(read);
    if (!read.next()) {
        read.finish();
        return;
    }
    const QString start = read.value(0).toString().trimmed();
    QString end = read.value(1).toString().trimmed();
    read.finish();
    if (end.isEmpty())
        end = kOpenEnd;
    for (const QString &date : dates) {
        const QString d = date.trimmed();
        if (d < start || d > end)
            throw EDateOutsidePeriod(DateOutsidePeriodMessage(d, period, start, end));
    }
}

void AdoptCurrentPeriod(const QString &period)
{
    if (!IsValidPeriodCode(period) || period == g_sCurPeriod)
        return;
    g_sCurPeriod = period;
    RefreshMainStatusBar();
    Q_EMIT TPeriodFollowers::Instance().Adopted(period);
}

bool FollowCurrentPeriod()
{
    if (!DM.InUse())
        return false;
    const QString period =
        SelectValue(QStringLiteral("SELECT f_Csz FROM tbSysMsg WHERE f_Csmc = 'DQYWQ'"))
            .toString()
            .trimmed();
    if (!IsValidPeriodCode(period) || period == g_sCurPeriod)
        return false;
    AdoptCurrentPeriod(period);
    return true;
}

TPeriodFollowers &TPeriodFollowers::Instance()
{
    static TPeriodFollowers followers;
    return followers;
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
