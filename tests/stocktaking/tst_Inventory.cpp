// The stocktaking sheet as a bill kind: what its save writes, numbers in use,
// the maker rule, loading in the base unit and deletion.
#include "StocktakingFixture.h"
#include "TestRegistry.h"

#include "fun_BillSave.h"
#include "fun_DatabaseFailure.h"
#include "fun_Inventory.h"
#include "fun_Schema.h"

#include <QtTest>

using namespace StocktakingFixture;

namespace {

TInventoryRecords Sheet(const QString &number, const QString &maker = QStringLiteral("001"))
{
    TInventoryRecords lines;
    for (int i = 0; i < 2; ++i) {
        TInventoryRecord &r = lines.Add();
        r.BillNo = number;
        r.BillDate = r.EntryDate = kToday;
        r.StoreCode = QStringLiteral("01");
        r.MakerCode = maker;
        r.Remark = QStringLiteral("a,b'c ");
        r.MaterialCode = i == 0 ? QStringLiteral("001001") : QStringLiteral("001002");
        r.BaseUnit = QStringLiteral("个");
        r.SecondUnit = QStringLiteral("箱");
        r.SecondRatio = 10;
        // The first line counted in boxes: 3 boxes at 50.
        r.UnitChoice = i == 0 ? 2 : 1;
        r.Qty = i == 0 ? 3 : 4;
        r.UnitPrice = i == 0 ? 50 : 2.5;
        r.ComputeStandardQty();
        r.ComputeAmount();
    }
    return lines;
}

QString Stored(const QString &number)
{
    return PostingFixture::Dump(QStringLiteral("SELECT f_dnxh, f_clbm, f_sl, f_dj, f_je, f_bz, "
                                               "f_zdrbm, f_scbz FROM %1 WHERE f_djh = ? ORDER BY "
                                               "f_scbz, f_dnxh")
                                    .arg(CurTable(QStringLiteral("clpd"))),
                                {number});
}

} // namespace

