// The stock-out, transfer and profit/loss browsers: one family on the
// browser base, each run through the same cases.
#include "BillSamples.h"
#include "BrowserFixture.h"
#include "BusyHold.h"
#include "PostingFixture.h"
#include "ShownText.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "fun_DatabaseFailure.h"

#include "dmd_inputDataModule.h"
#include "frm_OutputBillSearch.h"
#include "frm_indecreasesearch.h"
#include "frm_movebillsearch.h"
#include "fun_BillBrowsers.h"
#include "fun_Public.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "gui_BillBrowserWindows.h"
#include "gui_CallBillQueryForm.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

using namespace BillSamples;
using BrowserFixture::LastShown;
using BrowserFixture::Totals;

namespace {

// The values index kWords and kTables, so a new kind goes into all three at the same place, and
// into the switches of SaveSample and ShownBrowser.
enum TKind
{
    kOut,
    kMove,
    kSy,
};

// The word of each kind as the browser's messages use it. These are UTF-8 bytes, so they go
// through fromUtf8 in Word and not through fromLatin1 as the table names do.
const char *const kWords[] = {"出库单", "移库单", "损溢单"};
// Base names of the line tables; CurTable or PeriodTable must turn one into the table of a given
// period before it is queried.
const char *const kTables[] = {"clck", "clyk", "clsy"};

QString Word(int kind)
{
    return QString::fromUtf8(kWords[kind]);
}

// A bill of two lines of store room `store`: 5 of 001001 at 2 (10) and 2 of
// 001002 at 3 (6). A transfer moves them to store room 02; the profit/loss
// bill gains the first and loses the second (stored negative).
void SaveSample(int kind, const QString &billNo, const QString &date,
                const QString &store = QStringLiteral("01"), double firstPrice = 2)
{
    // Read by the transfer and profit/loss branches only. OutBill takes a shorter line, so the
    // stock-out branch repeats the same figures, and a change to one set has to be made in the
    // other.
    const TLineSpec specs[] = {{"001001", "", "", 5, 5, firstPrice, 5 * firstPrice, 0, 0, "", 0},
                               {"001002", "", "", 2, 2, 3, 6, 0, 0, "", 0}};
    int result = 0;
    switch (kind) {
    case kOut: {
        ToutStoreRecords lines =
            OutBill(billNo, date,
                    {{"001001", "", "", 5, 5, firstPrice, 5 * firstPrice},
                     {"001002", "", "", 2, 2, 3, 6}});
        // OutBill is not given a store room, so it is written over each line before the save.
        for (int i = 0; i < lines.Count(); ++i)
            lines.Items(i).StoreCode = store;
        result = SaveOutStoreBill(lines, false, QString());
        break;
    }
    case kMove: {
        TmoveStoreRecords lines;
        for (const TLineSpec &s : specs) {
            TmoveStoreRecord &r = lines.Add();
            FillLine(r, billNo, date, QStringLiteral("调拨"), s);
            r.StoreCode = store;
            r.InStoreCode = QStringLiteral("02");
        }
        result = SaveMoveBill(lines, false, QString());
        break;
    }
    case kSy: {
        TsyStoreRecords lines;
        for (const TLineSpec &s : specs) {
            TsyStoreRecord &r = lines.Add();
            FillLine(r, billNo, date, QStringLiteral("盘点"), s);
            r.StoreCode = store;
            r.TypeCode = 1;
        }
        // The second line becomes the loss: quantity 2 turns into -2 and amount 6 into -6, while
        // the price stays 3. kindsShowTheirFields relies on these signs.
        TsyStoreRecord &loss = lines.Items(1);
        loss.Qty = -loss.Qty;
        loss.StandardQty = -loss.StandardQty;
        loss.Amount = -loss.Amount;
        result = SaveInDecreaseBill(lines, false, QString());
        break;
    }
    }
    // The saves return -1 for success. A failing QCOMPARE leaves only this helper: the test is
    // marked failed, but the calling slot runs on without the bill.
    QCOMPARE(result, -1);
}

// Returns the common base window, so that the cases can drive every kind through the same members.
// The default branch stands for kSy and also gives the compiler a return on each path.
std::unique_ptr<TBillBrowserWindow> ShownBrowser(int kind, const TWindowArgs &args = {})
{
    switch (kind) {
    case kOut:
        return BrowserFixture::ShownBrowser<Tfrmoutputbillsearch>(args);
    case kMove:
        return BrowserFixture::ShownBrowser<Tfrmmovebillsearch>(args);
    default:
        return BrowserFixture::ShownBrowser<Tfrmindecreasesearch>(args);
    }
}

// Counts lines, not bills, so one deleted sample bill gives 2. The default period is read at each
// call and follows g_sCurPeriod when a test opens the next period; ask for a closed period by
// name.
int DeletedLines(int kind, const QString &period = g_sCurPeriod)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_scbz = '1'")
                           .arg(PeriodTable(period, QString::fromLatin1(kTables[kind]))))
        .toInt();
}

