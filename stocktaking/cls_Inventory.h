#pragma once
// One stocktaking sheet in memory: its counted lines, each carrying the sheet
// header as the sheet is stored in _clpd (one row per line, in the base
// unit). A sheet posts nothing; the comparison with the book stock reads it.
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "cls_BillRecords.h"
#include "fun_BillLoad.h"

#include <QString>

struct TInventoryRecord : TBillLine
{
    QString EntryDate;            // f_lrrq, the count date again
    double BookPurchasePrice = 0; // f_zhjj of the line's snapshot row
    // The price of one base unit: the snapshot's book price until the
    // operator types a price; stored as f_dj.
    double BaseUnitPrice = 0;
    QString ProductionDate; // of the batch, YYYYMMDD (shown only)
    int ShelfLife = 0;      // days, of the batch (shown only)
    int Checked = 0;        // f_jzbz: the comparison took the line over
};

using TInventoryRecords = TBillRecords<TInventoryRecord>;

// The sheet line's fields by column of _clpd.
const TBillBinding<TInventoryRecord> &InventoryColumns();
// The load of a saved sheet with its names and the batch's dates.
const TBillLoad<TInventoryRecord> &InventoryLoad();

// A stocktaking sheet: its lines and the sheet-number navigation over _clpd.
class TInventoryClass : public TBillClass
{
public:
    TInventoryClass();

    TInventoryRecords Records;
};
