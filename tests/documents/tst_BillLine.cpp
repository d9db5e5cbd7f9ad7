/*
 * Checks the arithmetic of a single bill line. Each data row gives a unit choice, quantity, price
 * and tax rate; the test derives the standard quantity, then the amount, then the tax figures, and
 * compares them with the row's expected values. The ratios stay at 12 for the second unit and 100
 * for the third.
 */
#include "TestRegistry.h"

#include "cls_BillLine.h"
#include "var_GlobeUnit.h"

#include <QtTest>

class tst_BillLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The expected figures hold for these global decimals, so they are set again before each
        // data row. At two decimals a tax of 0.085 is expected as 0.09.
        g_iAmountDecimals = 2;
        g_iPriceDecimals = 4;
        g_iTaxPriceDecimals = 2;
    }

    void lineMaths_data()
    {
        QTest::addColumn<int>("unitChoice");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<double>("standardQty");
        QTest::addColumn<double>("standardPrice");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("taxAmount");
        QTest::addColumn<double>("taxUnitPrice");
        // Two boxes of 12 at 30 a box.
        QTest::newRow("second unit")
            << 2 << 2.0 << 30.0 << 17.0 << 24.0 << 2.5 << 60.0 << 10.2 << 70.2 << 35.1;
        // The tax is rounded before it is added.
        QTest::newRow("rounded tax")
            << 1 << 1.0 << 0.5 << 17.0 << 1.0 << 0.5 << 0.5 << 0.09 << 0.59 << 0.59;
        QTest::newRow("third unit")
            << 3 << 3.0 << 10.0 << 0.0 << 300.0 << 0.1 << 30.0 << 0.0 << 30.0 << 10.0;
        // The signs carry through: -2 * 2.5 = -5, tax -0.85, total -5.85. Dividing by the quantity
        // -2 makes the unit price positive again, 2.925 rounded to 2.93.
        QTest::newRow("a return") << 1 << -2.0 << 2.5 << 17.0 << -2.0 << 2.5 << -5.0 << -0.85
                                  << -5.85 << 2.93;
        // No quantity yet: nothing to divide by.
        QTest::newRow("no quantity")
            << 0 << 0.0 << 4.0 << 17.0 << 0.0 << 4.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void lineMaths()
    {
        QFETCH(int, unitChoice);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, taxRate);
        TBillLine line;
        line.SecondRatio = 12;
        line.ThirdRatio = 100;
        line.UnitChoice = unitChoice;
        line.Qty = qty;
        line.UnitPrice = price;
        line.TaxRate = taxRate;
        line.ComputeStandardQty();
        line.ComputeAmount();
        line.ComputeTaxFigures();
        QTEST(line.StandardQty, "standardQty");
        QTEST(line.PricePerStandardUnit(), "standardPrice");
        QTEST(line.Amount, "amount");
        QTEST(line.Tax, "tax");
        QTEST(line.TaxAmount, "taxAmount");
        QTEST(line.TaxUnitPrice, "taxUnitPrice");
        // The free function gets just the amount and the rate, and must reach the same total as
        // the line's own TaxAmount.
        QTEST(LineTaxIncludedAmount(line.Amount, taxRate), "taxAmount");
    }
};

PELLAM_TEST(tst_BillLine)
#include "tst_BillLine.moc"