// Shared by the _data slots that need nothing but the kind. The column is an int because QFETCH
// must name exactly the type of the column, hence the casts of the enum values.
void AddKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("stock-out") << int(kOut);
    QTest::newRow("transfer") << int(kMove);
    QTest::newRow("profit/loss") << int(kSy);
}

} // namespace

// Qt Test runs init and cleanup around each data row, not just around each slot, so every row
// saves its bills under the same numbers again and depends on nothing an earlier row left.
class tst_BillBrowsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        BrowserFixture::Prepare();
        // The samples issue and move materials that were never received, so their saves count on
        // negative stock being allowed.
        g_bAllowNegativeStock = true;
    }
    void cleanup()
    {
        BrowserFixture::Finish();
        // The flag is a global and outlives this object, so it is put back for whatever runs next
        // in the process.
        g_bAllowNegativeStock = false;
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // The browser opens on the last bill of the current period; the four
    // keys walk the bills and say so at either end.
    void keysWalkTheBills_data() { AddKinds(); }
    // The bills are saved as 0001, 0003, 0002, so opening on 0003 shows that the browser does not
    // simply take the bill saved last. Dates and numbers rise together here, so the case does not
    // tell those two orders apart.
    void keysWalkTheBills()
    {
        QFETCH(int, kind);
        SaveSample(kind, "0001", "20030110");
        SaveSample(kind, "0003", "20030120");
        SaveSample(kind, "0002", "20030115");
        auto w = ShownBrowser(kind);
        QCOMPARE(w->labDjh->text(), QStringLiteral("0003"));
        // Cells takes the column first, then the row; row 0 is the heading, so the bill's first
        // line is row 1.
        QCOMPARE(w->sgdinput->Cells(0, 1), QStringLiteral("螺丝"));
        QVERIFY(Prompt::Shown().isEmpty());
        // The steps form one walk: each starts at the bill the step before it left, so they cannot
        // be reordered or dropped singly. From 0003, PageUp gives 0002, Home 0001, a second Home
        // stays there with a message, and the last two go back to 0003.
        const struct
        {
            Qt::Key key;
            const char *shown;
            const char *message; // %1 the bill's word
        } steps[] = {
            {Qt::Key_End, "0003", "已是最末号%1!"}, {Qt::Key_PageDown, "0003", "已是最末号%1!"},
            {Qt::Key_PageUp, "0002", ""},           {Qt::Key_Home, "0001", ""},
            {Qt::Key_Home, "0001", "已是首号%1!"},  {Qt::Key_PageUp, "0001", "已是最首号%1!"},
            {Qt::Key_PageDown, "0002", ""},         {Qt::Key_End, "0003", ""},
        };
        for (const auto &s : steps) {
            // Without this an earlier key's message would still be the last one shown, and the
            // steps that expect silence would fail.
            Prompt::ClearShown();
            QTest::keyClick(w->sgdinput, s.key);
            QCOMPARE(w->labDjh->text(), QString::fromLatin1(s.shown));
            QCOMPARE(LastShown(), QString::fromUtf8(s.message).arg(Word(kind)));
        }
    }

    // Deleting asks first; then the bill's postings are taken back out, its
    // lines stay marked deleted and the bill before it is shown.
    void deleteRestoresTheTotals_data() { AddKinds(); }
    void deleteRestoresTheTotals()
    {
        QFETCH(int, kind);
        SaveSample(kind, "0001", "20030110");
        SaveSample(kind, "0002", "20030115");
        // Taken with two bills saved and the third still to come, so it is the state that deleting
        // 0003 must bring back.
        const QStringList before = Totals();
        SaveSample(kind, "0003", "20030120");
        // Makes sure that 0003 changed the totals at all; otherwise finding them equal to the
        // earlier ones after the deletion would prove nothing.
        QVERIFY(Totals() != before);

        auto w = ShownBrowser(kind);
        // The answer has to be queued before the key, because the question is asked and answered
        // while the key press is still being handled.
        Prompt::QueueAnswer(Prompt::Answer::No);
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(LastShown(), QStringLiteral("确认要删除第 0003 号%1吗?").arg(Word(kind)));
        QCOMPARE(DeletedLines(kind), 0);

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(Totals(), before);
        // Both lines of 0003 carry the flag and are still in the table. As 0003 was the last bill,
        // the browser falls back to 0002.
        QCOMPARE(DeletedLines(kind), 2);
        QCOMPARE(w->labDjh->text(), QStringLiteral("0002"));
    }

    // A deletion that waits for another workstation's locks (a long merge)
    // until the database gives up is rolled back and tells the operator to
    // repeat it in the box an entry window's save shows for it, never in the
    // driver's words; repeated, it deletes the bill. Behind the bill's lines
    // held (the server: SELECT ... FOR UPDATE; the desktop file: its write
    // lock) and behind another process's hold on the whole table.
    void deletionEndedForWaitingTellsToRepeat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("otherProcess");
        // Three kinds by two sorts of hold make six rows. The tag is put together with addRow
        // because both parts vary.
        for (int kind : {kOut, kMove, kSy})
            for (bool other : {false, true})
                QTest::addRow("%s, %s", kTables[kind], other ? "another process" : "its lines")
                    << kind << other;
    }
    void deletionEndedForWaitingTellsToRepeat()
    {
        QFETCH(int, kind);
        QFETCH(bool, otherProcess);
        SaveSample(kind, "0001", "20030110");
        // Two snapshots are needed: this one, without 0002, is the goal of the repeated deletion,
        // and the next one, with 0002 posted, is what the failed deletion must leave untouched.
        const QStringList before = Totals();
        SaveSample(kind, "0002", "20030115");
        const QStringList saved = Totals();
        auto w = ShownBrowser(kind);
        {
            // Only one of the two is filled in per row. Both live in this inner block so that the
            // hold is gone before the deletion is repeated below; moved outside it, the second
            // attempt would run into the same locks.
            std::unique_ptr<PostingFixture::THeldLines> lines;
            std::unique_ptr<BusyHold::THold> table;
            if (otherProcess) {
                table = std::make_unique<BusyHold::THold>(CurTable(QString::fromLatin1(kTables[kind])));
                // If the other process never got its hold, the deletion would go through at once
                // and the case would test nothing.
                QVERIFY(table->Held());
            } else {
                lines = std::make_unique<PostingFixture::THeldLines>(QString::fromLatin1(kTables[kind]),
                                                                     QStringLiteral("0002"));
            }
            Prompt::ClearShown();
            // The operator says yes here, so what stops this deletion is the hold and not the
            // answer.
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
            // Released by hand so that a failing release is reported; held lines simply end with
            // the block.
            if (table)
                QVERIFY(table->Release());
            const QString fault = BusyHold::BusyBoxFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // The attempt must leave no half-done work: the totals still include 0002, neither of its
        // lines is flagged, and the browser still shows it, so the operator can press the key
        // again.
        QCOMPARE(Totals(), saved);
        QCOMPARE(DeletedLines(kind), 0);
        QCOMPARE(w->labDjh->text(), QStringLiteral("0002"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(Totals(), before);
        QCOMPARE(DeletedLines(kind), 2);
    }

    // A find moves the browser to the period that holds the number; a bill
    // of a closed period cannot be deleted.
    void findSwitchesPeriod_data() { AddKinds(); }
    void findSwitchesPeriod()
    {
        QFETCH(int, kind);
        SaveSample(kind, "0001", "20030110");
        SaveSample(kind, "0002", "20030115");
        // From here the two bills lie in a period already carried over and the new one has none,
        // which is why the browser opens with a notice and an empty bill number.
        BrowserFixture::OpenNextPeriod(QStringLiteral("200302"), QStringLiteral("20030201"));
        SetTestNow(QDateTime(QDate(2003, 2, 10), QTime(9, 0)));
        auto w = ShownBrowser(kind);
        QCOMPARE(LastShown(),
                 QStringLiteral("本期中没有%1!\n如需查询，请查询其它期的%1").arg(Word(kind)));
        QCOMPARE(w->labDjh->text(), QString());

        TBillBrowser &b = w->Browser();
        // Find is called on the browser object itself, without the search dialog. An empty notice
        // means that the bill was found.
        QVERIFY(b.Find("20030101", "20030228", "0001").IsEmpty());
        QCOMPARE(b.Period(), QStringLiteral("200301"));
        // The step starts from the bill just found and stays in its period, so it reaches 0002 of
        // 200301 although the current period is a later one.
        w->RunCommand(TBillBrowserWindow::cmNext);
        QCOMPARE(w->labDjh->text(), QStringLiteral("0002"));

        Prompt::ClearShown();
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(LastShown(), QStringLiteral("该期已结转过，不能删除该单号"));
        // The period is named because the default, the current period, would look in a table that
        // never held these bills and give 0 whatever happened.
        QCOMPARE(DeletedLines(kind, QStringLiteral("200301")), 0);
    }

    // One find rule: the number's live lines in a period the range touches
    // (also one lying wholly inside it), dated within the range, of the
    // operator's store rooms.
    void findRule_data()
    {
        // The rows search the bills findRule saves: A1 on 20030110 and again on 20030306, B1 on
        // 20030215, C1 on 20030305, all in store room 01. An empty operatorStore sets no limit.
        QTest::addColumn<QString>("operatorStore");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("period"); // empty: not found
        QTest::addColumn<QString>("message");
        const QString outOfRange = QStringLiteral("此单据在该日期范围内不存在!");
        // Neither end of the range falls in February, so a rule that looked only at the periods
        // holding the first and last day would miss B1.
        QTest::newRow("a period wholly inside the range") << ""
                                                          << "20030101"
                                                          << "20030331"
                                                          << "B1"
                                                          << "200302"
                                                          << "";
        // January is touched by the range, but its A1 is dated the 10th, before the 15th. The
        // search must go on instead of stopping at the first matching number, and finds the A1 of
        // March.
        QTest::newRow("an earlier period's bill dated before the range is passed over")
            << ""
            << "20030115"
            << "20030331"
            << "A1"
            << "200303"
            << "";
        // The range now ends in February, so the A1 of March is out of reach and the one of
        // January is still too early.
        QTest::newRow("dated before the range in every period") << ""
                                                                << "20030115"
                                                                << "20030228"
                                                                << "A1"
                                                                << "" << outOfRange;
        QTest::newRow("not in the touched periods") << ""
                                                    << "20030101"
                                                    << "20030131"
                                                    << "C1"
                                                    << "" << outOfRange;
        QTest::newRow("another store room's bill") << "02"
                                                   << "20030101"
                                                   << "20030331"
                                                   << "B1"
                                                   << "" << outOfRange;
        QTest::newRow("the operator's store room") << "01"
                                                   << "20030101"
                                                   << "20030331"
                                                   << "B1"
                                                   << "200302"
                                                   << "";
        // No period is touched at all, which gives a different message from a range that touches
        // periods but not the bill.
        QTest::newRow("a range before every period") << ""
                                                     << "20020101"
                                                     << "20021231"
                                                     << "A1"
                                                     << ""
                                                     << "该单据不存在";
    }
    void findRule()
    {
        QFETCH(QString, operatorStore);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, billNo);
        QFETCH(QString, period);
        QFETCH(QString, message);
        SaveSample(kOut, "A1", "20030110");
        BrowserFixture::OpenNextPeriod(QStringLiteral("200302"), QStringLiteral("20030201"));
        SaveSample(kOut, "B1", "20030215");
        BrowserFixture::OpenNextPeriod(QStringLiteral("200303"), QStringLiteral("20030301"));
        SaveSample(kOut, "C1", "20030305");
        // The number A1 is used a second time, which works because each period has its own tables.
        SaveSample(kOut, "A1", "20030306");
        ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES "
                               "('009', '保管员', '', ?)")
                    .arg(CurTable("czyda")),
                {operatorStore});
        // Set after the bills are saved and before the browser opens, so that only the search runs
        // as the operator with the store room under test.
        g_sOperatorCode = QStringLiteral("009");
        SetTestNow(QDateTime(QDate(2003, 3, 10), QTime(9, 0)));

        // The rule is tried on the browser object alone, without a window, and for the stock-out
        // kind only.
        TBillBrowser b(OutStoreBrowserKind());
        b.Open();
        const TBrowserNotice notice = b.Find(begin, end, billNo);
        QCOMPARE(notice.text, message);
        // For a bill not found the message is the whole result; there is no period or number to
        // compare.
        if (period.isEmpty())
            return;
        QCOMPARE(b.Period(), period);
        QCOMPARE(b.ShownBillNo(), billNo);
    }

    // What each kind shows of its bill: the transfer both store rooms, the
    // profit/loss bill its type, each line's direction and positive figures.
    void kindsShowTheirFields()
    {
        SaveSample(kMove, "M1", "20030110");
        auto move = ShownBrowser(kMove);
        QCOMPARE(move->fields.at(0)->text(), QStringLiteral("一号库"));
        QCOMPARE(move->fields.at(1)->text(), QStringLiteral("二号库"));
        QCOMPARE(move->labzdr->text(), SelectValue(QStringLiteral("SELECT f_czymc FROM %1 WHERE "
                                                                  "f_czybm = '000'")
                                                       .arg(CurTable("czyda")))
                                           .toString());
        QCOMPARE(move->edtbz->text(), QStringLiteral("调拨"));

        SaveSample(kSy, "S1", "20030110");
        auto sy = ShownBrowser(kSy);
        QCOMPARE(sy->fields.at(0)->text(), QStringLiteral("一号库"));
        // Type code 1, as SaveSample sets it, is shown by its name.
        QCOMPARE(sy->fields.at(1)->text(), QStringLiteral("进货损溢"));
        QCOMPARE(sy->sgdinput->Cells(5, 1), QStringLiteral("溢余"));
        QCOMPARE(sy->sgdinput->Cells(5, 2), QStringLiteral("损耗"));
        // The line is stored as -2 and -6 but shown as 2 and 6; the direction in column 5 tells
        // that it is a loss.
        QCOMPARE(sy->sgdinput->Cells(6, 2), FormatByPrecision(pkQuantity, 2));
        QCOMPARE(sy->sgdinput->Cells(8, 2), FormatByPrecision(pkAmount, 6));
        // The totals add the figures as shown: 5 + 2 = 7 and 10 + 6 = 16. Adding the stored signs
        // would give 3 and 4.
        QCOMPARE(sy->labslhj->text(), FormatByPrecision(pkQuantity, 7));
        QCOMPARE(sy->labjehj->text(), FormatByPrecision(pkAmount, 16));
    }

    // The print grids come from the kind's builder; the money totals are
    // summed at each line's own rate, and a stock-out's batch dates are
    // those of the bill's own period.
    void printGridsOfTheShownBill()
    {
        ReceiveStock(); // 001001 at A1 in batch P1, made 20030101, 30 days
        QCOMPARE(SaveOutStoreBill(
                     OutBill("C1", "20030115",
                             {{"001001", "A1", "P1", 5, 5, 2, 10}, {"001002", "", "", 2, 2, 3, 6}}),
                     false, QString()),
                 -1);
        // The bill now belongs to a closed period, so the batch dates checked below have to come
        // from January and not from the current period.
        BrowserFixture::OpenNextPeriod(QStringLiteral("200302"), QStringLiteral("20030201"));
        TBillBrowser b(OutStoreBrowserKind());
        b.Open();
        QVERIFY(b.Find("20030101", "20030228", "C1").IsEmpty());
        const TBillPrintGrids grids = b.PrintGrids();
        QCOMPARE(grids.head.rows, 23);
        QCOMPARE(grids.head.Cell(0, 0), QStringLiteral("C1"));
        // 10 at 13% and 6 at 17%.
        QCOMPARE(grids.head.Cell(0, 17),
                 QStringLiteral("价税总计：") + FormatByPrecision(pkAmount, 18.32));
        // Net is 10 + 6 = 16. With tax the lines are 11.30 and 7.02, the 18.32 above; one rate for
        // the whole bill would give 18.08 or 18.72 instead.
        QCOMPARE(grids.head.Cell(0, 18),
                 QStringLiteral("去税总计：") + FormatByPrecision(pkAmount, 16));
        // 1.30 + 1.02 = 2.32, which is also the difference between the two totals above.
        QCOMPARE(grids.head.Cell(0, 19),
                 QStringLiteral("税金总计：") + FormatByPrecision(pkAmount, 2.32));
        QCOMPARE(grids.lines.cols, 20);
        QCOMPARE(grids.lines.Cell(16, 0), QStringLiteral("2003.01.01"));
        QCOMPARE(grids.lines.Cell(17, 0), QStringLiteral("30"));
    }

    // A short date range far behind the period's last bills: thousands of
    // later lines lie between the range and the end in number order, and the
    // steps still find the range's own bills, deleted lines and other store
    // rooms left out.
    void narrowRangeFarFromTheEnd()
    {
        {
            // One transaction and one prepared statement serve all 2600 rows; committing each row
            // by itself would be far slower. The block closes before the browsing begins.
            TTransaction t;
            QSqlQuery &q = PrepareSql(
                QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_sl, f_bzsl, f_dj, f_cb, f_scbz) VALUES (?, 'D', "
                               "'001001', 0, ?, 1, ?, '', 1, 1, 2, 2, ?)")
                    .arg(PeriodTable(g_sCurPeriod, QStringLiteral("clck"))));
            // Bills 1 to 10 are dated the 1st and the other 2590 the 20th. Number 8 lies in store
            // room 02 and number 10 is flagged deleted, so the last live bill of the 1st is 0009.
            for (int i = 1; i <= 2600; ++i) {
                q.bindValue(0, i <= 10 ? QStringLiteral("20030101") : QStringLiteral("20030120"));
                // Bill numbers are text: padded to four digits, 0010 sorts after 0009, while a
                // plain 10 would sort before 9.
                q.bindValue(1, QString::number(i).rightJustified(4, u'0'));
                q.bindValue(2, i == 8 ? QStringLiteral("02") : QStringLiteral("01"));
                q.bindValue(3, i == 10 ? QStringLiteral("1") : QStringLiteral("0"));
                ExecPrepared(q);
            }
            t.Commit();
        }
        // An empty store means any store room, and an empty found means that no bill is left in
        // that direction. From 0007 in store room 01 the next is 0009, as 0008 belongs to 02; from
        // 0009 in store room 02 the prior one is 0008.
        const struct
        {
            TBillNoSeek seek;
            const char *current, *lower, *upper, *store, *found;
        } cases[] = {
            {bsLast, "", "20030101", "20030101", "", "0009"},
            {bsFirst, "", "20030101", "20030101", "", "0001"},
            {bsNext, "0009", "20030101", "20030101", "", ""},
            {bsNext, "0005", "20030101", "20030101", "", "0006"},
            {bsPrior, "0005", "20030101", "20030101", "", "0004"},
            {bsLast, "", "20030101", "20030101", "01", "0009"},
            {bsNext, "0007", "20030101", "20030101", "01", "0009"},
            {bsPrior, "0009", "20030101", "20030101", "02", "0008"},
            {bsLast, "", "20030102", "20030119", "", ""},
            {bsLast, "", "20030101", "20030131", "", "2600"},
            {bsFirst, "", "20030101", "20030131", "", "0001"},
        };
        for (const auto &c : cases)
            QCOMPARE(NavigateBillNo(c.seek, g_sCurPeriod, QStringLiteral("clck"),
                                    QStringLiteral("f_ckrq"), QLatin1String(c.current),
                                    QLatin1String(c.lower), QLatin1String(c.upper),
                                    QLatin1String(c.store)),
                     QLatin1String(c.found));
    }

    // A bill of wide figures shows them whole, in the grid and in the
    // totals under it.
    void wideFiguresShowWhole_data() { AddKinds(); }
    void wideFiguresShowWhole()
    {
        QFETCH(int, kind);
        // Only the first line is wide: 5 at 123456789.12 make 617283945.60, and the second line's
        // 6 brings the total to 617283951.60.
        SaveSample(kind, "W1", "20030110", QStringLiteral("01"), 123456789.12);
        auto w = ShownBrowser(kind);
        // Widths are judged on a window that is really on screen, since its layout is not settled
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QString fault = BrowserFixture::WideFigureFault(*w, FormatByPrecision(pkPrice, 123456789.12));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A drill-down browser on a profit/loss bill answers only preview, print
    // and exit; it is not the menu's browser.
    void drillDownAnswersOnlyItsThreeCommands()
    {
        SaveSample(kSy, "S1", "20030110");
        // A second bill gives End and PageDown somewhere to go; with S1 alone, staying on it would
        // prove nothing.
        SaveSample(kSy, "S2", "20030112");
        RegisterBillBrowserWindows();
        OpenBillQueryByTitle(QStringLiteral("损溢单查询"), QStringLiteral("200301"),
                             QStringLiteral("S1"));
        auto *w = BrowserFixture::DrillDownBrowser<Tfrmindecreasesearch>();
        QVERIFY(w);
        // Takes over the window, so it is deleted even when a failing check leaves the slot early.
        std::unique_ptr<QWidget> owner(w);
        QVERIFY(!FormVariable(QStringLiteral("Tfrmindecreasesearch")));
        QCOMPARE(w->labDjh->text(), QStringLiteral("S1"));
        QCOMPARE(BrowserFixture::VisibleCommands(*w), (QStringList{"预览", "打印", "退出"}));
        // The window is made active first, so that a key without effect is one the browser ignores
        // and not one that never reached it.
        QVERIFY(BrowserFixture::Activate(*w));
        for (const auto key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home})
            QTest::keyClick(w->sgdinput, key);
        // No answer is queued for Ctrl+D: the key must not even ask, which the empty list of
        // prompts below confirms.
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QTest::keyClick(w->sgdinput, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w->labDjh->text(), QStringLiteral("S1"));
        QVERIFY(Prompt::Shown().isEmpty());
        QVERIFY(DialogRunner::Shown().isEmpty());
        QCOMPARE(DeletedLines(kSy), 0);
        // Escape is the key of the exit command, the one of the three that is tried here.
        QTest::keyClick(w->sgdinput, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }
};

PELLAM_DB_TEST(tst_BillBrowsers)
#include "tst_BillBrowsers.moc"
