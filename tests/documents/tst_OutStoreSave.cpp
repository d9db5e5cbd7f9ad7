#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace PostingFixture;

namespace {

struct TOutSpec
{
    const char *material, *position, *batch;
    double stdQty, qty, price, cost;
};

ToutStoreRecords OutBill(const QString &billNo, const QString &date,
                         std::initializer_list<TOutSpec> specs)
{
    ToutStoreRecords lines;
    for (const TOutSpec &s : specs) {
        ToutStoreRecord &r = lines.Add();
        r.BillNo = billNo;
        r.BillDate = date;
        r.DepartmentCode = QStringLiteral("D01");
        r.StoreCode = QStringLiteral("01");
        r.OutTypeCode = 2;
        r.MakerCode = QStringLiteral("000");
        r.KeeperCode = QStringLiteral("K1");
        r.Remark = QStringLiteral("领用");
        r.MaterialCode = QString::fromLatin1(s.material);
        r.PositionCode = QString::fromLatin1(s.position);
        r.BatchNo = QString::fromLatin1(s.batch);
        r.Unit = QStringLiteral("个");
        r.StandardQty = s.stdQty;
        r.Qty = s.qty;
        r.UnitPrice = s.price;
        r.Cost = s.cost;
    }
    return lines;
}

// Stock of 001001 in batch P1 at position A1, received with its batch info.
void ReceiveStock()
{
    TInStoreRecords in;
    TInStoreRecord &r = in.Add();
    r.BillNo = QStringLiteral("R1");
    r.BillDate = QStringLiteral("20030110");
    r.StoreCode = QStringLiteral("01");
    r.SupplierCode = QStringLiteral("G01");
    r.DepartmentCode = QStringLiteral("D01");
    r.MaterialCode = QStringLiteral("001001");
    r.PositionCode = QStringLiteral("A1");
    r.BatchNo = QStringLiteral("P1");
    r.StandardQty = 20;
    r.Qty = 20;
    r.Amount = 200;
    r.ProductionDate = QStringLiteral("20030101");
    r.ShelfLife = 30;
    QCOMPARE(SaveInStoreBill(in, false, QString()), -1);
}

QString Cur(const char *suffix)
{
    return CurTable(QString::fromLatin1(suffix));
}

// Issue of 5 at cost 50 from the received batch, and 2 from a batch that no
// stock-in of the period created.
ToutStoreRecords FirstBill()
{
    return OutBill("C0001", "20030115",
                   {{"001001", "A1", "P1", 5, 5, 10, 50}, {"001002", "", "B9", 24, 2, 30, 60}});
}

} // namespace

