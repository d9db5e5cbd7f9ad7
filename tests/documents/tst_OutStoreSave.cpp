/*
 * Checks how stock-out bills are saved, edited and reversed by reading the database back. Each
 * test starts from a new database with a known receipt, saves bills through SaveOutStoreBill and
 * compares query results as text, with rows joined by ';' and columns by '|'. Where a call must
 * change nothing, a Snapshot taken before it is compared with one taken after. The globals for
 * negative stock and batch accounting steer the save, so a test sets them before saving. The last
 * test calls the cost and price functions directly, without a bill.
 */
#include "BillSamples.h"
#include "OutStoreFixture.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_BillSave.h"
#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace PostingFixture;
using namespace BillSamples;
using OutStoreFixture::Receive;

namespace {

QString Cur(const char *suffix)
{
    return CurTable(QString::fromLatin1(suffix));
}

} // namespace

class tst_OutStoreSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before every test function and every data row, so each case can reuse bill
    // number C0001.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"001001", "001002"});
        // The receipt is 20 of 001001 in batch P1 for 200, dated 20030110. Nothing of 001002 is
        // received, so issuing it drives its stock below zero.
        ReceiveStock();
        // The bills issue more than was received; the stock check has its own tests.
        g_bAllowNegativeStock = true;
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void billPostsTheCostToEveryStockTotalsTable()
    {
        // Taken before the save because the expected f_zhjj values are whatever the fixture left
        // there; the same query is compared again at the end.
        const QString zhjjBefore =
            Dump(QStringLiteral("SELECT f_clbm, f_zhjj FROM %1 ORDER BY f_clbm").arg(Cur("clda")));
        // -1 means the save went through; any other value is the step that stopped it, such as
        // kStepStockShort.
        QCOMPARE(SaveOutStoreBill(FirstOutBill(), false, QString()), -1);

        // The second line keeps both quantities: f_bzsl 24 in base units and f_sl 2 in the bill's
        // unit. Its price belongs to the latter, so 2 x 30 gives the cost of 60.
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_dnxh, f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, "
                                "f_ckbm, f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_cb, f_bz, "
                                "f_zdrbm, f_clybm, f_scbz FROM %1 ORDER BY f_dnxh")
                     .arg(Cur("clck"))),
            QStringLiteral("0|20030115|D01|001001|2|C0001|01|A1|个|P1|5|5|10|50|领用|000|K1|0;"
                           "1|20030115|D01|001002|2|C0001|01||个|B9|24|2|30|60|领用|000|K1|0"));
        // Daily totals are kept per date, so the issue gets rows of its own on the 15th and the
        // receipt's row of the 10th stays at 0 issued. Quantities are in base units: 24, not 2.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_clbm, f_cksl, f_ckje, f_rksl FROM %1 ORDER BY "
                                     "f_rq, f_clbm")
                          .arg(Cur("clrhj"))),
                 QStringLiteral("20030110|001001|0|0|20;20030115|001001|5|50|0;"
                                "20030115|001002|24|60|0"));
        // Period totals have no date, so receipt and issue of 001001 share one row. The row of
        // 001002 exists only through the issue and closes at 0 + 0 - 24 = -24.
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
        QCOMPARE(SaveOutStoreBill(FirstOutBill(), false, QString()), -1);
        // The flag marks an edit and the last argument names the bill being replaced. The old 5
        // must be taken back before the new 3 are posted; otherwise the total would be 8.
        QCOMPARE(
            SaveOutStoreBill(OutBill("C0001", "20030115", {{"001001", "A1", "P1", 3, 3, 10, 30}}),
                             true, "C0001"),
            -1);
        // The edited bill no longer contains 001002, yet its totals row stays, at zero.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_cksl, f_ckje FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clyhj"))),
                 QStringLiteral("001001|3|30;001002|0|0"));
        // There is no filter on f_scbz here, so this also shows that the old lines are removed and
        // not just flagged.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_bzsl FROM %1").arg(Cur("clck"))),
                 QStringLiteral("001001|3"));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));

        const QStringList before = Snapshot();
        {
            TTransaction t;
            QVERIFY(!ReverseOutStoreBill(g_sCurPeriod, "C0099"));
            // Committed although the bill was not found, so the unchanged snapshot proves that the
            // reversal wrote nothing, not that a rollback hid it.
            t.Commit();
        }
        QCOMPARE(Snapshot(), before);
        {
            TTransaction t;
            QVERIFY(ReverseOutStoreBill(g_sCurPeriod, "C0001"));
            t.Commit();
        }
        // DISTINCT folds equal rows, so the single result "0|0" means every row of the table is
        // back to zero; one leftover issue would add a second row.
        for (const char *table : {"clrhj", "clyhj", "clrpc", "clypc"})
            QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT f_cksl, f_ckje FROM %1").arg(Cur(table))),
                     QStringLiteral("0|0"));
        // The reversal touches only the issue columns: P1 keeps its 20 received, and the batch row
        // B9 that the stock-out created remains.
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_pc, f_rksl FROM %1 ORDER BY f_pc").arg(Cur("clypc"))),
            QStringLiteral("B9|0;P1|20"));
    }

    // The save's own stock check, with negative stock forbidden: 001001 holds
    // 20 of batch P1 at A1 and 5 of batch P2 without a position.
    void saveChecksTheStockItDraws_data()
    {
        QTest::addColumn<bool>("byBatch");
        QTest::addColumn<bool>("negativeAllowed");
        QTest::addColumn<QList<double>>("quantities"); // lines of 001001 at A1, batch P1
        QTest::addColumn<bool>("saved");
        // Without batch accounting the balance covers the material across positions and batches:
        // 20 + 5 = 25, although the line names A1 and P1.
        QTest::newRow("every position counts") << false << false << QList<double>{25} << true;
        QTest::newRow("one more than the stock") << false << false << QList<double>{26} << false;
        // Each line alone fits into 25, but 20 + 6 = 26 does not, so a check line by line would
        // wrongly pass.
        QTest::newRow("lines of one material summed")
            << false << false << QList<double>{20, 6} << false;
        // By batch only the 20 of P1 count; the 5 of P2 cannot help, which is why 21 fails in the
        // next row.
        QTest::newRow("batch stock fits") << true << false << QList<double>{20} << true;
        QTest::newRow("batch stock exceeded") << true << false << QList<double>{21} << false;
        QTest::newRow("stock given back") << false << false << QList<double>{-3} << true;
        QTest::newRow("negative stock allowed") << false << true << QList<double>{40} << true;
    }
    void saveChecksTheStockItDraws()
    {
        QFETCH(bool, byBatch);
        QFETCH(bool, negativeAllowed);
        QFETCH(QList<double>, quantities);
        QFETCH(bool, saved);
        Receive(QStringLiteral("R2"), QStringLiteral("001001"), QString(), QStringLiteral("P2"), 5,
                50);
        g_bBatchAccounting = byBatch;
        g_bAllowNegativeStock = negativeAllowed;
        ToutStoreRecords bill;
        // Builds a one-line bill per quantity and copies its line, so all lines share one bill
        // number, material, position and batch.
        for (double qty : quantities)
            bill.Add() = OutBill("C0001", "20030115", {{"001001", "A1", "P1", qty, qty, 10, qty * 10}})
                             .Items(0);
        // Taken after the extra receipt, so that only the save under test can make a difference.
        const QStringList before = Snapshot();
        const int step = SaveOutStoreBill(bill, false, QString());
        if (saved) {
            QCOMPARE(step, -1);
            QVERIFY2(TotalsDifferFromBills().isEmpty(),
                     qPrintable(TotalsDifferFromBills().join('\n')));
            return;
        }
        QCOMPARE(step, kStepStockShort);
        QCOMPARE(OutStoreSaveMessage(step), QStringLiteral("系统不允许负库存销售！"));
        QCOMPARE(Snapshot(), before);
    }

    // An edited bill's old issue is available to its new lines; the edit that
    // asks for more is refused and the bill stays as it was.
    void editedBillDrawsOnItsOwnIssue()
    {
        g_bAllowNegativeStock = false;
        QCOMPARE(SaveOutStoreBill(OutBill("C0001", "20030115", {{"001001", "A1", "P1", 20, 20, 10, 200}}),
                                  false, QString()),
                 -1);
        // The first save used up all 20, so this edit passes only if the bill's own issue is given
        // back before the check. The new date also moves the posting to another day.
        QCOMPARE(SaveOutStoreBill(OutBill("C0001", "20030116", {{"001001", "A1", "P1", 20, 20, 10, 200}}),
                                  true, "C0001"),
                 -1);
        const QStringList before = Snapshot();
        QCOMPARE(SaveOutStoreBill(OutBill("C0001", "20030116", {{"001001", "A1", "P1", 21, 21, 10, 210}}),
                                  true, "C0001"),
                 kStepStockShort);
        // Giving back the old issue must be undone together with the refused edit, or the bill
        // would lose its posting.
        QCOMPARE(Snapshot(), before);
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
        // Base quantity times unit cost, as in 24 x 2.5 = 60, except when the issue empties the
        // stock.
        QCOMPARE(OutStoreLineCost(standardQty, stockQty, stockAmount, unitCost), cost);
        // The price converts the unit cost to the bill's unit: 2.5 x 24 / 2 = 30. It follows the
        // rounded unit cost even for the full issue, hence 3.3333 and not 1000 / 300.
        QCOMPARE(OutStoreUnitPrice(unitCost, standardQty, qty), unitPrice);
    }
};

// Registers the class to run on both database kinds. The .moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
PELLAM_DB_TEST(tst_OutStoreSave)
#include "tst_OutStoreSave.moc"
