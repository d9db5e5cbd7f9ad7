// The line maths of the bill entry as the cells are typed, free of the
// database: quantities in three units, price per standard unit, amounts, tax,
// the sign rules of returns, totals and unit cycling.
#include "TestRegistry.h"

#include "cls_InStoreEntry.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {

using E = TInStoreEntry;

// Builds a material whose base unit is 个, so tests vary just the code and the two larger units.
// Passing an empty name for either larger unit gives a material without it, which the unit cycle
// tests rely on.
TCailiaoInfo Material(const QString &code, const QString &second = QStringLiteral("盒"),
                      const QString &third = QStringLiteral("箱"))
{
    TCailiaoInfo m;
    m.clbm = code;
    m.clmc = QStringLiteral("货物") + code;
    m.ggxh = QStringLiteral("规格");
    // The tax rate in percent: an amount of 7.50 gives 1.275, shown as a tax of 1.28 in the
    // expected lines.
    m.clsl = 17;
    m.jldw1 = QStringLiteral("个");
    m.jldw2 = second;
    // Base units per second unit. The factor goes to 0 together with the name, so a missing unit
    // has neither; with it, 3 boxes count as 30 pieces.
    m.dwbl2 = second.isEmpty() ? 0 : 10;
    m.jldw3 = third;
    // Same pairing for the third unit, worth 12 base units rather than 10 second units.
    m.dwbl3 = third.isEmpty() ? 0 : 12;
    m.jhcb = 1.25;
    m.bzq = 30;
    return m;
}

// "Q:2;P:3.5;A:-10;U" : quantity, price, amount typed; U cycles the unit.
void Type(E &e, int row, const QString &script)
{
    // Steps run strictly left to right on the same row, since the order of typing is part of what
    // is tested.
    for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
        if (step == u"U") {
            e.CycleUnit(row);
            continue;
        }
        const QChar what = step.at(0);
        // Skips the letter and the colon, so "Q:" yields an empty text and clears the cell.
        const QString text = step.mid(2);
        // A letter other than Q or P falls through to the amount, so a mistyped script edits that
        // column instead of failing.
        const int col = what == u'Q' ? E::colQty : what == u'P' ? E::colPrice : E::colAmount;
        // The result is dropped here; tests that care whether a text was accepted call EditCell
        // themselves.
        e.EditCell(col, row, text);
    }
}

} // namespace

