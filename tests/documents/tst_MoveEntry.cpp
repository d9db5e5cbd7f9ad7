// The transfer bill entered, saved, edited, deleted and printed through its
// entry model, on both database kinds: the two sides of its posting, the
// stock checks of the issuing store room and the refusals of one place.
#include "MoveFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_MoveEntry.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "fun_move.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace OutStoreFixture;
using namespace MoveFixture;
using E = TMoveEntry;

namespace {

// A new transfer from store room 01 to 02.
std::unique_ptr<TMoveEntry> NewBill()
{
    auto e = std::make_unique<TMoveEntry>();
    e->SetInitialDate();
    e->SetBillNo(e->ProposeBillNo());
    e->SetField(E::fldOutStore, "01", "一号库");
    e->SetField(E::fldInStore, "02", "二号库");
    return e;
}

void AddLine(TMoveEntry &e, int row, const QString &material, const QString &batch,
             const QString &qty)
{
    QVERIFY(e.SetMaterial(row, Material(material)));
    if (!batch.isEmpty())
        e.SetBatch(row, batch);
    QVERIFY(e.EditCell(E::colQty, row, qty));
}

QString Stored(const QString &billNo)
{
    return PostingFixture::Dump(QStringLiteral("SELECT f_ycck, f_yrck, f_pc, f_bzsl, f_dj, f_je "
                                               "FROM %1 WHERE f_djh = ? AND f_scbz = '0' "
                                               "ORDER BY f_dnxh")
                                    .arg(CurTable(QStringLiteral("clyk"))),
                                {billNo});
}

} // namespace

