// The stock-in entry model against a real database of both kinds
// (PELLAM_DB_TEST): numbering, automatic batches, the save flow with its
// checks, kits, loading for editing and the grids handed to the printer.
#include "EntryFixture.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WorkerProcesses.h"

#include "PrintData.h"
#include "cls_DataSet.h"
#include "cls_BillBrowser.h"
#include "cls_InStoreEntry.h"
#include "fun_BillBrowsers.h"
#include "fun_ReturnPeriod.h"
#include "fun_SqlDialect.h"
#include "fun_DatabaseFailure.h"
#include "fun_inputpublic.h"
#include "fun_instore.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace PostingFixture;

namespace {

using E = TInStoreEntry;

TCailiaoInfo Material(const QString &code)
{
    TDataSet ds;
    ds.Open(QStringLiteral("SELECT * FROM %1 WHERE f_clbm = ?").arg(CurTable(QStringLiteral("clda"))), {code});
    TCailiaoInfo m;
    m.clbm = ds.Text(QStringLiteral("f_clbm"));
    m.clmc = ds.Text(QStringLiteral("f_clmc"));
    m.clhh = ds.Text(QStringLiteral("f_clhh"));
    m.cltm = ds.Text(QStringLiteral("f_cltm"));
    m.clcd = ds.Text(QStringLiteral("f_clcd"));
    m.ggxh = ds.Text(QStringLiteral("f_ggxh"));
    m.clsl = ds.Number(QStringLiteral("f_clsl"));
    m.jldw1 = ds.Text(QStringLiteral("f_jldw1"));
    m.jldw2 = ds.Text(QStringLiteral("f_jldw2"));
    m.dwbl2 = ds.Number(QStringLiteral("f_dwbl2"));
    m.jldw3 = ds.Text(QStringLiteral("f_jldw3"));
    m.dwbl3 = ds.Number(QStringLiteral("f_dwbl3"));
    m.jhcb = ds.Number(QStringLiteral("f_jhcb"));
    m.bzq = int(ds.Number(QStringLiteral("f_bzq")));
    return m;
}

// A complete header of the fixture's master data.
void FillHeader(E &e)
{
    e.SetField(E::fldDepartment, QStringLiteral("101"), QStringLiteral("采购部"));
    e.SetField(E::fldStoreRoom, QStringLiteral("31"), QStringLiteral("主仓库"));
    e.SetField(E::fldKeeper, QStringLiteral("21"), QStringLiteral("张三"));
    TGYSInfo supplier;
    supplier.gysbm = QStringLiteral("401");
    supplier.gysmc = QStringLiteral("北京供应商");
    supplier.gyslx = QStringLiteral("一般");
    supplier.khh = QStringLiteral("工行");
    supplier.zh = QStringLiteral("123");
    supplier.sh = QStringLiteral("TAX9");
    supplier.dz = QStringLiteral("北京");
    supplier.dh = QStringLiteral("010-1");
    e.SetSupplier(supplier);
    e.SetField(E::fldType, QStringLiteral("0"), QStringLiteral("购进"));
}

// A line of the material at quantity and price.
void AddLine(E &e, const QString &material, const QString &qty, const QString &price)
{
    const int row = e.LineCount() + 1;
    QVERIFY(e.SetMaterial(row, Material(material)));
    e.EditCell(E::colQty, row, qty);
    e.EditCell(E::colPrice, row, price);
}

// An entry whose number another workstation saves between the window's
// check and the save's transaction.
class TRacedEntry : public E
{
protected:
    int SaveLines(QString &message) override
    {
        if (SaveInStoreBill(Bill, false, QString()) != -1)
            return 0;
        return E::SaveLines(message);
    }
};

void Open(E &e)
{
    e.SetInitialDate();
    e.SetBillNo(e.ProposeBillNo());
}

// A bill of one line typed into e and saved: its number, empty when the
// save failed.
QString SavedOneLineBill(E &e, const QString &material, const QString &qty, const QString &price)
{
    Open(e);
    FillHeader(e);
    AddLine(e, material, qty, price);
    return e.Save().Ok() ? e.BillNo() : QString();
}

// Another workstation carries 200301 over into 200302 at carryDate, in a
// process of its own, while this one's windows stay open.
void CarryOverElsewhere(const QString &carryDate)
{
    auto worker = WorkerProcesses::StartWorker(
        1, 0, QStringLiteral("carry:200301:200302:") + carryDate);
    const QStringList out = WorkerProcesses::Finish(*worker);
    QVERIFY2(out.contains(QStringLiteral("carried")), qPrintable(out.join(u'\n')));
}

// The live lines of a period's stock-in table.
QString StockInLines(const QString &period)
{
    return Dump(QStringLiteral("SELECT f_djh, f_rkrq, f_sl, f_dj FROM %1 WHERE f_scbz = '0' "
                               "ORDER BY f_djh, f_dnxh")
                    .arg(PeriodTable(period, QStringLiteral("clrk"))));
}

} // namespace

