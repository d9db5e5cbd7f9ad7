#pragma once
// One profit/loss bill in memory: its lines, each carrying the bill header as
// the bill is stored in _clsy (one row per line). The sign of a line's
// quantity is its direction: a gain is stored positive, a loss negative, with
// its standard quantity and amount negated alike.
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "cls_BillRecords.h"

#include <QString>

struct TsyStoreRecord : TBillLine
{
    int TypeCode = 0; // f_sylx
    QString TypeName;
    double LatestPrice = 0; // f_zhjj of _clda
    double StockOnHand = 0; // book quantity of the store when the line was filled (hint only)
    // The direction the entry holds for the line (a new line is a loss); the
    // stored signs follow it.
    bool EnteredGain = false;

    // A gain: the stored quantity is not negative. Every path (save,
    // reversal, rebuild, grids) decides by this sign alone.
    bool IsGain() const { return Qty >= 0; }
    // The direction's text: "溢余" for a gain, "损耗" for a loss.
    QString Direction() const;
};

using TsyStoreRecords = TBillRecords<TsyStoreRecord>;

// The profit/loss line's fields by column of _clsy.
const TBillBinding<TsyStoreRecord> &InDecreaseColumns();

// A profit/loss bill: its lines and the bill-number navigation over _clsy.
class TsyStoreClass : public TBillClass
{
public:
    TsyStoreClass();

    TsyStoreRecords Records;
};