// Qt Test calls the private slots, running a test once per row of its _data function. Each test
// builds its own entry, so the global settings are the only state they share.
class tst_EntryLineMaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row. It undoes the changes lineMaths makes to
    // the quantity decimals and the arrow test makes to the two column switches.
    void init()
    {
        g_iQtyDecimals = 0;
        g_iPriceDecimals = 2;
        g_iAmountDecimals = 2;
        g_iTaxPriceDecimals = 4;
        g_bBatchAccounting = false;
        g_bPositionManagement = false;
    }

    void lineMaths_data()
    {
        QTest::addColumn<int>("qtyDecimals");
        QTest::addColumn<QString>("typed");
        // Cells: quantity|price|amount; line: standard quantity|price per
        // standard unit|tax|tax-included amount|tax-included unit price.
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("line");
        // 3 x 2.50 is 7.50, tax 1.28, together 8.78; divided by 3 that gives 2.9267 at four
        // decimals.
        QTest::newRow("quantity then price") << 0 << "Q:3;P:2.5" << "3|2.50|7.50" << "3|2.5|1.28|8.78|2.9267";
        QTest::newRow("price then quantity") << 0 << "P:2.5;Q:3" << "3|2.50|7.50" << "3|2.5|1.28|8.78|2.9267";
        // The typed amount's sign wins: the quantity 2 turns into -2, while the price stays
        // positive at 10 / 2 = 5.00.
        QTest::newRow("negative amount makes a return")
            << 0 << "Q:2;A:-10" << "-2|5.00|-10.00" << "-2|5|-1.7|-11.7|5.85";
        QTest::newRow("positive amount ends a return")
            << 0 << "Q:-2;A:10" << "2|5.00|10.00" << "2|5|1.7|11.7|5.85";
        // With a price already there, a typed amount does not recompute it: 4 x 1.00 stays beside
        // 6.00, and the tax follows the amount, 6 x 0.17 = 1.02.
        QTest::newRow("amount typed over price")
            << 0 << "Q:4;P:1;A:6" << "4|1.00|6.00" << "4|1|1.02|7.02|1.755";
        // Standard values are per piece, 3 x 10 = 30 and 20 / 10 = 2, but the tax-included price
        // stays per typed unit: 70.2 / 3 = 23.4.
        QTest::newRow("second unit") << 0 << "U;Q:3;P:20" << "3|20.00|60.00" << "30|2|10.2|70.2|23.4";
        QTest::newRow("unit changed after the quantity")
            << 0 << "Q:3;P:20;U" << "3|20.00|60.00" << "30|2|10.2|70.2|23.4";
        // 10 / 12 is rounded to 0.83 by the price decimals. The amount stays 10.00 and is not
        // rebuilt from 12 x 0.83 = 9.96.
        QTest::newRow("third unit rounds the standard price")
            << 0 << "U;U;Q:1;P:10" << "1|10.00|10.00" << "12|0.83|1.7|11.7|11.7";
        // 1.234 is cut to 1.23 before anything is derived from it, so the amount is 1.23 as well.
        QTest::newRow("quantity decimals") << 2 << "Q:1.234;P:1" << "1.23|1.00|1.23" << "1.23|1|0.21|1.44|1.1707";
        // Clearing the quantity leaves its cell blank but the amount at 0.00, and the tax-included
        // price becomes 0 instead of a division by zero. The typed price survives.
        QTest::newRow("emptied quantity") << 0 << "Q:3;P:2;Q:" << "|2.00|0.00" << "0|2|0|0|0";
    }
    void lineMaths()
    {
        QFETCH(int, qtyDecimals);
        QFETCH(QString, typed);
        QFETCH(QString, cells);
        QFETCH(QString, line);
        g_iQtyDecimals = qtyDecimals;
        E e;
        QVERIFY(e.SetMaterial(1, Material(QStringLiteral("001"))));
        Type(e, 1, typed);
        QCOMPARE(QStringList({e.Cell(E::colQty, 1), e.Cell(E::colPrice, 1), e.Cell(E::colAmount, 1)})
                     .join(u'|'),
                 cells);
        // Grid rows count from 1 because row 0 is the title, while records count from 0: row 1 is
        // record 0.
        const TInStoreRecord &r = e.Record(0);
        // QString::number drops trailing zeros and keeps six significant digits, hence 2.5 here
        // against 2.50 in the cell.
        QCOMPARE(QStringList({QString::number(r.StandardQty), QString::number(r.StandardUnitPrice),
                              QString::number(r.Tax), QString::number(r.TaxAmount),
                              QString::number(r.TaxUnitPrice)})
                     .join(u'|'),
                 line);
        // The line holds what its cells show.
        QCOMPARE(r.Qty, e.Cell(E::colQty, 1).toDouble());
        QCOMPARE(r.Amount, e.Cell(E::colAmount, 1).toDouble());
    }

    void textThatDoesNotConvertIsRefusedAndKept()
    {
        E e;
        e.SetMaterial(1, Material(QStringLiteral("001")));
        Type(e, 1, "Q:3;P:2");
        QVERIFY(!e.EditCell(E::colQty, 1, QStringLiteral("3x")));
        QCOMPARE(e.Cell(E::colQty, 1), QStringLiteral("3x"));
        QVERIFY(!e.CellValid(E::colQty, 1));
        QCOMPARE(e.LeaveCellMessage(E::colQty, 1), TBillEntry::kBadNumber);
        QCOMPARE(e.Record(0).Qty, 0.0); // not the 3 the cell no longer shows
        QVERIFY(e.EditCell(E::colQty, 1, QStringLiteral("4")));
        QVERIFY(e.CellValid(E::colQty, 1));
        QCOMPARE(e.LeaveCellMessage(E::colQty, 1), QString());
        QCOMPARE(e.Record(0).Qty, 4.0);
        // The price 2 outlived the refused quantity, so the amount is 4 x 2 again.
        QCOMPARE(e.Cell(E::colAmount, 1), QStringLiteral("8.00"));
        // Shelf life takes whole numbers only.
        QVERIFY(!e.EditCell(E::colShelfLife, 1, QStringLiteral("3.5")));
        QVERIFY(e.EditCell(E::colShelfLife, 1, QStringLiteral("45")));
        QCOMPARE(e.Record(0).ShelfLife, 45);
        e.EditCell(E::colProductionDate, 1, QStringLiteral("2003.02.01"));
        QCOMPARE(e.Record(0).ProductionDate, QStringLiteral("20030201"));
    }

    void unitCycle_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("units"); // after each Space
        QTest::newRow("three units") << "盒" << "箱" << "盒,箱,个";
        // A unit with an empty name is passed over, so the cycle just alternates between 箱 and 个.
        QTest::newRow("no second unit") << "" << "箱" << "箱,个,箱";
        QTest::newRow("no third unit") << "盒" << "" << "盒,个,盒";
        QTest::newRow("base unit only") << "" << "" << "个,个,个";
    }
    void unitCycle()
    {
        QFETCH(QString, second);
        QFETCH(QString, third);
        QFETCH(QString, units);
        E e;
        e.SetMaterial(1, Material(QStringLiteral("001"), second, third));
        QCOMPARE(e.Cell(E::colUnit, 1), QStringLiteral("个"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            e.CycleUnit(1);
            QCOMPARE(e.Record(0).Unit, e.Cell(E::colUnit, 1));
            seen << e.Cell(E::colUnit, 1);
        }
        QCOMPARE(seen.join(u','), units);
    }

    void totalsAddTheCellsAsShown()
    {
        E e;
        e.SetMaterial(1, Material(QStringLiteral("001")));
        e.SetMaterial(2, Material(QStringLiteral("002")));
        Type(e, 1, "U;Q:3;P:20");
        // The negative amount turns this quantity into -2, which the quantity total below depends
        // on.
        Type(e, 2, "Q:2;A:-10");
        // Units are not converted: 3 boxes and 2 pieces back make 1.
        QCOMPARE(e.QtyTotal(), QStringLiteral("1"));
        QCOMPARE(e.AmountTotal(), QStringLiteral("50.00"));
    }

    void materialRowRuleAndRows()
    {
        E e;
        // Two rows below the last line (there is none) nothing happens.
        QVERIFY(!e.SetMaterial(2, Material(QStringLiteral("001"))));
        QCOMPARE(e.LineCount(), 0);
        // Each pass fills the row directly below the last line, the furthest row that accepts a
        // new material.
        for (int row = 1; row <= 7; ++row)
            QVERIFY(e.SetMaterial(row, Material(QString::number(row))));
        QCOMPARE(e.RowCount(), 8);
        QCOMPARE(e.Cell(E::colName, 3), QStringLiteral("货物3"));
        QCOMPARE(e.Cell(E::colShelfLife, 3), QStringLiteral("30"));
        // A material chosen again on a line replaces it there.
        QVERIFY(e.SetMaterial(3, Material(QStringLiteral("009"))));
        QCOMPARE(e.LineCount(), 7);
        QCOMPARE(e.Record(2).MaterialCode, QStringLiteral("009"));

        // The new line is empty and pushes the old row 2 down to row 3.
        e.InsertRow(2);
        QCOMPARE(e.LineCount(), 8);
        QCOMPARE(e.RowCount(), 9);
        QCOMPARE(e.Cell(E::colName, 2), QString());
        QCOMPARE(e.Cell(E::colName, 3), QStringLiteral("货物2"));
        for (int i = 0; i < 6; ++i)
            e.DeleteRow(1);
        // Deleting row 1 moves the rest up, so six deletions remove 1, the empty line, 2, 009, 4
        // and 5, leaving 6 and 7.
        QCOMPARE(e.LineCount(), 2);
        QCOMPARE(e.RowCount(), 7); // never fewer than the title and six rows
        QCOMPARE(e.Record(0).MaterialCode, QStringLiteral("6"));
        QCOMPARE(e.Cell(E::colName, 1), QStringLiteral("货物6"));
        // With few lines an inserted row keeps the grid at seven rows.
        e.InsertRow(1);
        QCOMPARE(e.RowCount(), 7);
        QCOMPARE(e.LineCount(), 3);
    }

    void arrowRoutesSkipModelAndSizeAndHiddenColumns_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::addColumn<bool>("positions");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("expected");
        // Column 1 is skipped in both directions, so left from 2 lands on 0.
        QTest::newRow("left from the unit") << true << true << 2 << -1 << 0;
        QTest::newRow("left from the batch, positions hidden") << true << false << 7 << -1 << 5;
        QTest::newRow("left from the date") << true << true << 8 << -1 << 7;
        // Switching off batches hides column 7 and switching off positions hides column 6; the
        // route steps over whichever is hidden.
        QTest::newRow("left from the date, batches hidden") << false << true << 8 << -1 << 6;
        QTest::newRow("left from the date, both hidden") << false << false << 8 << -1 << 5;
        // At either end the column stays where it is, with no wrap to the other side.
        QTest::newRow("left from the first") << true << true << 0 << -1 << 0;
        QTest::newRow("right from the name") << true << true << 0 << 1 << 2;
        QTest::newRow("right from the amount") << true << true << 5 << 1 << 6;
        QTest::newRow("right from the amount, positions hidden") << true << false << 5 << 1 << 7;
        QTest::newRow("right from the amount, both hidden") << false << false << 5 << 1 << 8;
        QTest::newRow("right from the position, batches hidden") << false << true << 6 << 1 << 8;
        QTest::newRow("right from the last") << true << true << 9 << 1 << 9;
    }
    void arrowRoutesSkipModelAndSizeAndHiddenColumns()
    {
        QFETCH(bool, batches);
        QFETCH(bool, positions);
        QFETCH(int, col);
        QFETCH(int, direction);
        QFETCH(int, expected);
        g_bBatchAccounting = batches;
        g_bPositionManagement = positions;
        E e;
        QCOMPARE(e.NextColumn(col, direction), expected);
        // Holds for every combination of the two switches, as neither hides the last column.
        QCOMPARE(e.LastVisibleColumn(), int(E::colShelfLife));
    }

    void remarkIsStoredWithFullWidthSigns()
    {
        // Outer blanks are trimmed, and the ASCII comma and apostrophe become their full-width
        // forms.
        QCOMPARE(TBillEntry::StoredRemark(QStringLiteral("  a,b'c  ")), QStringLiteral("a，b＇c"));
    }
};

PELLAM_TEST(tst_EntryLineMaths)
#include "tst_EntryLineMaths.moc"
