// The opening-stock import from real .xlsx workbooks: what it writes and
// posts, skip and overwrite, lines flagged deleted, the store-room scope of
// the operator, and that a failure leaves nothing written.
#include "PostingFixture.h"
#include "StockGoodsInitFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "XlsxFixture.h"

#include "Worksheet.h"
#include "cls_StockGoodsInit.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInitImport.h"
#include "var_GlobeUnit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace StockGoodsInitFixture;

namespace {

const QVariantList kHeader = {"单据号", "单内序号", "初始化日期", "仓库编码", "仓位编码", "材料编码",
                              "计量单位", "批次", "数量", "标准数量", "单价", "金额",
                              "入库日期", "生产日期", "保质期", "制单人编码", "删除标志"};

// One sheet row: bill, line, store room, goods, batch, quantity, amount,
// maker and deletion flag; the rest as an operator fills it.
QVariantList Row(const QString &bill, int line, const QString &store, const QString &goods,
                 const QString &batch, double qty, double amount, const QString &maker = "000",
                 const QVariant &deleted = QVariant())
{
    return {bill, line, QDate(2003, 1, 1), store, QVariant(), goods, "个", batch, qty, qty,
            qty ? amount / qty : 0.0, amount, QDate(2002, 12, 20), QDate(2002, 11, 1), 180, maker,
            deleted};
}

// Makes inserts into a totals table fail for one material.
void FailPostingOf(const QString &material)
{
    const QString table = CurTable("clyhj");
    if (DM.Kind() == TDM::kServer) {
        ExecSql(QStringLiteral("CREATE OR REPLACE FUNCTION pellam_fail() RETURNS trigger "
                               "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE INSERT ON %1 FOR EACH ROW "
                               "WHEN (NEW.f_clbm = '%2') EXECUTE FUNCTION pellam_fail()")
                    .arg(table, material));
    } else {
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE INSERT ON %1 WHEN NEW.f_clbm = '%2' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table, material));
    }
}

} // namespace

