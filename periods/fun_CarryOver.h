#pragma once
#include "fun_Prompt.h"
// Carry-over to the next period: the next period's tables are made anew, the
// master data copied, every bill line, daily total, log entry and snapshot
// dated after the carry date moved, and the totals rolled forward so that
// each opening of the next period is the closing of the current one. One
// transaction on DM.g_conn: a failure leaves every table, DQYWQ and the
// period list as they were.
#include "fun_PeriodTotals.h"

#include <QString>
#include <QStringList>

// The carry date (YYYYMMDD) is a real date, not before the start of the
// current period g_sCurPeriod and not after today. A failed read of the
// period is no answer about the date: it throws EDatabaseError.
bool CarryDateValid(const QString &carryDate);
// The refusal of a carry date that is not valid.
QString InvalidCarryDateMessage();

// Database server only: the computers of the other sessions of this
// database (pg_stat_activity; a session names its computer as its
// application name), in the server's order, one entry per session; empty on
// the desktop database.
QStringList OtherHosts();
// The question about those computers.
QString OtherHostsQuestion(const QStringList &hosts);
// Asks the question when other computers are connected; true to go on. The
// desktop database always passes.
bool CheckOtherHosts(const TPrompter &prompter);

// Drops the tables of a period, exactly "tb" + period + "_" + each period
// table's suffix, those that exist.
void DropPeriodTables(const QString &period);
// Copies every row of one period table into the same table of another period.
void CopyPeriodTable(const QString &suffix, const QString &from, const QString &to);
// Moves the rows whose date column is greater, as text, than the carry date.
void MoveRowsAfterCarryDate(const QString &suffix, const QString &from, const QString &next,
                            const QString &dateColumn, const QString &carryDate);

// The carry-over from the current period `from` into `next`, which must be
// NextPeriod(from, carryDate). A carry date before the start of from is
// refused with InvalidCarryDateMessage, as a period may not end before it
// starts. On success g_sCurPeriod becomes next and the main window's status
// bar is refreshed. A wait on another workstation that ended at the bound
// comes back with DatabaseBusyText as message.
TPeriodResult CarryOver(const QString &from, const QString &next, const QString &carryDate,
                        const TPeriodProgress &progress = {});
