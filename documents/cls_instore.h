#pragma once
// One stock-in bill in memory: its lines, each carrying the bill header as the
// bill is stored in _clrk (one row per line), plus what is only shown, printed
// or used for computing.
#include "cls_BillClass.h"
#include "cls_BillRecords.h"

#include <QString>

struct TInStoreRecord
{
    QString BillDate;       // f_rkrq, YYYYMMDD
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
    QString MaterialCode; // f_clbm
    QString MaterialName;
    QString ArticleNo;
    QString Barcode;
    QString Origin;
    QString Specification;
    QString BaseUnit;       // unit choice 1
    QString SecondUnit;     // unit choice 2
    QString ThirdUnit;      // unit choice 3
    double SecondRatio = 0; // base units per second unit
    double ThirdRatio = 0;  // base units per third unit
    double TaxRate = 0;     // f_clsl, percent
    double PlannedCost = 0;
    int InTypeCode = 0; // f_rklxbm
    QString InTypeName;
    QString BillNo;    // f_djh
    QString StoreCode; // f_ckbm
    QString StoreName;
    QString PositionCode;    // f_cwbm; empty when positions are not managed
    QString Unit;            // f_jldw, the unit the quantity was entered in
    QString BatchNo;         // f_pc; empty when batches are not kept
    double StandardQty = 0;  // f_bzsl, quantity in base units
    double Qty = 0;          // f_sl, quantity in the entered unit
    double UnitPrice = 0;    // f_dj, per entered unit, without tax
    double TaxUnitPrice = 0; // tax-included amount / quantity
    double Amount = 0;       // f_je, without tax
    double TaxAmount = 0;    // amount + tax
    double Tax = 0;
    QString ProductionDate; // f_scrq, YYYYMMDD or empty
    int ShelfLife = 0;      // f_bzq, days
    QString Remark;         // f_bz
    QString MakerCode;      // f_zdrbm
    QString MakerName;
    QString KeeperCode; // f_ywybm, a code of _clyda
    QString KeeperName;
    QString DeleteFlag = QStringLiteral("0"); // f_scbz
    double StandardUnitPrice = 0;             // price per base unit; becomes f_zhjj of _clda
    int UnitChoice = 0; // 1 base, 2 second, 3 third unit; 0 before a material is chosen
};

using TInStoreRecords = TBillRecords<TInStoreRecord>;

// A stock-in bill: its lines, the lookups for the entry window and bill-number
// navigation over _clrk. The bill number of the lines is the bill's identity; the
// class keeps no header of its own.
class TInStoreClass : public TBillClass
{
public:
    TInStoreClass() : TBillClass(QStringLiteral("clrk"), QStringLiteral("f_rkrq")) {}

    TInStoreRecords Records;
};
