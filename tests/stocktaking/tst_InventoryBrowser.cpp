// The stocktaking sheet browser, and the drill-down opener on all five
// browsers.
#include "../documents/BillSamples.h"
#include "../documents/BrowserFixture.h"
#include "ShownText.h"
#include "TestRegistry.h"

#include "frm_InventoryBillSearch.h"
#include "fun_Inventory.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "gui_BillBrowserWindows.h"
#include "gui_CallBillQueryForm.h"
#include "gui_StocktakingWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace BillSamples;

namespace {

void SaveSheet(const QString &number, const QString &date, const QString &store,
               const QString &maker = QStringLiteral("000"), double price = 2.5)
{
    TInventoryRecords lines;
    for (const char *material : {"001001", "001002"}) {
        TInventoryRecord &r = lines.Add();
        r.BillNo = number;
        r.BillDate = r.EntryDate = date;
        r.StoreCode = store;
        r.MakerCode = maker;
        r.MaterialCode = QLatin1String(material);
        r.UnitChoice = 1;
        r.Qty = r.StandardQty = 4;
        r.UnitPrice = price;
        r.Amount = 4 * price;
    }
    QCOMPARE(SaveInventory(lines, false, QString()), TInventorySave::Saved);
}

// Picks out of the application's top-level widgets the bill browsers that report themselves as
// drill-down ones. The pointers carry no ownership, and a browser left alive would turn up again
// in the next call.
QList<QWidget *> DrillDownBrowsers()
{
    QList<QWidget *> found;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<TBillBrowserWindow *>(top); b && b->Browser().IsDrillDown())
            found << b;
    return found;
}

} // namespace

