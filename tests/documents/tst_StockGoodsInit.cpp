// The opening-stock bill without its window: saving, changing and deleting
// through the posting engine, the refusals, the bill numbers, the cell rules,
// the cursor routes and the checks before saving.
#include "PostingFixture.h"
#include "StockGoodsInitFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "cls_LinkUnit.h"
#include "cls_StockGoodsInit.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace StockGoodsInitFixture;

namespace {

// Exercises a TStockGoodsInit against a new test database, with a plain TCells in place of the
// grid on screen. The bill writes into the TCells it was constructed on, so a test reads the row
// arithmetic from there and the stored result through Balances, LineCount and Snapshot. The
// helpers enter lines as text by way of SetGoods, SetPosition and TakeCell, after which the tests
// go through Save, Load and DeleteLoaded. Save and DeleteLoaded act on a loaded bill only while
// Changing() holds, and a successful save or deletion ends that mode, so a bill has to be loaded
// again before its next change.
TCailiaoInfo Goods(const QString &code)
{
    TCailiaoInfo g;
    g.clbm = code;
    // Any code but 001001 gets the second name, so a third material would need its own case here.
    g.clmc = code == u"001001" ? QStringLiteral("螺丝") : QStringLiteral("螺母");
    g.ggxh = QStringLiteral("M6");
    g.jldw1 = QStringLiteral("个");
    return g;
}

// One line as an operator would type it. The values stay text so that they go through the same
// parsing as typed input, and they are read as Latin-1, so they must be plain ASCII. A line
// without dates leaves out the last two.
struct TLine
{
    const char *goods;
    const char *position;
    const char *batch;
    const char *qty;
    const char *price;
    const char *prodDate = "";
    const char *shelfLife = "";
};

void FillLine(TStockGoodsInit &bill, int row, const TLine &l)
{
    bill.SetGoods(row, Goods(QLatin1String(l.goods)));
    bill.SetPosition(row, QLatin1String(l.position));
    bill.TakeCell(icBatch, row, QLatin1String(l.batch));
    // The date must be written with a point, as 2003.01.05. TakeCell refuses 20030105 with a
    // message, and that result is not looked at here.
    bill.TakeCell(icProdDate, row, QLatin1String(l.prodDate));
    bill.TakeCell(icShelfLife, row, QLatin1String(l.shelfLife));
    // Quantity goes before price: a price entered in a row without quantity is reported as not
    // taken and yields no amount. With 5 and then 2 the row gets the amount 10.
    bill.TakeCell(icQty, row, QLatin1String(l.qty));
    bill.TakeCell(icPrice, row, QLatin1String(l.price));
}

// A new bill of the lines in store room 01, dated 2003-01-02.
void NewBill(TStockGoodsInit &bill, const QString &number, std::initializer_list<TLine> lines)
{
    bill.Clear();
    // The number is set explicitly because a save leaves the next proposed number in billNo.
    bill.billNo = number;
    bill.SetStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    bill.SetDate(QDate(2003, 1, 2));
    // Grid rows of a bill count from 1.
    int row = 1;
    for (const TLine &l : lines)
        FillLine(bill, row++, l);
}

} // namespace

