#include "BillSamples.h"
#include "BrowserFixture.h"
#include "PostingFixture.h"
#include "ShownText.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "frm_inputbillsearch.h"
#include "fun_BillBrowsers.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "gui_BillBrowserWindows.h"
#include "gui_CallBillQueryForm.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace BillSamples;
using BrowserFixture::LastShown;
using BrowserFixture::Totals;

namespace {

// Three stock-in bills of store room 01 in January 2003, of one line each
// on material 001001; the third adds a second line on 001002.
void SaveThreeBills()
{
    QCOMPARE(SaveInStoreBill(InBill("00000001", "20030110", "D01",
                                    {{"001001", "", "", 10, 10, 2, 20, 17, 2, "20030101", 30}}),
                             false, QString()),
             -1);
    QCOMPARE(SaveInStoreBill(InBill("00000002", "20030115", "D01",
                                    {{"001001", "", "", 5, 5, 3, 15, 17, 3, "", 0}}),
                             false, QString()),
             -1);
}

void SaveThirdBill()
{
    QCOMPARE(SaveInStoreBill(InBill("00000003", "20030120", "D02",
                                    {{"001001", "", "", 4, 4, 2.5, 10, 13, 2.5, "20030105", 60},
                                     {"001002", "", "", 2, 2, 7, 14, 17, 7, "", 0}}),
                             false, QString()),
             -1);
}

std::unique_ptr<Tfrminstorebillsearch> ShownBrowser(const TWindowArgs &args = {})
{
    return BrowserFixture::ShownBrowser<Tfrminstorebillsearch>(args);
}

} // namespace