class tst_Inventory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Prepare();
    }
    void cleanupTestCase()
    {
        SetTestNow(QDateTime());
        TestDatabase::CloseAndDrop();
    }

    void saveWritesBaseUnitsAndLoadReadsThemBack()
    {
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        QCOMPARE(Stored("P001"), QStringLiteral("1|001001|30|5|150|a，b’c|001|0;"
                                                "2|001002|4|2.5|10|a，b’c|001|0"));
        // Nothing posted.
        QCOMPARE(PostingFixture::Dump("SELECT COUNT(*) FROM " + CurTable("clyhj")), "0");
        TInventoryRecords loaded;
        QVERIFY(LoadInventory(g_sCurPeriod, "P001", loaded));
        QCOMPARE(loaded.Count(), 2);
        const TInventoryRecord &r = loaded.Items(0);
        QCOMPARE(r.UnitChoice, 0);
        QCOMPARE(r.Qty, 30.0);
        QCOMPARE(r.UnitPrice, 5.0);
        QCOMPARE(r.Unit, QStringLiteral("个"));
        QCOMPARE(r.StoreName, QStringLiteral("仓01"));
        QCOMPARE(r.MakerName, QStringLiteral("员001"));
        // Saved again unchanged, it stays the same.
        QCOMPARE(SaveInventory(loaded, true, "P001"), TInventorySave::Saved);
        QCOMPARE(Stored("P001"), QStringLiteral("1|001001|30|5|150|a，b’c|001|0;"
                                                "2|001002|4|2.5|10|a，b’c|001|0"));
    }

    void numbersInUseAndTheMakerRule()
    {
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        // A new sheet under a live number is refused, also in edit mode.
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::NumberInUse);
        QCOMPARE(SaveInventory(Sheet("P001"), true, "P002"), TInventorySave::NumberInUse);
        // Edited under a new number: a new sheet, the loaded one stays.
        QCOMPARE(SaveInventory(Sheet("P002"), true, "P001"), TInventorySave::Saved);
        QVERIFY(!Stored("P001").isEmpty());
        QVERIFY(!Stored("P002").isEmpty());
        // Operator 002, bound to store room 01, may neither change nor load
        // nor delete operator 001's sheet.
        g_sOperatorCode = QStringLiteral("002");
        g_sOperatorStore = QStringLiteral("01");
        QCOMPARE(SaveInventory(Sheet("P001", "002"), true, "P001"), TInventorySave::NotMaker);
        TInventoryRecords lines;
        QVERIFY(!LoadInventory(g_sCurPeriod, "P001", lines, true));
        QVERIFY(LoadInventory(g_sCurPeriod, "P001", lines, false));
        // A number with only deleted lines may be used again.
        g_sOperatorCode = QStringLiteral("001");
        g_sOperatorStore.clear();
        QVERIFY(DeleteInventory(g_sCurPeriod, "P001"));
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        // Deleting it again removes the older deleted lines first.
        QVERIFY(DeleteInventory(g_sCurPeriod, "P001"));
        QCOMPARE(Stored("P001"), QStringLiteral("1|001001|30|5|150|a，b’c|001|1;"
                                                "2|001002|4|2.5|10|a，b’c|001|1"));
        QVERIFY(!DeleteInventory(g_sCurPeriod, "P001"));
    }

    void checkedLinesStayWhenTheSheetIsEdited()
    {
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        // The comparison took line 1 over.
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1 WHERE f_djh = 'P001' AND f_dnxh = 1")
                    .arg(CurTable(QStringLiteral("clpd"))));
        const QString lines = QStringLiteral("SELECT f_dnxh, f_clbm, f_sl, f_jzbz, f_scbz FROM %1 "
                                             "WHERE f_djh = 'P001' ORDER BY f_scbz, f_dnxh")
                                  .arg(CurTable(QStringLiteral("clpd")));
        // Only the unchecked line is loaded for editing.
        TInventoryRecords loaded;
        QVERIFY(LoadInventory(g_sCurPeriod, "P001", loaded, true));
        QCOMPARE(loaded.Count(), 1);
        QCOMPARE(loaded.Items(0).MaterialCode, QStringLiteral("001002"));
        // Saved back twice, recounted: the checked line stays once, as it was;
        // the edited line follows it.
        for (double qty : {6.0, 7.0}) {
            loaded.Items(0).Qty = qty;
            loaded.Items(0).ComputeStandardQty();
            loaded.Items(0).ComputeAmount();
            QCOMPARE(SaveInventory(loaded, true, "P001"), TInventorySave::Saved);
            QCOMPARE(PostingFixture::Dump(lines),
                     QStringLiteral("1|001001|30|1|0;2|001002|%1|0|0").arg(qty));
        }
        // A new sheet may not take the number of checked lines; once every
        // line is checked there is nothing left to edit.
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::NumberInUse);
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1").arg(CurTable(QStringLiteral("clpd"))));
        QVERIFY(!LoadInventory(g_sCurPeriod, "P001", loaded, true));
        QCOMPARE(loaded.Count(), 0);
    }

    // Two workstations edit one sheet, part of which the comparison took
    // over: the second one's save from its older copy would undo the first
    // one's count unseen, and is refused with nothing changed.
    void editOfAnOlderCopyIsRefused()
    {
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1 WHERE f_djh = 'P001' AND f_dnxh = 1")
                    .arg(CurTable(QStringLiteral("clpd"))));
        TInventoryRecords first, second;
        TBillRows firstStored, secondStored;
        QVERIFY(LoadInventory(g_sCurPeriod, "P001", first, true, &firstStored));
        QVERIFY(LoadInventory(g_sCurPeriod, "P001", second, true, &secondStored));
        QCOMPARE(int(secondStored.size()), 1);
        const auto recount = [](TInventoryRecords &lines, double qty) {
            lines.Items(0).Qty = qty;
            lines.Items(0).ComputeStandardQty();
            lines.Items(0).ComputeAmount();
        };
        recount(first, 6);
        QCOMPARE(SaveInventory(first, true, "P001", &firstStored), TInventorySave::Saved);
        const QString counted = Stored("P001");
        recount(second, 8);
        QCOMPARE(SaveInventory(second, true, "P001", &secondStored), TInventorySave::Gone);
        QCOMPARE(Stored("P001"), counted);
        QVERIFY(LoadInventory(g_sCurPeriod, "P001", second, true, &secondStored));
        recount(second, 8);
        QCOMPARE(SaveInventory(second, true, "P001", &secondStored), TInventorySave::Saved);
        QCOMPARE(PostingFixture::Dump(QStringLiteral("SELECT f_sl FROM %1 WHERE f_jzbz = 0")
                                          .arg(CurTable(QStringLiteral("clpd")))),
                 QStringLiteral("8"));
    }

    // A sheet whose count date lies before the current period's start (typed
    // before another workstation carried the period over) is refused with
    // nothing written, new or edited; the message names the date and the period.
    void sheetDatedOutsideThePeriodIsRefused()
    {
        QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        const QString stored = Stored("P001");
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20030121' WHERE f_jzq = ?"), {g_sCurPeriod});
        QCOMPARE(SaveInventory(Sheet("P002"), false, QString()), TInventorySave::OutsidePeriod);
        QVERIFY2(SaveRefusalMessage(kStepDateOutsidePeriod).startsWith(QStringLiteral("单据日期2003.01.20不在当前业务期")),
                 qPrintable(SaveRefusalMessage(kStepDateOutsidePeriod)));
        QCOMPARE(Stored("P002"), QString());
        QCOMPARE(SaveInventory(Sheet("P001"), true, "P001"), TInventorySave::OutsidePeriod);
        QCOMPARE(Stored("P001"), stored);
    }

    // A sheet's position is held to what the bill lines hold, though its own
    // column is wider: its differences become profit/loss lines and totals.
    // One character more, new or edited, is refused by line and field with
    // nothing written; as many as the lines hold are saved.
    void positionWiderThanTheBillLinesIsRefused_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new sheet") << false;
        QTest::newRow("edited sheet") << true;
    }
    void positionWiderThanTheBillLinesIsRefused()
    {
        QFETCH(bool, edit);
        const int width = PositionCodeWidth();
        QCOMPARE(width, PeriodColumnWidth("clsy", "f_cwbm"));
        QVERIFY(PeriodColumnWidth("clpd", "f_cwbm") > width);
        if (edit)
            QCOMPARE(SaveInventory(Sheet("P001"), false, QString()), TInventorySave::Saved);
        const QString before = Stored("P001");
        TInventoryRecords lines = Sheet("P001");
        lines.Items(1).PositionCode = QString(width + 1, u'A');
        NoteDatabaseFailure(QString());
        QCOMPARE(SaveInventory(lines, edit, edit ? "P001" : QString()), TInventorySave::TooWide);
        QCOMPARE(LastDatabaseFailure(),
                 QStringLiteral("第2行的仓位编码长于%1个字符，不能保存").arg(width));
        QCOMPARE(Stored("P001"), before);
        lines.Items(1).PositionCode.chop(1);
        QCOMPARE(SaveInventory(lines, edit, edit ? "P001" : QString()), TInventorySave::Saved);
        QCOMPARE(PostingFixture::Dump(QStringLiteral("SELECT f_cwbm FROM %1 WHERE f_dnxh = 2 AND "
                                                     "f_scbz = '0'")
                                          .arg(CurTable(QStringLiteral("clpd")))),
                 QString(width, u'A'));
    }

    void printGridsFollowTheDictionary()
    {
        TInventoryRecords lines = Sheet("P001");
        lines.Items(0).TaxRate = 10;
        lines.Items(0).StoreName = QStringLiteral("仓01");
        const TBillPrintGrids g = InventoryPrintGrids(lines);
        QCOMPARE(g.head.Cell(0, 0), QStringLiteral("P001"));
        QCOMPARE(g.head.Cell(0, 4), QStringLiteral("2003"));
        QCOMPARE(g.head.Cell(0, 9), QStringLiteral("a，b'c"));
        QCOMPARE(g.head.Cell(0, 18), QStringLiteral("去税总计：160.00"));
        QCOMPARE(g.lines.Cell(6, 0), QStringLiteral("箱"));
        QCOMPARE(g.lines.Cell(8, 0), QStringLiteral("30.00"));
        QCOMPARE(g.lines.Cell(11, 0), QStringLiteral("5.0000"));
        QCOMPARE(g.lines.Cell(9, 0), QStringLiteral("5.5000"));
        QCOMPARE(g.lines.Cell(14, 0), QStringLiteral("15.00"));
    }

    void defaultCountDateIsTheLaterOfPeriodStartAndToday()
    {
        QCOMPARE(DefaultCountDate(), kToday);
        ExecSql("UPDATE tbxtjzq SET f_qsrq = '20030201'");
        QCOMPARE(DefaultCountDate(), QStringLiteral("20030201"));
    }
};

PELLAM_DB_TEST(tst_Inventory)
#include "tst_Inventory.moc"
