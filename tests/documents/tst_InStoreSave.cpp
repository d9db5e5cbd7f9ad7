/*
 * Checks how a stock-in bill is saved, edited and reversed, by comparing database contents as text
 * with expected rows. Each test starts from a newly opened database holding three materials, saves
 * the sample bill or a small one through SaveInStoreBill, then reads the bill table and the
 * running totals back with Dump or SelectValue. A save returns -1 when it succeeds and a step code
 * such as kStepBillGone when it is refused. Edits pass the old bill number, whose amounts must
 * leave the totals before the new ones enter. TotalsDifferFromBills serves as a cross-check, where
 * an empty list means that totals and bills agree.
 */
#include "BillSamples.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace PostingFixture;
using namespace BillSamples;

namespace {

// Shortens CurTable for use in SQL templates. The suffix is read as Latin-1, so it suits plain
// ASCII table names only.
QString Cur(const char *suffix)
{
    return CurTable(QString::fromLatin1(suffix));
}

// Runs the reversal in a transaction of its own and commits it, also when false is the expected
// answer. A failed QCOMPARE returns from this helper only: the commit is then skipped, while the
// calling test carries on after being marked as failed.
void Reverse(const QString &billNo, bool expected)
{
    TTransaction t;
    QCOMPARE(ReverseInStoreBill(g_sCurPeriod, billNo), expected);
    t.Commit();
}

} // namespace