class tst_InStoreBrowser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        BrowserFixture::Prepare();
        SaveThreeBills();
        SaveThirdBill();
    }
    void cleanup() { BrowserFixture::Finish(); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // The browser opens on the last bill; the four keys walk the three
    // bills and say so at either end.
    void keysWalkTheBills()
    {
        auto w = ShownBrowser();
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));
        QCOMPARE(w->fields.at(1)->text(), QStringLiteral("一号库"));
        QCOMPARE(w->sgdinput->Cells(0, 1), QStringLiteral("螺丝"));
        QCOMPARE(w->sgdinput->Cells(8, 1), QStringLiteral("2003.01.05"));
        QCOMPARE(w->labslhj->text(), FormatByPrecision(pkQuantity, 6));
        QCOMPARE(w->labjehj->text(), FormatByPrecision(pkAmount, 24));
        QVERIFY(Prompt::Shown().isEmpty());

        const struct
        {
            Qt::Key key;
            const char *shown;
            const char *message;
        } steps[] = {
            {Qt::Key_End, "00000003", "已是最末号入库单!"},
            {Qt::Key_PageDown, "00000003", "已是最末号入库单!"},
            {Qt::Key_PageUp, "00000002", ""},
            {Qt::Key_Home, "00000001", ""},
            {Qt::Key_Home, "00000001", "已是首号入库单!"},
            {Qt::Key_PageUp, "00000001", "已是最首号入库单!"},
            {Qt::Key_PageDown, "00000002", ""},
            {Qt::Key_End, "00000003", ""},
        };
        for (const auto &s : steps) {
            Prompt::ClearShown();
            QTest::keyClick(w->sgdinput, s.key);
            QCOMPARE(w->labDjh->text(), QString::fromLatin1(s.shown));
            QCOMPARE(LastShown(), QString::fromUtf8(s.message));
        }
        // A bill of one line leaves the second grid row empty.
        QTest::keyClick(w->sgdinput, Qt::Key_Home);
        QCOMPARE(w->sgdinput->Cells(0, 2), QString());
        QCOMPARE(w->sgdinput->RowCount(), 7);
    }

    // Another workstation deleted or changed the shown bill meanwhile: the
    // deletion takes nothing back, says so in the entry windows' box, and
    // the browser shows what is there now.
    void deletingABillGoneOrChangedMeanwhile()
    {
        auto w = ShownBrowser();
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));
        QCOMPARE(SaveInStoreBill(InBill("00000003", "20030120", "D02",
                                        {{"001001", "", "", 4, 4, 31, 124, 13, 31, "", 0}}),
                                 true, QStringLiteral("00000003")),
                 -1);
        const QStringList changed = Totals();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(LastShown(), QStringLiteral("此单据已被其他工作站删除或修改，请重新调出"));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("提示"));
        QCOMPARE(int(Prompt::Shown().last().icon), int(Prompt::Icon::Information));
        QCOMPARE(Totals(), changed);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));
        QCOMPARE(w->sgdinput->Cells(0, 2), QString());
        QCOMPARE(w->labjehj->text(), FormatByPrecision(pkAmount, 124));

        QVERIFY(DeleteInStoreBill(g_sCurPeriod, QStringLiteral("00000003")));
        const QStringList gone = Totals();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(LastShown(), QStringLiteral("此单据已被其他工作站删除或修改，请重新调出"));
        QCOMPARE(Totals(), gone);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000002"));

        // What is shown now is deleted as shown.
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(LastShown(), QStringLiteral("确认要删除第 00000002 号入库单吗?"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000001"));
    }

    // Deleting the shown bill takes its postings back out and shows the
    // bill before it; the lines stay, marked deleted.
    void deleteRestoresTheTotals()
    {
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clrk")));
        for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(t)));
        SaveThreeBills();
        const QStringList before = Totals();
        SaveThirdBill();
        QVERIFY(Totals() != before);

        auto w = ShownBrowser();
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));
        Prompt::QueueAnswer(Prompt::Answer::No);
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(LastShown(), QStringLiteral("确认要删除第 00000003 号入库单吗?"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(Totals(), before);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000002"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_djh = '00000003' "
                                            "AND f_scbz = '1'")
                                 .arg(CurTable("clrk")))
                     .toInt(),
                 2);
    }

    // A deletion that fails on the way leaves the bill and its postings as
    // they were, and says so.
    void failedDeleteChangesNothing()
    {
        const QStringList before = Totals();
        auto w = ShownBrowser();
        PostingFixture::FailWritesTo(QStringLiteral("clrk"), true);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        PostingFixture::StopFailing(QStringLiteral("clrk"));
        QCOMPARE(LastShown(), QStringLiteral("删单时出现错误"));
        QCOMPARE(Totals(), before);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_scbz = '1'")
                                 .arg(CurTable("clrk")))
                     .toInt(),
                 0);
    }

    // The server ends the session in the middle of a deletion: the operator
    // is told the connection was lost, not that the deletion failed; the
    // bill and its postings stay, and the deletion repeated goes through.
    void deleteCutOffByTheServer()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("only a server session can be ended");
        const QStringList before = Totals();
        auto w = ShownBrowser();
        QVERIFY(TestDatabase::EndSessionOnWrite(CurTable("clrk")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QVERIFY(TestDatabase::WriteNormally(CurTable("clrk")));
        QCOMPARE(LastShown(), kConnectionLostText);
        QCOMPARE(Totals(), before);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));

        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(LastShown(), QStringLiteral("确认要删除第 00000003 号入库单吗?"));
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000002"));
        QVERIFY(Totals() != before);
    }

    // A find moves the browser to the period that holds the number; there
    // the bill cannot be deleted. A number dated outside a range of the
    // current period only is refused.
    void findAndTheClosedPeriod()
    {
        BrowserFixture::OpenNextPeriod(QStringLiteral("200302"), QStringLiteral("20030201"));
        auto w = ShownBrowser();
        QCOMPARE(LastShown(), QStringLiteral("本期中没有入库单!\n如需查询，请查询其它期的入库单"));
        QCOMPARE(w->labDjh->text(), QString());
        QCOMPARE(w->Browser().Period(), QStringLiteral("200302"));

        TBillBrowser &b = w->Browser();
        Prompt::ClearShown();
        QCOMPARE(b.Find("20030201", "20030210", "00000002").text,
                 QStringLiteral("此单据在该日期范围内不存在!"));
        QCOMPARE(b.Count(), 0);

        QVERIFY(b.Find("20030110", "20030228", "00000002").IsEmpty());
        QCOMPARE(b.Period(), QStringLiteral("200301"));
        QCOMPARE(b.CurrentBillNo(), QStringLiteral("00000002"));
        // The navigation now runs in the found period and range.
        QVERIFY(b.Next().IsEmpty());
        QCOMPARE(b.CurrentBillNo(), QStringLiteral("00000003"));

        w->RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(LastShown(), QStringLiteral("该期已结转过，不能删除该单号"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM tb200301_clrk WHERE f_scbz = '1'"))
                     .toInt(),
                 0);
    }

    // The search dialog starts from the shown number and range; "返回"
    // changes nothing.
    void findThroughTheDialog()
    {
        auto w = ShownBrowser();
        DialogRunner::QueueScript([](QDialog &d) {
            QCOMPARE(d.findChild<QLineEdit *>("edtBillNo")->text(), QStringLiteral("00000003"));
            QCOMPARE(d.findChild<QLineEdit *>("edtDjrqBegin")->text(), QStringLiteral("2003.01.10"));
            QCOMPARE(d.findChild<QLineEdit *>("edtDjrqEnd")->text(), QStringLiteral("2003.01.31"));
            d.findChild<QLineEdit *>("edtBillNo")->setText(QStringLiteral("00000001"));
            d.findChild<QPushButton *>("BitBtn1")->click();
        });
        QTest::keyClick(w->sgdinput, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000001"));

        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>("edtBillNo")->setText(QStringLiteral("00000002"));
            d.findChild<QPushButton *>("BitBtn2")->click();
        });
        QTest::keyClick(w->sgdinput, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000001"));
    }

    // A drill-down shows the one bill with only 预览, 打印 and 退出; the keys
    // of the hidden commands do nothing, and without the browser's right the
    // bill cannot be deleted in it by any way.
    void drillDownShowsOneBill()
    {
        RegisterBillBrowserWindows();
        OpenBillQueryByTitle(QStringLiteral("入库单查询"), QStringLiteral("200301"),
                             QStringLiteral("00000002"));
        auto *w = BrowserFixture::DrillDownBrowser<Tfrminstorebillsearch>();
        QVERIFY(w);
        // A drill-down is not the launcher's window.
        QVERIFY(!FormVariable(QStringLiteral("Tfrminstorebillsearch")));
        std::unique_ptr<QWidget> owner(w);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000002"));
        QCOMPARE(BrowserFixture::VisibleCommands(*w), (QStringList{"预览", "打印", "退出"}));
        QVERIFY(BrowserFixture::Activate(*w));
        QTest::keyClick(w->sgdinput, Qt::Key_End);
        QTest::keyClick(w->sgdinput, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000002"));
        QVERIFY(Prompt::Shown().isEmpty());

        // An operator without the right of "入库单查询".
        ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES "
                               "('009', '查询员', '', '')")
                    .arg(CurTable("czyda")));
        g_sOperatorCode = QStringLiteral("009");
        TBrowserNotice refusal;
        QVERIFY(!w->Browser().MayDelete(refusal));
        QVERIFY(w->Browser().DeleteShown().IsEmpty());
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_scbz = '1'")
                                 .arg(CurTable("clrk")))
                     .toInt(),
                 0);
        g_sOperatorCode = QStringLiteral("ADMIN");
        QVERIFY(w->Browser().MayDelete(refusal));

        // A later opening from the menu is an ordinary one.
        Tfrminstorebillsearch menu;
        QVERIFY(!menu.Browser().IsDrillDown());
        QCOMPARE(menu.labDjh->text(), QStringLiteral("00000003"));
    }

    // A bill of wide figures shows them whole in the grid and the totals:
    // its columns of figures widen, the frame with them, and the totals stand
    // under them; a narrower bill shows the columns and the frame as before.
    void wideFiguresShowWhole()
    {
        QMdiArea area;
        area.resize(1600, 900);
        auto *w = new Tfrminstorebillsearch(TWindowArgs{});
        QMdiSubWindow *sub = area.addSubWindow(w);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCoreApplication::processEvents();
        const QSize opening = sub->size();
        QList<int> widths;
        for (int c = 0; c < w->sgdinput->ColCount(); ++c)
            widths << w->sgdinput->ColWidths(c);
        QCOMPARE(SaveInStoreBill(
                     InBill("00000004", "20030125", "D01",
                            {{"001001", "", "", 1, 1, 123456789.12, 123456789.12, 17, 0, "", 0},
                             {"001002", "", "", 1, 1, 2329.03, 2329.03, 17, 0, "", 0}}),
                     false, QString()),
                 -1);
        w->RunCommand(TBillBrowserWindow::cmLast);
        QCoreApplication::processEvents();
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000004"));
        QCOMPARE(w->sgdinput->Cells(4, 1), FormatByPrecision(pkPrice, 123456789.12));
        QCOMPARE(w->labjehj->text(), FormatByPrecision(pkAmount, 123459118.15));
        QCOMPARE(ShownText::CutCells(*w->sgdinput), QStringList());
        for (QLabel *total : {w->labslhj, w->labjehj})
            QCOMPARE(ShownText::OfLabel(*total), total->text());
        const int amount = 5;
        QCOMPARE(w->labjehj->mapTo(w, QPoint()).x(),
                 w->sgdinput->viewport()->mapTo(w, QPoint()).x() +
                     w->sgdinput->columnViewportPosition(amount));
        const QRect grid(w->sgdinput->mapTo(sub, QPoint()), w->sgdinput->size());
        QVERIFY2(sub->contentsRect().contains(grid), "the grid stands inside its frame");

        w->RunCommand(TBillBrowserWindow::cmPrior);
        QCoreApplication::processEvents();
        QCOMPARE(w->labDjh->text(), QStringLiteral("00000003"));
        for (int c = 0; c < w->sgdinput->ColCount(); ++c)
            QCOMPARE(w->sgdinput->ColWidths(c), widths.at(c));
        QCOMPARE(sub->size(), opening);
    }

    // The print grids follow the stock-in's print dictionary.
    void printGrids()
    {
        // The supplier's type is stored as its list index.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_gysbm, f_gysmc, f_gyslx, f_jb, f_mj) "
                               "VALUES ('G01', '甲', '2', 1, 1)")
                    .arg(CurTable(QStringLiteral("gysda"))));
        TBillBrowser b(InStoreBrowserKind());
        QCOMPARE(b.PrintRefusal(0).text, QStringLiteral("没有数据，无法预览！"));
        QVERIFY(b.Open().IsEmpty());
        QVERIFY(b.PrintRefusal(1).IsEmpty());
        const TTextGrid head = b.PrintGrids().head;
        QCOMPARE(head.rows, 29);
        QCOMPARE(head.Cell(0, 0), QStringLiteral("00000003"));
        QCOMPARE(head.Cell(0, 3), QStringLiteral("20"));
        QCOMPARE(head.Cell(0, 7), QStringLiteral("D02"));
        QCOMPARE(head.Cell(0, 9), QStringLiteral("01"));
        QCOMPARE(head.Cell(0, 10), QStringLiteral("一号库"));
        QCOMPARE(head.Cell(0, 18), QStringLiteral("去税总计：") + FormatByPrecision(pkAmount, 24));
        // Each line at its own rate: 10 at 13% and 14 at 17%.
        QCOMPARE(head.Cell(0, 17), QStringLiteral("价税总计：") + FormatByPrecision(pkAmount, 27.68));
        QCOMPARE(head.Cell(0, 19), QStringLiteral("税金总计：") + FormatByPrecision(pkAmount, 3.68));
        QCOMPARE(head.Cell(0, 20), QStringLiteral("G01"));
        QCOMPARE(head.Cell(0, 22), QStringLiteral("进口"));
        QCOMPARE(head.Cell(0, 26), QStringLiteral("备注"));
        const TTextGrid lines = b.PrintGrids().lines;
        QCOMPARE(lines.rows, 2);
        QCOMPARE(lines.cols, 19);
        QCOMPARE(lines.Cell(0, 0), QStringLiteral("001001"));
        QCOMPARE(lines.Cell(5, 0), QStringLiteral("螺丝"));
        QCOMPARE(lines.Cell(10, 0), FormatByPrecision(pkAmount, 11.3));
        QCOMPARE(lines.Cell(14, 0), FormatByPrecision(pkAmount, 1.3));
        QCOMPARE(lines.Cell(15, 0), QStringLiteral("20030105"));
        QCOMPARE(lines.Cell(16, 0), QStringLiteral("60"));
        QCOMPARE(lines.Cell(16, 1), QString()); // no shelf life, not "0"
    }
};

PELLAM_DB_TEST(tst_InStoreBrowser)
#include "tst_InStoreBrowser.moc"
