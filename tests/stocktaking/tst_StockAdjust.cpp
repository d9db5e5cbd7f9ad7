// The conversion of stocktaking differences into automatic profit/loss bills
// and into the opening stock: the lines and postings, the bill numbers, runs
// repeated, prefixes, and failures in the middle.
#include "StockCheckFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_StockAdjust.h"
#include "fun_StockCheck.h"
#include "fun_indecrease.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace StockCheckFixture;
using PostingFixture::Dump;

namespace {

QString Lines(const QString &where = QStringLiteral("f_scbz = '0'"))
{
    return Dump(QStringLiteral("SELECT f_djh, f_dnxh, f_clbm, f_sylx, f_sl, f_dj, f_je, f_bzsl, "
                               "f_jldw, f_bz, f_scbz FROM %1 WHERE %2 ORDER BY f_djh, f_dnxh, "
                               "f_scbz")
                    .arg(CurTable("clsy"), where));
}

// pair quantity|amount of each of the four totals tables.
QString Pairs(const QString &pair)
{
    QStringList all;
    for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
        all << Dump(QStringLiteral("SELECT f_%1sl, f_%1je FROM %2 ORDER BY f_clbm")
                    .arg(pair, CurTable(t)));
    return all.join(u' ');
}

QString Counter()
{
    QString c;
    ReadBillCounter(4, c);
    return c;
}

QString Totals()
{
    QStringList all;
    for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
        all << Dump(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4").arg(CurTable(t)));
    return all.join(u' ');
}

// A manual profit/loss bill of one line.
int SaveManualBill(const QString &billNo, const QString &material, double qty)
{
    TsyStoreRecords lines;
    TsyStoreRecord &r = lines.Add();
    r.BillDate = kDate;
    r.MaterialCode = material;
    r.TypeCode = 0;
    r.BillNo = billNo;
    r.StoreCode = kStore;
    r.Unit = QStringLiteral("个");
    r.StandardQty = qty;
    r.Qty = qty;
    r.UnitPrice = 1;
    r.Amount = qty;
    r.MakerCode = QStringLiteral("000");
    r.DeleteFlag = QStringLiteral("0");
    return SaveInDecreaseBill(lines, false, QString());
}

} // namespace

class tst_StockAdjust : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Open(60);
        WriteBillCounter(4, QStringLiteral("00000007"));
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void gainAndLossBecomeOneLineEach_data()
    {
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("countedAmount");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("gains");
        QTest::addColumn<QString>("losses");
        QTest::newRow("gain") << 12.0 << 60.0
                              << "00000008|1|M001|9|2|5|10|2|个|由盘点损溢表转|0"
                              << "2|10 2|10 2|10 2|10" << "0|0 0|0 0|0 0|0";
        QTest::newRow("loss") << 7.0 << 35.0 << "00000008|1|M001|9|-3|5|-15|-3|个|由盘点损溢表转|0"
                              << "0|0 0|0 0|0 0|0" << "3|15 3|15 3|15 3|15";
    }
    void gainAndLossBecomeOneLineEach()
    {
        QFETCH(double, counted);
        QFETCH(double, countedAmount);
        AddDifference("M001", 10, 50, counted, countedAmount, QString(), "B1");
        // Equal quantities with other amounts: no line.
        AddDifference("M002", 10, 50, 10.000000001, 70);
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(20, kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QCOMPARE(r.lines, 1);
        QTEST(Lines(), "line");
        QTEST(Pairs("sy"), "gains");
        QTEST(Pairs("sh"), "losses");
        QCOMPARE(Dump(QStringLiteral("SELECT f_pc FROM %1").arg(CurTable("clypc"))), "B1");
        QCOMPARE(Dump(QStringLiteral("SELECT f_jzbz, f_jzfa FROM %1").arg(CurTable("pdsy"))),
                 "1|0;1|0");
        QCOMPARE(Counter(), "00000008");
        // A second click finds nothing and changes nothing.
        const QStringList before = Everything();
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                 TStockAdjustResult::NoRows);
        QCOMPARE(Everything(), before);
        QCOMPARE(Counter(), "00000008");
    }

