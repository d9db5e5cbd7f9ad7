// The profit/loss bill entered, saved, reversed and printed through its entry
// model, on both database kinds: the direction as the sign of the stored
// figures, one rule for the save, the reversal and the ledger rebuild.
#include "MoveFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_InDecreaseEntry.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_indecrease.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace OutStoreFixture;
using namespace MoveFixture;
using E = TInDecreaseEntry;

namespace {

std::unique_ptr<TInDecreaseEntry> NewBill()
{
    auto e = std::make_unique<TInDecreaseEntry>();
    e->SetInitialDate();
    e->SetBillNo(e->ProposeBillNo());
    e->SetField(E::fldStoreRoom, "01", "一号库");
    e->SetField(E::fldType, "0", "盘点损溢");
    return e;
}

// A line of a material with its quantity and amount typed; a gain when gain.
void AddLine(TInDecreaseEntry &e, int row, const QString &material, bool gain, const QString &qty,
             const QString &amount)
{
    QVERIFY(e.SetMaterial(row, Material(material)));
    QCOMPARE(e.Cell(E::colDirection, row), E::kLoss);
    if (gain)
        QVERIFY(e.SpaceInOwnCell(E::colDirection, row));
    QVERIFY(e.EditCell(E::colQty, row, qty));
    QVERIFY(e.EditCell(E::colAmount, row, amount));
}

QString Stored(const QString &billNo)
{
    return PostingFixture::Dump(QStringLiteral("SELECT f_sylx, f_sl, f_bzsl, f_dj, f_je FROM %1 "
                                               "WHERE f_djh = ? AND f_scbz = '0' ORDER BY f_dnxh")
                                    .arg(CurTable(QStringLiteral("clsy"))),
                                {billNo});
}

} // namespace