class tst_InStoreEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { ENTRY_OPEN_DB(); }
    void cleanupTestCase()
    {
        SetTestNow(QDateTime());
        TestDatabase::CloseAndDrop();
    }

    void numbersFollowTheSavedBillAndTheCounter()
    {
        E e;
        Open(e);
        QCOMPARE(e.BillNo(), QStringLiteral("00000001"));
        QCOMPARE(e.BillDate(), QStringLiteral("20030115"));
        FillHeader(e);
        e.SetBillNo(QStringLiteral("00000041"));
        AddLine(e, "501", "2", "3");
        QVERIFY(e.Save().Ok());
        e.BeginNextBill();
        QCOMPARE(e.BillNo(), QStringLiteral("00000042"));
        QString counter;
        ReadBillCounter(1, counter);
        QCOMPARE(counter, QStringLiteral("00000042"));
        QCOMPARE(e.LineCount(), 0);
        QCOMPARE(e.FieldText(E::fldDepartment), QString());

        // A new window proposes the next after the highest saved number.
        E other;
        Open(other);
        QCOMPARE(other.BillNo(), QStringLiteral("00000042"));

        // A number a live bill holds is refused; in edit mode the bill itself is not.
        FillHeader(e);
        e.SetBillNo(QStringLiteral("00000041"));
        AddLine(e, "502", "1", "1");
        const TEntrySaveResult dup = e.Save();
        QCOMPARE(dup.message, QStringLiteral("单据号重复，请重新输入单据号"));
        QCOMPARE(dup.field, int(E::fldBillNo));
        QVERIFY(e.LoadForEdit(QStringLiteral("00000041")));
        QVERIFY(e.Save().Ok());
        e.BeginNextBill();
        // After an edited bill the counter gives the number.
        QCOMPARE(e.BillNo(), QStringLiteral("00000042"));
        QVERIFY(!e.Editing());
        QCOMPARE(e.NextEditProposal(), QStringLiteral("00000042"));
    }

    // The save checks the number again inside its transaction: a number taken
    // since the window's check is refused as the check would have, and the
    // other workstation's bill stays alone.
    void numberTakenDuringTheSaveIsRefused()
    {
        TRacedEntry e;
        Open(e);
        FillHeader(e);
        e.SetBillNo(QStringLiteral("00000051"));
        AddLine(e, "501", "2", "3");
        const TEntrySaveResult r = e.Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, QStringLiteral("单据号重复，请重新输入单据号"));
        QCOMPARE(r.field, int(E::fldBillNo));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_djh = '00000051'")
                                 .arg(CurTable(QStringLiteral("clrk"))))
                     .toInt(),
                 1);
        const QStringList diffs = TotalsDifferFromBills();
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    }

    void saveChecksInOrder()
    {
        E e;
        Open(e);
        QCOMPARE(e.Save().status, TEntrySaveResult::NoLines);
        AddLine(e, "501", "2", "3");
        QCOMPARE(e.Save().message, QStringLiteral("部门编码和名称为空或不一致"));
        FillHeader(e);
        e.SetFieldText(E::fldKeeper, QStringLiteral("李四"));
        QCOMPARE(e.Save().message, QStringLiteral("业务员编码和名称为空或不一致"));
        FillHeader(e);
        e.SetField(E::fldType, QStringLiteral("7"), QStringLiteral("购进"));
        QCOMPARE(e.Save().message, QStringLiteral("入库类型编码和名称为空或不一致"));
        FillHeader(e);
        e.EditCell(E::colPrice, 1, QString());
        TEntrySaveResult r = e.Save();
        QCOMPARE(r.message, QStringLiteral("计量单价不能为空"));
        QCOMPARE(r.row, 1);
        QCOMPARE(r.col, int(E::colPrice));
        e.EditCell(E::colPrice, 1, QStringLiteral("3"));
        e.EditCell(E::colProductionDate, 1, QStringLiteral("2003.1.5"));
        QCOMPARE(e.Save().message, QStringLiteral("日期格式应为：2000.01.01"));
        e.EditCell(E::colProductionDate, 1, QStringLiteral("2003.01.05"));
        g_bPositionManagement = true;
        QCOMPARE(e.Save().message, QStringLiteral("仓位不能为空"));
        // A position an archive took before it held its codes to the lines'
        // width: refused before anything is written, on either database.
        e.SetPosition(1, QStringLiteral("A0123456789AB"));
        r = e.Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, QStringLiteral("第1行的仓位编码长于12个字符，不能保存"));
        e.SetPosition(1, QStringLiteral("A01"));
        QVERIFY(e.Save().Ok());
        QCOMPARE(Dump(QStringLiteral("SELECT f_cwbm, f_scrq, f_sl, f_dj, f_je FROM %1").arg(CurTable(QStringLiteral("clrk")))),
                 QStringLiteral("A01|20030105|2|3|6"));
    }

    void dateBeforeThePeriodIsRefused()
    {
        E e;
        Open(e);
        QVERIFY(!e.SetBillDate(QDate(2002, 12, 31)));
        QCOMPARE(e.BillDate(), QStringLiteral("20030115"));
        QVERIFY(e.SetBillDate(QDate(2003, 1, 1)));
        QCOMPARE(e.BillDate(), QStringLiteral("20030101"));
    }

    // A bill typed with a date of 200301 while another workstation carries
    // the period over: the first save is refused for the period, the second
    // for its date, which lies before the new period; the form keeps what
    // was typed, nothing lands in 200302, and the return to 200301 then
    // finds nothing of January in 200302. Back in 200301 the bill saves.
    void billTypedBeforeAnotherWorkstationsCarryOver()
    {
        E e;
        Open(e);
        FillHeader(e);
        AddLine(e, "501", "3", "30");
        QCOMPARE(e.BillDate(), QStringLiteral("20030115"));
        CarryOverElsewhere(QStringLiteral("20030120"));

        TEntrySaveResult r = e.Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, QStringLiteral("当前业务期已变更为2003年02期，单据未保存，请核对单据日期后再次保存"));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200302"));
        r = e.Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, QStringLiteral("单据日期2003.01.15不在当前业务期2003年02期（2003.01.21起）内，"
                                           "单据未保存，请把单据日期改为2003.01.21或以后的日期"));
        QCOMPARE(r.field, e.FieldOf(elDate));
        QCOMPARE(e.LineCount(), 1);
        QCOMPARE(e.BillDate(), QStringLiteral("20030115"));
        QCOMPARE(e.Cell(E::colQty, 1), QStringLiteral("3.00"));
        QCOMPARE(StockInLines(QStringLiteral("200302")), QString());
        QCOMPARE(Dump(QStringLiteral("SELECT COUNT(*) FROM tb200302_clrhj")), QStringLiteral("0"));

        const TPeriodResult back = ReturnToPreviousPeriod(QStringLiteral("200302"), QStringLiteral("200301"));
        QVERIFY2(back.ok, qPrintable(back.error + back.message));
        QVERIFY(e.Save().Ok());
        QCOMPARE(StockInLines(QStringLiteral("200301")), QStringLiteral("%1|20030115|3|30").arg(e.BillNo()));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    // A bill shown before another workstation's carry-over, in an entry
    // window holding it for an edit and in its browser, dated after the
    // carry date, so the carry-over moves it into 200302: its edit and its
    // deletion are refused for the period, twice each, and never applied
    // to the moved bill. The return takes it back to 200301 unchanged.
    void billLoadedBeforeAnotherWorkstationsCarryOver_data()
    {
        QTest::addColumn<bool>("browserFirst");
        QTest::newRow("the edit first") << false;
        QTest::newRow("the deletion first") << true;
    }
    void billLoadedBeforeAnotherWorkstationsCarryOver()
    {
        E e;
        const QString billNo = SavedOneLineBill(e, "501", "3", "30");
        QVERIFY(!billNo.isEmpty());
        const QString stored = QStringLiteral("%1|20030115|3|30").arg(billNo);
        E edit;
        Open(edit);
        QVERIFY(edit.LoadForEdit(billNo));
        edit.EditCell(E::colPrice, 1, QStringLiteral("31"));
        TBillBrowser browser(InStoreBrowserKind());
        QVERIFY(browser.Open().IsEmpty());
        QCOMPARE(browser.CurrentBillNo(), billNo);
        CarryOverElsewhere(QStringLiteral("20030110"));
        QCOMPARE(StockInLines(QStringLiteral("200302")), stored);

        // Whichever meets the new period first takes it; the other is refused
        // all the same.
        QFETCH(bool, browserFirst);
        auto deleteTwice = [&] {
            QCOMPARE(browser.DeleteShown().text,
                     browserFirst ? QStringLiteral("当前业务期已变更为2003年02期，本次操作未执行，请重新打开窗口")
                                  : QStringLiteral("该期已结转过，不能删除该单号"));
            QCOMPARE(browser.DeleteShown().text, QStringLiteral("该期已结转过，不能删除该单号"));
        };
        if (browserFirst)
            deleteTwice();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const TEntrySaveResult r = edit.Save();
            QCOMPARE(r.status, TEntrySaveResult::Refused);
            QCOMPARE(r.message, QStringLiteral("当前业务期已变更为2003年02期，单据未保存，请重新打开窗口"));
            QVERIFY(edit.Editing());
            QCOMPARE(edit.Cell(E::colPrice, 1), QStringLiteral("31.0000"));
        }
        if (!browserFirst)
            deleteTwice();
        QCOMPARE(g_sCurPeriod, QStringLiteral("200302"));
        QCOMPARE(StockInLines(QStringLiteral("200302")), stored);
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));

        const TPeriodResult back = ReturnToPreviousPeriod(QStringLiteral("200302"), QStringLiteral("200301"));
        QVERIFY2(back.ok, qPrintable(back.error + back.message));
        QCOMPARE(StockInLines(QStringLiteral("200301")), stored);
    }

    // Another workstation holds the lines of a bill (the server: SELECT ...
    // FOR UPDATE in an open transaction; the desktop file: its write lock)
    // while this one saves its edit or deletes it in the browser: told
    // "数据库正被其他工作站使用，请稍后重试" within the bound, the window
    // keeping what was typed, and the repeat after the other commits goes
    // through.
    void saveBehindAnotherWorkstationsLocksIsToldWithinTheBound_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("edit") << false;
        QTest::newRow("deletion") << true;
    }
    void saveBehindAnotherWorkstationsLocksIsToldWithinTheBound()
    {
        QFETCH(bool, deletion);
        E e;
        const QString billNo = SavedOneLineBill(e, "501", "3", "30");
        QVERIFY(!billNo.isEmpty());
        E edit;
        Open(edit);
        QVERIFY(edit.LoadForEdit(billNo));
        edit.EditCell(E::colPrice, 1, QStringLiteral("31"));
        TBillBrowser browser(InStoreBrowserKind());
        QVERIFY(browser.Open().IsEmpty());

        // It holds them for longer than the bound, so a save that waits
        // without one comes back after it.
        auto holder = WorkerProcesses::StartWorker(2, 0, QStringLiteral("hold:clrk:%1:25").arg(billNo));
        QVERIFY(WorkerProcesses::ReadLine(*holder).startsWith(QStringLiteral("pid ")));
        QCOMPARE(WorkerProcesses::ReadLine(*holder), QStringLiteral("held"));
        QElapsedTimer waited;
        waited.start();
        if (deletion) {
            const TBrowserNotice n = browser.DeleteShown();
            QCOMPARE(n.text, QStringLiteral("数据库正被其他工作站使用，请稍后重试"));
        } else {
            const TEntrySaveResult r = edit.Save();
            QCOMPARE(r.status, TEntrySaveResult::Refused);
            QCOMPARE(r.message, QStringLiteral("数据库正被其他工作站使用，请稍后重试"));
            QVERIFY(edit.Editing());
            QCOMPARE(edit.Cell(E::colPrice, 1), QStringLiteral("31.0000"));
        }
        QVERIFY2(waited.elapsed() < SqlDialect::kLockWaitMs + 5000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(StockInLines(g_sCurPeriod), QStringLiteral("%1|20030115|3|30").arg(billNo));

        holder->closeWriteChannel();
        const QStringList out = WorkerProcesses::Finish(*holder);
        QVERIFY2(out.contains(QStringLiteral("released")), qPrintable(out.join(u'\n')));
        if (deletion) {
            QVERIFY(browser.DeleteShown().IsEmpty());
            QCOMPARE(StockInLines(g_sCurPeriod), QString());
        } else {
            QVERIFY(edit.Save().Ok());
            QCOMPARE(StockInLines(g_sCurPeriod), QStringLiteral("%1|20030115|3|31").arg(billNo));
        }
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    void automaticBatchesNumberOnAndAreRenumberedWhenUsed()
    {
        g_bBatchAccounting = true;
        g_bAutoBatch = true;
        E e;
        Open(e);
        FillHeader(e);
        AddLine(e, "501", "1", "1");
        AddLine(e, "502", "1", "1");
        QCOMPARE(e.Cell(E::colBatch, 1), QStringLiteral("0301150001"));
        QCOMPARE(e.Cell(E::colBatch, 2), QStringLiteral("0301150002"));
        // A material chosen again keeps the line's batch.
        QVERIFY(e.SetMaterial(2, Material(QStringLiteral("503"))));
        QCOMPARE(e.Cell(E::colBatch, 2), QStringLiteral("0301150002"));
        QVERIFY(e.Save().Ok());
        e.BeginNextBill();

        // A second window began its bill before the first was saved: its
        // batches are taken and get numbers of their own at the save.
        E late;
        Open(late);
        late.SetBillNo(QStringLiteral("00000009"));
        FillHeader(late);
        AddLine(late, "501", "1", "1");
        late.SetBatch(1, QStringLiteral("0301150001"));
        AddLine(late, "502", "1", "1");
        late.SetBatch(2, QStringLiteral("0301150002"));
        AddLine(late, "503", "1", "1");
        late.SetBatch(3, QStringLiteral("KEEP"));
        QVERIFY(late.Save().Ok());
        QCOMPARE(late.Cell(E::colBatch, 1), QStringLiteral("0301150003"));
        QCOMPARE(late.Cell(E::colBatch, 2), QStringLiteral("0301150004"));
        QCOMPARE(Dump(QStringLiteral("SELECT f_pc FROM %1 WHERE f_djh = '00000009' ORDER BY f_dnxh")
                          .arg(CurTable(QStringLiteral("clrk")))),
                 QStringLiteral("0301150003;0301150004;KEEP"));
        QCOMPARE(TotalsDifferFromBills(), QStringList());
    }

    void kitContentsTimesTheKitQuantity()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES ('01', '501', 3), ('01', '503', 1.5)")
                    .arg(CurTable(QStringLiteral("tcnr"))));
        TDataSet kit;
        kit.Open(QStringLiteral("SELECT n.f_tcbm, n.f_bzsl, m.* FROM %1 n JOIN %2 m ON m.f_clbm = n.f_spbm "
                                "ORDER BY m.f_clbm")
                     .arg(CurTable(QStringLiteral("tcnr")), CurTable(QStringLiteral("clda"))));
        E e;
        Open(e);
        AddLine(e, "502", "1", "1");
        e.AddKitLines(kit, 2);
        QCOMPARE(e.LineCount(), 3);
        QCOMPARE(e.Record(1).MaterialCode, QStringLiteral("501"));
        QCOMPARE(e.Record(1).Qty, 6.0);
        QCOMPARE(e.Record(1).StandardQty, 6.0);
        QCOMPARE(e.Record(1).Unit, QStringLiteral("个"));
        QCOMPARE(e.Cell(E::colQty, 2), QStringLiteral("6.00"));
        QCOMPARE(e.Cell(E::colName, 3), QStringLiteral("垫圈"));
        QCOMPARE(e.Record(2).Qty, 3.0);
        QCOMPARE(e.QtyTotal(), QStringLiteral("10.00"));
    }

    void loadForEditShowsTheSavedLines()
    {
        E e;
        Open(e);
        FillHeader(e);
        e.SetRemark(QStringLiteral("a,b"));
        AddLine(e, "501", "2", "3");
        QVERIFY(e.SetMaterial(2, Material(QStringLiteral("502"))));
        e.CycleUnit(2);
        e.EditCell(E::colQty, 2, QStringLiteral("3"));
        e.EditCell(E::colAmount, 2, QStringLiteral("-60"));
        e.EditCell(E::colProductionDate, 2, QStringLiteral("2002.12.01"));
        QVERIFY(e.Save().Ok());
        const QString billNo = e.BillNo();
        e.BeginNextBill();

        E edit;
        Open(edit);
        QVERIFY(!edit.LoadForEdit(QStringLiteral("99")));
        QVERIFY(edit.LoadForEdit(billNo));
        QVERIFY(edit.Editing());
        QCOMPARE(edit.LineCount(), 2);
        QCOMPARE(edit.RowCount(), 7);
        QCOMPARE(edit.FieldText(E::fldSupplier), QStringLiteral("北京供应商"));
        QCOMPARE(edit.FieldCode(E::fldType), QStringLiteral("0"));
        QCOMPARE(edit.Remark(), QStringLiteral("a，b"));
        QCOMPARE(edit.MakerName(), QStringLiteral("管理员"));
        QStringList row2;
        for (int col = 0; col < edit.ColumnCount(); ++col)
            row2 << edit.Cell(col, 2);
        QCOMPARE(row2.join(u'|'), QStringLiteral("螺母|规格502|盒|-3.00|20.0000|-60.00|||2002.12.01|30"));
        const TInStoreRecord &r = edit.Record(1);
        QCOMPARE(r.UnitChoice, 2);
        QCOMPARE(r.StandardQty, -30.0);
        QCOMPARE(r.StandardUnitPrice, 2.0);
        QCOMPARE(r.TaxAmount, -70.2);
        QCOMPARE(edit.AmountTotal(), QStringLiteral("-54.00"));

        // The printed bill: head rows and line columns by the print dictionary.
        const TTextGrid head = edit.HeadGrid();
        QCOMPARE(head.rows, 29);
        QCOMPARE(head.Cell(0, 0), billNo);
        QCOMPARE(head.Cell(0, 1) + head.Cell(0, 2) + head.Cell(0, 3), QStringLiteral("20030115"));
        QCOMPARE(head.Cell(0, 4), QStringLiteral("张三"));
        QCOMPARE(head.Cell(0, 6), QStringLiteral("采购部"));
        QCOMPARE(head.Cell(0, 8), QStringLiteral("购进"));
        QCOMPARE(head.Cell(0, 10), QStringLiteral("主仓库"));
        QCOMPARE(head.Cell(0, 17), QStringLiteral("价税总计：-63.18"));
        QCOMPARE(head.Cell(0, 18), QStringLiteral("去税总计：-54.00"));
        QCOMPARE(head.Cell(0, 19), QStringLiteral("税金总计：-9.18"));
        QCOMPARE(head.Cell(0, 23), QStringLiteral("工行123"));
        QCOMPARE(head.Cell(0, 25), QStringLiteral("北京010-1"));
        QCOMPARE(head.Cell(0, 26), QStringLiteral("a，b"));
        const TTextGrid lines = edit.LineGrid();
        QCOMPARE(lines.cols, 19);
        QCOMPARE(lines.rows, 2);
        QStringList line;
        for (int c = 0; c < lines.cols; ++c)
            line << lines.Cell(c, 1);
        QCOMPARE(line.join(u'|'), QStringLiteral("502|HH502|69502|规格502|本地|螺母|盒|-3.00|-30.00|23.40|"
                                                 "-70.20|20.0000|-60.00|17|-10.20|20021201|30||"));
    }

    void unchangedLinesSaveAsTheyWereStored()
    {
        E e;
        Open(e);
        FillHeader(e);
        AddLine(e, "501", "3", "2");
        AddLine(e, "502", "2", "5");
        QVERIFY(e.Save().Ok());
        const QString billNo = e.BillNo();
        // Figures of more decimals than the cells show (another program's, or
        // a price typed before the decimals were cut).
        ExecSql(QStringLiteral("UPDATE %1 SET f_sl = 3.0004, f_bzsl = 3.0004, f_dj = 1.23456, "
                               "f_je = 3.70417 WHERE f_clbm = '501'")
                    .arg(CurTable(QStringLiteral("clrk"))));
        ExecSql(QStringLiteral("UPDATE %1 SET f_dj = 4.99996 WHERE f_clbm = '502'")
                    .arg(CurTable(QStringLiteral("clrk"))));
        const QString lines = QStringLiteral("SELECT f_clbm, f_sl, f_bzsl, f_dj, f_je FROM %1 WHERE "
                                             "f_scbz = '0' ORDER BY f_dnxh")
                                  .arg(CurTable(QStringLiteral("clrk")));
        const QString stored = Dump(lines);

        QVERIFY(e.LoadForEdit(billNo));
        QCOMPARE(e.Cell(E::colPrice, 1), QStringLiteral("1.2346"));
        QVERIFY(e.Save().Ok());
        QCOMPARE(Dump(lines), stored);

        // A changed quantity keeps the price its cell still shows unchanged;
        // a typed price is the price.
        QVERIFY(e.LoadForEdit(billNo));
        e.EditCell(E::colQty, 1, QStringLiteral("4"));
        e.EditCell(E::colPrice, 2, QStringLiteral("5"));
        QVERIFY(e.Save().Ok());
        QCOMPARE(Dump(lines), QStringLiteral("501|4|4|1.23456|4.94;502|2|2|5|10"));
    }

    // An edit that another workstation's locks keep waiting until the
    // database gives up is refused in the box that says so everywhere (the
    // browsers' deletion shows it alike); repeated, it is saved.
    void saveEndedForWaitingIsTheBusyBox()
    {
        E e;
        const QString billNo = SavedOneLineBill(e, "501", "3", "30");
        QVERIFY(!billNo.isEmpty());
        QVERIFY(e.LoadForEdit(billNo));
        e.EditCell(E::colQty, 1, QStringLiteral("4"));
        {
            THeldLines held(QStringLiteral("clrk"), billNo);
            const TEntrySaveResult r = e.Save();
            QCOMPARE(r.status, TEntrySaveResult::Refused);
            const Prompt::TShown busy = DatabaseBusyNotice();
            QCOMPARE(r.message, busy.text);
            QCOMPARE(r.title, busy.title);
            QCOMPARE(int(r.icon), int(busy.icon));
        }
        QVERIFY(e.Save().Ok());
    }

    // Two workstations edit one bill: the first sets the quantity 3 -> 4,
    // the second, from the copy it loaded before, the price to 31. Its save
    // would silently undo the first one's change: refused with the text, in
    // the browsers' box, and the first one's bill stays. Taken up again, the
    // price goes onto the bill as it stands.
    void editOfAnOlderCopyIsRefused()
    {
        E e;
        const QString billNo = SavedOneLineBill(e, "501", "3", "30");
        QVERIFY(!billNo.isEmpty());
        const QString lines = QStringLiteral("SELECT f_sl, f_dj, f_je FROM %1 WHERE f_scbz = '0'")
                                  .arg(CurTable(QStringLiteral("clrk")));
        E a, b;
        Open(a);
        Open(b);
        QVERIFY(a.LoadForEdit(billNo));
        QVERIFY(b.LoadForEdit(billNo));
        a.EditCell(E::colQty, 1, QStringLiteral("4"));
        QVERIFY(a.Save().Ok());
        b.EditCell(E::colPrice, 1, QStringLiteral("31"));
        const TEntrySaveResult r = b.Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, QStringLiteral("此单据已被其他工作站删除或修改，请重新调出"));
        QCOMPARE(r.title, QStringLiteral("提示"));
        QCOMPARE(int(r.icon), int(Prompt::Icon::Information));
        QCOMPARE(Dump(lines), QStringLiteral("4|30|120"));
        QVERIFY(b.Editing());

        QVERIFY(b.LoadForEdit(billNo));
        b.EditCell(E::colPrice, 1, QStringLiteral("31"));
        QVERIFY(b.Save().Ok());
        QCOMPARE(Dump(lines), QStringLiteral("4|31|124"));
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }

    void rightToChangeIsCheckedAgainAtTheSave()
    {
        E e;
        const QString billNo = SavedOneLineBill(e, "501", "2", "3");
        QVERIFY(!billNo.isEmpty());
        QVERIFY(e.LoadForEdit(billNo));
        // Meanwhile the operator is bound to a store room and the bill is
        // someone else's.
        ExecSql(QStringLiteral("UPDATE %1 SET f_zdrbm = 'X'").arg(CurTable(QStringLiteral("clrk"))));
        ExecSql(QStringLiteral("UPDATE %1 SET f_ckbm = '31' WHERE f_czybm = '000'").arg(CurTable(QStringLiteral("czyda"))));
        const TEntrySaveResult r = e.Save();
        QCOMPARE(r.status, TEntrySaveResult::Refused);
        QCOMPARE(r.message, QStringLiteral("此单据不存在或您没权限修改!"));
        QVERIFY(!e.MayEdit(billNo));
        QCOMPARE(Dump(QStringLiteral("SELECT f_zdrbm, f_scbz FROM %1").arg(CurTable(QStringLiteral("clrk")))),
                 QStringLiteral("X|0"));
    }

    void operatorsStoreRoomIsFixed()
    {
        ExecSql(QStringLiteral("UPDATE %1 SET f_ckbm = '31' WHERE f_czybm = '000'").arg(CurTable(QStringLiteral("czyda"))));
        E e;
        Open(e);
        e.FixOperatorStoreRoom();
        QVERIFY(e.StoreRoomFixed());
        QCOMPARE(e.StoreCode(), QStringLiteral("31"));
        QCOMPARE(e.StoreText(), QStringLiteral("主仓库"));
        AddLine(e, "501", "1", "1");
        e.ClearForm();
        QCOMPARE(e.StoreCode(), QStringLiteral("31"));
        QCOMPARE(e.LineCount(), 0);
    }
};

PELLAM_DB_TEST(tst_InStoreEntry)
#include "tst_InStoreEntry.moc"
