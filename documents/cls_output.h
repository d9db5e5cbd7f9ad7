#pragma once
// One stock-out bill in memory: its lines, each carrying the bill header as the
// bill is stored in _clck (one row per line), plus what is only shown, printed
// or used for computing.
#include "cls_BillClass.h"
#include "cls_BillRecords.h"

#include <QString>

struct ToutStoreRecord
{
    QString BillDate;       // f_ckrq, YYYYMMDD
    QString DepartmentCode; // f_bmbm, the receiving department
    QString DepartmentName;
    QString MaterialCode; // f_clbm
    QString MaterialName;
    QString ArticleNo;
    QString Barcode;
    QString Origin;
    QString Specification;
    QString BaseUnit;
    QString SecondUnit;
    QString ThirdUnit;
    double SecondRatio = 0;
    double ThirdRatio = 0;
    double TaxRate = 0; // percent; not stored in _clck
    double PlannedCost = 0;
    double LatestPrice = 0; // f_zhjj of _clda, the fallback unit cost
    int OutTypeCode = 0;    // f_cklxbm
    QString OutTypeName;
    QString BillNo;    // f_djh
    QString StoreCode; // f_ckbm
    QString StoreName;
    QString PositionCode;   // f_cwbm
    QString Unit;           // f_jldw
    QString BatchNo;        // f_pc
    double StandardQty = 0; // f_bzsl, quantity in base units
    double Qty = 0;         // f_sl, entered unit
    double UnitPrice = 0;   // f_dj
    double TaxUnitPrice = 0;
    double Cost = 0;      // f_cb, posted as the stock-out amount
    double TaxAmount = 0; // cost + tax
    double Tax = 0;
    double StockOnHand = 0;   // book quantity when the line was filled
    double QtyBeforeEdit = 0; // f_bzsl of the saved line, counted as available while editing
    QString Remark;           // f_bz
    QString MakerCode;        // f_zdrbm
    QString MakerName;
    QString KeeperCode; // f_clybm
    QString KeeperName;
    QString DeleteFlag = QStringLiteral("0"); // f_scbz
    int UnitChoice = 0;                       // 1, 2 or 3
};

using ToutStoreRecords = TBillRecords<ToutStoreRecord>;

// A stock-out bill: its lines, the lookups for the entry window and bill-number
// navigation over _clck. The bill number of the lines is the bill's identity; the
// class keeps no header of its own.
class ToutStoreClass : public TBillClass
{
public:
    ToutStoreClass() : TBillClass(QStringLiteral("clck"), QStringLiteral("f_ckrq")) {}

    ToutStoreRecords Records;
};
