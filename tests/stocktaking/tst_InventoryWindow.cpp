// The stocktaking sheet entry window driven by keys: a sheet of three lines
// typed, saved, found in the browser, reopened, changed and deleted.
#include "BusyHold.h"
#include "StocktakingFixture.h"
#include "TestRegistry.h"

#include "cls_InventoryEntry.h"
#include "frm_InventoryBillSearch.h"
#include "frm_InventoryUpdateSel.h"
#include "frm_MaterialInventory.h"
#include "fun_BookStock.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_LinkList.h"
#include "gui_TitleGrids.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace StocktakingFixture;
using E = TInventoryEntry;

namespace {

struct TWindow
{
    TWindow()
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QLineEdit *Field(int field) { return w.FieldEdit(field); }
    QLineEdit *Editor() { return w.edtCELLS; }
    // Replaces the text of an edit as typed, then presses Enter; a lookup
    // list that opens is answered with Enter.
    void TypeEnter(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QMetaObject::invokeMethod(
            &w,
            [this] {
                for (TLinkListWidget *list : w.findChildren<TLinkListWidget *>())
                    if (list->isVisible())
                        QTest::keyClick(list, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Store room 01 and a line of 001001: 4 at 2.5, 10.
    void TypeLine()
    {
        TypeEnter(Field(E::fldStoreRoom), "01");
        TypeEnter(Editor(), "001001");
        TypeEnter(Editor(), QString());
        TypeEnter(Editor(), "4");
        TypeEnter(Editor(), "2.5");
        TypeEnter(Editor(), "10");
    }
    QPoint Cell() const { return {w.CurrentCol(), w.CurrentRow()}; }
    QString Grid(int col, int row) const { return w.sgdinput->Cells(col, row); }
    // Ctrl+S in the active window (a browser may have taken the activation).
    void Save()
    {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Editor()->setFocus();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QTest::keyClick(Editor(), Qt::Key_S, Qt::ControlModifier);
    }

    TfrmMaterialInventory w;
};

QString Stored(const QString &number)
{
    return PostingFixture::Dump(QStringLiteral("SELECT f_dnxh, f_clbm, f_sl, f_dj, f_je, f_pdrq, "
                                               "f_ckbm, f_zdrbm FROM %1 WHERE f_djh = ? AND "
                                               "f_scbz = '0' ORDER BY f_dnxh")
                                    .arg(CurTable(QStringLiteral("clpd"))),
                                {number});
}

} // namespace

class tst_InventoryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallLinkDropDown(); }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Prepare();
        g_bBatchAccounting = false;
        g_bPositionManagement = false;
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
    }
    void cleanup()
    {
        DialogRunner::SetScripted(false);
        SetTestNow(QDateTime());
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void sheetTypedSavedFoundChangedAndDeleted()
    {
        // The book stock of 01: 001001 holds 12 at 32.00, 001002 nothing.
        Post({{"qc", "20030101", "01", "", "001001", "", 16, 42},
              {"sy", "20030110", "01", "", "001001", "", -4, -10},
              {"sy", "20030110", "01", "", "001002", "", 2, 4},
              {"sy", "20030111", "01", "", "001002", "", -2, -4}});
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kToday, QString(), QString()),
                 TBookStockResult::Done);

        TWindow t;
        const QString number = t.Field(E::fldBillNo)->text();
        QVERIFY(!number.isEmpty());
        QCOMPARE(t.w.Entry().BillDate(), kToday);
        t.TypeEnter(t.Field(E::fldStoreRoom), "01");
        QCOMPARE(t.Cell(), (QPoint{E::colName, 1}));

        // Line 1: the snapshot's book price, then counted in boxes of ten.
        t.TypeEnter(t.Editor(), "001001");
        QCOMPARE(t.Cell(), (QPoint{E::colUnit, 1}));
        QCOMPARE(t.Grid(E::colPrice, 1), QStringLiteral("2.6667"));
        QTest::keyClick(t.Editor(), Qt::Key_Space);
        QCOMPARE(t.Grid(E::colUnit, 1), QStringLiteral("箱"));
        QCOMPARE(t.Grid(E::colPrice, 1), QStringLiteral("26.6670"));
        t.TypeEnter(t.Editor(), QString()); // on to the quantity
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        t.TypeEnter(t.Editor(), "3");
        t.TypeEnter(t.Editor(), "26.667");
        QCOMPARE(t.Grid(E::colAmount, 1), QStringLiteral("80.00"));
        t.TypeEnter(t.Editor(), "80.00");
        QCOMPARE(t.Cell(), (QPoint{E::colName, 2}));

