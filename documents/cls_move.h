#pragma once
// One transfer bill in memory: its lines, each carrying the bill header as the
// bill is stored in _clyk (one row per line). A line moves its quantity out of
// one store room and position (StoreCode, PositionCode: f_ycck, f_yccw) into
// another (f_yrck, f_yrcw).
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "cls_BillRecords.h"

#include <QString>

struct TmoveStoreRecord : TBillLine
{
    QString InStoreCode; // f_yrck, the receiving store room
    QString InStoreName;
    QString InPositionCode; // f_yrcw
    double LatestPrice = 0;   // f_zhjj of _clda
    double StockOnHand = 0;   // book quantity of the issuing store when the line was filled
    double QtyBeforeEdit = 0; // f_bzsl of the saved line, available again while editing
};

using TmoveStoreRecords = TBillRecords<TmoveStoreRecord>;

// The transfer line's fields by column of _clyk.
const TBillBinding<TmoveStoreRecord> &MoveColumns();

// A transfer bill: its lines and the bill-number navigation over _clyk, whose
// store filter looks at the issuing store room.
class TmoveStoreClass : public TBillClass
{
public:
    TmoveStoreClass();

    TmoveStoreRecords Records;
};
