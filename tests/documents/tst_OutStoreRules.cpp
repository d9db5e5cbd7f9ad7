/*
 * Checks the stock-out rules against a test database: whether a line fits the stock, which batches
 * are offered, when a batch has run out, and how price and cost follow from the balance. Bills are
 * written as short text specs, turned into records by Lines and put through both the line check
 * and the save, so that the two verdicts can be compared. The database and its materials are set
 * up once, while init empties the posting tables and posts one receipt of 5 again. Expected
 * figures therefore rest on that receipt plus what the case itself receives or issues.
 */
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_BillKind.h"
#include "fun_OutStoreRules.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "fun_inputpublic.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace PostingFixture;

namespace {

// A stock-in of store room 01: material, position, batch, quantity, amount,
// production date, shelf life.
struct TReceipt
{
    const char *material, *position, *batch;
    double qty, amount;
    // Text as yyyyMMdd; empty for a receipt without a production date.
    const char *produced;
    int shelfLife;
};

// Posts the receipts as one stock-in bill through the real save, so the totals are built as for
// any other bill. If that save fails, QCOMPARE returns from this helper only: the failure is
// recorded, but the calling case runs on.
void Receive(const QString &billNo, std::initializer_list<TReceipt> receipts)
{
    TInStoreRecords in;
    for (const TReceipt &s : receipts) {
        TInStoreRecord &r = in.Add();
        r.BillNo = billNo;
        r.BillDate = QStringLiteral("20030110");
        r.StoreCode = QStringLiteral("01");
        r.MaterialCode = QString::fromLatin1(s.material);
        r.PositionCode = QString::fromLatin1(s.position);
        r.BatchNo = QString::fromLatin1(s.batch);
        // Receipts are in base units, so both quantities are the same here; the lines of a
        // stock-out bill may differ.
        r.StandardQty = s.qty;
        r.Qty = s.qty;
        r.Amount = s.amount;
        r.ProductionDate = QString::fromLatin1(s.produced);
        r.ShelfLife = s.shelfLife;
    }
    QCOMPARE(SaveInStoreBill(in, false, QString()), -1);
}

// "material:batch:standard quantity:quantity", one per line.
ToutStoreRecords Lines(const QStringList &specs)
{
    // The bill number is fixed, and SaveRefuses relies on it when it replaces the saved bill. A
    // spec needs all four parts, as the fields are taken by index.
    ToutStoreRecords lines;
    for (const QString &spec : specs) {
        const QStringList f = spec.split(u':');
        ToutStoreRecord &r = lines.Add();
        r.BillNo = QStringLiteral("C1");
        r.BillDate = QStringLiteral("20030115");
        r.StoreCode = QStringLiteral("01");
        r.MaterialCode = f.at(0);
        r.BatchNo = f.at(1);
        r.StandardQty = f.at(2).toDouble();
        r.Qty = f.at(3).toDouble();
        // Equal quantities mean the line was entered in the base unit; "12:1" is one box of 12 and
        // gets the second unit.
        r.UnitChoice = r.StandardQty == r.Qty ? 1 : 2;
    }
    return lines;
}

// Judges each line by itself, without adding up the lines before it. Two lines of 3 against a
// stock of 5 therefore both fit here, while the save refuses them.
QList<bool> CellResults(const TOutStoreStockCheck &check, const ToutStoreRecords &lines)
{
    QList<bool> fits;
    for (int i = 0; i < lines.Count(); ++i)
        fits << check.LineFits(QStringLiteral("01"), lines.Items(i));
    return fits;
}

const QString kStore = QStringLiteral("01");

// The save of bill C1 (a new one, or the saved one replaced): the line its
// stock check refused, -1 when saved, -2 for any other failure.
int SaveRefuses(const ToutStoreRecords &lines, bool edit = false)
{
    int refused = -1;
    const int step = SaveOutStoreBill(lines, edit, edit ? QStringLiteral("C1") : QString(), &refused);
    // The refused line counts from 0, so a bill short on its second line gives 1. Other failing
    // steps become -2 and can't be mistaken for a line.
    return step == -1 ? -1 : step == kStepStockShort ? refused : -2;
}

} // namespace