        // Line 2: no book price; the price typed.
        t.TypeEnter(t.Editor(), "001002");
        QCOMPARE(t.Grid(E::colPrice, 2), QString());
        t.TypeEnter(t.Editor(), QString());
        t.TypeEnter(t.Editor(), "4");
        t.TypeEnter(t.Editor(), "2.5");
        t.TypeEnter(t.Editor(), "10");
        QCOMPARE(t.Cell(), (QPoint{E::colName, 3}));

        // Line 3: an amount of -20 on a quantity of 4.
        t.TypeEnter(t.Editor(), "002001");
        t.TypeEnter(t.Editor(), QString());
        t.TypeEnter(t.Editor(), "4");
        t.TypeEnter(t.Editor(), QString());
        t.TypeEnter(t.Editor(), "-20");
        QCOMPARE(t.Grid(E::colQty, 3), QStringLiteral("-4.00"));
        QCOMPARE(t.Grid(E::colPrice, 3), QStringLiteral("5.0000"));

        t.Save();
        QCOMPARE(Stored(number), QStringLiteral("1|001001|30|2.66667|80|20030120|01|001;"
                                                "2|001002|4|2.5|10|20030120|01|001;"
                                                "3|002001|-4|5|-20|20030120|01|001"));
        QCOMPARE(t.w.Entry().LineCount(), 0);

        // Found in the browser.
        {
            TfrmInventoryBillSearch browser;
            QCOMPARE(browser.labDjh->text(), number);
            QCOMPARE(browser.sgdinput->Cells(7, 1), QStringLiteral("30.00"));
        }

        // Reopened for editing, line 2 recounted.
        DialogRunner::QueueScript([&](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmInventoryUpdateSel &>(d);
            dialog.edtdjh->setText(number);
            // Enter in the number confirms it.
            QTest::keyClick(dialog.edtdjh, Qt::Key_Return);
            QVERIFY(!dialog.isVisible());
        });
        QTest::keyClick(t.Editor(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(t.w.Entry().LineCount(), 3);
        QCOMPARE(t.Grid(E::colQty, 1), QStringLiteral("30.00"));
        QCOMPARE(t.Grid(E::colUnit, 1), QStringLiteral("个"));
        t.w.SetCurrentCell(E::colQty, 2);
        t.TypeEnter(t.Editor(), "6");
        t.TypeEnter(t.Editor(), "2.5");
        t.TypeEnter(t.Editor(), "15");
        QCOMPARE(t.Grid(E::colQty, 2), QStringLiteral("6.00"));

        t.Save();

        // Line 1, unchanged, keeps its price of more decimals than its cell shows.
        QCOMPARE(Stored(number), QStringLiteral("1|001001|30|2.66667|80|20030120|01|001;"
                                                "2|001002|6|2.5|15|20030120|01|001;"
                                                "3|002001|-4|5|-20|20030120|01|001"));

        // Deleted in the browser.
        TfrmInventoryBillSearch browser;
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        browser.RunCommand(TBillBrowserWindow::cmDelete);
        QCOMPARE(Stored(number), QString());
    }

    void checksBeforeTheSave()
    {
        TWindow t;
        t.Save();
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("你还没有录入数据"));
        t.TypeEnter(t.Field(E::fldStoreRoom), "01");
        t.TypeEnter(t.Editor(), "001001");
        t.TypeEnter(t.Editor(), QString());
        t.TypeEnter(t.Editor(), "4");
        // A price typed without a snapshot price is needed; the amount too.
        t.Save();
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("第1行，第5列没填写"));
    }

