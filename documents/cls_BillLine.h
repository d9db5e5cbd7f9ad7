#pragma once
// What the lines of every bill kind share: the bill header repeated on each
// line, the material with its three units, store room, position and batch,
// quantities and money; and the line maths the entry windows and browsers
// call. Each kind's record adds its own fields.
#include <QString>

struct TBillLine
{
    QString BillDate; // YYYYMMDD, the kind's date column
    QString BillNo;   // f_djh
    QString StoreCode;
    QString StoreName;
    QString PositionCode; // empty when positions are not managed
    QString MaterialCode; // f_clbm
    QString MaterialName;
    QString ArticleNo;
    QString Barcode;
    QString Origin;
    QString ModelAndSize;
    QString BaseUnit;       // unit choice 1
    QString SecondUnit;     // unit choice 2
    QString ThirdUnit;      // unit choice 3
    double SecondRatio = 0; // base units per second unit
    double ThirdRatio = 0;  // base units per third unit
    double TaxRate = 0;     // percent
    double PlannedCost = 0;
    QString Unit;            // f_jldw, the unit the quantity was entered in
    QString BatchNo;         // f_pc; empty when batches are not kept
    double StandardQty = 0;  // f_bzsl, quantity in base units
    double Qty = 0;          // f_sl, quantity in the entered unit
    double UnitPrice = 0;    // f_dj, per entered unit, without tax
    double TaxUnitPrice = 0; // tax-included amount / quantity
    double Amount = 0;       // without tax: f_je, for a stock-out its cost f_cb
    double TaxAmount = 0;    // amount + tax
    double Tax = 0;
    QString Remark;    // f_bz
    QString MakerCode; // f_zdrbm
    QString MakerName;
    QString DeleteFlag = QStringLiteral("0"); // f_scbz
    int UnitChoice = 0; // 1 base, 2 second, 3 third unit; 0 before a material is chosen

    // Base units per unit of the chosen unit (1 for the base unit, and while
    // no unit is chosen).
    double UnitRatio() const;
    // Standard quantity := quantity x the chosen unit's ratio.
    void ComputeStandardQty();
    // Amount := quantity x unit price, rounded to the amount decimals.
    void ComputeAmount();
    // The price of one base unit: unit price / (standard quantity / quantity),
    // rounded to the unit-price decimals; the unit price while either
    // quantity is 0.
    double PricePerStandardUnit() const;
    // Tax := amount x tax rate / 100 rounded to the amount decimals; the
    // tax-included amount := amount + tax, rounded again; the tax-included
    // unit price := that / quantity, to its own decimals (0 while the
    // quantity is 0).
    void ComputeTaxFigures();
};

// Tax and tax-included amount of an amount at a tax rate in percent, rounded
// as ComputeTaxFigures rounds them. A save that posts the tax-included amount
// and the reversal that takes it back compute it here from the same stored
// amount and rate, so the two always match.
double LineTax(double amount, double taxRatePercent);
double LineTaxIncludedAmount(double amount, double taxRatePercent);
