/*
 * Does the quantity, price and tax arithmetic of a bill line; ComputeTaxFigures reads Amount and
 * PricePerStandardUnit reads StandardQty, so both must be current before those two run.
 */
#include "cls_BillLine.h"

#include "fun_Public.h"

namespace {
double Rounded(int kind, double value)
{
    return RoundByPrecision(kind, value);
}
} // namespace

double TBillLine::UnitRatio() const
{
    switch (UnitChoice) {
    case 2:
        return SecondRatio;
    case 3:
        return ThirdRatio;
    default:
        return 1;
    }
}

void TBillLine::ComputeStandardQty()
{
    StandardQty = Qty * UnitRatio();
}

void TBillLine::ComputeAmount()
{
    Amount = Rounded(pkAmount, Qty * UnitPrice);
}

double TBillLine::PricePerStandardUnit() const
{
    if (Qty == 0 || StandardQty == 0)
        return UnitPrice;
    // For 2 units at 60 each with a ratio of 12, StandardQty is 24 and the result is 60 / (24 / 2)
    // = 5.
    return Rounded(pkPrice, UnitPrice / (StandardQty / Qty));
}

void TBillLine::ComputeTaxFigures()
{
    Tax = LineTax(Amount, TaxRate);
    TaxAmount = Rounded(pkAmount, Amount + Tax);
    TaxUnitPrice = Qty != 0 ? Rounded(pkTaxPrice, TaxAmount / Qty) : 0;
}

double LineTax(double amount, double taxRatePercent)
{
    return Rounded(pkAmount, amount * taxRatePercent / 100);
}

double LineTaxIncludedAmount(double amount, double taxRatePercent)
{
    return Rounded(pkAmount, amount + LineTax(amount, taxRatePercent));
}
