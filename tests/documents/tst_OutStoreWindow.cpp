// The stock-out entry window as an operator drives it by keys, on both
// database kinds (PELLAM_DB_TEST).
#include "EntryWindowDriver.h"
#include "OutStoreFixture.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_OutStoreEntry.h"
#include "frm_SelectSettPiece.h"
#include "frm_outputinstore.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "gui_DialogRunner.h"
#include "gui_LinkList.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace OutStoreFixture;
using E = TOutStoreEntry;

namespace {

struct TWindow : TEntryWindowDriver<Tfrmoutputinstore>
{
    // The header of department D01, store room 01, keeper K1 and the first
    // stock-out type, typed; the editor then stands on row 1, column 0.
    void TypeHeader()
    {
        TypeEnter(Field(E::fldDepartment), "D01");
        TypeEnter(Field(E::fldStoreRoom), "01");
        TypeEnter(Field(E::fldKeeper), "K1");
        Enter(Field(E::fldType)); // empty: the type list
        QVERIFY(w.lstType->isVisible());
        Enter(w.lstType);
        QCOMPARE(Field(E::fldType)->text(), QStringLiteral("出库"));
        QCOMPARE(Cell(), (QPoint{0, 1}));
    }
};

int SavedLines()
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_scbz = '0'")
                           .arg(CurTable(QStringLiteral("clck"))))
        .toInt();
}

} // namespace

