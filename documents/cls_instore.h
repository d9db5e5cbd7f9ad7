#pragma once
// One stock-in bill in memory: its lines, each carrying the bill header as the
// bill is stored in _clrk (one row per line), plus what is only shown, printed
// or used for computing.
#include "cls_BillClass.h"
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "cls_BillRecords.h"

#include <QString>

struct TInStoreRecord : TBillLine
{
    QString DepartmentCode; // f_bmbm
    QString DepartmentName;
    QString SupplierCode; // f_gysbm; key of the payables totals
    QString SupplierName;
    QString SupplierType;
    QString SupplierBank;
    QString SupplierAccount;
    QString SupplierTaxNo;
    QString SupplierAddress;
    QString SupplierPhone;
    int InTypeCode = 0; // f_rklxbm
    QString InTypeName;
    QString ProductionDate; // f_scrq, YYYYMMDD or empty
    int ShelfLife = 0;      // f_bzq, days
    QString KeeperCode;     // f_ywybm, a code of _clyda
    QString KeeperName;
    double StandardUnitPrice = 0; // price per base unit; becomes f_zhjj of _clda
};

using TInStoreRecords = TBillRecords<TInStoreRecord>;

// The stock-in line's fields by column: those of _clrk, and f_zhjj, the latest
// price the save writes to _clda.
const TBillBinding<TInStoreRecord> &InStoreColumns();

// A stock-in bill: its lines, the lookups for the entry window and bill-number
// navigation over _clrk. The bill number of the lines is the bill's identity; the
// class keeps no header of its own.
class TInStoreClass : public TBillClass
{
public:
    TInStoreClass();

    TInStoreRecords Records;
};