class tst_StockGoodsInitImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    TImportResult Import(const XlsxFixture::TRows &rows, TImportMode mode, bool batch = true)
    {
        const QString path = m_dir.filePath(QStringLiteral("init.xlsx"));
        TImportResult r;
        r.status = TImportResult::TStatus::Failed;
        if (!XlsxFixture::Write(path, rows))
            return r;
        TWorksheet sheet;
        if (!ReadWorksheet(path, sheet).isEmpty())
            return r;
        return ImportWorksheet(sheet, OpeningStockImportLayout(false, batch), mode);
    }

    // Two bills of two store rooms; the second bill's goods twice in one place.
    XlsxFixture::TRows Sheet() const
    {
        return {kHeader,
                Row("I1", 1, "01", "001001", "P1", 10, 25),
                Row("I1", 2, "01", "001002", "P1", 4, 8),
                Row("I2", 1, "02", "001002", "P2", 3, 9),
                Row("I2", 2, "02", "001002", "P2", 2, 6)};
    }

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // The lines are written and posted as saved bills are (two rows of one
    // place add up; a batch takes the sheet's dates and shelf life); the
    // same sheet again with skip writes nothing, with overwrite it ends as
    // after the first import.
    void importTwice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("skip") << int(TImportMode::Skip);
        QTest::newRow("overwrite") << int(TImportMode::Overwrite);
    }
    void importTwice()
    {
        QFETCH(int, mode);
        TImportResult r = Import(Sheet(), TImportMode::Skip);
        QCOMPARE(int(r.status), int(TImportResult::TStatus::Done));
        QCOMPARE(r.inserted, 4);
        const QStringList balances{"yhj 01||001001=10/25", "yhj 01||001002=4/8", "yhj 02||001002=5/15",
                                   "ypc 01||001001|P1=10/25 20030101,20021101,180",
                                   "ypc 01||001002|P1=4/8 20030101,20021101,180",
                                   "ypc 02||001002|P2=5/15 20030101,20021101,180"};
        QCOMPARE(Balances(), balances);
        QCOMPARE(LineCount("f_djh = 'I1' AND f_rkrq = '20021220' AND f_zdrbm = '000' AND f_scbz = '0'"), 2);
        const QStringList first = PostingFixture::Snapshot();

        r = Import(Sheet(), TImportMode(mode));
        QCOMPARE(int(r.status), int(TImportResult::TStatus::Done));
        QCOMPARE(r.inserted, 0);
        QCOMPARE(PostingFixture::Snapshot(), first);
    }

    // A line flagged deleted is stored but not posted; changing and deleting
    // its bill later takes back only what was posted.
    void deletedLineStoredNotPosted()
    {
        const TImportResult r = Import({kHeader, Row("I1", 1, "01", "001001", "", 10, 20),
                                        Row("I1", 2, "01", "001002", "", 5, 10, "000", 1)},
                                       TImportMode::Skip, false);
        QCOMPARE(int(r.status), int(TImportResult::TStatus::Done));
        QCOMPARE(LineCount("f_djh = 'I1' AND f_scbz = '1'"), 1);
        QCOMPARE(Balances(), QStringList{"yhj 01||001001=10/20"});

        TCells cells;
        TStockGoodsInit bill(cells);
        bill.SetSettings(false, false);
        QVERIFY(bill.Load("I1"));
        QCOMPARE(bill.LineCount(), 1);
        bill.TakeCell(icQty, 1, "12");
        QCOMPARE(bill.Save(), 0);
        QCOMPARE(Balances(), QStringList{"yhj 01||001001=12/24"});
        QVERIFY(bill.Load("I1"));
        bill.DeleteLoaded();
        QCOMPARE(Balances(), QStringList());
        QCOMPARE(LineCount(), 0);
    }

    // An operator bound to store room 01 imports store rooms 01 and below,
    // made by operators of those store rooms; anything else refuses the
    // sheet with the rows named, and nothing is written.
    void operatorScope_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("problem");
        QTest::newRow("own") << "01" << "101" << "";
        QTest::newRow("below") << "0101" << "" << "";
        QTest::newRow("other store room") << "02" << "101" << "第3行单据号:I1的仓库编码不在操作员所属仓库范围之内";
        QTest::newRow("unbound maker") << "01" << "000" << "第3行单据号:I1的制单人编码不在操作员所属仓库范围之内";
        QTest::newRow("unknown maker") << "01" << "999" << "第3行单据号:I1的制单人编码不在操作员所属仓库范围之内";
        QTest::newRow("unknown store room") << "03" << "101" << "第3行单据号:I1的仓库编码不正确";
    }
    void operatorScope()
    {
        QFETCH(QString, store);
        QFETCH(QString, maker);
        QFETCH(QString, problem);
        g_sOperatorCode = QStringLiteral("101");
        g_sOperatorStore = QStringLiteral("01");
        const TImportResult r =
            Import({kHeader, Row("I1", 1, "01", "001001", "", 1, 1, "101"), Row("I1", 2, store, "001002", "", 1, 1, maker)},
                   TImportMode::Skip, false);
        if (problem.isEmpty()) {
            QCOMPARE(int(r.status), int(TImportResult::TStatus::Done));
            QCOMPARE(LineCount(), 2);
            return;
        }
        QCOMPARE(int(r.status), int(TImportResult::TStatus::Refused));
        QCOMPARE(r.text, QStringLiteral("Excel表格中以下数据有问题请检查数据： \n\n") + problem);
        QCOMPARE(LineCount(), 0);
    }

    // The row checks: what is missing, what the archives do not know, and
    // a number that is none; 25 rows without goods stop after the 20th problem.
    void checks()
    {
        XlsxFixture::TRows rows{kHeader};
        QVariantList empty = Row("I1", 1, "01", "", "", 1, 1);
        empty[8] = QStringLiteral("一");
        rows << empty;
        for (int i = 2; i <= 25; ++i)
            rows << Row("I1", i, "01", "", "", 1, 1);
        const TImportResult r = Import(rows, TImportMode::Skip);
        QCOMPARE(int(r.status), int(TImportResult::TStatus::Refused));
        const QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines.mid(2, 4), QStringList({"第2行单据号:I1的材料编码不能为空", "第2行单据号:I1的材料编码不正确",
                                               "第2行数量应为数字：一", "第3行单据号:I1的材料编码不能为空"}));
        QCOMPARE(lines.mid(lines.size() - 2), QStringList({"……", "……"}));
        QCOMPARE(lines.size(), 2 + 21 + 2);
        QCOMPARE(LineCount(), 0);
    }

    // A statement failing on the last row rolls back every row before it.
    void allOrNothing()
    {
        FailPostingOf("001003");
        XlsxFixture::TRows rows = Sheet();
        rows << Row("I3", 1, "01", "001003", "", 1, 1);
        const TImportResult r = Import(rows, TImportMode::Skip);
        QCOMPARE(int(r.status), int(TImportResult::TStatus::Failed));
        QCOMPARE(LineCount(), 0);
        QCOMPARE(Balances(), QStringList());
    }
};

PELLAM_DB_TEST(tst_StockGoodsInitImport)
#include "tst_StockGoodsInitImport.moc"