class tst_InDecreaseEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
        g_sOperatorCode = QStringLiteral("000");
    }
    void init()
    {
        for (const char *suffix :
             {"clrk", "clck", "clyk", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QString::fromLatin1(suffix))));
        g_bBatchAccounting = false;
        g_bPositionManagement = false;
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // A gain of 2 worth 30 and a loss of 3 worth 45 of one material on one
    // day: one totals row per table carries both pairs; the lines are stored
    // signed; the rebuild agrees; the reversal restores; a loaded bill saved
    // again changes nothing, not even figures of more decimals than shown.
    void gainAndLossPostTheirPairsAndReverse()
    {
        const QStringList before = Totals();
        auto e = NewBill();
        const QString billNo = e->BillNo();
        AddLine(*e, 1, "001002", true, "2", "30");
        AddLine(*e, 2, "001002", false, "3", "45");
        QCOMPARE(e->Cell(E::colPrice, 2), QStringLiteral("15.0000"));
        QCOMPARE(e->QtyTotal(), QStringLiteral("5.00"));
        QCOMPARE(e->AmountTotal(), QStringLiteral("75.00"));
        QVERIFY(e->Save().Ok());
        QCOMPARE(Stored(billNo), QStringLiteral("0|2|2|15|30;0|-3|-3|15|-45"));
        QCOMPARE(PairSums("sy", "01"), QStringLiteral("2/30;2/30;2/30;2/30"));
        QCOMPARE(PairSums("sh", "01"), QStringLiteral("3/45;3/45;3/45;3/45"));
        QCOMPARE(Totals().size(), 4);
        CompareWithRebuild();

        // The loss line's price and amount of more decimals than shown.
        ExecSql(QStringLiteral("UPDATE %1 SET f_dj = 15.00004, f_je = -45.00012 WHERE f_sl < 0")
                    .arg(CurTable(QStringLiteral("clsy"))));
        auto again = std::make_unique<TInDecreaseEntry>();
        QVERIFY(again->LoadForEdit(billNo));
        QCOMPARE(again->Cell(E::colDirection, 1), QStringLiteral("盈余"));
        QCOMPARE(again->Cell(E::colDirection, 2), E::kLoss);
        QCOMPARE(again->Cell(E::colQty, 2), QStringLiteral("3.00"));
        QCOMPARE(again->Cell(E::colAmount, 2), QStringLiteral("45.00"));
        const QStringList saved = Totals();
        QVERIFY(again->Save().Ok());
        QCOMPARE(Totals(), saved);
        QCOMPARE(Stored(billNo), QStringLiteral("0|2|2|15|30;0|-3|-3|15.00004|-45.00012"));
        ExecSql(QStringLiteral("UPDATE %1 SET f_dj = 15, f_je = -45 WHERE f_sl < 0")
                    .arg(CurTable(QStringLiteral("clsy"))));

        QVERIFY(DeleteInDecreaseBill(g_sCurPeriod, billNo));
        QCOMPARE(Totals(), before);
    }

    // Space turns a loss into a gain and back, and the signs follow; pasted
    // negative figures and a zero quantity are refused.
    void directionCarriesTheSign()
    {
        auto e = NewBill();
        AddLine(*e, 1, "001002", false, "4", "8");
        QCOMPARE(e->Record(0).Qty, -4.0);
        QCOMPARE(e->Record(0).Amount, -8.0);
        QCOMPARE(e->Hint(E::colDirection, 1), QStringLiteral("提示：请按空格选择计损溢方式！"));
        QVERIFY(e->SpaceInOwnCell(E::colDirection, 1));
        QCOMPARE(e->Cell(E::colDirection, 1), E::kGain);
        QCOMPARE(e->Record(0).StandardQty, 4.0);
        QCOMPARE(e->Record(0).Amount, 8.0);
        QVERIFY(e->SpaceInOwnCell(E::colDirection, 1));
        QCOMPARE(e->Record(0).Amount, -8.0);

        for (int col : {int(E::colQty), int(E::colPrice), int(E::colAmount)}) {
            QVERIFY(!e->EditCell(col, 1, "-2"));
            QCOMPARE(e->LeaveCellMessage(col, 1), TBillEntry::kBadNumber);
            QVERIFY(e->EditCell(col, 1, col == E::colQty ? "4" : "8"));
        }
        QVERIFY(e->EditCell(E::colQty, 1, "0"));
        QCOMPARE(e->Save().message, QStringLiteral("数量不能为零或空"));
    }

    // The type follows the chosen list entry; a typed text naming none is
    // refused; a converted count's type 9 loads and saves as it is.
    void typeCodeFollowsTheText()
    {
        auto e = NewBill();
        AddLine(*e, 1, "001002", true, "1", "2");
        e->SetFieldText(E::fldType, "加工损溢");
        QCOMPARE(e->TypeCode(), 2);
        e->SetFieldText(E::fldType, "其它");
        const TEntrySaveResult r = e->Save();
        QCOMPARE(r.message, QStringLiteral("损溢类型不能为空"));
        QCOMPARE(r.field, int(E::fldType));
        e->SetFieldText(E::fldType, "其它损溢");
        const QString billNo = e->BillNo();
        QVERIFY(e->Save().Ok());
        QCOMPARE(Stored(billNo).section(u'|', 0, 0), QStringLiteral("3"));

        ExecSql(QStringLiteral("UPDATE %1 SET f_sylx = 9").arg(CurTable(QStringLiteral("clsy"))));
        // The loss line's price and amount of more decimals than shown.
        ExecSql(QStringLiteral("UPDATE %1 SET f_dj = 15.00004, f_je = -45.00012 WHERE f_sl < 0")
                    .arg(CurTable(QStringLiteral("clsy"))));
        auto again = std::make_unique<TInDecreaseEntry>();
        QVERIFY(again->LoadForEdit(billNo));
        QCOMPARE(again->FieldText(E::fldType), QStringLiteral("自动转损溢"));
        QVERIFY(again->Save().Ok());
        QCOMPARE(Stored(billNo).section(u'|', 0, 0), QStringLiteral("9"));
    }

    // A loss of the whole stock takes the stock's amount; the price comes
    // from the stock, else the latest price; a loss may exceed the stock.
    void wholeStockLossTakesTheStockAmount()
    {
        Receive("R1", "001002", "", "", 10, 123.45);
        auto e = NewBill();
        AddLine(*e, 1, "001002", false, "10", "1");
        QVERIFY(e->EditCell(E::colQty, 1, "10"));
        QCOMPARE(e->Cell(E::colPrice, 1), QStringLiteral("12.3450"));
        QCOMPARE(e->Cell(E::colAmount, 1), QStringLiteral("123.45"));
        QCOMPARE(e->Hint(E::colQty, 1), QStringLiteral("提示：库存数量为：10.00"));
        AddLine(*e, 2, "001002", false, "20", "1");
        QVERIFY(e->EditCell(E::colQty, 2, "20"));
        QCOMPARE(e->Cell(E::colAmount, 2), QStringLiteral("246.90"));
        QVERIFY(e->Save().Ok());
        QCOMPARE(GetStockAmount(false, "01", "001002", QString()), -246.9);

        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 7").arg(CurTable(QStringLiteral("clda"))));
        auto none = NewBill();
        none->SetField(E::fldStoreRoom, "02", "二号库");
        AddLine(*none, 1, "001002", true, "1", "1");
        QVERIFY(none->EditCell(E::colQty, 1, "3"));
        QCOMPARE(none->Cell(E::colPrice, 1), QStringLiteral("7.0000"));
        QCOMPARE(none->Cell(E::colAmount, 1), QStringLiteral("21.00"));
    }

    // Lines as the stocktaking conversion writes them against a book of 10
    // worth 50: a value that moves against the quantity, and a loss priced 0.
    // The totals take each amount with the sign the line holds, the
    // direction by the quantity alone, so the book comes to the count; the
    // edit's reversal, the rebuild and the deletion agree with the save.
    void automaticLinesPostTheirSignedAmounts_data()
    {
        QTest::addColumn<double>("countedQty");
        QTest::addColumn<double>("countedAmount");
        QTest::addColumn<QString>("gain");
        QTest::addColumn<QString>("loss");
        QTest::newRow("11 worth 44") << 11.0 << 44.0 << "1/-6" << "0/0";
        QTest::newRow("7 worth 60") << 7.0 << 60.0 << "0/0" << "3/-10";
        QTest::newRow("8 worth 50: a loss at price 0") << 8.0 << 50.0 << "0/0" << "2/0";
    }
    void automaticLinesPostTheirSignedAmounts()
    {
        QFETCH(double, countedQty);
        QFETCH(double, countedAmount);
        QFETCH(QString, gain);
        QFETCH(QString, loss);
        auto inEveryTable = [](const QString &pair) { return QStringList(4, pair).join(u';'); };
        Receive("R1", "001002", "", "", 10, 50);
        const QStringList received = Totals();
        const double d = countedQty - 10, a = countedAmount - 50;
        TBillRow line{{"f_syrq", "20030115"}, {"f_clbm", "001002"}, {"f_sylx", 9},
                      {"f_djh", "Z0001"},     {"f_dnxh", 1},         {"f_ckbm", "01"},
                      {"f_cwbm", ""},         {"f_pc", ""},          {"f_sl", d},
                      {"f_bzsl", d},          {"f_dj", std::abs(a / d)},
                      {"f_je", a},            {"f_jldw", "个"},      {"f_bz", "由盘点损溢表转"},
                      {"f_zdrbm", "000"},     {"f_scbz", "0"}};
        {
            TTransaction transaction;
            WriteAndPostLines(ProfitLossKind(), {line});
            transaction.Commit();
        }
        auto bookIsTheCount = [&] {
            QCOMPARE(PairSums("sy", "01"), inEveryTable(gain));
            QCOMPARE(PairSums("sh", "01"), inEveryTable(loss));
            QCOMPARE(GetStockQty(false, "01", "001002", QString()), countedQty);
            QCOMPARE(GetStockAmount(false, "01", "001002", QString()), countedAmount);
        };
        bookIsTheCount();
        CompareWithRebuild();

        // Saved again as an edit: the old line is taken back by the same rule.
        QCOMPARE(SaveBill(ProfitLossKind(), {line}, true, "Z0001"), -1);
        bookIsTheCount();
        CompareWithRebuild();

        QVERIFY(DeleteInDecreaseBill(g_sCurPeriod, "Z0001"));
        QCOMPARE(Totals(), received);
    }

    // Without stock the latest price proposes, a price of the base unit as
    // the stock's cost is: a line in boxes of 12 is priced 12 times it.
    void latestPriceIsScaledToTheLineUnit()
    {
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 0.5 WHERE f_clbm = '001001'")
                    .arg(CurTable(QStringLiteral("clda"))));
        auto e = NewBill();
        QVERIFY(e->SetMaterial(1, Material("001001")));
        e->CycleUnit(1);
        QCOMPARE(e->Cell(E::colUnit, 1), QStringLiteral("盒"));
        QVERIFY(e->EditCell(E::colQty, 1, "2"));
        QCOMPARE(e->Cell(E::colPrice, 1), QStringLiteral("6.0000"));
        QCOMPARE(e->Cell(E::colAmount, 1), QStringLiteral("12.00"));
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 0 WHERE f_clbm = '001001'")
                    .arg(CurTable(QStringLiteral("clda"))));
    }

    // The printed bill of "损溢单": every figure positive, the direction in
    // column 16, the money totals over gains and losses alike.
    void printGridsShowPositiveFigures()
    {
        auto e = NewBill();
        AddLine(*e, 1, "001002", true, "2", "30");
        AddLine(*e, 2, "001002", false, "3", "45");
        const TBillPrintGrids g = e->PrintGrids();
        QCOMPARE(g.head.rows, 19);
        QCOMPARE(g.head.Cell(0, 4), QStringLiteral("一号库"));
        QCOMPARE(g.head.Cell(0, 6), QStringLiteral("盘点损溢"));
        QCOMPARE(g.head.Cell(0, 13), QStringLiteral("价税总计：87.75"));
        QCOMPARE(g.head.Cell(0, 14), QStringLiteral("去税总计：75.00"));
        QCOMPARE(g.head.Cell(0, 15), QStringLiteral("税金总计：12.75"));
        QCOMPARE(g.lines.cols, 18);
        QCOMPARE(g.lines.Cell(7, 1), QStringLiteral("3.00"));
        QCOMPARE(g.lines.Cell(12, 1), QStringLiteral("45.00"));
        QCOMPARE(g.lines.Cell(16, 0), E::kGain);
        QCOMPARE(g.lines.Cell(16, 1), E::kLoss);
    }
};

PELLAM_DB_TEST(tst_InDecreaseEntry)
#include "tst_InDecreaseEntry.moc"
