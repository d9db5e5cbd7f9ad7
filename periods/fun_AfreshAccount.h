#pragma once
// Ledger rebuild: the stock totals of a period recomputed from its bill
// lines. For each chosen bill kind the live lines (f_scbz '0') are summed by
// day, store room, position, material and batch into the movement pairs of
// the daily totals _clrhj and _clrpc and of the period totals _clyhj and
// _clypc; missing rows are added, and a row with no live line of a chosen
// kind gets 0 in that kind's pairs. On request the openings are rebuilt from
// the opening-stock bills and the previous period's closing, and period rows
// that carry nothing are deleted. Payables and the other-in and other-out
// pairs are not touched. One transaction on DM.g_conn.
#include "fun_PeriodTotals.h"

#include <QString>

struct TRebuildChoice
{
    bool stockIn = false;    // "入库": _clrk into rk
    bool transfer = false;   // "移库": _clyk into yr (receiving side) and yc (issuing side)
    bool profitLoss = false; // "损溢": _clsy into sh (f_sl < 0) and sy (f_sl >= 0), as saved
    bool stockOut = false;   // "领料": _clck into ck, amount from the cost f_cb
    bool openings = false;   // "库存材料初始化"
};

// Rebuilds the period. False, with the database's error text, when it failed:
// then nothing has changed.
bool RebuildPeriod(const QString &period, const TRebuildChoice &choice,
                   const TPeriodProgress &progress = {}, QString *error = nullptr);
