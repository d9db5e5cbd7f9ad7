#include "OutStoreFixture.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "PrintData.h"
#include "cls_OutStoreEntry.h"
#include "fun_Public.h"
#include "fun_inputpublic.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace OutStoreFixture;
using E = TOutStoreEntry;

namespace {

// A new bill of store room 01 for department D01, keeper K1, type 0.
std::unique_ptr<TOutStoreEntry> NewBill()
{
    auto e = std::make_unique<TOutStoreEntry>();
    e->SetInitialDate();
    e->SetBillNo(e->ProposeBillNo());
    e->SetField(E::fldDepartment, "D01", "车间");
    e->SetField(E::fldStoreRoom, "01", "一号库");
    e->SetField(E::fldKeeper, "K1", "张三");
    e->SetField(E::fldType, "0", "出库");
    return e;
}

// A line of the material on the row, with the batch and the quantity typed.
void AddLine(TOutStoreEntry &e, int row, const QString &material, const QString &batch,
             const QString &qty)
{
    QVERIFY(e.SetMaterial(row, Material(material)));
    if (!batch.isEmpty())
        e.SetBatch(row, batch);
    QVERIFY(e.EditCell(E::colQty, row, qty));
}

QString Cells(const TOutStoreEntry &e, int row)
{
    return QStringList{e.Cell(E::colQty, row), e.Cell(E::colPrice, row), e.Cell(E::colAmount, row)}
        .join(u'|');
}

} // namespace