class tst_MoveEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
        AddSecondStoreRoom();
        g_sOperatorCode = QStringLiteral("000");
    }
    void init()
    {
        for (const char *suffix :
             {"clrk", "clck", "clyk", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QString::fromLatin1(suffix))));
        g_bPositionManagement = false;
        g_bAllowNegativeStock = false;
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // 5 of 10 moved from 01 to 02: 02's move-in pair and 01's move-out pair
    // take 5 worth 50 in all four tables; edited to 3 and then deleted, the
    // totals follow; the ledger rebuild agrees each time.
    void transferPostsBothSidesAndFollowsEditAndDelete_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::newRow("without batches") << false;
        QTest::newRow("with batches") << true;
    }
    void transferPostsBothSidesAndFollowsEditAndDelete()
    {
        QFETCH(bool, batches);
        g_bBatchAccounting = batches;
        const QString batch = batches ? QStringLiteral("P1") : QString();
        Receive("R1", "001002", "", batch, 10, 100);
        auto e = NewBill();
        const QString billNo = e->BillNo();
        AddLine(*e, 1, "001002", batch, "5");
        QCOMPARE(e->Cell(E::colPrice, 1), QStringLiteral("10.0000"));
        QCOMPARE(e->Cell(E::colAmount, 1), QStringLiteral("50.00"));
        QVERIFY(e->Save().Ok());
        const QString five = QStringLiteral("5/50;5/50;5/50;5/50");
        QCOMPARE(PairSums("yr", "02"), five);
        QCOMPARE(PairSums("yc", "01"), five);
        QCOMPARE(PairSums("yr", "01"), QStringLiteral("0/0;0/0;0/0;0/0"));
        QCOMPARE(GetStockQty(batches, "02", "001002", batch), 5.0);
        CompareWithRebuild();

        QVERIFY(e->LoadForEdit(billNo));
        QCOMPARE(e->FieldText(E::fldInStore), QStringLiteral("二号库"));
        QVERIFY(e->EditCell(E::colQty, 1, "3"));
        QVERIFY(e->Save().Ok());
        QCOMPARE(PairSums("yr", "02"), QStringLiteral("3/30;3/30;3/30;3/30"));
        QCOMPARE(PairSums("yc", "01"), QStringLiteral("3/30;3/30;3/30;3/30"));
        CompareWithRebuild();

        QVERIFY(DeleteMoveBill(g_sCurPeriod, billNo));
        QCOMPARE(PairSums("yr", "02"), QStringLiteral("0/0;0/0;0/0;0/0"));
        QCOMPARE(PairSums("yc", "01"), QStringLiteral("0/0;0/0;0/0;0/0"));
        CompareWithRebuild();
    }

    // Without stock in the issuing store room the latest price proposes, a
    // price of the base unit as the stock's cost is: a line in boxes of 12
    // is priced 12 times it.
    void latestPriceIsScaledToTheLineUnit()
    {
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 0.5 WHERE f_clbm = '001001'")
                    .arg(CurTable(QStringLiteral("clda"))));
        auto e = NewBill();
        QVERIFY(e->SetMaterial(1, Material("001001")));
        e->CycleUnit(1);
        QCOMPARE(e->Cell(E::colUnit, 1), QStringLiteral("盒"));
        e->EditCell(E::colQty, 1, "2");
        QCOMPARE(e->Cell(E::colPrice, 1), QStringLiteral("6.0000"));
        QCOMPARE(e->Cell(E::colAmount, 1), QStringLiteral("12.00"));
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 0 WHERE f_clbm = '001001'")
                    .arg(CurTable(QStringLiteral("clda"))));
    }

    // Two lines of 6 of one material and batch pass their cells against a
    // stock of 10 and are refused together at the save; a line for the whole
    // stock takes its whole amount, not quantity x price.
    void stockIsCheckedPerMaterialAndBatchOfTheIssuingStore()
    {
        g_bBatchAccounting = true;
        Receive("R1", "001002", "", "P1", 10, 123.45);
        Receive("R2", "001002", "", "P2", 4, 40);
        auto e = NewBill();
        AddLine(*e, 1, "001002", "P1", "6");
        QCOMPARE(e->CheckQtyCell(1), QString());
        AddLine(*e, 2, "001002", "P1", "6");
        QCOMPARE(e->CheckQtyCell(2), QString());
        AddLine(*e, 3, "001002", "P2", "4");
        const TEntrySaveResult refused = e->Save();
        QCOMPARE(refused.message, E::kNegativeStock);
        QCOMPARE(refused.title, QStringLiteral("提示"));
        QCOMPARE(refused.row, 1);
        QCOMPARE(refused.col, int(E::colQty));
        QCOMPARE(Stored(e->BillNo()), QString());
        QCOMPARE(e->CheckQtyCell(3), QString());
        QVERIFY(e->EditCell(E::colQty, 3, "5"));
        QCOMPARE(e->CheckQtyCell(3), E::kStockRefused);

        e->DeleteRow(3);
        e->DeleteRow(2);
        QVERIFY(e->EditCell(E::colQty, 1, "10"));
        QCOMPARE(e->Cell(E::colAmount, 1), QStringLiteral("123.45"));
        QCOMPARE(e->Hint(E::colQty, 1),
                 QStringLiteral("提示：库存数量为：10.00个\n当前录入的标准数量为：10.00个"));
        const QString billNo = e->BillNo();
        QVERIFY(e->Save().Ok());
        QCOMPARE(Stored(billNo), QStringLiteral("01|02|P1|10|12.345|123.45"));
        QCOMPARE(GetStockAmount(true, "01", "001002", "P1"), 0.0);

        // Opened again with the stock now 0, the bill still takes its own 10.
        auto again = std::make_unique<TMoveEntry>();
        QVERIFY(again->LoadForEdit(billNo));
        QCOMPARE(again->CheckQtyCell(1), QString());
        QVERIFY(again->EditCell(E::colQty, 1, "10"));
        QCOMPARE(again->Cell(E::colAmount, 1), QStringLiteral("123.45"));
        QVERIFY(again->Save().Ok());
        QCOMPARE(Stored(billNo), QStringLiteral("01|02|P1|10|12.345|123.45"));

        // With negative stock allowed nothing is checked.
        g_bAllowNegativeStock = true;
        auto over = NewBill();
        AddLine(*over, 1, "001002", "P1", "50");
        QCOMPARE(over->CheckQtyCell(1), QString());
        QVERIFY(over->Save().Ok());
    }

    // The save runs the same check inside its transaction: lines over the
    // stock are refused with nothing written; a negative line gives stock
    // back from the receiving store room, which must hold it.
    void saveChecksTheStockItself()
    {
        g_bBatchAccounting = false;
        Receive("R1", "001002", "", "", 10, 100);
        const QStringList before = PostingFixture::Snapshot();
        TmoveStoreRecords lines;
        auto line = [&](double qty) {
            TmoveStoreRecord &r = lines.Add();
            r.BillDate = QStringLiteral("20030115");
            r.BillNo = QStringLiteral("M1");
            r.MaterialCode = QStringLiteral("001002");
            r.StoreCode = QStringLiteral("01");
            r.InStoreCode = QStringLiteral("02");
            r.Unit = QStringLiteral("个");
            r.Qty = r.StandardQty = qty;
            r.Amount = qty * 10;
        };
        line(6);
        line(6);
        int refused = -1;
        QCOMPARE(SaveMoveBill(lines, false, QString(), &refused), kStepStockShort);
        QCOMPARE(refused, 0);
        QCOMPARE(PostingFixture::Snapshot(), before);

        lines.Delete(1);
        QCOMPARE(SaveMoveBill(lines, false, QString()), -1);
        // Giving back 7 from 02, which holds 6, is refused; 6 goes.
        lines.Items(0).BillNo = QStringLiteral("M2");
        lines.Items(0).Qty = lines.Items(0).StandardQty = -7;
        QCOMPARE(SaveMoveBill(lines, false, QString(), &refused), kStepStockShort);
        lines.Items(0).Qty = lines.Items(0).StandardQty = -6;
        QCOMPARE(SaveMoveBill(lines, false, QString()), -1);
        QCOMPARE(GetStockQty(false, "02", "001002", QString()), 0.0);
        QCOMPARE(GetStockQty(false, "01", "001002", QString()), 10.0);

        // Between two positions of one store room what moves is drawn all the
        // same: 11 of the 10 there is refused.
        g_bPositionManagement = true;
        TmoveStoreRecord &r = lines.Items(0);
        r.BillNo = QStringLiteral("M3");
        r.InStoreCode = QStringLiteral("01");
        r.InPositionCode = QStringLiteral("B1");
        r.Qty = r.StandardQty = 11;
        r.Amount = 110;
        QCOMPARE(SaveMoveBill(lines, false, QString(), &refused), kStepStockShort);
        QCOMPARE(refused, 0);
        r.Qty = r.StandardQty = 10;
        r.Amount = 100;
        QCOMPARE(SaveMoveBill(lines, false, QString()), -1);
        g_bPositionManagement = false;
    }

    // One store room on both sides is refused at the lookup and at the save;
    // with positions managed two positions of it may exchange stock.
    void onePlaceIsRefused()
    {
        auto e = NewBill();
        e->SetField(E::fldInStore, "01", "一号库");
        QCOMPARE(e->HeaderChoiceRefusal(E::fldInStore), QStringLiteral("移入仓库和移出仓库不能相同！"));
        QCOMPARE(e->HeaderChoiceRefusal(E::fldOutStore), QStringLiteral("移出仓库和移入仓库不能相同！"));
        g_bAllowNegativeStock = true;
        AddLine(*e, 1, "001002", "", "1");
        TEntrySaveResult r = e->Save();
        QCOMPARE(r.message, QStringLiteral("移出仓库和移入仓库不能相同！"));
        QCOMPARE(r.field, int(E::fldOutStore));

        g_bPositionManagement = true;
        QVERIFY(e->FieldHidden(E::fldOutPosition) == false);
        QCOMPARE(e->HeaderChoiceRefusal(E::fldInStore), QString());
        e->SetField(E::fldOutPosition, "A1", "A1");
        e->SetField(E::fldInPosition, "A1", "A1");
        QCOMPARE(e->HeaderChoiceRefusal(E::fldInPosition), QStringLiteral("移入仓位和移出仓位不能相同！"));
        QCOMPARE(e->Save().message, QStringLiteral("移出仓位和移入仓位不能相同！"));
        e->SetField(E::fldInPosition, "B1", "B1");
        QCOMPARE(e->HeaderChoiceRefusal(E::fldInPosition), QString());
        const QString billNo = e->BillNo();
        QVERIFY(e->Save().Ok());
        QCOMPARE(PostingFixture::Dump(QStringLiteral("SELECT f_ycck, f_yccw, f_yrck, f_yrcw FROM %1 "
                                                     "WHERE f_djh = ?")
                                          .arg(CurTable(QStringLiteral("clyk"))),
                                      {billNo}),
                 QStringLiteral("01|A1|01|B1"));
    }

    // The printed bill: the head by the print dictionary of "移位单", the
    // money totals summed at each line's own rate.
    void printGridsOfTheSavedBill()
    {
        g_bBatchAccounting = true;
        g_bAllowNegativeStock = true;
        ExecSql(QStringLiteral("UPDATE %1 SET f_clsl = 13 WHERE f_clbm = '001002'")
                    .arg(CurTable(QStringLiteral("clda"))));
        auto e = NewBill();
        AddLine(*e, 1, "001001", "P1", "2");
        QVERIFY(e->EditCell(E::colPrice, 1, "50"));
        AddLine(*e, 2, "001002", "", "1");
        QVERIFY(e->EditCell(E::colPrice, 2, "100"));
        e->SetRemark("调拨,一");
        const QString billNo = e->BillNo();
        const TBillPrintGrids g = e->PrintGrids();
        QCOMPARE(g.head.rows, 24);
        QCOMPARE(g.head.Cell(0, 0), billNo);
        QCOMPARE(g.head.Cell(0, 8), QStringLiteral("二号库"));
        QCOMPARE(g.head.Cell(0, 9), QStringLiteral("一号库"));
        QCOMPARE(g.head.Cell(0, 18), QStringLiteral("价税总计：230.00"));
        QCOMPARE(g.head.Cell(0, 19), QStringLiteral("去税总计：200.00"));
        QCOMPARE(g.head.Cell(0, 20), QStringLiteral("税金总计：30.00"));
        QCOMPARE(g.head.Cell(0, 21), QStringLiteral("调拨，一"));
        QCOMPARE(g.lines.cols, 17);
        QCOMPARE(g.lines.Cell(16, 0), QStringLiteral("P1"));
        QCOMPARE(g.lines.Cell(12, 1), QStringLiteral("100.00"));
        QVERIFY(e->Save().Ok());
        const TBillPrintGrids saved = SavedBillPrintGrids(QStringLiteral("移位单"), g_sCurPeriod, billNo);
        for (int r : {0, 8, 9, 18, 19, 20, 21})
            QCOMPARE(saved.head.Cell(0, r), g.head.Cell(0, r));
        QCOMPARE(saved.lines.rows, 2);
        ExecSql(QStringLiteral("UPDATE %1 SET f_clsl = 17").arg(CurTable(QStringLiteral("clda"))));
    }

    // A number with letters after its digits saves, and the next number is
    // left to the operator.
    void numberEndingInLettersLeavesTheNextToTheOperator()
    {
        g_bAllowNegativeStock = true;
        auto e = NewBill();
        e->SetBillNo("12AB");
        AddLine(*e, 1, "001002", "", "1");
        QVERIFY(e->Save().Ok());
        e->BeginNextBill();
        QCOMPARE(e->BillNo(), QString());
        QCOMPARE(Stored("12AB").count(u'|'), 5);
    }
};

PELLAM_DB_TEST(tst_MoveEntry)
#include "tst_MoveEntry.moc"