    // A line whose position is longer than the bill lines hold (a code of
    // an older position archive) is refused by line and field, not as a
    // failed save; the sheet stays in the window and nothing is stored.
    void widePositionIsRefusedByLineAndField()
    {
        TWindow t;
        const QString number = t.Field(E::fldBillNo)->text();
        t.TypeLine();
        QCOMPARE(t.w.Entry().LineCount(), 1);
        static_cast<E &>(t.w.Entry()).Record(0).PositionCode = QString(13, u'A');
        t.Save();
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("第1行的仓位编码长于12个字符，不能保存"));
        QCOMPARE(Stored(number), QString());
        QCOMPARE(t.w.Entry().LineCount(), 1);
    }

    // The sheet's own totals caption and tool-button hints.
    void totalsCaptionAndHints()
    {
        TWindow t;
        const QString totals = QStringLiteral("合") + QString(20, u' ') + QStringLiteral("计");
        QCOMPARE(t.w.labhj->text(), totals);
        auto hint = [&](const char *button) {
            QAction *a = t.w.findChild<QAction *>(QLatin1String(button));
            return a ? a->toolTip() : QStringLiteral("no button");
        };
        QCOMPARE(hint("btnEdit"), QStringLiteral("Ctrl+C"));
        QCOMPARE(hint("btnPreview"), QStringLiteral("Ctrl+V"));
        QCOMPARE(hint("btnSave"), QStringLiteral("Ctrl+S"));
        QCOMPARE(hint("btnClose"), QStringLiteral("ESC"));
    }

    void hiddenColumnsGiveTheirWidths()
    {
        auto widths = [] {
            TWindow t;
            std::vector<int> w;
            for (int c = 0; c <= E::colAmount; ++c)
                w.push_back(t.w.sgdinput->ColWidths(c));
            return w;
        };
        auto gridWidth = [](const std::vector<int> &w, int upTo) {
            int sum = 0;
            for (int c = 0; c < upTo; ++c)
                sum += w[size_t(c)] >= 0 ? w[size_t(c)] + 1 : 0;
            return sum;
        };
        g_bBatchAccounting = g_bPositionManagement = true;
        const std::vector<int> all = widths();
        g_bBatchAccounting = g_bPositionManagement = false;
        const std::vector<int> hidden = widths();
        const int grid = gridWidth(all, E::colAmount + 1);
        for (const std::vector<int> &w : {all, hidden}) {
            // The grid keeps its width; quantity and price take a third each
            // of what the columns before them leave, the amount the rest.
            QCOMPARE(gridWidth(w, E::colAmount + 1), grid);
            const int rest = grid - gridWidth(w, E::colQty);
            QCOMPARE(w[E::colQty] + 1, rest / 3);
            QCOMPARE(w[E::colPrice], w[E::colQty]);
        }
        // Position and batch go to the name; the batch's dates do not.
        QCOMPARE(hidden[E::colName],
                 all[E::colName] + all[E::colPosition] + 1 + all[E::colBatch] + 1);
        for (int c : {E::colPosition, E::colBatch, E::colProductionDate, E::colShelfLife})
            QCOMPARE(hidden[size_t(c)], -1);
        QVERIFY(hidden[E::colQty] > all[E::colQty]);
    }

    // Behind another workstation's hold on the sheets (the server: the table
    // locked whole; the desktop file: its write lock) a sheet's save, the
    // save of its edit and its deletion in the browser are told in the one
    // busy box, never in the driver's words; nothing is written, the window
    // keeps its lines, and the hold gone, the same command goes through.
    void sheetBehindAHoldIsToldBusy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("edit") << "edit";
        QTest::newRow("deletion") << "delete";
    }
    void sheetBehindAHoldIsToldBusy()
    {
        QFETCH(QString, action);
        TWindow t;
        const QString number = t.Field(E::fldBillNo)->text();
        t.TypeLine();
        if (action != u"save") {
            t.Save();
            QCOMPARE(t.w.Entry().LineCount(), 0);
        }
        if (action == u"edit") {
            DialogRunner::QueueScript([&](QDialog &d) {
                auto &dialog = dynamic_cast<TfrmInventoryUpdateSel &>(d);
                dialog.edtdjh->setText(number);
                dialog.btnOk->click();
            });
            QTest::keyClick(t.Editor(), Qt::Key_E, Qt::ControlModifier);
            QCOMPARE(t.w.Entry().LineCount(), 1);
            t.w.SetCurrentCell(E::colQty, 1);
            t.TypeEnter(t.Editor(), "6");
            t.TypeEnter(t.Editor(), "2.5");
            t.TypeEnter(t.Editor(), "15");
        }
        const QString stored = Stored(number);
        std::unique_ptr<TfrmInventoryBillSearch> browser;
        if (action == u"delete")
            browser = std::make_unique<TfrmInventoryBillSearch>();
        {
            BusyHold::THold hold(CurTable(QStringLiteral("clpd")));
            QVERIFY(hold.Held());
            Prompt::ClearShown();
            if (browser) {
                Prompt::QueueAnswer(Prompt::Answer::Yes);
                browser->RunCommand(TBillBrowserWindow::cmDelete);
            } else {
                t.Save();
            }
            QVERIFY(hold.Release());
            const QString fault = BusyHold::BusyBoxFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(Stored(number), stored);
        if (browser) {
            QCOMPARE(browser->labDjh->text(), number);
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            browser->RunCommand(TBillBrowserWindow::cmDelete);
            QCOMPARE(Stored(number), QString());
            return;
        }
        QCOMPARE(t.w.Entry().LineCount(), 1);
        QCOMPARE(t.Grid(E::colQty, 1), action == u"edit" ? QStringLiteral("6.00") : QStringLiteral("4.00"));
        t.Save();
        QCOMPARE(t.w.Entry().LineCount(), 0);
        QVERIFY(Stored(number) != stored);
    }

    void failedSaveIsOneErrorBoxOnEveryWay()
    {
        TWindow t;
        t.TypeEnter(t.Field(E::fldStoreRoom), "01");
        t.TypeEnter(t.Editor(), "001001");
        t.TypeEnter(t.Editor(), QString());
        t.TypeEnter(t.Editor(), "4");
        t.TypeEnter(t.Editor(), "2.5");
        t.TypeEnter(t.Editor(), "10");
        PostingFixture::FailWritesTo(QStringLiteral("clpd"), false);
        // Previewing or printing saves without the save question, saving
        // asks; the failure is one box on every way, the line stays.
        for (Qt::Key key : {Qt::Key_W, Qt::Key_P, Qt::Key_S}) {
            Prompt::ClearShown();
            if (key == Qt::Key_S)
                Prompt::QueueAnswer(Prompt::Answer::Yes);
            QTest::keyClick(t.Editor(), key, Qt::ControlModifier);
            QCOMPARE(Prompt::Shown().size(), key == Qt::Key_S ? 2 : 1);
            const Prompt::TShown &last = Prompt::Shown().last();
            QVERIFY2(last.text.startsWith(QStringLiteral("保存表时异常")), qPrintable(last.text));
            QCOMPARE(last.title, QStringLiteral("错误"));
            QCOMPARE(int(last.icon), int(Prompt::Icon::Error));
            QCOMPARE(t.w.Entry().LineCount(), 1);
        }
        PostingFixture::StopFailing(QStringLiteral("clpd"));
    }

    void sheetsOwnMessagesAndEditDialog()
    {
        auto shown = [](const QString &text, const QString &title, Prompt::Icon icon) {
            QVERIFY(!Prompt::Shown().isEmpty());
            const Prompt::TShown &last = Prompt::Shown().last();
            QCOMPARE(last.text, text);
            QCOMPARE(last.title, title);
            QCOMPARE(int(last.icon), int(icon));
        };
        TWindow t;
        QTest::keyClick(t.Editor(), Qt::Key_W, Qt::ControlModifier);
        shown("没有数据，无法预览", "提示", Prompt::Icon::Information);
        const QString number = t.Field(E::fldBillNo)->text();
        t.TypeLine();

        // Lines in the window: "修改" refuses, closing asks.
        QTest::keyClick(t.Editor(), Qt::Key_E, Qt::ControlModifier);
        shown("请先保存您已输入的盘点货物", "警告", Prompt::Icon::Warning);
        QVERIFY(DialogRunner::Shown().isEmpty());
        QVERIFY(!t.w.close());
        shown("当前数据未保存，是否确认退出？", "退出？", Prompt::Icon::Question);

        t.Save();
        shown("数据是否正确，保存否？", "提示", Prompt::Icon::Question);
        QCOMPARE(t.w.Entry().LineCount(), 0);

        // A new sheet under the saved number.
        t.Field(E::fldBillNo)->setText(number);
        t.w.Entry().SetBillNo(number);
        t.w.SetCurrentCell(E::colName, 1);
        t.TypeLine();
        t.Save();
        shown("单据号重复，不能保存，请填入其它单据号\n\n如需修改单据请点击\"修改\"按钮进行修改",
              QString(), Prompt::Icon::Information);
        QCOMPARE(Stored(number), QStringLiteral("1|001001|4|2.5|10|20030120|01|001"));
        QCOMPARE(t.w.Entry().LineCount(), 1);
        t.w.Entry().ClearForm();

        // The edit dialog offers the window's number; a number without a
        // sheet, or cancelling, loads nothing.
        for (const QString &asked : {QStringLiteral("X9"), QString()}) {
            Prompt::ClearShown();
            DialogRunner::QueueScript([&](QDialog &d) {
                auto &dialog = dynamic_cast<TfrmInventoryUpdateSel &>(d);
                QCOMPARE(dialog.windowTitle(), QStringLiteral("选择盘点单据号"));
                QCOMPARE(dialog.edtdjh->text(), number);
                if (asked.isEmpty()) {
                    dialog.btnCancel->click();
                } else {
                    dialog.edtdjh->setText(asked);
                    dialog.btnOk->click();
                }
            });
            QTest::keyClick(t.Editor(), Qt::Key_E, Qt::ControlModifier);
            if (asked.isEmpty())
                QVERIFY(Prompt::Shown().isEmpty());
            else
                shown("没有找到此盘点表或权限不够", "信息", Prompt::Icon::Information);
            QCOMPARE(t.w.Entry().LineCount(), 0);
        }
    }

    // The number the sheet window proposes is selected when the box opens:
    // digits typed there replace it, and Enter confirms them.
    void editNumberBoxTypedNumberReplacesTheProposal()
    {
        TfrmInventoryUpdateSel dialog(QStringLiteral("000000020000"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.edtdjh);
        QCOMPARE(dialog.edtdjh->selectedText(), QStringLiteral("000000020000"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("000000020001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.BillNo(), QStringLiteral("000000020001"));
    }
};

PELLAM_DB_TEST(tst_InventoryWindow)
#include "tst_InventoryWindow.moc"