class tst_InStoreSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test slot, so bill numbers and expected totals can be reused
    // between tests.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        // Has to follow the opening of the database, since the bills below refer to these three
        // codes.
        AddMaterials({"001001", "001002", "001003"});
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Follows one bill through the tables it posts to, then adds two more bills to show which rows
    // grow and which are created.
    void billPostsLinesToEveryTotalsTable()
    {
        // The four lines cover the cases that matter for posting: a material that occurs twice
        // (001001), a line with location and batch (001002), and a negative quantity (001003).
        const TInStoreRecords bill = FirstInBill();
        QCOMPARE(SaveInStoreBill(bill, false, QString()), -1);
        QCOMPARE(bill.Count(), 4); // the caller's bill is left as it was

        QCOMPARE(Dump(QStringLiteral("SELECT f_dnxh, f_clbm, f_rkrq, f_bmbm, f_gysbm, f_rklxbm, "
                                     "f_ckbm, f_cwbm, f_pc, f_jldw, f_bzsl, f_sl, f_dj, f_je, "
                                     "f_clsl, f_scrq, f_bzq, f_bz, f_zdrbm, f_ywybm, f_scbz "
                                     "FROM %1 ORDER BY f_dnxh")
                          .arg(Cur("clrk"))),
                 QStringLiteral("0|001001|20030115|D01|G01|1|01|||个|10|10|2.5|25|17|20030101|30|"
                                "备注|000|K1|0;"
                                "1|001002|20030115|D01|G01|1|01|A1|P1|个|24|2|30|60|17|20021201|"
                                "365|备注|000|K1|0;"
                                "2|001001|20030115|D01|G01|1|01|||个|4|4|3|12|13|20030110|60|"
                                "备注|000|K1|0;"
                                "3|001003|20030115|D01|G01|1|01|||个|-2|-2|2.5|-5|17||0|"
                                "备注|000|K1|0"));
        // The last line of a material sets its latest price.
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_clbm, f_zhjj FROM %1 ORDER BY f_clbm").arg(Cur("clda"))),
            QStringLiteral("001001|3;001002|2.5;001003|2.5"));

        // Both lines of 001001 fall into one row: 10 + 4 = 14 and 25 + 12 = 37. Amounts here are
        // without tax, and the negative line is posted with its sign.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_ckbm, f_cwbm, f_clbm, f_rksl, f_rkje, f_cksl, "
                                     "f_ckje, f_sysl, f_shsl, f_yrsl, f_ycsl, f_qtsrsl, f_qtzcsl "
                                     "FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clrhj"))),
                 QStringLiteral("20030115|01||001001|14|37|0|0|0|0|0|0|0|0;"
                                "20030115|01|A1|001002|24|60|0|0|0|0|0|0|0|0;"
                                "20030115|01||001003|-2|-5|0|0|0|0|0|0|0|0"));
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, f_rksl, f_rkje, f_qcsl, f_qcje, "
                                "f_cksl FROM %1 ORDER BY f_clbm")
                     .arg(Cur("clyhj"))),
            QStringLiteral("01||001001|14|37|0|0|0;01|A1|001002|24|60|0|0|0;"
                           "01||001003|-2|-5|0|0|0"));
        // Lines without a batch are totalled under an empty batch, which is why 001001 again has a
        // single row.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_cwbm, f_clbm, f_pc, f_rksl, f_rkje, f_cksl "
                                     "FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clrpc"))),
                 QStringLiteral("20030115||001001||14|37|0;20030115|A1|001002|P1|24|60|0;"
                                "20030115||001003||-2|-5|0"));
        // Batch info of the latest line of the batch.
        QCOMPARE(Dump(QStringLiteral("SELECT f_cwbm, f_clbm, f_pc, f_rksl, f_rkje, f_qcsl, f_rkrq, "
                                     "f_scrq, f_bzq FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clypc"))),
                 QStringLiteral("|001001||14|37|0|20030115|20030110|60;"
                                "A1|001002|P1|24|60|0|20030115|20021201|365;"
                                "|001003||-2|-5|0|20030115||0"));
        // 25 + 4.25, 60 + 10.2, 12 + 1.56, -5 - 0.85
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_gysbm, f_bmbm, f_brrkje, f_brfk FROM %1")
                          .arg(Cur("yfrhj"))),
                 QStringLiteral("20030115|G01|D01|107.16|0"));
        // The payables carry the tax-included sum, 107.16, whereas the stock tables above add up
        // to 25 + 60 + 12 - 5 = 92.
        QCOMPARE(Dump(QStringLiteral("SELECT f_bmbm, f_gysbm, f_qcswje, f_qcjsje, f_rkje, f_fkje "
                                     "FROM %1")
                          .arg(Cur("yfyhj"))),
                 QStringLiteral("D01|G01|0|0|107.16|0"));

        // A later bill adds to the rows, renews the batch info, and a day's
        // payables row keeps the department of the line that created it.
        QCOMPARE(SaveInStoreBill(InBill("00000002", "20030116", "D02",
                                      {{"001002", "A1", "P1", 6, 6, 2, 12, 0, 2, "20030105", 90}}),
                                 false, QString()),
                 -1);
        // Same day and supplier as the bill before but another department, which separates the
        // daily payables row from the rows kept per department.
        QCOMPARE(SaveInStoreBill(InBill("00000003", "20030116", "D03",
                                      {{"001002", "A1", "P1", 1, 1, 1, 1, 0, 1, "20030106", 80}}),
                                 false, QString()),
                 -1);
        // 24 + 6 + 1 = 31 and 60 + 12 + 1 = 73, with the dates and the 80 taken from the last bill
        // saved.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rksl, f_rkje, f_rkrq, f_scrq, f_bzq FROM %1 WHERE "
                                     "f_clbm = '001002'")
                          .arg(Cur("clypc"))),
                 QStringLiteral("31|73|20030116|20030106|80"));
        // The first day keeps its 24; both later bills share the row of the 16th, 6 + 1 = 7.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_rksl FROM %1 WHERE f_clbm = '001002' ORDER BY "
                                     "f_rq")
                          .arg(Cur("clrhj"))),
                 QStringLiteral("20030115|24;20030116|7"));
        // The second bill created the row of the 16th, so D02 stays on it although 1 of the 13
        // belongs to D03.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rq, f_bmbm, f_brrkje FROM %1 ORDER BY f_rq")
                          .arg(Cur("yfrhj"))),
                 QStringLiteral("20030115|D01|107.16;20030116|D02|13"));
        // Here the department is part of the key, so the same 13 is split into 12 and 1.
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_bmbm, f_rkje FROM %1 ORDER BY f_bmbm").arg(Cur("yfyhj"))),
            QStringLiteral("D01|107.16;D02|12;D03|1"));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    // The tax is rounded on its own: 17% of 0.50 is 0.085, rounded to 0.09, which makes 0.59. A
    // negative amount keeps its sign through this, -5 and -0.85 giving -5.85.
    void taxIsRoundedBeforeItIsAdded()
    {
        g_iAmountDecimals = 2;
        QCOMPARE(InStoreTaxIncludedAmount(0.50, 17), 0.59);
        QCOMPARE(InStoreTaxIncludedAmount(-5, 17), -5.85);
        QCOMPARE(InStoreTaxIncludedAmount(12, 13), 13.56);

        // Saved, then deleted: the payables come back to nothing exactly.
        QCOMPARE(SaveInStoreBill(InBill("00000009", "20030120", "D01",
                                      {{"001001", "", "", 1, 1, 0.5, 0.5, 17, 0.5, "", 0}}),
                                 false, QString()),
                 -1);
        QCOMPARE(
            SelectValue(QStringLiteral("SELECT f_brrkje FROM %1").arg(Cur("yfrhj"))).toDouble(),
            0.59);
        Reverse("00000009", true);
        // Compared without tolerance: one rounded amount added and taken out again must leave no
        // remainder.
        QVERIFY(
            SelectValue(QStringLiteral("SELECT f_brrkje FROM %1").arg(Cur("yfrhj"))).toDouble() ==
            0.0);
        QVERIFY(SelectValue(QStringLiteral("SELECT f_rkje FROM %1").arg(Cur("yfyhj"))).toDouble() ==
                0.0);
    }

    // Covers an edit under the same number, an edit that changes the number, and an edit of a bill
    // that no longer exists.
    void editReversesTheOldBillAndPostsTheNewOne()
    {
        QCOMPARE(SaveInStoreBill(FirstInBill(), false, QString()), -1);
        // A deleted version under the same number stays untouched.
        ExecSql(
            QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, "
                           "f_ckbm, f_cwbm, f_scbz) VALUES ('20030110', 'D01', '001001', 'G01', "
                           "'00000001', 0, '01', '', '1')")
                .arg(Cur("clrk")));
        const TInStoreRecords edited =
            InBill("00000001", "20030115", "D01", {{"001002", "A1", "P1", 5, 5, 2, 10, 0, 2, "", 0}});
        QCOMPARE(SaveInStoreBill(edited, true, "00000001"), -1);

        // The four old live rows are removed rather than marked as deleted, since the one row with
        // f_scbz 1 is the one inserted by hand. Its quantity reads 0 because that insert gave
        // none.
        QCOMPARE(Dump(QStringLiteral("SELECT f_scbz, f_clbm, f_bzsl FROM %1 ORDER BY f_scbz")
                          .arg(Cur("clrk"))),
                 QStringLiteral("0|001002|5;1|001001|0"));
        // The old keys are brought to 0 and stay.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_rksl, f_rkje FROM %1 ORDER BY f_clbm")
                          .arg(Cur("clyhj"))),
                 QStringLiteral("001001|0|0;001002|5|10;001003|0|0"));
        // 107.16 goes out and 10 comes in on the same row; the new line has a tax rate of 0.
        QCOMPARE(Dump(QStringLiteral("SELECT f_brrkje FROM %1").arg(Cur("yfrhj"))),
                 QStringLiteral("10"));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));

        // Edited under a new number: the old number's live rows are gone.
        QCOMPARE(SaveInStoreBill(InBill("00000007", "20030115", "D01",
                                      {{"001001", "", "", 3, 3, 1, 3, 0, 1, "", 0}}),
                                 true, "00000001"),
                 -1);
        // Only live rows follow the edit to the new number, so the deleted version still stands
        // under 00000001.
        QCOMPARE(
            Dump(QStringLiteral("SELECT f_djh, f_scbz FROM %1 ORDER BY f_djh").arg(Cur("clrk"))),
            QStringLiteral("00000001|1;00000007|0"));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));

        // Edited after another workstation deleted it: refused, nothing written.
        Reverse("00000007", true);
        // The reversal took the bill out of the totals, and this removes its rows. Both are
        // needed, or totals and bills would already disagree before the save is tried.
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_djh = '00000007'").arg(Cur("clrk")));
        // Taken after the simulated deletion, so that the comparison below shows the effect of the
        // refused save alone.
        const QStringList before = Snapshot();
        QCOMPARE(SaveInStoreBill(InBill("00000007", "20030115", "D01",
                                      {{"001001", "", "", 2, 2, 1, 2, 0, 1, "", 0}}),
                                 true, "00000007"),
                 kStepBillGone);
        QCOMPARE(InStoreSaveMessage(kStepBillGone), QStringLiteral("此单据已被其他工作站删除或修改，请重新调出"));
        QCOMPARE(Snapshot(), before);
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    // A reversal changes the totals by the bill's amounts but deletes no totals rows.
    void reversalTakesTheBillBackOut()
    {
        QCOMPARE(SaveInStoreBill(FirstInBill(), false, QString()), -1);
        const QStringList before = Snapshot();
        Reverse("00000099", false); // no live row: nothing changes
        QCOMPARE(Snapshot(), before);

        Reverse("00000001", true);
        // DISTINCT folds the three rows of each table into one only if all of them are zero; any
        // remainder would show up as a second row.
        for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
            QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT f_rksl, f_rkje FROM %1").arg(Cur(t))),
                     QStringLiteral("0|0"));
        // The batch info is left as the stock-in wrote it.
        QCOMPARE(Dump(QStringLiteral("SELECT f_rkrq, f_bzq FROM %1 WHERE f_clbm = '001002'")
                          .arg(Cur("clypc"))),
                 QStringLiteral("20030115|365"));
        // A tolerance is used here because 107.16 is the sum of four fractional amounts, which
        // floating point may not cancel to exactly 0.
        QVERIFY(std::abs(SelectValue(QStringLiteral("SELECT f_brrkje FROM %1").arg(Cur("yfrhj")))
                             .toDouble()) < 1e-9);
        QVERIFY(std::abs(SelectValue(QStringLiteral("SELECT f_rkje FROM %1").arg(Cur("yfyhj")))
                             .toDouble()) < 1e-9);
    }

    void pendingTransactionIsRolledBackFirst()
    {
        // Nothing here ends this transaction, so the save begins with the uncommitted price of 99
        // still pending on the connection.
        QVERIFY(DM.g_conn.transaction());
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 99").arg(Cur("clda")));
        QCOMPARE(SaveInStoreBill(FirstInBill(), false, QString()), -1);
        // 2.5 is the price on the bill's own line for 001003.
        QCOMPARE(
            SelectValue(
                QStringLiteral("SELECT f_zhjj FROM %1 WHERE f_clbm = '001003'").arg(Cur("clda")))
                .toDouble(),
            2.5);
        QCOMPARE(SelectValue(
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_zhjj = 99").arg(Cur("clda")))
                     .toInt(),
                 0);
    }
};

// Registers the class with the test program. The moc file included after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
PELLAM_DB_TEST(tst_InStoreSave)
#include "tst_InStoreSave.moc"