class tst_InventoryBrowser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row. The tests and rows
    // save the same bill numbers again, so they count on starting from a database without the
    // earlier bills.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        BrowserFixture::Prepare();
        // Operator 002 belongs to store room 01, the same pair that the refused deletion puts into
        // the operator globals.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES "
                               "('001', '甲', '', ''), ('002', '乙', '', '01')")
                    .arg(CurTable("czyda")));
        RegisterBillBrowserWindows();
        RegisterStocktakingWindows();
    }
    // Runs after each test and data row, also after a failed one, whereas the database is dropped
    // once, after the last test.
    void cleanup() { BrowserFixture::Finish(); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Walks the range from both ends and then deletes its first sheet. Stepping past an end only
    // gives a message; the sheet on show stays.
    void navigatesFindsAndDeletes()
    {
        SaveSheet("P0001", "20030110", "01");
        SaveSheet("P0002", "20030115", "02");
        SaveSheet("P0003", "20030120", "01");
        auto w = BrowserFixture::ShownBrowser<TfrmInventoryBillSearch>();
        QCOMPARE(w->windowTitle(), QStringLiteral("盘点表查询"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0003"));
        // Cells takes the column first and row 0 holds the titles, so this is the name in the
        // first line of the sheet.
        QCOMPARE(w->sgdinput->Cells(0, 1), QStringLiteral("螺丝"));
        // Two lines of 4 at 2.5 give 20.
        QCOMPARE(w->labjehj->text(), FormatByPrecision(pkAmount, 20));
        QTest::keyClick(w->sgdinput, Qt::Key_PageDown);
        QCOMPARE(BrowserFixture::LastShown(), QStringLiteral("已是最末号盘点表!"));
        QTest::keyClick(w->sgdinput, Qt::Key_Home);
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0001"));
        QTest::keyClick(w->sgdinput, Qt::Key_PageUp);
        QCOMPARE(BrowserFixture::LastShown(), QStringLiteral("已是最首号盘点表!"));
        // Operator 002 (store room 01) may not delete operator 000's sheet.
        g_sOperatorCode = QStringLiteral("002");
        g_sOperatorStore = QStringLiteral("01");
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(BrowserFixture::LastShown(), QStringLiteral("你无权对该单据删除"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0001"));
        // Its maker may: the last sheet of the range shows then.
        g_sOperatorCode = QStringLiteral("000");
        g_sOperatorStore.clear();
        // Emptied so that the first message read below is the delete question and not one left
        // from the navigation or the refusal.
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(Prompt::Shown().first().text, QStringLiteral("确认要删除第 P0001 号盘点表吗?"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0003"));
        QVERIFY(LoadBill(StocktakingKind(), g_sCurPeriod, "P0001").empty());
    }

    // A sheet of wide figures shows them whole, in the grid and in the
    // totals under it, as the other browsers do (the sheet's figure columns
    // share the width left, so its figures are wider still).
    void wideFiguresShowWhole()
    {
        // Each line's amount is 4 times the price, 493827156048.48, and the two lines total
        // 987654312096.96, so the totals are put to the test as well as the cells.
        SaveSheet("W1", "20030110", "01", QStringLiteral("000"), 123456789012.12);
        auto w = BrowserFixture::ShownBrowser<TfrmInventoryBillSearch>();
        // The column widths have to be judged in a window that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The helper returns a description of what is cut off, or an empty text; QVERIFY2 prints
        // it when the check fails.
        const QString fault = BrowserFixture::WideFigureFault(*w, FormatByPrecision(pkPrice, 123456789012.12));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The range starts at the earliest live count date (a deleted sheet
    // dated earlier does not count); a failed "单号" brings back the range
    // and sheet before it, so that Home steps from there; the dialog offers
    // the live range afresh; the hints stand as the sheet's.
    void failedFindKeepsTheRange()
    {
        SaveSheet("P0001", "20030105", "01");
        SaveSheet("P0002", "20030110", "01");
        SaveSheet("P0003", "20030120", "01");
        QVERIFY(DeleteInventory(g_sCurPeriod, "P0001"));
        auto w = BrowserFixture::ShownBrowser<TfrmInventoryBillSearch>();
        QCOMPARE(w->Browser().LowerDate(), QStringLiteral("20030110"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0003"));
        QStringList hints;
        // Separators are actions of the toolbar too and would add entries of their own to the
        // list.
        for (QAction *a : w->ToolBar1->actions())
            if (!a->isSeparator())
                hints << a->toolTip();
        QCOMPARE(hints, (QStringList{"Home", "PageUp", "PageDown", "End", "Ctrl+Q", "Ctrl+D",
                                     "Ctrl+V", "Ctrl+P", "ESC"}));

        // Queued before the key press because the dialog runs inside the handling of Ctrl+Q. The
        // range typed, the 11th to the 15th, falls between P0002 on the 10th and P0003 on the
        // 20th, so the search finds no sheet. The dialog shows dates with dots, while the browser
        // keeps them as plain digits.
        DialogRunner::QueueScript([](QDialog &d) {
            QCOMPARE(d.findChild<QLineEdit *>("edtDjrqBegin")->text(), QStringLiteral("2003.01.10"));
            QCOMPARE(d.findChild<QLineEdit *>("edtDjrqEnd")->text(), QStringLiteral("2003.01.31"));
            d.findChild<QLineEdit *>("edtDjrqBegin")->setText(QStringLiteral("2003.01.11"));
            d.findChild<QLineEdit *>("edtDjrqEnd")->setText(QStringLiteral("2003.01.15"));
            d.findChild<QPushButton *>("BitBtn1")->click();
        });
        QTest::keyClick(w->sgdinput, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(BrowserFixture::LastShown(),
                 QStringLiteral("此张单据在你所选定的日期范围内不存在\n\n如需查询，请重新选定日期或单据号"));
        QCOMPARE(w->Browser().LowerDate(), QStringLiteral("20030110"));
        QCOMPARE(w->Browser().UpperDate(), QStringLiteral("20030131"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0003"));
        // Home lands on P0002 because P0001 is deleted; in the empty range just typed there would
        // be no sheet to step to.
        QTest::keyClick(w->sgdinput, Qt::Key_Home);
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0002"));
    }

    // No live sheet: the range starts at the period's first day and the
    // two-line message keeps its empty line. A sheet that cannot be read
    // is said so in the browser's own words.
    void openingWithoutASheetToShow()
    {
        SaveSheet("P0001", "20030105", "01");
        QVERIFY(DeleteInventory(g_sCurPeriod, "P0001"));
        {
            auto w = BrowserFixture::ShownBrowser<TfrmInventoryBillSearch>();
            QCOMPARE(BrowserFixture::LastShown(),
                     QStringLiteral("本期没有盘点表\n\n如需查询，请查询其他期"));
            QCOMPARE(w->Browser().LowerDate(), QStringLiteral("20030101"));
        }
        // With a live sheet in the period the browser has something to load, so the next opening
        // gets as far as reading the sheet.
        SaveSheet("P0002", "20030110", "01");
        // The load reads the batch totals for the production dates.
        const QString batches = CurTable("clypc");
        // Both place markers take the same name, so the table gets an x appended and the load
        // fails on the missing table.
        ExecSql(QStringLiteral("ALTER TABLE %1 RENAME TO %1x").arg(batches));
        Prompt::ClearShown();
        {
            auto w = BrowserFixture::ShownBrowser<TfrmInventoryBillSearch>();
            // The name is put back before the checks, since a failing QCOMPARE leaves the test at
            // once and would skip it.
            ExecSql(QStringLiteral("ALTER TABLE %1x RENAME TO %1").arg(batches));
            QCOMPARE(Prompt::Shown().size(), 1);
            QCOMPARE(Prompt::Shown().first().text, QStringLiteral("取单据时错误或没有找到单据"));
            QCOMPARE(Prompt::Shown().first().title, QStringLiteral("错误"));
            QCOMPARE(w->labDjh->text(), QString());
        }
    }

    void checkBoxShowsACheckedSheet()
    {
        SaveSheet("P0001", "20030110", "01");
        SaveSheet("P0002", "20030115", "01");
        // Only the second line of P0001 is marked, so the box has to be ticked by a mark that is
        // not on the first line.
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1 WHERE f_djh = 'P0001' AND f_dnxh = 2")
                    .arg(CurTable("clpd")));
        auto w = BrowserFixture::ShownBrowser<TfrmInventoryBillSearch>();
        QVERIFY(w->check);
        QCOMPARE(w->check->text(), QStringLiteral("是否已经核对"));
        QVERIFY(!w->check->isEnabled());
        QVERIFY(!w->check->isChecked());
        QTest::keyClick(w->sgdinput, Qt::Key_Home);
        QCOMPARE(w->labDjh->text(), QStringLiteral("P0001"));
        QVERIFY(w->check->isChecked());
        // The operator cannot tick it.
        QTest::mouseClick(w->check, Qt::LeftButton);
        QVERIFY(w->check->isChecked());
        // P0002 has no mark, so the tick must go again when the sheet changes.
        QTest::keyClick(w->sgdinput, Qt::Key_End);
        QVERIFY(!w->check->isChecked());
    }

    // Hidden columns give their width to the name; quantity, price and
    // amount share what is left of the grid's width in thirds.
    void columnsFollowBatchesAndPositions_data()
    {
        // Each row fills the same 740 pixels, counting one pixel of grid line per visible column.
        // Without positions the name grows by 56 + 1, from 150 to 207; without batches by 64 + 1,
        // to 215. The two columns after the batch, 70 and 50 wide, go to the figures instead: 73 +
        // 73 + 74 = 220 becomes 3 * 114 = 342, which is 122 more, the two widths and their lines.
        QTest::addColumn<bool>("batches");
        QTest::addColumn<bool>("positions");
        QTest::addColumn<QList<int>>("widths"); // -1 hidden
        QTest::newRow("both") << true << true
                              << QList<int>{150, 70, 50, 56, 64, 70, 50, 73, 73, 74};
        QTest::newRow("no batches") << false << true
                                    << QList<int>{215, 70, 50, 56, -1, -1, -1, 114, 114, 114};
        QTest::newRow("no positions") << true << false
                                      << QList<int>{207, 70, 50, -1, 64, 70, 50, 73, 73, 74};
        QTest::newRow("neither") << false << false
                                 << QList<int>{272, 70, 50, -1, -1, -1, -1, 114, 114, 114};
    }
    void columnsFollowBatchesAndPositions()
    {
        QFETCH(bool, batches);
        QFETCH(bool, positions);
        QFETCH(QList<int>, widths);
        g_bBatchAccounting = batches;
        g_bPositionManagement = positions;
        TfrmInventoryBillSearch w;
        // The constructor has already laid out the columns, so the switches are reset here, before
        // a failing check could carry them into the next row.
        g_bBatchAccounting = g_bPositionManagement = false;
        TTitleGridColumnList columns(*w.sgdinput);
        QList<int> shown;
        for (int c = 0; c < columns.ColumnCount(); ++c)
            shown << (columns.ColumnVisible(c) ? columns.ColumnWidth(c) : -1);
        QCOMPARE(shown, widths);
    }

    void drillDownOpensEachTitleOnItsBill_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("stock-in") << "入库单查询"
                                  << "I1"
                                  << "Tfrminstorebillsearch";
        QTest::newRow("stock-out") << "领料单查询"
                                   << "O1"
                                   << "Tfrmoutputbillsearch";
        QTest::newRow("transfer") << "移库单查询"
                                  << "M1"
                                  << "Tfrmmovebillsearch";
        QTest::newRow("profit/loss") << "损溢单查询"
                                     << "S1"
                                     << "Tfrmindecreasesearch";
        QTest::newRow("stocktaking") << "盘点表查询"
                                     << "P1"
                                     << "TfrmInventoryBillSearch";
        // O1 is a stored bill, so it is the title alone that keeps a window from opening. An empty
        // class name stands for no window expected.
        QTest::newRow("unknown title") << "出库单查询"
                                       << "O1"
                                       << "";
        // A trailing blank is enough to miss: titles are matched exactly, not trimmed.
        QTest::newRow("title with a blank") << "盘点表查询 "
                                            << "P1"
                                            << "";
    }
    void drillDownOpensEachTitleOnItsBill()
    {
        QFETCH(QString, title);
        QFETCH(QString, number);
        QFETCH(QString, windowClass);
        // A quantity of 5 at 2 makes 10; the stock-in and the profit/loss bill share this line.
        // The stock-in bill is saved first, ahead of the stock-out and the transfer, which take 1
        // each of the same material.
        const TLineSpec spec{"001001", "", "", 5, 5, 2, 10, 0, 2, "", 0};
        QCOMPARE(SaveInStoreBill(InBill("I1", "20030110", "D01", {spec}), false, QString()), -1);
        QCOMPARE(SaveOutStoreBill(OutBill("O1", "20030111", {{"001001", "", "", 1, 1, 2, 2}}),
                                  false, QString()),
                 -1);
        TmoveStoreRecords move;
        FillLine(move.Add(), "M1", "20030112", QString(),
                 {"001001", "", "", 1, 1, 2, 2, 0, 2, "", 0});
        // FillLine is not given the receiving store room, so it is set on the line afterwards.
        move.Items(0).InStoreCode = QStringLiteral("02");
        QCOMPARE(SaveMoveBill(move, false, QString()), -1);
        TsyStoreRecords sy;
        FillLine(sy.Add(), "S1", "20030113", QString(), spec);
        QCOMPARE(SaveInDecreaseBill(sy, false, QString()), -1);
        SaveSheet("P1", "20030114", "01");
        // Every bill is also the later of two, so a browser opened on the
        // period's last bill would show another.
        SaveSheet("P2", "20030115", "01");

        OpenBillQueryByTitle(title, QStringLiteral("200301"), number);
        const QList<QWidget *> opened = DrillDownBrowsers();
        // Takes over the opened windows so that they are destroyed on each way out, including a
        // failed check, and are not found again by the next row.
        std::vector<std::unique_ptr<QWidget>> owners;
        for (QWidget *w : opened)
            owners.emplace_back(w);
        if (windowClass.isEmpty()) {
            QVERIFY(opened.isEmpty());
            return;
        }
        QCOMPARE(opened.size(), 1);
        // The cast holds because the list was filled through qobject_cast to this type.
        auto *w = static_cast<TBillBrowserWindow *>(opened.first());
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), windowClass);
        QCOMPARE(w->Browser().Period(), QStringLiteral("200301"));
        QCOMPARE(w->labDjh->text(), number);
        // A drill-down browser offers preview, print and exit only; the commands to step, find and
        // delete are hidden.
        QCOMPARE(BrowserFixture::VisibleCommands(*w), (QStringList{"预览", "打印", "退出"}));
        // Not the menu's browser.
        QVERIFY(!FormVariable(windowClass));
    }
};

PELLAM_DB_TEST(tst_InventoryBrowser)
#include "tst_InventoryBrowser.moc"
