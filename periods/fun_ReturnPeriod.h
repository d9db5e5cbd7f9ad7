#pragma once
// Return to the previous period: undoes a carry-over by merging the current
// period into the previous one, which becomes current again. Master data of
// the current period replace the previous period's; its bills, daily totals,
// log and stocktaking data are appended; the period totals of both are merged
// into one period with the previous opening and the sum of both periods'
// movements. One transaction on DM.g_conn.
#include "fun_PeriodTotals.h"

#include <QString>

// "  当前期已经是第一期!  "
QString FirstPeriodMessage();
// The message naming the current period's table whose rows did not fit.
QString CopyBackMessage(const QString &current, const QString &suffix);

// Copies the rows of the current period's table into the previous period's,
// deleting the previous rows first when replace is set. A failure throws
// EDatabaseError with CopyBackMessage as its text.
void CopyBackTable(const QString &current, const QString &previous, bool replace,
                   const QString &suffix);

// The return from `current` (g_sCurPeriod) to `previous` (PreviousPeriod of
// it). On success g_sCurPeriod becomes previous and the main window's status
// bar is refreshed; a failed copy gives CopyBackMessage as result.message.
TPeriodResult ReturnToPreviousPeriod(const QString &current, const QString &previous,
                                     const TPeriodProgress &progress = {});