    void splitsIntoBillsOfNLines_data()
    {
        QTest::addColumn<int>("perBill");
        QTest::addColumn<QString>("bills");
        QTest::newRow("20") << 20 << "00000008|20;00000009|20;00000010|5";
        QTest::newRow("45") << 45 << "00000008|45";
    }
    void splitsIntoBillsOfNLines()
    {
        QFETCH(int, perBill);
        QFETCH(QString, bills);
        for (const QString &m : Materials(45))
            AddDifference(m, 10, 50, 11, 55);
        QList<qint64> done;
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(
            perBill, kDate, kStore, QString(), [&](qint64 d, qint64 t) {
                QCOMPARE(t, 45);
                done << d;
            });
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QTEST(Dump(QStringLiteral("SELECT f_djh, COUNT(*) FROM %1 GROUP BY f_djh ORDER BY f_djh")
                       .arg(CurTable("clsy"))),
              "bills");
        // Each bill numbered from line 1.
        QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT MIN(f_dnxh) FROM %1 GROUP BY f_djh")
                          .arg(CurTable("clsy"))),
                 "1");
        QCOMPARE(Counter(), r.lastBillNo);
        QCOMPARE(done.last(), 45);
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void runTwiceEqualsOnceAndSparesManualBills()
    {
        // The number the counter would give belongs to a manual bill.
        QCOMPARE(SaveManualBill("00000008", "M050", 4), -1);
        for (const QString &m : Materials(3)) {
            AddSheetLine("P1", m.right(1).toInt(), m, 12, 5);
            AddBook(m, 10, 5);
        }
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        QCOMPARE(ConvertDifferencesToProfitLoss(2, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        const QString once = Totals();
        QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT f_djh FROM %1 WHERE f_sylx = 9 ORDER BY 1")
                          .arg(CurTable("clsy"))),
                 "00000009;00000010");
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        QCOMPARE(ConvertDifferencesToProfitLoss(2, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        QCOMPARE(Totals(), once);
        QCOMPARE(Lines("f_sylx = 0"), "00000008|0|M050|0|4|1|4|4|个||0");
        QCOMPARE(Dump(QStringLiteral("SELECT f_djh, f_scbz, COUNT(*) FROM %1 WHERE f_sylx = 9 "
                                     "GROUP BY f_djh, f_scbz ORDER BY 1, 2")
                          .arg(CurTable("clsy"))),
                 "00000009|1|2;00000010|1|1;00000011|0|2;00000012|0|1");
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void prefixTakesBackOnlyItsMaterials()
    {
        AddDifference("M001", 10, 50, 12, 60);
        AddDifference("M002", 10, 50, 7, 35);
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 0, f_spsl = 13, f_spje = 65 WHERE "
                               "f_clbm = 'M001'")
                    .arg(CurTable("pdsy")));
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QStringLiteral("M001")).status,
                 TStockAdjustResult::Done);
        // M002 keeps its line, under its bill's number.
        QCOMPARE(Lines(), "00000008|2|M002|9|-3|5|-15|-3|个|由盘点损溢表转|0;"
                          "00000009|1|M001|9|3|5|15|3|个|由盘点损溢表转|0");
        QCOMPARE(Pairs("sy"), "3|15;0|0 3|15;0|0 3|15;0|0 3|15;0|0");
        QCOMPARE(Pairs("sh"), "0|0;3|15 0|0;3|15 0|0;3|15 0|0;3|15");
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void failureInTheMiddleChangesNothing()
    {
        for (const QString &m : Materials(45))
            AddDifference(m, 10, 50, 11, 55);
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 0, f_spsl = 9, f_spje = 45")
                    .arg(CurTable("pdsy")));
        FailOnMaterial("clsy", "INSERT", "M030");
        const QStringList before = Everything();
        const QString counter = Counter();
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(20, kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Failed);
        QVERIFY(r.error.contains("refused"));
        QCOMPARE(Everything(), before);
        QCOMPARE(Counter(), counter);
        StopFailing("clsy");

        FailOnMaterial("pdsy", "UPDATE", "M030");
        QCOMPARE(ConvertDifferencesToOpeningStock(kDate, kStore, QString()).status,
                 TStockAdjustResult::Failed);
        QCOMPARE(Everything(), before);
        StopFailing("pdsy");
    }

    void openingStockTakesTheDifferences()
    {
        AddDifference("M001", 10, 50, 12, 60, QStringLiteral("A01"), "B1");
        AddDifference("M002", 10, 50, 7, 35);
        AddDifference("M003", 10, 50, 10, 70);
        const TStockAdjustResult r = ConvertDifferencesToOpeningStock(kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QCOMPARE(r.lines, 2);
        QCOMPARE(Dump(QStringLiteral("SELECT f_cwbm, f_clbm, f_qcsl, f_qcje, f_sysl FROM %1 "
                                     "ORDER BY f_clbm")
                          .arg(CurTable("clyhj"))),
                 "A01|M001|2|10|0;|M002|-3|-15|0");
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_pc, f_qcsl, f_qcje FROM %1 ORDER BY f_clbm")
                          .arg(CurTable("clypc"))),
                 "M001|B1|2|10;M002||-3|-15");
        QCOMPARE(Dump(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clrhj"))), "0");
        QCOMPARE(Lines(), QString());
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_jzbz, f_jzfa FROM %1 ORDER BY f_clbm")
                          .arg(CurTable("pdsy"))),
                 "M001|1|1;M002|1|1;M003|0|0");
        // Not repeated silently: the comparison refuses the date.
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::AlreadyOpening);
    }

    void rowsPerBillMustBeAWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("20") << " 20 " << "";
        QTest::newRow("empty") << "" << "请输入单据行数";
        QTest::newRow("zero") << "0" << "请在单据行数项输入整数";
        QTest::newRow("negative") << "-3" << "请在单据行数项输入整数";
        QTest::newRow("fraction") << "2.5" << "请在单据行数项输入整数";
        QTest::newRow("letters") << "2a" << "请在单据行数项输入整数";
    }
    void rowsPerBillMustBeAWholeNumber()
    {
        QFETCH(QString, text);
        int n = 0;
        QTEST(CheckRowsPerBill(text, &n), "message");
        if (text.trimmed() == "20")
            QCOMPARE(n, 20);
    }
};

PELLAM_DB_TEST(tst_StockAdjust)
#include "tst_StockAdjust.moc"
