#pragma once
// One stock-out bill in memory: its lines, each carrying the bill header as the
// bill is stored in _clck (one row per line), plus what is only shown, printed
// or used for computing. A stock-out line's Amount is its cost (f_cb), posted as
// the stock-out amount; its tax rate is not stored.
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "cls_BillRecords.h"

#include <QString>

struct ToutStoreRecord : TBillLine
{
    QString DepartmentCode; // f_bmbm, the receiving department
    QString DepartmentName;
    double LatestPrice = 0; // f_zhjj of _clda, the fallback unit cost
    int OutTypeCode = 0;    // f_cklxbm
    QString OutTypeName;
    double StockOnHand = 0;   // book quantity when the line was filled
    double QtyBeforeEdit = 0; // f_bzsl of the saved line, counted as available while editing
    QString KeeperCode;       // f_clybm
    QString KeeperName;
};

using ToutStoreRecords = TBillRecords<ToutStoreRecord>;

// The stock-out line's fields by column of _clck.
const TBillBinding<ToutStoreRecord> &OutStoreColumns();

// A stock-out bill: its lines, the lookups for the entry window and bill-number
// navigation over _clck. The bill number of the lines is the bill's identity; the
// class keeps no header of its own.
class ToutStoreClass : public TBillClass
{
public:
    ToutStoreClass();

    ToutStoreRecords Records;
};
