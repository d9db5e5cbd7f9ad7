// The opening-stock window driven as an operator drives it: keys in the
// header and the grid, save, change, delete, print and import.
#include "BusyHold.h"
#include "StockGoodsInitFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "XlsxFixture.h"
#include "../platform/PdfText.h"

#include "frm_ImportCondition.h"
#include "frm_StockGoodsInit.h"
#include "gui_Print.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"
#include "gui_ExcelImport.h"
#include "gui_Print.h"
#include "gui_TitleGrids.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace StockGoodsInitFixture;

namespace {

QStringList Texts()
{
    QStringList texts;
    for (const Prompt::TShown &s : Prompt::Shown())
        texts << s.text;
    return texts;
}

void Type(QWidget *w, const QString &text)
{
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class tst_StockGoodsInitWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A shown window with bill 0001 of one line (001001, 10 at 2.5) typed in.
    std::unique_ptr<TfrmStockGoodsInit> TypedBill()
    {
        auto w = std::make_unique<TfrmStockGoodsInit>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        Type(w->edtDjh, "0001");
        Type(w->edtCkmc, "02");
        Type(w->edtCELLS, "001001");
        Type(w->edtCELLS, "10");
        Type(w->edtCELLS, "2.5");
        return w;
    }

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
    }
    void cleanup() { DialogRunner::SetScripted(false); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // First opening without a counter asks for a number; the keys then take
    // the store room, the goods by code, quantity and price (the amount
    // follows) and Ctrl+S saves: the next number is proposed in a cleared
    // window, and a second window proposes it too.
    void enterAndSave()
    {
        auto w = TypedBill();
        QVERIFY(w);
        QCOMPARE(Texts(), QStringList{"请输入单据号！"});
        QCOMPARE(w->Bill().StoreCode(), QStringLiteral("02"));
        QCOMPARE(w->sgdinput->Cells(icGoodsName, 1), QStringLiteral("螺丝"));
        QCOMPARE(w->sgdinput->Cells(icAmount, 1), QStringLiteral("25.00"));
        QCOMPARE(w->CurrentCol(), int(icAmount));
        QCOMPARE(w->labjesum->text(), QStringLiteral("25.00"));
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
        QCOMPARE(w->CurrentRow(), 2);
        QCOMPARE(w->CurrentCol(), int(icGoodsName));

        QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Texts(), QStringList{"请输入单据号！"});
        QCOMPARE(LineCount("f_djh = '0001' AND f_ckbm = '02' AND f_je = 25"), 1);
        QCOMPARE(Balances(), QStringList{"yhj 02||001001=10/25"});
        QCOMPARE(w->edtDjh->text(), QStringLiteral("0002"));
        QCOMPARE(w->sgdinput->Cells(icGoodsName, 1), QString());
        QCOMPARE(w->edtCkmc->text(), QString());
        QCOMPARE(w->labslsum->text(), QStringLiteral("0.00"));
        w->close();

        TfrmStockGoodsInit again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.edtDjh->text(), QStringLiteral("0002"));
        again.close();
    }

    // "修改" loads a bill by its number; the change is saved in its place;
    // "删单" takes it out again after the question.
    void changeAndDelete()
    {
        auto w = TypedBill();
        QVERIFY(w);
        w->btnsave->trigger();
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("0001"));
            d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        // Ctrl+U from the cell editor.
        QTest::keyClick(w->edtCELLS, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(w->btnDeleteBill->isEnabled());
        QCOMPARE(w->edtCkmc->text(), QStringLiteral("二号库"));
        QCOMPARE(w->sgdinput->Cells(icQty, 1), QStringLiteral("10.00"));
        w->SetCurrentCell(icQty, 1);
        w->edtCELLS->selectAll();
        Type(w->edtCELLS, "12");
        w->btnsave->trigger();
        QCOMPARE(Balances(), QStringList{"yhj 02||001001=12/30"});
        QVERIFY(!w->btnDeleteBill->isEnabled());

        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("0001"));
            d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        w->btnUpdate->trigger();
        // Another workstation changed the price meanwhile: the deletion is
        // refused and the window shows the bill as it stands.
        ExecSql(QStringLiteral("UPDATE %1 SET f_dj = 3.5").arg(CurTable(QStringLiteral("clkccsh"))));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->btnDeleteBill->trigger();
        QCOMPARE(Texts().last(), QStringLiteral("此单据已被其他工作站删除或修改，请重新调出"));
        QCOMPARE(w->sgdinput->Cells(icPrice, 1), QStringLiteral("3.50"));
        QCOMPARE(LineCount(), 1);
        QVERIFY(w->btnDeleteBill->isEnabled());
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->btnDeleteBill->trigger();
        QCOMPARE(Texts().last(), QStringLiteral("确定要删除单据号为0001的单据吗？"));
        QCOMPARE(Balances(), QStringList());
        QCOMPARE(LineCount(), 0);
        QVERIFY(!w->btnDeleteBill->isEnabled());
        w->close();
    }

    // A cell the arrow keys reach shows its value selected: a figure typed
    // there replaces it, as in the bill grids. F2 or a click edits the value
    // where it stands, the arrows then moving within the text.
    void typingReplacesAReachedCell()
    {
        auto w = TypedBill();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w->edtCELLS, Qt::Key_Left);
        QCOMPARE(w->CurrentCol(), int(icPrice));
        QCOMPARE(w->edtCELLS->selectedText(), QStringLiteral("2.50"));
        Type(w->edtCELLS, "123456789.12");
        QCOMPARE(w->CurrentCol(), int(icAmount));
        QTest::keyClick(w->edtCELLS, Qt::Key_Left);
        QCOMPARE(w->edtCELLS->selectedText(), QStringLiteral("123456789.12"));
        QTest::keyClicks(w->edtCELLS, "7");
        QCOMPARE(w->edtCELLS->text(), QStringLiteral("7"));
        QCOMPARE(w->sgdinput->Cells(icAmount, 1), QStringLiteral("70.00"));
        // A typed value is walked through first; a whole one is left at once.
        QTest::keyClick(w->edtCELLS, Qt::Key_Left);
        QCOMPARE(w->CurrentCol(), int(icPrice));
        QTest::keyClick(w->edtCELLS, Qt::Key_Left);
        QCOMPARE(w->CurrentCol(), int(icQty));
        QCOMPARE(w->edtCELLS->selectedText(), QStringLiteral("10.00"));
        QTest::keyClicks(w->edtCELLS, "5");
        QCOMPARE(w->sgdinput->Cells(icAmount, 1), QStringLiteral("35.00"));

        // F2: on from the end of the value; Left moves within it.
        QTest::keyClick(w->edtCELLS, Qt::Key_Right);
        QCOMPARE(w->CurrentCol(), int(icPrice));
        const QString price = w->edtCELLS->text();
        QTest::keyClick(w->edtCELLS, Qt::Key_F2);
        QTest::keyClicks(w->edtCELLS, "5");
        QCOMPARE(w->edtCELLS->text(), price + u'5');
        QTest::keyClick(w->edtCELLS, Qt::Key_Left);
        QCOMPARE(w->CurrentCol(), int(icPrice));

        // A click on a cell edits it in place too.
        const QRect qty = w->sgdinput->CellRect(icQty, 1);
        QTest::mouseClick(w->sgdinput->viewport(), Qt::LeftButton, {},
                          qty.center() - w->sgdinput->viewport()->pos());
        QCOMPARE(w->CurrentCol(), int(icQty));
        const QString quantity = w->edtCELLS->text();
        QTest::keyClicks(w->edtCELLS, "1");
        QCOMPARE(w->edtCELLS->text(), quantity + u'1');
        w->close();
    }

    // Behind another workstation's hold on the opening lines (the server:
    // the table locked whole; the desktop file: its write lock) a new bill's
    // save, a change's save and a deletion are told in the one busy box,
    // never in the driver's words; nothing is written, the window keeps the
    // bill as typed, and the hold gone, the same command goes through.
    void actionsBehindAHoldAreToldBusy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("edit") << "edit";
        QTest::newRow("deletion") << "delete";
    }
    void actionsBehindAHoldAreToldBusy()
    {
        QFETCH(QString, action);
        auto w = TypedBill();
        QVERIFY(w);
        if (action != u"save") {
            w->btnsave->trigger();
            DialogRunner::QueueScript([](QDialog &d) {
                d.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("0001"));
                d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            });
            w->btnUpdate->trigger();
            QCOMPARE(w->sgdinput->Cells(icQty, 1), QStringLiteral("10.00"));
        }
        if (action == u"edit") {
            w->SetCurrentCell(icQty, 1);
            w->edtCELLS->selectAll();
            Type(w->edtCELLS, "12");
        }
        const QStringList balances = Balances();
        const int lines = LineCount();
        {
            BusyHold::THold hold(CurTable(QStringLiteral("clkccsh")));
            QVERIFY(hold.Held());
            Prompt::ClearShown();
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            (action == u"delete" ? w->btnDeleteBill : w->btnsave)->trigger();
            QVERIFY(hold.Release());
            const QString fault = BusyHold::BusyBoxFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(Balances(), balances);
        QCOMPARE(LineCount(), lines);
        QCOMPARE(w->edtDjh->text(), QStringLiteral("0001"));
        QCOMPARE(w->sgdinput->Cells(icQty, 1),
                 action == u"edit" ? QStringLiteral("12.00") : QStringLiteral("10.00"));
        if (action != u"save")
            QVERIFY(w->btnDeleteBill->isEnabled());

        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        (action == u"delete" ? w->btnDeleteBill : w->btnsave)->trigger();
        QCOMPARE(Balances(), action == u"delete" ? QStringList()
                             : action == u"edit" ? QStringList{"yhj 02||001001=12/30"}
                                                 : QStringList{"yhj 02||001001=10/25"});
        w->close();
    }

    // "插行" opens a row at the cursor and keeps the row count; "删行" takes
    // the row out, keeps twelve lines and refreshes the totals.
    void insertAndDeleteRows()
    {
        auto w = TypedBill();
        QVERIFY(w);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
        Type(w->edtCELLS, "001002");
        Type(w->edtCELLS, "1");
        Type(w->edtCELLS, "3");
        const int rows = w->sgdinput->RowCount();
        w->SetCurrentCell(icGoodsName, 1);
        QTest::keyClick(w->edtCELLS, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(w->sgdinput->RowCount(), rows);
        QCOMPARE(w->sgdinput->Cells(icGoodsName, 1), QString());
        QCOMPARE(w->sgdinput->Cells(icGoodsName, 2), QStringLiteral("螺丝"));
        QCOMPARE(w->sgdinput->Cells(icGoodsName, 3), QStringLiteral("螺母"));
        w->SetCurrentCell(icQty, 2);
        QTest::keyClick(w->edtCELLS, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(w->sgdinput->RowCount(), rows);
        QCOMPARE(w->sgdinput->Cells(icGoodsName, 2), QStringLiteral("螺母"));
        QCOMPARE(w->labslsum->text(), QStringLiteral("1.00"));
        QCOMPARE(w->labjesum->text(), QStringLiteral("3.00"));
        QCOMPARE(w->CurrentRow(), 1);
        QCOMPARE(w->CurrentCol(), int(icQty));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->close();
    }

    // The list prints under its titles and footers; closing with lines asks.
    void printAndClose()
    {
        auto w = TypedBill();
        QVERIFY(w);
        const QString pdf = m_dir.filePath(QStringLiteral("init.pdf"));
        w->Print(PrintLayer::TPrintTarget::ToPdf(pdf));
        QString error;
        const QString page = PdfText::Pages(pdf, &error).value(0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char *text : {"库存货物初始化", "仓库：二号库", "单据号：0001", "螺丝", "25.00",
                                 "数量合计：10.00", "金额合计：25.00", "制单人：000"})
            QVERIFY2(page.contains(QString::fromUtf8(text)), text);

        Prompt::QueueAnswer(Prompt::Answer::No);
        QVERIFY(!w->close());
        QCOMPARE(Texts().last(), QStringLiteral("有数据未保存，是否确认退出？"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QVERIFY(w->close());
    }

    // "导入" with the option and file dialogs: the highest number of the
    // sheet in the number field, and the message of success.
    void importCommand()
    {
        const QString path = m_dir.filePath(QStringLiteral("init.xlsx"));
        QVERIFY(XlsxFixture::Write(
            path, XlsxFixture::TRows{{"单据号", "单内序号", "初始化日期", "仓库编码", "仓位编码", "材料编码",
                                      "计量单位", "批次", "数量", "标准数量", "单价", "金额"},
                                     {"9", 1, "20030101", "01", "", "001001", "个", "", 2, 2, 3, 6},
                                     {"10", 1, "20030101", "01", "", "001002", "个", "", 1, 1, 1, 1}}));
        TfrmStockGoodsInit w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DialogRunner::QueueScript([](QDialog &d) {
            dynamic_cast<TfrmImportCondition &>(d).btnOk->click();
        });
        DialogRunner::QueueScript([=](QDialog &d) {
            QCOMPARE(d.objectName(), kImportFileDialogName);
            auto &files = dynamic_cast<QFileDialog &>(d);
            files.selectFile(path);
            static_cast<QDialog &>(files).done(QDialog::Accepted);
        });
        w.btn_dr->trigger();
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
        QCOMPARE(Texts().last(), QStringLiteral("导入Excel成功！"));
        QCOMPARE(w.edtDjh->text(), QStringLiteral("10"));
        QCOMPARE(Balances(), QStringList({"yhj 01||001001=2/6", "yhj 01||001002=1/1"}));
        w.close();
    }
};

PELLAM_TEST(tst_StockGoodsInitWindow)
#include "tst_StockGoodsInitWindow.moc"