class tst_OutStoreEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
    }
    void init()
    {
        // Each case starts from the stock of its own receipts only.
        for (const char *suffix : {"clrk", "clck", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QString::fromLatin1(suffix))));
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 0").arg(CurTable("clda")));
        g_bBatchAccounting = false;
        g_bPositionManagement = false;
        g_bAllowNegativeStock = false;
        // 5 of 001001 worth 50.
        Receive("R1", "001001", "", "", 5, 50);
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Stock 5: 6 is refused at the cell; two lines of 3 pass their cells and
    // the save refuses them, on the first line's quantity, saving nothing.
    void stockIsCheckedAtTheCellAndAtTheSave()
    {
        auto e = NewBill();
        AddLine(*e, 1, "001001", "", "6");
        QCOMPARE(e->Hint(E::colQty, 1), QStringLiteral("库存数量为：5.00"));
        QCOMPARE(e->CheckQtyCell(1), E::kStockRefused);
        QVERIFY(e->EditCell(E::colQty, 1, "3"));
        QCOMPARE(e->CheckQtyCell(1), QString());
        AddLine(*e, 2, "001001", "", "3");
        QCOMPARE(e->CheckQtyCell(2), QString());
        // One box is 12 base units, at the cell as at the save.
        e->CycleUnit(2);
        QVERIFY(e->EditCell(E::colQty, 2, "1"));
        QCOMPARE(e->CheckQtyCell(2), E::kStockRefused);
        e->CycleUnit(2);
        QVERIFY(e->EditCell(E::colQty, 2, "3"));

        const TEntrySaveResult r = e->Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, E::kNegativeStock);
        QCOMPARE(r.title, QStringLiteral("提示"));
        QCOMPARE(r.row, 1);
        QCOMPARE(r.col, int(E::colQty));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clck"))).toInt(), 0);

        g_bAllowNegativeStock = true;
        QCOMPARE(e->CheckQtyCell(1), QString());
        QVERIFY(e->Save().Ok());
        QCOMPARE(GetStockQty(false, "01", "001001", QString()), -1.0);
    }

    // A saved bill of 5 with the stock now 0: editing it accepts 5 and
    // refuses 6; the edited bill saves and replaces the old posting.
    void editedBillCountsWhatItIssued()
    {
        auto e = NewBill();
        AddLine(*e, 1, "001001", "", "5");
        QCOMPARE(Cells(*e, 1), QStringLiteral("5.00|10.0000|50.00"));
        const QString billNo = e->BillNo();
        QVERIFY(e->Save().Ok());
        QCOMPARE(GetStockQty(false, "01", "001001", QString()), 0.0);

        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 7").arg(CurTable("clda")));
        auto edit = std::make_unique<TOutStoreEntry>();
        QVERIFY(edit->LoadForEdit(billNo));
        QCOMPARE(edit->FieldText(E::fldType), QStringLiteral("出库"));
        QCOMPARE(edit->FieldText(E::fldKeeper), QStringLiteral("张三"));
        QCOMPARE(Cells(*edit, 1), QStringLiteral("5.00|10.0000|50.00"));
        // The bill took the whole stock: it still finds its cost, not the
        // latest purchase price.
        QVERIFY(edit->EditCell(E::colQty, 1, "5"));
        QCOMPARE(Cells(*edit, 1), QStringLiteral("5.00|10.0000|50.00"));
        QCOMPARE(edit->Hint(E::colQty, 1), QStringLiteral("库存数量为：0.00"));
        QVERIFY(edit->EditCell(E::colQty, 1, "6"));
        QCOMPARE(edit->CheckQtyCell(1), E::kStockRefused);
        QCOMPARE(edit->Save().message, E::kNegativeStock);
        QVERIFY(edit->EditCell(E::colQty, 1, "4"));
        QCOMPARE(edit->CheckQtyCell(1), QString());
        QVERIFY(edit->Save().Ok());
        QCOMPARE(GetStockQty(false, "01", "001001", QString()), 1.0);
        QVERIFY2(PostingFixture::TotalsDifferFromBills().isEmpty(),
                 qPrintable(PostingFixture::TotalsDifferFromBills().join('\n')));

        // After the save, a new bill has no credit left.
        edit->BeginNextBill();
        AddLine(*edit, 1, "001001", "", "2");
        QCOMPARE(edit->CheckQtyCell(1), E::kStockRefused);
    }

    // The quantity takes its price from the stock's cost: converted to the
    // entered unit, the whole remaining amount for the whole stock, the latest
    // purchase price without stock. A price typed over it makes the amount,
    // except on a line that takes all that is left.
    void priceAndCostFromTheStock()
    {
        Receive("R2", "001002", "", "", 3, 10);
        ExecSql(QStringLiteral("UPDATE %1 SET f_zhjj = 2.5").arg(CurTable("clda")));
        auto e = NewBill();
        AddLine(*e, 1, "001001", "", "2");
        QCOMPARE(Cells(*e, 1), QStringLiteral("2.00|10.0000|20.00"));
        AddLine(*e, 2, "001002", "", "3");
        QCOMPARE(Cells(*e, 2), QStringLiteral("3.00|3.3333|10.00"));
        QVERIFY(e->EditCell(E::colPrice, 2, "4"));
        QCOMPARE(Cells(*e, 2), QStringLiteral("3.00|4.0000|10.00"));
        QVERIFY(e->EditCell(E::colQty, 2, "2"));
        QVERIFY(e->EditCell(E::colPrice, 2, "4"));
        QCOMPARE(Cells(*e, 2), QStringLiteral("2.00|4.0000|8.00"));
        // A typed amount is the cost.
        QVERIFY(e->EditCell(E::colAmount, 2, "7.5"));
        QCOMPARE(e->Record(1).Amount, 7.5);
        QCOMPARE(e->AmountTotal(), QStringLiteral("27.50"));

        // No stock in another store room: the latest purchase price per box.
        e->SetField(E::fldStoreRoom, "02", "二号库");
        e->CycleUnit(1);
        QVERIFY(e->EditCell(E::colQty, 1, "1"));
        QCOMPARE(Cells(*e, 1), QStringLiteral("1.00|30.0000|30.00"));
    }

    // A typed stock-out type is checked at the save; a cell that does not
    // convert is refused and keeps its text.
    void headerTypeAndBadNumber()
    {
        auto e = NewBill();
        AddLine(*e, 1, "001001", "", "2");
        e->SetField(E::fldType, QString(), "调拨");
        TEntrySaveResult r = e->Save();
        QCOMPARE(r.message, QStringLiteral("出库类型编码和名称为空或不一致"));
        QCOMPARE(r.field, int(E::fldType));
        e->SetField(E::fldType, "2", "借用");
        QVERIFY(!e->EditCell(E::colQty, 1, "2..5"));
        QCOMPARE(e->Cell(E::colQty, 1), QStringLiteral("2..5"));
        QVERIFY(!e->CellValid(E::colQty, 1));
        QCOMPARE(e->Save().status, TEntrySaveResult::LineInvalid);
    }

    void batchesExpiryAndPrint()
    {
        g_bBatchAccounting = true;
        g_bPositionManagement = true;
        Receive("R3", "001002", "A1", "P1", 4, 40, "20030101", 10);
        Receive("R4", "001002", "A1", "P2", 1, 10);
        Receive("R5", "001002", "B1", "P3", 1, 10);
        SetTestNow(QDateTime(QDate(2003, 1, 20), QTime(9, 0)));
        auto e = NewBill();
        QVERIFY(e->SetMaterial(1, Material("001002")));
        e->SetPosition(1, "A1");
        QCOMPARE(e->BatchChoices(1), (QStringList{"P1", "P2"}));
        e->SetBatch(1, "P1");
        QCOMPARE(e->ExpiryNotice(1), E::kExpired);
        e->SetBatch(1, "P2");
        QCOMPARE(e->ExpiryNotice(1), QString());
        e->SetBatch(1, "P1");
        QVERIFY(e->EditCell(E::colQty, 1, "4"));
        QCOMPARE(Cells(*e, 1), QStringLiteral("4.00|10.0000|40.00"));
        e->SetRemark("领用,一批");
        QVERIFY(e->Save().Ok());

        const TTextGrid lines = e->LineGrid();
        QCOMPARE(lines.cols, 20);
        QCOMPARE(lines.Cell(12, 0), QStringLiteral("40.00"));
        QCOMPARE(lines.Cell(15, 0), QStringLiteral("1.00"));
        QCOMPARE(lines.Cell(16, 0), QStringLiteral("2003.01.01"));
        QCOMPARE(lines.Cell(17, 0), QStringLiteral("10"));
        QCOMPARE(lines.Cell(18, 0), QStringLiteral("P1"));
        QCOMPARE(lines.Cell(19, 0), QStringLiteral("A1"));
        const TTextGrid head = e->HeadGrid();
        QCOMPARE(head.rows, 23);
        QCOMPARE(head.Cell(0, 6), QStringLiteral("车间"));
        QCOMPARE(head.Cell(0, 8), QStringLiteral("出库"));
        QCOMPARE(head.Cell(0, 10), QStringLiteral("一号库"));
        QCOMPARE(head.Cell(0, 20), QStringLiteral("领用，一批"));
        SetTestNow(QDateTime());
    }
};

PELLAM_DB_TEST(tst_OutStoreEntry)
#include "tst_OutStoreEntry.moc"
