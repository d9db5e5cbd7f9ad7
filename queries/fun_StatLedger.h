#pragma once
// The stock ledger ("货物库存明细帐") of one material or of a material group
// over a list of periods: per period an opening row ("期初余额") that restarts
// the running balance, then every movement in date order as an increase or a
// decrease, and a total row ("总发生额"). A single material lists each bill
// line with its number and the browser that opens it; a group (or every
// material, for an empty code) sums its movements per day and kind.
//
// A profit/loss line is a gain or a loss by the save's one rule (IsGainLine:
// a quantity not below 0, so a line of quantity 0 with an amount is a gain),
// as the posting books it. The whole ledger is read by one SELECT before any row is
// returned: a failure throws EDatabaseError and no partial ledger exists.
#include "fun_StatCommon.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TResultTable;

struct TLedgerCriteria
{
    QString goodsCode; // empty: every material
    QString storeCode; // empty: the operator's store room (every one when bound to none)
    QString position;  // empty: every position
    QStringList periods; // six-digit codes, ascending
};

enum TLedgerKind
{
    lkOpening = 0,
    lkIn = 1,
    lkOut = 2,
    lkGain = 3,
    lkLoss = 4,
    lkMoveIn = 5,
    lkMoveOut = 6,
};

struct TLedgerRow
{
    QString period;
    QString date; // YYYYMMDD
    QString billNo; // the period label on an opening row, empty on group rows
    int kind = lkOpening;
    QString summary;
    double incQty = 0, incAmount = 0, decQty = 0, decAmount = 0;
    double balanceQty = 0, balanceAmount = 0; // after the row
    // The browser a double click opens; empty for opening, group and total rows.
    QString browserTitle;
    bool HasBill() const { return !browserTitle.isEmpty() && !billNo.isEmpty(); }
};

struct TLedger
{
    QList<TLedgerRow> rows;
    TLedgerRow total; // summary "总发生额", the sums and the final balance
    QString year;     // of the first period's start date
};

// "第" + period + "期".
QString LedgerPeriodLabel(const QString &period);

// Whether the code names a single material (a leaf of the current archive).
TLedger RunLedger(const TLedgerCriteria &criteria);

// The two halves of it, for a caller that reads the statement elsewhere:
// the statement with what the rows are read by, and the ledger of its rows.
struct TLedgerQuery
{
    TStatQuery query; // empty: no period, an empty ledger
    bool single = false;
    QHash<QString, QString> starts; // period → its start date
    QString year;
};
TLedgerQuery BuildLedgerSql(const TLedgerCriteria &criteria);
TLedger LedgerFromRows(const TLedgerQuery &query, const TResultTable &rows);