class tst_OutStoreWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InstallLinkDropDown();
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
        g_sOperatorCode = QStringLiteral("000");
    }
    void init()
    {
        for (const char *suffix :
             {"clrk", "clck", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QString::fromLatin1(suffix))));
        g_bBatchAccounting = false;
        g_bPositionManagement = false;
        g_bAllowNegativeStock = false;
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
        SetTestNow(QDateTime(QDate(2003, 1, 20), QTime(9, 0)));
    }
    void cleanup()
    {
        DialogRunner::SetScripted(false);
        SetTestNow(QDateTime());
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Stock 5: 6 is refused at the quantity cell; two lines of 3 pass their
    // cells and the save refuses them; a bill of 5 saves. Opened again for
    // editing with the stock now 0, it takes 5 and refuses 6.
    void stockChecksThroughTheWindow()
    {
        Receive("R1", "001001", "", "", 5, 50);
        TWindow t;
        t.TypeHeader();
        t.TypeEnter(t.Editor(), "001001");
        QCOMPARE(t.w.sgdinput->Cells(E::colName, 1), QStringLiteral("螺丝"));
        QCOMPARE(t.Cell(), (QPoint{E::colUnit, 1}));
        t.Enter(t.Editor()); // positions and batches are hidden: on to the quantity
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        QCOMPARE(t.w.labHint->text(), QStringLiteral("库存数量为：5.00"));
        QVERIFY(t.w.labHint->isVisible());

        t.TypeEnter(t.Editor(), "6");
        QCOMPARE(t.LastMessage(), E::kStockRefused);
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("提示"));
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        t.TypeEnter(t.Editor(), "3");
        QCOMPARE(t.w.sgdinput->Cells(E::colPrice, 1), QStringLiteral("10.0000"));
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("30.00"));
        QCOMPARE(t.Cell(), (QPoint{E::colPrice, 1}));
        t.Enter(t.Editor());
        t.Enter(t.Editor());
        QCOMPARE(t.Cell(), (QPoint{E::colName, 2}));
        t.TypeEnter(t.Editor(), "001001");
        t.Enter(t.Editor());
        const int shown = int(Prompt::Shown().size());
        t.TypeEnter(t.Editor(), "3");
        QCOMPARE(int(Prompt::Shown().size()), shown);
        QCOMPARE(t.w.labjehj->text(), QStringLiteral("60.00"));

        t.Save();
        QCOMPARE(t.LastMessage(), E::kNegativeStock);
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        QCOMPARE(SavedLines(), 0);

        // Line 2 deleted and line 1 raised to the whole stock of 5.
        t.w.SetCurrentCell(E::colQty, 2);
        QTest::keyClick(t.Editor(), Qt::Key_D, Qt::ControlModifier);
        t.w.SetCurrentCell(E::colQty, 1);
        t.TypeEnter(t.Editor(), "5");
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("50.00"));
        t.Save();
        QCOMPARE(SavedLines(), 1);
        QCOMPARE(GetStockQty(false, "01", "001001", QString()), 0.0);
        QCOMPARE(t.Field(E::fldBillNo)->text(), QStringLiteral("00000002"));

        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>()->setText(QStringLiteral("00000001"));
            d.accept();
        });
        QTest::keyClick(t.Editor(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(t.w.sgdinput->Cells(E::colQty, 1), QStringLiteral("5.00"));
        QVERIFY(t.Field(E::fldBillNo)->isReadOnly());
        t.w.SetCurrentCell(E::colQty, 1);
        t.TypeEnter(t.Editor(), "6");
        QCOMPARE(t.LastMessage(), E::kStockRefused);
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        Prompt::ClearShown();
        t.TypeEnter(t.Editor(), "5");
        QCOMPARE(t.LastMessage(), QString());
        QCOMPARE(t.Cell(), (QPoint{E::colPrice, 1}));
        // No stock is left to take a cost from: the latest purchase price.
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("50.00"));
        t.Save();
        // The question, and no refusal after it.
        QCOMPARE(t.LastMessage(), QStringLiteral("数据是否正确，存盘否？"));
        QVERIFY(!t.Field(E::fldBillNo)->isReadOnly());
        QCOMPARE(SavedLines(), 1);
        QCOMPARE(GetStockQty(false, "01", "001001", QString()), 0.0);
        QVERIFY2(PostingFixture::TotalsDifferFromBills().isEmpty(),
                 qPrintable(PostingFixture::TotalsDifferFromBills().join('\n')));
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
    }

    // With batch accounting, Enter on an empty batch cell lists the batches
    // in stock; the chosen batch is checked for its shelf life when the
    // editor leaves it.
    void batchListAndExpiry()
    {
        g_bBatchAccounting = true;
        Receive("R1", "001002", "", "P1", 4, 40, "20030101", 10);
        Receive("R2", "001002", "", "P2", 1, 10);
        TWindow t;
        t.TypeHeader();
        t.TypeEnter(t.Editor(), "001002");
        t.Enter(t.Editor());
        QCOMPARE(t.Cell(), (QPoint{E::colBatch, 1}));
        t.Enter(t.Editor());
        QVERIFY(t.w.lbxBatch->isVisible());
        QCOMPARE(t.w.lbxBatch->count(), 2);
        t.Enter(t.w.lbxBatch);
        QVERIFY(!t.w.lbxBatch->isVisible());
        QCOMPARE(t.w.sgdinput->Cells(E::colBatch, 1), QStringLiteral("P1"));
        QCOMPARE(t.LastMessage(), QString());
        t.Enter(t.Editor());
        QCOMPARE(t.LastMessage(), E::kExpired);
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        t.TypeEnter(t.Editor(), "4");
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("40.00"));
    }

    // The kit command needs a store room; a kit of two materials taken twice
    // gives two lines of twice the kit's quantities, priced from the stock.
    void kitLines()
    {
        Receive("R1", "001001", "", "", 10, 50);
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES ('01', '工具包')")
                    .arg(CurTable(QStringLiteral("tcda"))));
        for (const auto &[material, qty] : {std::pair{"001001", 3}, {"001002", 1}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES ('01', ?, ?)")
                        .arg(CurTable(QStringLiteral("tcnr"))),
                    {QLatin1String(material), qty});
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 2.5 WHERE f_clbm = '001002'")
                    .arg(CurTable(QStringLiteral("clda"))));
        TWindow t;
        t.w.RunCommand(TBillEntryWindow::cmKit);
        QCOMPARE(t.LastMessage(), QStringLiteral("仓库不能为空，请先输入仓库名称!"));
        t.TypeHeader();
        DialogRunner::QueueScript([](QDialog &d) {
            auto &kit = dynamic_cast<TSetPieceDialog &>(d);
            kit.edtBm->setText(QStringLiteral("01"));
            kit.spnbmClick();
            kit.EdtNumber->selectAll();
            QTest::keyClicks(kit.EdtNumber, QStringLiteral("2"));
            kit.accept();
        });
        t.w.RunCommand(TBillEntryWindow::cmKit);
        QCOMPARE(t.w.Entry().LineCount(), 2);
        QCOMPARE(t.w.sgdinput->Cells(E::colQty, 1), QStringLiteral("6.00"));
        QCOMPARE(t.w.sgdinput->Cells(E::colPrice, 1), QStringLiteral("5.0000"));
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("30.00"));
        QCOMPARE(t.w.sgdinput->Cells(E::colQty, 2), QStringLiteral("2.00"));
        QCOMPARE(t.w.sgdinput->Cells(E::colPrice, 2), QStringLiteral("2.5000"));
        QCOMPARE(t.w.labjehj->text(), QStringLiteral("35.00"));
    }
};

PELLAM_DB_TEST(tst_OutStoreWindow)
#include "tst_OutStoreWindow.moc"