class tst_StockGoodsInit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // bills of the one before.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // A bill of two lines saved, one line changed from 10 to 12, then the
    // bill deleted: the opening balances rise by the bill, then by 2 more,
    // and end as they were before it. Batch rows take the line's dates.
    void saveChangeDelete_data()
    {
        QTest::addColumn<bool>("positions");
        QTest::addColumn<bool>("batches");
        QTest::newRow("plain") << false << false;
        QTest::newRow("positions and batches") << true << true;
    }
    void saveChangeDelete()
    {
        QFETCH(bool, positions);
        QFETCH(bool, batches);
        TCells cells;
        TStockGoodsInit bill(cells);
        bill.SetSettings(positions, batches);
        // This bill leaves 5/10 standing under the same goods, so the later checks show that a
        // change or deletion takes back its own share and not the whole balance.
        NewBill(bill, "0001", {{"001001", "A1", "P1", "5", "2"}});
        QCOMPARE(bill.Save(), int(osSaved));
        const QStringList before = Balances();

        NewBill(bill, "0002",
                {{"001001", "A1", "P1", "10", "2"}, {"001002", "B1", "P2", "10", "3", "2003.01.05", "90"}});
        QCOMPARE(bill.Save(), int(osSaved));
        // The lines carry a position in both data rows. With position management off, the balance
        // is expected under an empty position all the same.
        const QString a1 = positions ? "A1" : "";
        const QString b1 = positions ? "B1" : "";
        // Goods 001001 add up over both bills: quantity 5 + 10 = 15, amount 5 × 2 + 10 × 2 = 30.
        // Goods 001002 come from the new bill alone: 10 × 3 = 30.
        QStringList saved{"yhj 01|" + a1 + "|001001=15/30", "yhj 01|" + b1 + "|001002=10/30"};
        // Batch balances exist only with batch accounting on. The line without dates shows an
        // empty production date and shelf life 0; the other one's 2003.01.05 is stored as
        // 20030105.
        if (batches)
            saved << "ypc 01|" + a1 + "|001001|P1=15/30 ,,0"
                  << "ypc 01|" + b1 + "|001002|P2=10/30 ,20030105,90";
        QCOMPARE(Balances(), saved);

        QVERIFY(bill.Load("0002"));
        QVERIFY(bill.Changing());
        QCOMPARE(cells.Cells(icQty, 1), QStringLiteral("10.00"));
        bill.TakeCell(icQty, 1, "12");
        QCOMPARE(cells.Cells(icAmount, 1), QStringLiteral("24.00"));
        QCOMPARE(bill.Save(), int(osSaved));
        QVERIFY(!bill.Changing());
        // The old posting is taken back before the new one counts: 5 + 12 = 17 and 10 + 24 = 34.
        // Adding the changed line on top of the old one would give 27/54.
        saved[0] = "yhj 01|" + a1 + "|001001=17/34";
        if (batches)
            saved[2] = "ypc 01|" + a1 + "|001001|P1=17/34 ,,0";
        QCOMPARE(Balances(), saved);
        // The changed lines replace the stored ones; appending them would make four.
        QCOMPARE(LineCount("f_djh = '0002'"), 2);

        QVERIFY(bill.Load("0002"));
        bill.DeleteLoaded();
        QVERIFY(!bill.Changing());
        // The earlier list has no entry for 001002, so those goods must drop out of the balances
        // and not stay listed at zero.
        QCOMPARE(Balances(), before);
        QCOMPARE(LineCount("f_djh = '0002'"), 0);
    }

    // Two workstations change one bill: the second one's change and deletion,
    // from the copy it loaded before the first one's change, are refused with
    // nothing changed, and it stays in change mode.
    void changeOfAnOlderCopyIsRefused()
    {
        // Two bills with separate cells on one database play the two workstations.
        TCells firstCells, secondCells;
        TStockGoodsInit first(firstCells), second(secondCells);
        first.SetSettings(false, false);
        second.SetSettings(false, false);
        NewBill(first, "0001", {{"001001", "", "", "5", "2"}});
        QCOMPARE(first.Save(), int(osSaved));
        QVERIFY(first.Load("0001"));
        // The second copy must be loaded before the first one is saved, or it would not be out of
        // date.
        QVERIFY(second.Load("0001"));
        first.TakeCell(icQty, 1, "6");
        QCOMPARE(first.Save(), int(osSaved));
        // Taken after the first change, so the comparison at the end covers both the refused save
        // and the refused deletion.
        const QStringList changed = PostingFixture::Snapshot();
        second.TakeCell(icQty, 1, "7");
        QCOMPARE(second.Save(), int(osBillGone));
        QVERIFY(second.Changing());
        QVERIFY(!second.DeleteLoaded());
        QVERIFY(second.Changing());
        QCOMPARE(PostingFixture::Snapshot(), changed);
    }

    // A number another bill holds is refused with nothing written; in change
    // mode the refusal keeps the loaded bill to be replaced, so saving it
    // under its own number afterwards does not post it twice. A failed save
    // rolls everything back and also stays in change mode.
    void refusedAndFailedSaves()
    {
        TCells cells;
        TStockGoodsInit bill(cells);
        bill.SetSettings(false, false);
        NewBill(bill, "0001", {{"001001", "", "", "5", "2"}});
        QCOMPARE(bill.Save(), int(osSaved));
        NewBill(bill, "0002", {{"001002", "", "", "10", "3"}});
        QCOMPARE(bill.Save(), int(osSaved));
        const QStringList saved = PostingFixture::Snapshot();

        NewBill(bill, "0001", {{"001002", "", "", "1", "1"}});
        QCOMPARE(bill.Save(), int(osNumberExists));
        QCOMPARE(PostingFixture::Snapshot(), saved);

        QVERIFY(bill.Load("0002"));
        // Only the number is altered. The bill still has to remember that it was loaded as 0002,
        // which the save further down depends on.
        bill.billNo = "0001";
        QCOMPARE(bill.Save(), int(osNumberExists));
        QVERIFY(bill.Changing());
        QCOMPARE(PostingFixture::Snapshot(), saved);

        bill.billNo = "0002";
        bill.TakeCell(icQty, 1, "12");
        // Writes to the totals table now fail, so the save breaks in the posting and its bill
        // lines must be rolled back with it.
        PostingFixture::FailWritesTo("clyhj", false);
        QCOMPARE(bill.Save(), int(osFailed));
        // The failure is lifted here so that the same bill can be saved again below.
        PostingFixture::StopFailing("clyhj");
        QVERIFY(bill.Changing());
        QCOMPARE(PostingFixture::Snapshot(), saved);

        // Saved again without a reload: the cells and the change mode have survived both refusals.
        // The result is 12 × 3 = 36 for 001002; had the old 10 stayed posted, it would be 22/66.
        QCOMPARE(bill.Save(), int(osSaved));
        QCOMPARE(Balances(), QStringList({"yhj 01||001001=5/10", "yhj 01||001002=12/36"}));
        QCOMPARE(LineCount(), 2);
    }

    // The proposed number: none without a counter (which is created empty) or
    // with an empty one; the single-user edition numbers on from the highest
    // stored number, compared as a number; the network edition from the
    // counter. A saved new bill goes to the counter and proposes the next.
    void numbering_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("counter"); // "-": no counter
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("proposed"); // empty: the operator types one
        QTest::newRow("no counter") << 0 << "-" << QStringList{"0007"} << "";
        QTest::newRow("empty counter") << 0 << "" << QStringList{"0007"} << "";
        // The leading zeros are kept: 0007 leads to 0008.
        QTest::newRow("single user") << 0 << "1" << QStringList{"0007", "0003"} << "0008";
        // Compared as text, 999 would rank above 1000 and the proposal would be 1000, a number
        // already in use.
        QTest::newRow("as numbers") << 0 << "1" << QStringList{"999", "1000", "99"} << "1001";
        QTest::newRow("999") << 0 << "1" << QStringList{"999"} << "1000";
        QTest::newRow("single user, no bill") << 0 << "1" << QStringList{} << "";
        // The stored 0050 plays no part here; the counter's 0009 alone leads to 0010.
        QTest::newRow("network") << 1 << "0009" << QStringList{"0050"} << "0010";
    }
    void numbering()
    {
        QFETCH(int, edition);
        QFETCH(QString, counter);
        QFETCH(QStringList, stored);
        QFETCH(QString, proposed);
        g_iEdition = edition;
        // A missing counter and an empty one are separate cases, so the value is removed first and
        // then written only where the row has one.
        Registry::DeleteValue(TStockGoodsInit::kCounterKey, TStockGoodsInit::kCounterName);
        if (counter != u"-")
            Registry::WriteString(TStockGoodsInit::kCounterKey, TStockGoodsInit::kCounterName, counter);
        // Inserted directly and not through Save, which would move the counter.
        for (const QString &n : stored)
            ExecSql(QStringLiteral("INSERT INTO %1 (f_djh, f_dnxh, f_cshrq, f_ckbm, f_cwbm, f_clbm) "
                                   "VALUES (?, 1, '20030101', '01', '', '001001')")
                        .arg(CurTable("clkccsh")),
                    {n});
        TCells cells;
        TStockGoodsInit bill(cells);
        // The return value tells whether there is a proposal; without one billNo stays empty.
        QCOMPARE(bill.ProposeBillNo(), !proposed.isEmpty());
        QCOMPARE(bill.billNo, proposed);
        QVERIFY(Registry::ValueExists(TStockGoodsInit::kCounterKey, TStockGoodsInit::kCounterName));

        // None of the data rows stores 0009, so this save is not refused as a duplicate.
        NewBill(bill, "0009", {{"001001", "", "", "1", "1"}});
        QCOMPARE(bill.Save(), int(osSaved));
        // The number after a save follows the one just saved and not the highest stored: the row
        // holding 1000 expects 0010 as well.
        QCOMPARE(bill.billNo, QStringLiteral("0010"));
        // The counter keeps the last number used, not the next one.
        QCOMPARE(Registry::ReadString(TStockGoodsInit::kCounterKey, TStockGoodsInit::kCounterName),
                 QStringLiteral("0009"));
        // The edition is a global that outlives this test, so it is put back for the tests that
        // follow.
        g_iEdition = 0;
    }

    // An operator bound to a store room has it on every new bill.
    void boundOperatorKeepsStoreRoom()
    {
        g_sOperatorCode = QStringLiteral("101");
        TCells cells;
        TStockGoodsInit bill(cells);
        bill.ReadBoundStoreRoom();
        QVERIFY(bill.IsBound());
        QCOMPARE(bill.StoreCode(), QStringLiteral("01"));
        bill.billNo = "1";
        bill.SetDate(QDate(2003, 1, 2));
        // SetStoreRoom is not called anywhere in this test; the store room comes from the operator
        // alone.
        FillLine(bill, 1, {"001001", "", "", "1", "1"});
        QCOMPARE(bill.Save(), int(osSaved));
        bill.Clear();
        QCOMPARE(bill.StoreName(), QStringLiteral("一号库"));
        // Neither number nor date is entered for the second bill, so what the first save and Clear
        // leave behind must be enough to save it.
        FillLine(bill, 1, {"001002", "", "", "1", "1"});
        QCOMPARE(bill.Save(), int(osSaved));
        QCOMPARE(LineCount("f_ckbm = '01' AND f_zdrbm = '101'"), 2);
    }

    // Taking the editor's text into a cell of a row holding quantity 5 and
    // price 3 (amount 15), or into an empty row.
    void takeCell_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after"); // quantity|price|amount|production date
        QTest::addColumn<bool>("taken");
        // The column the cursor is sent to; -1 means that no column is asked for.
        QTest::addColumn<int>("goTo");
        QTest::addColumn<bool>("message");
        QTest::newRow("quantity") << true << int(icQty) << "4" << "4.00|3.00|12.00|" << true << -1 << false;
        // A zero empties the quantity cell but leaves the old amount of 15 standing, and the total
        // below still counts it.
        QTest::newRow("quantity 0") << true << int(icQty) << "0" << "|3.00|15.00|" << true << -1 << false;
        // Text that is not a number leaves the old quantity in place and raises no message.
        QTest::newRow("no number") << true << int(icQty) << "1.2.3" << "5.00|3.00|15.00|" << true << -1 << false;
        QTest::newRow("price") << true << int(icPrice) << "2.5" << "5.00|2.50|12.50|" << true << -1 << false;
        // The price is written, yet it counts as not taken and the cursor is sent to the missing
        // quantity.
        QTest::newRow("price first") << false << int(icPrice) << "2" << "|2.00||" << false << int(icQty) << false;
        // The sign goes to the quantity and the price stays positive: 5 becomes -5, and the price
        // is -10 / -5 = 2.
        QTest::newRow("amount turns the quantity") << true << int(icAmount) << "-10" << "-5.00|2.00|-10.00|" << true << -1 << false;
        QTest::newRow("amount as it is") << true << int(icAmount) << "15" << "5.00|3.00|15.00|" << true << -1 << false;
        // Without a quantity no price can be worked out, so the amount is dropped and the quantity
        // asked for.
        QTest::newRow("amount first") << false << int(icAmount) << "10" << "|||" << false << int(icQty) << false;
        // A point anywhere is enough here: the text is kept as typed, not brought into the form
        // 2003.01.01.
        QTest::newRow("date with a point") << true << int(icProdDate) << "2003.0101" << "5.00|3.00|15.00|2003.0101" << true << -1 << false;
        QTest::newRow("date without") << true << int(icProdDate) << "20030101" << "5.00|3.00|15.00|" << false << -1 << true;
    }
    void takeCell()
    {
        QFETCH(bool, filled);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(bool, taken);
        QFETCH(int, goTo);
        QFETCH(bool, message);
        TCells cells;
        TStockGoodsInit bill(cells);
        if (filled) {
            bill.TakeCell(icQty, 1, "5");
            bill.TakeCell(icPrice, 1, "3");
        }
        const TStockGoodsInit::TTake take = bill.TakeCell(col, 1, text);
        QCOMPARE(QStringList({cells.Cells(icQty, 1), cells.Cells(icPrice, 1), cells.Cells(icAmount, 1),
                              cells.Cells(icProdDate, 1)})
                     .join(u'|'),
                 after);
        QCOMPARE(take.taken, taken);
        QCOMPARE(take.goToColumn, goTo);
        QCOMPARE(!take.message.isEmpty(), message);
        // The bill has a single row, so its total must equal that row's amount, or 0.00 where the
        // amount is empty.
        QCOMPARE(bill.AmountTotal(), cells.Cells(icAmount, 1).isEmpty() ? "0.00" : cells.Cells(icAmount, 1));
    }

    // Where Enter and the arrows go under position management (P) and batch
    // accounting (B); -1 is the next row.
    void routes_data()
    {
        QTest::addColumn<bool>("positions");
        QTest::addColumn<bool>("batches");
        // Columns as the grid counts them: 0 goods name, 2 unit, 3 position, 4 batch, 6 production
        // date, 7 shelf life, 8 quantity, 9 price, 10 amount. The targets stand in the order of
        // the starting columns.
        QTest::addColumn<QString>("enter"); // from columns 0, 2, 3, 4, 7, 10
        QTest::addColumn<QString>("left");  // from columns 4, 6, 8, 9
        QTest::addColumn<QString>("right"); // from columns 2, 3, 4, 10
        // With both settings off, Enter goes from the goods name straight to the quantity, 0 to 8,
        // and Left from the quantity goes back to 2. Right on the amount stays at 10, where Enter
        // moves on to the next row.
        QTest::newRow("-") << false << false << "8 8 8 6 8 -1" << "2 4 2 8" << "8 8 6 10";
        QTest::newRow("P") << true << false << "3 3 8 6 8 -1" << "3 4 3 8" << "3 8 6 10";
        QTest::newRow("B") << false << true << "4 4 4 6 8 -1" << "2 4 7 8" << "4 4 6 10";
        // Enter stops at the position and then at the batch: 0 to 3, 3 to 4, 4 to 6. Left from the
        // quantity leads to the shelf life, 8 to 7.
        QTest::newRow("PB") << true << true << "3 3 4 6 8 -1" << "3 4 7 8" << "3 4 6 10";
    }
    void routes()
    {
        QFETCH(bool, positions);
        QFETCH(bool, batches);
        QFETCH(QString, enter);
        QFETCH(QString, left);
        QFETCH(QString, right);
        TCells cells;
        TStockGoodsInit bill(cells);
        bill.SetSettings(positions, batches);
        // Takes the route as a member pointer, so one loop serves all three directions. The
        // starting columns passed in must match the order of the expected strings.
        auto run = [&](std::initializer_list<int> from, int (TStockGoodsInit::*route)(int) const) {
            QStringList to;
            for (int f : from)
                to << QString::number((bill.*route)(f));
            return to.join(u' ');
        };
        QCOMPARE(run({0, 2, 3, 4, 7, 10}, &TStockGoodsInit::EnterColumn), enter);
        QCOMPARE(run({4, 6, 8, 9}, &TStockGoodsInit::LeftColumn), left);
        QCOMPARE(run({2, 3, 4, 10}, &TStockGoodsInit::RightColumn), right);
    }

    // The checks before saving, each with its message.
    void checks_data()
    {
        QTest::addColumn<bool>("positions");
        QTest::addColumn<bool>("batches");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<bool>("store");
        QTest::addColumn<QStringList>("lines"); // goods|position|batch|production date|qty|price
        QTest::addColumn<QString>("message");
        // These lines differ in the production date only. They are duplicates in the first two
        // rows below as well, which shows that a missing number and a missing store room are
        // reported before a repeated line.
        const QStringList two{"001001|A1|P1|2003.01.01|1|1", "001001|A1|P1|2003.02.01|1|1"};
        // A number made up of a blank counts as missing.
        QTest::newRow("no number") << false << false << " " << true << two << "没有输入单据号，请输入！";
        QTest::newRow("no store room") << false << false << "1" << false << two << "没有选择仓库，请选择！";
        QTest::newRow("no line") << false << false << "1" << true << QStringList{} << "没有选择货物，请选择！";
        QTest::newRow("same batch, other date") << false << true << "1" << true << two << "存在重复的输入，请检查！";
        QTest::newRow("other batch") << false << true << "1" << true
                                     << QStringList{"001001|A1|P1||1|1", "001001|A1|P2||1|1"} << "";
        // With batch accounting off, the batch does not tell two lines apart, so P1 and P2
        // collide.
        QTest::newRow("batches off") << false << false << "1" << true
                                     << QStringList{"001001|A1|P1||1|1", "001001|A1|P2||1|1"}
                                     << "存在重复的输入，请检查！";
        QTest::newRow("other position") << true << false << "1" << true
                                        << QStringList{"001001|A1|||1|1", "001001|B1|||1|1"} << "";
        QTest::newRow("no price") << false << false << "1" << true << QStringList{"001001||||1|"}
                                  << "有数据没有填写完整，请检查！";
        // The position is required only under position management; the row before lacks one too
        // but is refused for its price.
        QTest::newRow("no position") << true << false << "1" << true << QStringList{"001001||||1|1"}
                                     << "有数据没有填写完整，请检查！";
    }
    void checks()
    {
        QFETCH(bool, positions);
        QFETCH(bool, batches);
        QFETCH(QString, billNo);
        QFETCH(bool, store);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TCells cells;
        TStockGoodsInit bill(cells);
        bill.SetSettings(positions, batches);
        bill.billNo = billNo;
        if (store)
            bill.SetStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
        int row = 1;
        for (const QString &l : lines) {
            // Empty parts are kept by split, so a line such as 001001||||1| still gives six fields
            // and the indexes below hold.
            const QStringList f = l.split(u'|');
            bill.SetGoods(row, Goods(f[0]));
            bill.SetPosition(row, f[1]);
            bill.TakeCell(icBatch, row, f[2]);
            bill.TakeCell(icProdDate, row, f[3]);
            bill.TakeCell(icQty, row, f[4]);
            bill.TakeCell(icPrice, row, f[5]);
            ++row;
        }
        // CheckBeforeSave needs this argument for its result; the test compares the message alone.
        TStockGoodsInit::TFocus focus;
        QCOMPARE(bill.CheckBeforeSave(focus), message);
    }

    // Loading for change shows the live lines with their names, dates and
    // maker; goods gone from the archive keep their line under their code, a
    // line flagged deleted is not part of the bill.
    void loadForChange()
    {
        // The placeholders are, in order, the line number, the goods code, the shelf life and the
        // deletion flag. The other columns are the same for all three lines.
        const QString insert = QStringLiteral(
            "INSERT INTO %1 (f_djh, f_dnxh, f_cshrq, f_ckbm, f_cwbm, f_clbm, f_jldw, f_pc, f_sl, f_bzsl, "
            "f_dj, f_je, f_rkrq, f_scrq, f_bzq, f_zdrbm, f_scbz) "
            "VALUES ('A7', ?, '20030103', '02', '', ?, '个', 'P9', 4, 4, 2.5, 10, '', '20021201', ?, '201', ?)")
                                   .arg(CurTable("clkccsh"));
        ExecSql(insert, {1, "001002", 30, "0"});
        ExecSql(insert, {2, "001001", 0, "1"});
        ExecSql(insert, {3, "009999", 0, "0"});
        TCells cells;
        TStockGoodsInit bill(cells);
        bill.SetSettings(false, true);
        // A number not on file fails without entering change mode, so the bill can still go on to
        // load A7.
        QVERIFY(!bill.Load("A8"));
        QVERIFY(!bill.Changing());
        QVERIFY(bill.Load("A7"));
        QCOMPARE(bill.StoreName(), QStringLiteral("二号库"));
        QCOMPARE(bill.BillDate(), QStringLiteral("20030103"));
        QCOMPARE(bill.makerName, QStringLiteral("王五"));
        QCOMPARE(bill.LineCount(), 2);
        QStringList row1, row2;
        for (int col = 0; col < icColumnCount; ++col) {
            row1 << cells.Cells(col, 1);
            row2 << cells.Cells(col, 2);
        }
        // The stored 20021201 comes back with points, the form TakeCell accepts, so an untouched
        // date can be saved again.
        QCOMPARE(row1, QStringList({"螺母", "M6", "个", "", "P9", "", "2002.12.01", "30", "4.00", "2.50",
                                    "10.00", "001002"}));
        QCOMPARE(row2.at(icGoodsName), QStringLiteral("009999"));
        // Two live lines of 4 each; counting the flagged one would give 12.00.
        QCOMPARE(bill.QtyTotal(), QStringLiteral("8.00"));
    }
};

PELLAM_DB_TEST(tst_StockGoodsInit)
#include "tst_StockGoodsInit.moc"