class tst_OutStoreSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"001001", "001002"});
        ReceiveStock();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void billPostsTheCostToEveryStockTotalsTable()
    {
        const QString zhjjBefore =
            Dump(QStringLiteral("SELECT f_clbm, f_zhjj FROM %1 ORDER BY f_clbm").arg(Cur("clda")));
        QCOMPARE(SaveOutStoreBill(FirstBill(), false, QString()), -1);

        QCOMPARE(
            Dump(QStringLiteral("SELECT f_dnxh, f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, "
                                "f_ckbm, f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_cb, f_bz, "
                                "f_zdrbm, f_clybm, f_scbz FROM %1 ORDER BY f_dnxh")
                     .arg(Cur("clck"))),
            QStringLiteral("0|20030115|D01|001001|2|C0001|01|A1|个|P1|5|5|10|50|领用|000|K1|0;"
                           "1|20030115|D01|001002|2|C0001|01||个|B9|24|2|30|60|领用|000|K1|0"));
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_clbm, f_cksl, f_ckje, f_rksl FROM %1 ORDER BY "
                                     "f_rq, f_clbm")
                          .arg(Cur("clrhj"))),
                 QStringLiteral("20030110|001001|0|0|20;20030115|001001|5|50|0;"
                                "20030115|001002|24|60|0"));
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_clbm, f_cksl, f_ckje, f_rksl, f_rkje, f_qcsl FROM %1 "
                                "ORDER BY f_clbm")
                     .arg(Cur("clyhj"))),
            QStringLiteral("001001|5|50|20|200|0;001002|24|60|0|0|0"));
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_clbm, f_pc, f_cksl, f_ckje FROM %1 ORDER BY "
                                     "f_rq, f_clbm")
                          .arg(Cur("clrpc"))),
                 QStringLiteral("20030110|001001|P1|0|0;20030115|001001|P1|5|50;"
                                "20030115|001002|B9|24|60"));
        // The received batch keeps its info; a batch a stock-out creates has none.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_pc, f_cksl, f_ckje, f_rksl, f_rkrq, f_scrq, "
                                     "f_bzq FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clypc"))),
                 QStringLiteral("001001|P1|5|50|20|20030110|20030101|30;001002|B9|24|60|0|||0"));
        // No payables and no latest price.
        QCOMPARE(Dump(QStringLiteral("SELECT f_brrkje FROM %1").arg(Cur("yfrhj"))),
                 QStringLiteral("200"));
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_clbm, f_zhjj FROM %1 ORDER BY f_clbm").arg(Cur("clda"))),
            zhjjBefore);
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    void editAndDeleteTakeTheOldPostingBack()
    {
        QCOMPARE(SaveOutStoreBill(FirstBill(), false, QString()), -1);
        QCOMPARE(
            SaveOutStoreBill(OutBill("C0001", "20030115", {{"001001", "A1", "P1", 3, 3, 10, 30}}),
                             true, "C0001"),
            -1);
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_cksl, f_ckje FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clyhj"))),
                 QStringLiteral("001001|3|30;001002|0|0"));
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_bzsl FROM %1").arg(Cur("clck"))),
                 QStringLiteral("001001|3"));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));

        const QStringList before = Snapshot();
        {
            TTransaction t;
            QVERIFY(!ReverseOutStoreBill(g_sCurPeriod, "C0099"));
            t.Commit();
        }
        QCOMPARE(Snapshot(), before);
        {
            TTransaction t;
            QVERIFY(ReverseOutStoreBill(g_sCurPeriod, "C0001"));
            t.Commit();
        }
        for (const char *table : {"clrhj", "clyhj", "clrpc", "clypc"})
            QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT f_cksl, f_ckje FROM %1").arg(Cur(table))),
                     QStringLiteral("0|0"));
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_pc, f_rksl FROM %1 ORDER BY f_pc").arg(Cur("clypc"))),
            QStringLiteral("B9|0;P1|20"));
    }

    void failedStepRollsEverythingBack_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("onUpdate");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("reversal") << "clrpc" << true << 0 << "保存到货物出库表时出错";
        QTest::newRow("_clck") << "clck" << false << 0 << "保存到货物出库表时出错";
        QTest::newRow("_clrhj") << "clrhj" << false << 1 << "保存到日合计表时出错";
        QTest::newRow("_clyhj") << "clyhj" << false << 2 << "保存到月合计库表时出错";
        QTest::newRow("_clrpc") << "clrpc" << false << 3 << "保存到日批次表时出错";
        QTest::newRow("_clypc") << "clypc" << false << 4 << "保存到月批次表时出错";
    }

    void failedStepRollsEverythingBack()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, onUpdate);
        QFETCH(int, step);
        QFETCH(QString, message);
        QCOMPARE(SaveOutStoreBill(FirstBill(), false, QString()), -1);
        const QStringList before = Snapshot();

        const ToutStoreRecords edited =
            OutBill("C0001", "20030116", {{"001001", "A2", "P1", 1, 1, 10, 10}});
        FailWritesTo(suffix, onUpdate);
        const int result = SaveOutStoreBill(edited, true, "C0001");
        QCOMPARE(result, step);
        QCOMPARE(OutStoreSaveMessage(result), message);
        QCOMPARE(Snapshot(), before);

        StopFailing(suffix);
        QCOMPARE(SaveOutStoreBill(edited, true, "C0001"), -1);
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    void costIsTakenOnTheBaseQuantity_data()
    {
        QTest::addColumn<double>("standardQty");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("stockQty");
        QTest::addColumn<double>("stockAmount");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("unitPrice");
        QTest::newRow("base unit") << 5.0 << 5.0 << 20.0 << 200.0 << 10.0 << 50.0 << 10.0;
        // Two boxes of 12: the cost of 24 base units, the price of one box.
        QTest::newRow("second unit") << 24.0 << 2.0 << 100.0 << 250.0 << 2.5 << 60.0 << 30.0;
        // The whole remaining stock takes the whole remaining amount, where
        // 300 x the rounded unit cost 3.3333 would leave 0.01 behind.
        QTest::newRow("full issue")
            << 300.0 << 300.0 << 300.0 << 1000.0 << 3.3333 << 1000.0 << 3.3333;
    }

    void costIsTakenOnTheBaseQuantity()
    {
        QFETCH(double, standardQty);
        QFETCH(double, qty);
        QFETCH(double, stockQty);
        QFETCH(double, stockAmount);
        QFETCH(double, unitCost);
        QFETCH(double, cost);
        QFETCH(double, unitPrice);
        QCOMPARE(OutStoreLineCost(standardQty, stockQty, stockAmount, unitCost), cost);
        QCOMPARE(OutStoreUnitPrice(unitCost, standardQty, qty), unitPrice);
    }
};

PELLAM_DB_TEST(tst_OutStoreSave)
#include "tst_OutStoreSave.moc"