class tst_OutStoreRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"001001", "001002"});
    }
    void init()
    {
        // Each case starts from the stock of its own receipts only.
        for (const char *suffix : {"clrk", "clck", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QString::fromLatin1(suffix))));
        // The switches are globals and a case may leave them changed, so they are set again here,
        // before the receipt is posted.
        g_bBatchAccounting = true;
        g_bPositionManagement = false;
        g_bAllowNegativeStock = false;
        // 5 units of 001001 in batch P1.
        Receive(QStringLiteral("R1"), {{"001001", "", "P1", 5, 50, "", 0}});
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void cellAndSaveCompareStandardQuantities_data()
    {
        // One verdict of the line check per line, then the result of SaveRefuses. When lines are
        // short only together, the save names the first of them.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<bool>>("cells");
        QTest::addColumn<int>("saveRefuses");
        QTest::newRow("6 of 5") << QStringList{"001001:P1:6:6"} << QList<bool>{false} << 0;
        QTest::newRow("all 5") << QStringList{"001001:P1:5:5"} << QList<bool>{true} << -1;
        // Each line fits on its own; together they take more than there is.
        QTest::newRow("two lines of 3")
            << QStringList{"001001:P1:3:3", "001001:P1:3:3"} << QList<bool>{true, true} << 0;
        // One box of 12 is 12 base units, at the cell as at the save.
        QTest::newRow("one box") << QStringList{"001001:P1:12:1"} << QList<bool>{false} << 0;
        QTest::newRow("batch without stock")
            << QStringList{"001001:P1:1:1", "001001:P2:1:1"} << QList<bool>{true, false} << 1;
        QTest::newRow("material without stock")
            << QStringList{"001002:P1:1:1", "001001:P1:5:5"} << QList<bool>{false, true} << 0;
        // A return line brings stock back and is never refused.
        QTest::newRow("return") << QStringList{"001002:P1:-2:-2"} << QList<bool>{true} << -1;
        QTest::newRow("rounded as shown")
            << QStringList{"001001:P1:4.999:4.999"} << QList<bool>{true} << -1;
    }

    void cellAndSaveCompareStandardQuantities()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<bool>, cells);
        QFETCH(int, saveRefuses);
        const ToutStoreRecords bill = Lines(lines);
        TOutStoreStockCheck check;
        // Runs before the save, which would take the stock that the check is to read.
        QCOMPARE(CellResults(check, bill), cells);
        QCOMPARE(SaveRefuses(bill), saveRefuses);

        g_bAllowNegativeStock = true;
        // The same check object now passes every line, so the switch is read at each call and not
        // kept from construction.
        QCOMPARE(CellResults(check, bill), QList<bool>(cells.size(), true));
        // A bill that was saved above is already on file as C1 and has to be replaced; a refused
        // one left nothing behind and is saved as new.
        QCOMPARE(SaveRefuses(bill, saveRefuses == -1), -1);
    }

    void withoutBatchAccountingTheMaterialIsOneBalance()
    {
        // Batch X was never received, yet it draws on the 5 received as P1. The refused 6 leave
        // the stock alone, so the 5 of the last bill can still be issued.
        g_bBatchAccounting = false;
        const ToutStoreRecords bill = Lines({"001001:P1:3:3", "001001:X:3:3"});
        TOutStoreStockCheck check;
        QCOMPARE(CellResults(check, bill), (QList<bool>{true, true}));
        QCOMPARE(SaveRefuses(bill), 0);
        QCOMPARE(SaveRefuses(Lines({"001001:X:5:5"})), -1);
    }

    void editedBillCreditsWhatItIssued()
    {
        // The saved bill issued all 5: the stock is now 0.
        ToutStoreRecords saved = Lines({"001001:P1:5:5"});
        QCOMPARE(SaveOutStoreBill(saved, false, QString()), -1);
        QCOMPARE(GetStockQty(true, kStore, "001001", "P1"), 0.0);

        // The credit comes from the bill as read back from the database, not from the records that
        // were saved.
        ToutStoreRecords loaded;
        for (const TBillRow &row : LoadBill(OutStoreKind(), g_sCurPeriod, "C1"))
            SetFromBillRow(OutStoreColumns(), row, loaded.Add());
        TOutStoreStockCheck check;
        check.SetEditedBill(loaded);

        // Stock 0 plus the 5 the bill issued makes 5 available: 5 fits and 6 does not.
        QCOMPARE(CellResults(check, Lines({"001001:P1:5:5", "001001:P1:6:6"})),
                 (QList<bool>{true, false}));
        QCOMPARE(SaveRefuses(Lines({"001001:P1:5:5"}), true), -1);
        // 2 and 4 make 6, over the 5 available. The refusal leaves the saved bill as it was, so
        // the checks below still find a stock of 0.
        QCOMPARE(SaveRefuses(Lines({"001001:P1:2:2", "001001:P1:4:4"}), true), 0);
        // The credit stays with the material and batch the bill took it from.
        QCOMPARE(CellResults(check, Lines({"001002:P1:5:5", "001001:P2:1:1"})),
                 (QList<bool>{false, false}));
        // The credit is also tied to the store room.
        QCOMPARE(check.LineFits("02", Lines({"001001:P1:1:1"}).Items(0)), false);

        // The edited bill saved: a new bill gets no credit.
        QCOMPARE(SaveOutStoreBill(Lines({"001001:P1:5:5"}), true, "C1"), -1);
        // Without this the old credit of 5 would let a new line of 1 pass on an empty stock.
        check.ForgetEditedBill();
        QCOMPARE(CellResults(check, Lines({"001001:P1:1:1"})), QList<bool>{false});
    }

    void batchesInStock()
    {
        Receive(QStringLiteral("R2"), {{"001001", "A2", "P2", 3, 30, "", 0},
                                       {"001001", "A1", "P3", 2, 20, "", 0},
                                       {"001001", "A1", "", 4, 40, "", 0},
                                       {"001002", "A1", "P9", 1, 10, "", 0}});
        // P3 is used up.
        ToutStoreRecords issue = Lines({"001001:P3:2:2"});
        // Lines leaves the position empty; the issue has to name the one P3 was received in.
        issue.Items(0).PositionCode = QStringLiteral("A1");
        QCOMPARE(SaveOutStoreBill(issue, false, QString()), -1);

        // The receipt without a batch number adds no empty entry, and P9 belongs to the other
        // material.
        QCOMPARE(GetStockBatches(kStore, "001001", false, QString()), (QStringList{"P1", "P2"}));
        QCOMPARE(GetStockBatches(kStore, "001001", true, "A2"), QStringList{"P2"});
        QCOMPARE(GetStockBatches(kStore, "001001", true, "A9"), QStringList{});
        QCOMPARE(GetStockBatches("02", "001001", false, QString()), QStringList{});
    }

    void expiryOfTheBatch_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("expired");
        // The production day counts as the first day, so 30 days from the 1st end with the 30th.
        // One minute before midnight still passes: the date decides, not the hour.
        const QDateTime lastDay(QDate(2003, 1, 30), QTime(23, 59));
        const QDateTime dayAfter(QDate(2003, 1, 31), QTime(8, 0));
        // Produced 2003-01-01 with 30 days of shelf life: good through the 30th.
        QTest::newRow("last good day") << "E1" << lastDay << false;
        QTest::newRow("run out") << "E1" << dayAfter << true;
        // A shelf life of 0 means that none is kept, not that the batch runs out at once.
        QTest::newRow("no shelf life") << "E2" << dayAfter << false;
        QTest::newRow("no production date") << "E3" << dayAfter << false;
        QTest::newRow("no such batch") << "E9" << dayAfter << false;
    }

    void expiryOfTheBatch()
    {
        QFETCH(QString, batch);
        QFETCH(QDateTime, now);
        QFETCH(bool, expired);
        Receive(QStringLiteral("R3"), {{"001002", "A1", "E1", 1, 1, "20030101", 30},
                                       {"001002", "A1", "E2", 1, 1, "20030101", 0},
                                       {"001002", "A1", "E3", 1, 1, "", 30}});
        const std::optional<TBatchInfo> info = ReadBatchInfo(kStore, "001002", "A1", batch);
        QCOMPARE(info.has_value(), batch != "E9");
        // Without a batch there is nothing to dereference; the expected false then comes from the
        // empty result.
        QCOMPARE(info && IsBatchExpired(*info, now), expired);
        // The position is part of the lookup: these batches lie in A1 and are not found under A2.
        QVERIFY(!ReadBatchInfo(kStore, "001002", "A2", batch));
    }

    void priceAndCostFromTheStock_data()
    {
        QTest::addColumn<double>("stockQty");
        QTest::addColumn<double>("stockAmount");
        QTest::addColumn<double>("standardQty");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cost");
        // Latest purchase price of every material here: 2.5 per base unit.
        QTest::newRow("part of the stock") << 5.0 << 50.0 << 2.0 << 2.0 << 10.0 << 20.0;
        // 3 x 3.3333 would leave 0.01 on the books.
        QTest::newRow("all of the stock") << 3.0 << 10.0 << 3.0 << 3.0 << 3.3333 << 10.0;
        // 60 / 24 is 2.5 per base unit, times 12 gives 30 per box; the cost is that of one box.
        QTest::newRow("one box of 12") << 24.0 << 60.0 << 12.0 << 1.0 << 30.0 << 30.0;
        // There is no cost to divide, so the latest price is converted instead: 2.5 x 12 = 30.
        QTest::newRow("no stock") << 0.0 << 0.0 << 12.0 << 1.0 << 30.0 << 30.0;
    }

    void priceAndCostFromTheStock()
    {
        QFETCH(double, stockQty);
        QFETCH(double, stockAmount);
        QFETCH(double, standardQty);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, cost);
        Receive(QStringLiteral("R4"), {{"001002", "", "S", stockQty, stockAmount, "", 0}});
        const TStockBalance stock = ReadStockBalance(kStore, "001002", "S");
        ToutStoreRecord line = Lines({QStringLiteral("001002:S:%1:%2").arg(standardQty).arg(qty)})
                                   .Items(0);
        // Given per base unit, whatever unit the line was entered in.
        line.LatestPrice = 2.5;
        line.TaxRate = 10;
        PriceOutStoreLine(line, stock);
        QCOMPARE(line.UnitPrice, price);
        QCOMPARE(line.Amount, cost);
        // The tax amount includes the cost itself: a cost of 20 at 10 percent gives 22.
        QCOMPARE(line.TaxAmount, FormatByPrecision(pkAmount, cost * 1.1).toDouble());

        // A price typed over it: quantity x price, unless the line takes all.
        line.UnitPrice = 7;
        CostOutStoreLine(line, stock);
        // The typed price counts per entered unit: one box makes 7, not 84. Taking all 3 of a
        // stock worth 10 still costs 10 and not 21, so no amount stays behind on an empty stock.
        QCOMPARE(line.Amount, OutStoreIsFullIssue(standardQty, stockQty) ? stockAmount : 7 * qty);
    }
};

PELLAM_DB_TEST(tst_OutStoreRules)
#include "tst_OutStoreRules.moc"
