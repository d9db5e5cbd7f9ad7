#pragma once
// The current period as a part of every transaction that depends on it.
//
// Each workstation keeps the period it read at sign-on in g_sCurPeriod, but
// another workstation may carry over or return in the meantime. So whatever
// writes into a period's tables (a bill's save or deletion) first takes the
// period lock shared and reads DQYWQ inside its transaction; what changes the
// current period or rewrites a period's tables (carry-over, return, rebuild,
// clearing) takes it exclusively. A save therefore either commits before the
// carry-over starts, or waits for it and then sees the new period.
//
// PostgreSQL: a transaction-scoped advisory lock of this database, shared or
// exclusive. A row lock on the DQYWQ row would do the same, but every save
// sharing one row makes the server rewrite that row's lock information on
// each save (a multi-transaction lock record per saver), a hot row for all
// workstations. SQLite: the write transaction, begun at once, is the lock.
//
// All functions run inside the caller's transaction on DM.g_conn and throw
// EDatabaseError.
#include "fun_SQLPublic.h"

#include <QObject>
#include <QString>
#include <QStringList>

enum class TPeriodLock
{
    Shared,    // saves and deletions of bills
    Exclusive, // carry-over, return, rebuild, clearing
};

// The refusal of an operation whose period is no longer the current one.
class EPeriodChanged : public EDatabaseError
{
public:
    // current: the database's current period; text: the operator's message.
    EPeriodChanged(const QString &current, const QString &text);
    QString Current() const { return m_current; }

private:
    QString m_current;
};

// "当前业务期已变更为2003年02期，单据未保存，请重新打开窗口"
QString PeriodChangedMessage(const QString &current);
// The same refusal of a new bill, which the window keeps to be saved again
// in the new period: "当前业务期已变更为2003年02期，单据未保存，请核对单据日期后再次保存".
QString PeriodChangedNewBillMessage(const QString &current);
// The message of a carry-over or return started from a period that is no
// longer current.
QString StalePeriodOperationMessage(const QString &current);

// Takes the period lock in the open transaction and returns DQYWQ as the
// database holds it now.
QString LockCurrentPeriod(TPeriodLock mode);

// Takes the lock and throws EPeriodChanged when DQYWQ is not expected: with
// PeriodChangedMessage under the shared lock (a bill), with
// StalePeriodOperationMessage under the exclusive one.
void RequireCurrentPeriod(const QString &expected, TPeriodLock mode);

// The refusal of a bill line dated outside the current period: a bill typed
// before another workstation carried the period over, and saved after it,
// would otherwise file its lines in a period that starts after their date.
class EDateOutsidePeriod : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// "单据日期2003.01.20不在当前业务期2003年02期（2003.01.26起）内，单据未保存，
// 请把单据日期改为2003.01.26或以后的日期"; a period with an end names both
// dates. date, start and end are YYYYMMDD.
QString DateOutsidePeriodMessage(const QString &date, const QString &period, const QString &start,
                                 const QString &end);

// Throws EDateOutsidePeriod when one of dates (YYYYMMDD) lies before the
// period's start date in tbxtjzq or after its end date. For the writes of
// bills into the current period, inside their transaction after
// RequireCurrentPeriod: the shared lock keeps the period's dates as read
// until the commit. A period the list does not hold has no dates to check.
void RequireDatesInPeriod(const QString &period, const QStringList &dates);

// The one place where the workstation takes another current period, whoever
// learnt of it (a refused save or deletion, its own carry-over, return or
// restore, the parameters read anew, a window opened, a browser's first,
// last or find): g_sCurPeriod, the main
// window's status bar, and then every follower, told by Adopted, takes over
// what it keeps of the period (the dates, tables and bill numbers it
// proposes or shows). Nothing happens when period is the one held already.
void AdoptCurrentPeriod(const QString &period);

// Reads DQYWQ as the database holds it now and adopts it: what a window
// about to show something of the period does first. A plain read: the
// writes check the period again under the period lock. True when the
// workstation took another period; false, too, without a database.
// Throws EDatabaseError.
bool FollowCurrentPeriod();

// What keeps something of the current period connects to Adopted. The
// signal is emitted on the GUI thread after g_sCurPeriod changed; a window
// should connect it queued, so that it never changes under the save or
// deletion that learnt of the change and is still running.
class TPeriodFollowers : public QObject
{
    Q_OBJECT
public:
    static TPeriodFollowers &Instance();

Q_SIGNALS:
    void Adopted(const QString &period);
};

// Writes DQYWQ; run under the exclusive lock.
void WriteCurrentPeriod(const QString &period);

// A read-only snapshot transaction on DM.g_conn that begins once the period
// lock is held shared, and keeps it until the snapshot ends: what it reads
// (a backup) is one moment between carry-overs, returns and restores, never
// a table dropped or refilled under it. PostgreSQL: a session-level shared
// advisory lock (the snapshot is fixed by the first statement of its
// transaction, so the lock must be granted before that transaction begins);
// SQLite: the read transaction's snapshot covers the schema too.
class TPeriodSnapshot
{
public:
    TPeriodSnapshot();
    ~TPeriodSnapshot();
    TPeriodSnapshot(const TPeriodSnapshot &) = delete;
    TPeriodSnapshot &operator=(const TPeriodSnapshot &) = delete;

private:
    void Release();
    bool m_sessionLock = false;
};
