// The transfer and profit/loss entry windows as an operator drives them by
// keys, on both database kinds: enter, save, reopen, preview; and the four
// entry windows' saves behind another workstation's hold.
#include "BusyHold.h"
#include "EntryWindowDriver.h"
#include "MoveFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "RecordingPrompter.h"

#include "cls_InDecreaseEntry.h"
#include "cls_InStoreEntry.h"
#include "cls_MoveEntry.h"
#include "cls_OutStoreEntry.h"
#include "frm_indecreaseinstore.h"
#include "frm_inputinstore.h"
#include "frm_outputinstore.h"
#include "frm_moveinstore.h"
#include "gui_BillWindows.h"
#include "gui_Launcher.h"
#include "gui_LinkList.h"
#include "MDIInputForm.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace OutStoreFixture;
using namespace MoveFixture;

namespace {

int LiveLines(const char *table)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_scbz = '0'")
                           .arg(CurTable(QString::fromLatin1(table))))
        .toInt();
}

const QString kQuestion = QStringLiteral("数据是否正确，存盘否？");

// The entry windows of the documents by number: stock-in, stock-out,
// transfer, profit/loss.
std::unique_ptr<TBillEntryWindow> EntryWindow(int window)
{
    switch (window) {
    case 0: return std::make_unique<Tfrminputstore>();
    case 1: return std::make_unique<Tfrmoutputinstore>();
    case 2: return std::make_unique<Tfrmmoveinstore>();
    default: return std::make_unique<Tfrmindecreaseinstore>();
    }
}

const QString kDate = QStringLiteral("2003.01.18");

// Each window's header; the bill's line is typed alike in all four.
void TypeHeader(TEntryWindowDriver<Tfrminputstore> &t)
{
    using E = TInStoreEntry;
    t.TypeEnter(t.Field(E::fldDepartment), "D01");
    t.TypeEnter(t.Field(E::fldStoreRoom), "01");
    t.TypeEnter(t.Field(E::fldKeeper), "K1");
    t.TypeEnter(t.Field(E::fldSupplier), "S1");
    t.TypeEnter(t.Field(E::fldType), "0");
    QCOMPARE(t.Field(E::fldType)->text(), QStringLiteral("购进"));
}
void TypeHeader(TEntryWindowDriver<Tfrmoutputinstore> &t)
{
    using E = TOutStoreEntry;
    t.TypeEnter(t.Field(E::fldDepartment), "D01");
    t.TypeEnter(t.Field(E::fldStoreRoom), "01");
    t.TypeEnter(t.Field(E::fldKeeper), "K1");
    t.Enter(t.Field(E::fldType));
    QVERIFY(t.w.lstType->isVisible());
    t.Enter(t.w.lstType);
}
void TypeHeader(TEntryWindowDriver<Tfrmmoveinstore> &t)
{
    t.TypeEnter(t.Field(TMoveEntry::fldOutStore), "01");
    t.TypeEnter(t.Field(TMoveEntry::fldInStore), "02");
}
void TypeHeader(TEntryWindowDriver<Tfrmindecreaseinstore> &t)
{
    using E = TInDecreaseEntry;
    t.TypeEnter(t.Field(E::fldStoreRoom), "01");
    t.Enter(t.Field(E::fldType));
    QVERIFY(t.w.lstType->isVisible());
    t.Enter(t.w.lstType);
}

// Each kind's line table, its date column, the grid's quantity column, the
// price a stock-in line is typed with (the others take the stock's) and the
// sign a quantity is stored with (a loss's is negative).
struct TTable
{
    const char *suffix, *dateColumn;
    int qtyColumn;
    const char *price = nullptr;
    const char *sign = "";
};
TTable TableOf(const Tfrminputstore &)
{
    return {"clrk", "f_rkrq", TInStoreEntry::colQty, "2.5"};
}
TTable TableOf(const Tfrmoutputinstore &)
{
    return {"clck", "f_ckrq", TOutStoreEntry::colQty};
}
TTable TableOf(const Tfrmmoveinstore &)
{
    return {"clyk", "f_ykrq", TMoveEntry::colQty};
}
TTable TableOf(const Tfrmindecreaseinstore &)
{
    return {"clsy", "f_syrq", TInDecreaseEntry::colQty, nullptr, "-"};
}

// The bill's lines stored: "number|date|material|quantity|deleted".
QString StoredLines(const TTable &table, const QString &billNo)
{
    return PostingFixture::Dump(
        QStringLiteral("SELECT f_djh, %1, f_clbm, f_sl, f_scbz FROM %2 "
                       "WHERE f_djh = ? ORDER BY f_dnxh, f_scbz")
            .arg(QLatin1String(table.dateColumn), CurTable(QLatin1String(table.suffix))),
        {billNo});
}

QString Line(const QString &billNo, const TTable &table, const char *qty)
{
    return QStringLiteral("%1|20030118|001002|%2|0")
        .arg(billNo, QLatin1String(table.sign) + QLatin1String(qty));
}

// What the window shows of the bill: its header fields, the date, the
// grid's lines (and the empty row below them), whether it edits a bill.
QStringList Form(TBillEntryWindow &w)
{
    QStringList form;
    for (int f = 0; f < int(w.Entry().Fields().size()); ++f)
        if (QLineEdit *edit = w.FieldEdit(f))
            form << edit->objectName() + u'=' + edit->text();
    form << w.Entry().BillDate() + u' ' + w.labnian->text() + w.labyue->text() + w.labri->text();
    for (int row = 1; row <= w.Entry().LineCount() + 1; ++row) {
        QStringList cells;
        for (int col = 0; col < w.Entry().ColumnCount(); ++col)
            cells << w.sgdinput->Cells(col, row);
        form << cells.join(u'|');
    }
    form << (w.Entry().Editing() ? QStringLiteral("editing ") + w.Entry().EditBillNo()
                                 : QStringLiteral("new"));
    return form;
}

// One line of material 001002: Enter through the cells up to the quantity.
template <class TWin> void TypeLine(TEntryWindowDriver<TWin> &t, const TTable &table)
{
    t.w.SetCurrentCell(0, 1);
    t.TypeEnter(t.Editor(), "001002");
    for (int col = 0; col < table.qtyColumn && t.Cell().x() < table.qtyColumn; ++col)
        t.Enter(t.Editor());
    QCOMPARE(t.Cell(), (QPoint{table.qtyColumn, 1}));
    t.TypeEnter(t.Editor(), "3");
    if (table.price)
        t.TypeEnter(t.Editor(), QLatin1String(table.price));
}

template <class TWin> void SaveBehindAHold(bool edit)
{
    TEntryWindowDriver<TWin> t;
    const TTable table = TableOf(t.w);
    const QString billNo = t.w.Entry().BillNo();
    TypeHeader(t);
    if (!QTest::currentTestFailed())
        TypeLine(t, table);
    if (QTest::currentTestFailed())
        return;
    t.w.edtdjrq->setText(kDate);
    QString expected = Line(billNo, table, "3");
    if (edit) {
        Prompt::ClearShown();
        t.Save();
        QCOMPARE(t.LastMessage(), kQuestion);
        QCOMPARE(StoredLines(table, billNo), expected);
        t.Reopen(billNo);
        QVERIFY(t.w.Entry().Editing());
        t.w.SetCurrentCell(table.qtyColumn, 1);
        t.TypeEnter(t.Editor(), QStringLiteral("5"));
        expected = Line(billNo, table, "5");
    }
    const QString stored = StoredLines(table, billNo);
    const QStringList totals = MoveFixture::Totals();
    const QStringList form = Form(t.w);
    QCOMPARE(t.w.Entry().BillDate(), QStringLiteral("20030118"));
    {
        // The monthly stock totals: on the server the save meets them inside
        // its transaction, after it wrote the lines (and took an edit's old
        // ones out); the desktop file's write lock stops its first write.
        BusyHold::THold hold(CurTable(QStringLiteral("clyhj")));
        QVERIFY(hold.Held());
        Prompt::ClearShown();
        t.Save();
        QVERIFY(hold.Release());
    }
    const QString fault = BusyHold::BusyBoxFault();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(Form(t.w), form);
    QCOMPARE(StoredLines(table, billNo), stored);
    QCOMPARE(MoveFixture::Totals(), totals);

    Prompt::ClearShown();
    t.Save();
    QCOMPARE(t.LastMessage(), kQuestion); // and nothing after it
    QCOMPARE(StoredLines(table, billNo), expected);
    QVERIFY2(PostingFixture::TotalsDifferFromBills().isEmpty(),
             qPrintable(PostingFixture::TotalsDifferFromBills().join(u'\n')));
    QVERIFY(!t.w.Entry().Editing());
    QCOMPARE(t.w.Entry().LineCount(), 0);
}

} // namespace

class tst_MoveAndInDecreaseWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InstallLinkDropDown();
        PELLAM_OPEN_NEW_DB();
        AddMasterData();
        AddSecondStoreRoom();
        ExecSql(QStringLiteral("INSERT INTO %1 (f_gysbm, f_gysmc, f_gyslx, f_khh, f_zh, f_sh, f_dz, "
                               "f_dh, f_jb, f_mj) VALUES ('S1', '一号供应商', '一般', '', '', '', '', "
                               "'', 1, 1)")
                    .arg(CurTable(QStringLiteral("gysda"))));
        g_sOperatorCode = QStringLiteral("000");
    }
    void init()
    {
        for (const char *suffix :
             {"clrk", "clck", "clyk", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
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

    // The totals' and the remark's captions of each entry window, their
    // blanks as the paper bill has them.
    void captionsKeepTheirBlanks_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("totalBlanks");
        QTest::addColumn<int>("remarkBlanks");
        QTest::newRow("stock-in") << 0 << 27 << 9;
        QTest::newRow("stock-out") << 1 << 27 << 10;
        QTest::newRow("transfer") << 2 << 26 << 8;
        QTest::newRow("profit/loss") << 3 << 26 << 8;
    }
    void captionsKeepTheirBlanks()
    {
        QFETCH(int, window);
        QFETCH(int, totalBlanks);
        QFETCH(int, remarkBlanks);
        std::unique_ptr<TBillEntryWindow> w = EntryWindow(window);
        auto spaced = [](const QString &first, int blanks, const QString &last) -> QString {
            return first + QString(blanks, u' ') + last;
        };
        QCOMPARE(w->labhj->text(), spaced(QStringLiteral("合"), totalBlanks, QStringLiteral("计")));
        QCOMPARE(w->labbz->text(), spaced(QStringLiteral("备"), remarkBlanks, QStringLiteral("注")));
    }

    // A first opening on a server workstation tells that each station sets
    // its own bill numbers; the keyboard is then where an opening without the
    // notice has it, so the code typed next and its Enter land in the first
    // field and move on to the same next field.
    void noticeLeavesTheKeyboardInTheFirstField_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("code");
        QTest::newRow("stock-in") << 0 << "D01";
        QTest::newRow("stock-out") << 1 << "D01";
        QTest::newRow("transfer") << 2 << "01";
        QTest::newRow("profit/loss") << 3 << "01";
    }
    void noticeLeavesTheKeyboardInTheFirstField()
    {
        QFETCH(int, window);
        QFETCH(QString, code);
        // The field with the keyboard after the opening, and after the code
        // and Enter typed into it.
        auto open = [&](int edition) {
            g_iEdition = edition;
            for (int kind = 1; kind <= 4; ++kind)
                WriteBillCounter(kind, QStringLiteral("00000001"));
            std::unique_ptr<TBillEntryWindow> w = EntryWindow(window);
            w->show();
            g_iEdition = 0;
            QStringList focus;
            if (!QTest::qWaitForWindowExposed(w.get()))
                return focus;
            QCoreApplication::processEvents();
            QWidget *first = QApplication::focusWidget();
            focus << (first ? first->objectName() : QString());
            if (!first)
                return focus;
            QTest::keyClicks(first, code);
            // A single store room is listed for confirmation.
            QMetaObject::invokeMethod(
                w.get(),
                [&w] {
                    for (TLinkListWidget *list : w->findChildren<TLinkListWidget *>())
                        if (list->isVisible())
                            QTest::keyClick(list, Qt::Key_Return);
                },
                Qt::QueuedConnection);
            QTest::keyClick(first, Qt::Key_Return);
            QCoreApplication::processEvents();
            QWidget *next = QApplication::focusWidget();
            focus << (next ? next->objectName() : QString()) << qobject_cast<QLineEdit *>(first)->text();
            return focus;
        };
        const QStringList without = open(0);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(without.size(), 3);
        QVERIFY(without.at(0) != without.at(1));
        QCOMPARE(open(1), without);
        QCOMPARE(ShownMessages(),
                 QStringList{QStringLiteral("为了保证网络上各站点的单据号不重复，\r\n请各站点自己设定单据号!")});
    }

    // The menu's launchers open each window once in the MDI area.
    void launchersOpenBothWindows()
    {
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        SetMdiArea(&area);
        RegisterCoreLaunchers();
        RegisterBillWindows();
        OpenMoveInStore(QStringLiteral("020301"));
        OpenInDecreaseInStore(QStringLiteral("030101"));
        OpenMoveInStore(QStringLiteral("020301"));
        QStringList opened;
        for (QMdiSubWindow *s : area.subWindowList())
            opened << s->widget()->objectName() + u':' + s->widget()->windowTitle();
        opened.sort();
        QCOMPARE(opened, (QStringList{"Tfrmindecreaseinstore:损溢单录入", "Tfrmmoveinstore:移库单录入"}));
        QCOMPARE(Prompt::Shown().size(), 0);
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMdiArea(nullptr);
    }

    // Store rooms 01 to 02 by keys (02 twice is refused), a line of 4 of the
    // stock of 10, saved; reopened, changed to 6 and previewed.
    void transferWindow()
    {
        using E = TMoveEntry;
        Receive("R1", "001002", "", "", 10, 100);
        TEntryWindowDriver<Tfrmmoveinstore> t;
        QVERIFY(!t.w.findChild<QAction *>(QStringLiteral("btnSet")));
        QVERIFY(t.Field(E::fldOutPosition)->isHidden());
        // Without positions the store edits are as wide as the grid less 78.
        for (int field : {E::fldOutStore, E::fldInStore})
            QCOMPARE(t.Field(field)->width(), t.w.sgdinput->width() - 78);
        QTRY_VERIFY(t.Field(E::fldOutStore)->hasFocus());
        const QString billNo = t.Field(E::fldBillNo)->text();
        const QSize size = t.w.size();
        const QRect grid = t.w.sgdinput->geometry();

        t.TypeEnter(t.Field(E::fldOutStore), "02");
        QVERIFY(t.Field(E::fldInStore)->hasFocus());
        t.TypeEnter(t.Field(E::fldInStore), "02");
        QCOMPARE(t.LastMessage(), QStringLiteral("移入仓库和移出仓库不能相同！"));
        QVERIFY(t.Field(E::fldInStore)->text().isEmpty());
        QTest::keyClick(t.Field(E::fldInStore), Qt::Key_Up);
        t.TypeEnter(t.Field(E::fldOutStore), "01");
        t.TypeEnter(t.Field(E::fldInStore), "02");
        QCOMPARE(t.Field(E::fldInStore)->text(), QStringLiteral("二号库"));
        QCOMPARE(t.Cell(), (QPoint{E::colName, 1}));

        t.TypeEnter(t.Editor(), "001002");
        QCOMPARE(t.w.sgdinput->Cells(E::colName, 1), QStringLiteral("垫圈"));
        t.Enter(t.Editor()); // the batch is hidden: on to the quantity
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        // The stock hint's two lines squeeze neither the grid nor its totals.
        QVERIFY(t.w.labHint->isVisible());
        QVERIFY(t.w.labHint->text().contains(u'\n'));
        QCOMPARE(t.w.size(), size);
        QCOMPARE(t.w.sgdinput->geometry(), grid);
        const QWidget *totals = t.w.findChild<QWidget *>(QStringLiteral("pnlTotals"));
        QVERIFY(totals->geometry().top() >= grid.bottom());
        t.TypeEnter(t.Editor(), "11");
        QCOMPARE(t.LastMessage(), E::kStockRefused);
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        t.TypeEnter(t.Editor(), "4");
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("40.00"));
        QCOMPARE(t.w.labjehj->text(), QStringLiteral("40.00"));
        // Ctrl+N asks before it drops the line; No keeps it.
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::No);
        t.Activate();
        QTest::keyClick(t.Editor(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(t.LastMessage(), QStringLiteral("是否放弃当前录入的单据，生成新单?"));
        QCOMPARE(t.w.Entry().LineCount(), 1);
        Prompt::ClearShown();
        t.Save();
        QCOMPARE(t.LastMessage(), kQuestion); // and nothing after it
        QCOMPARE(LiveLines("clyk"), 1);
        QCOMPARE(GetStockQty(false, "02", "001002", QString()), 4.0);
        QCOMPARE(t.Field(E::fldBillNo)->text(), IncBillNo(billNo));
        QTRY_VERIFY(t.Field(E::fldOutStore)->hasFocus());

        t.Reopen(billNo);
        QCOMPARE(t.Field(E::fldOutStore)->text(), QStringLiteral("一号库"));
        QCOMPARE(t.Field(E::fldInStore)->text(), QStringLiteral("二号库"));
        QCOMPARE(t.w.sgdinput->Cells(E::colQty, 1), QStringLiteral("4.00"));
        QVERIFY(t.Field(E::fldBillNo)->isReadOnly());
        t.w.SetCurrentCell(E::colQty, 1);
        t.TypeEnter(t.Editor(), "6");
        QCOMPARE(t.w.sgdinput->Cells(E::colAmount, 1), QStringLiteral("60.00"));
        QCOMPARE(t.Preview(), 1);
        QCOMPARE(LiveLines("clyk"), 1);
        QCOMPARE(GetStockQty(false, "02", "001002", QString()), 6.0);
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
    }

    // With positions managed: a key in a position before its store room is
    // refused; the same position of one store room is refused, another one
    // of it taken.
    void transferPositionsByKeys()
    {
        using E = TMoveEntry;
        g_bPositionManagement = true;
        TEntryWindowDriver<Tfrmmoveinstore> t;
        QVERIFY(!t.Field(E::fldOutPosition)->isHidden());
        QVERIFY(t.Field(E::fldOutStore)->width() < t.w.sgdinput->width() - 78);
        QTest::keyClick(t.Field(E::fldOutPosition), Qt::Key_A);
        QCOMPARE(t.LastMessage(), QStringLiteral("移出仓库不能为空"));
        QVERIFY(t.Field(E::fldOutStore)->hasFocus());
        t.TypeEnter(t.Field(E::fldOutStore), "01");
        QVERIFY(t.Field(E::fldOutPosition)->hasFocus());
        t.TypeEnter(t.Field(E::fldOutPosition), "A1");
        QCOMPARE(t.w.Entry().FieldCode(E::fldOutPosition), QStringLiteral("A1"));
        QVERIFY(t.Field(E::fldInStore)->hasFocus());
        t.TypeEnter(t.Field(E::fldInStore), "01");
        QVERIFY(t.Field(E::fldInPosition)->hasFocus());
        t.TypeEnter(t.Field(E::fldInPosition), "A1");
        QCOMPARE(t.LastMessage(), QStringLiteral("移入仓位和移出仓位不能相同！"));
        QCOMPARE(t.w.Entry().FieldCode(E::fldInPosition), QString());
        t.TypeEnter(t.Field(E::fldInPosition), "B1");
        QCOMPARE(t.Field(E::fldInPosition)->text(), QStringLiteral("B1"));
        QCOMPARE(t.Cell(), (QPoint{E::colName, 1}));
    }

    // Store room and type by keys, a loss turned into a gain by Space, saved;
    // reopened showing "盈余", previewed without changing the totals.
    void profitLossWindow()
    {
        using E = TInDecreaseEntry;
        TEntryWindowDriver<Tfrmindecreaseinstore> t;
        QVERIFY(!t.w.findChild<QAction *>(QStringLiteral("btnSet")));
        QTRY_VERIFY(t.Field(E::fldStoreRoom)->hasFocus());
        const QString billNo = t.Field(E::fldBillNo)->text();
        t.TypeEnter(t.Field(E::fldStoreRoom), "01");
        QVERIFY(t.Field(E::fldType)->hasFocus());
        t.Enter(t.Field(E::fldType)); // empty: the list
        QVERIFY(t.w.lstType->isVisible());
        QTest::keyClick(t.w.lstType, Qt::Key_Down);
        t.Enter(t.w.lstType);
        QCOMPARE(t.Field(E::fldType)->text(), QStringLiteral("进货损溢"));

        t.w.SetCurrentCell(E::colName, 1);
        t.TypeEnter(t.Editor(), "001002");
        QCOMPARE(t.w.sgdinput->Cells(E::colDirection, 1), E::kLoss);
        t.Enter(t.Editor()); // unit: positions and batches hidden, on to the direction
        QCOMPARE(t.Cell(), (QPoint{E::colDirection, 1}));
        QCOMPARE(t.w.labHint->text(), QStringLiteral("提示：请按空格选择计损溢方式！"));
        QTest::keyClick(t.Editor(), Qt::Key_Space);
        QCOMPARE(t.w.sgdinput->Cells(E::colDirection, 1), E::kGain);
        t.Enter(t.Editor());
        QCOMPARE(t.Cell(), (QPoint{E::colQty, 1}));
        QTest::keyClicks(t.Editor(), QStringLiteral("-"));
        QCOMPARE(t.Editor()->text(), QString());
        t.TypeEnter(t.Editor(), "2");
        QCOMPARE(t.Cell(), (QPoint{E::colName, 2}));
        t.w.SetCurrentCell(E::colAmount, 1);
        t.TypeEnter(t.Editor(), "30");
        QCOMPARE(t.w.sgdinput->Cells(E::colPrice, 1), QStringLiteral("15.0000"));
        QCOMPARE(t.Cell(), (QPoint{E::colName, 2}));
        Prompt::ClearShown();
        t.Save();
        QCOMPARE(t.LastMessage(), kQuestion); // and nothing after it
        QCOMPARE(PairSums("sy", "01"), QStringLiteral("2/30;2/30;2/30;2/30"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_sylx FROM %1").arg(CurTable("clsy"))).toInt(), 1);

        t.Reopen(billNo);
        QCOMPARE(t.w.sgdinput->Cells(E::colDirection, 1), QStringLiteral("盈余"));
        QCOMPARE(t.Field(E::fldType)->text(), QStringLiteral("进货损溢"));
        const QStringList saved = Totals();
        QCOMPARE(t.Preview(), 1);
        QCOMPARE(Totals(), saved);
        QCOMPARE(LiveLines("clsy"), 1);
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
    }

    // A bill "修改" loaded asks before it is left only once something in it
    // changed: closing the window, "修改" or "新单" go on at once otherwise.
    void loadedBillAsksOnlyWhenChanged()
    {
        using E = TInDecreaseEntry;
        const QString closeQuestion = QStringLiteral("当前数据未保存，是否确认退出？");
        QString billNo;
        {
            TEntryWindowDriver<Tfrmindecreaseinstore> t;
            billNo = t.Field(E::fldBillNo)->text();
            t.TypeEnter(t.Field(E::fldStoreRoom), "01");
            t.Enter(t.Field(E::fldType));
            t.Enter(t.w.lstType);
            t.w.SetCurrentCell(E::colName, 1);
            t.TypeEnter(t.Editor(), "001002");
            t.Enter(t.Editor());
            t.Enter(t.Editor());
            t.TypeEnter(t.Editor(), "2");
            t.Save();
            QCOMPARE(LiveLines("clsy"), 1);
        }
        TEntryWindowDriver<Tfrmindecreaseinstore> t;
        t.Reopen(billNo);
        QCOMPARE(t.w.Entry().LineCount(), 1);
        Prompt::ClearShown();
        t.Reopen(billNo);
        QCOMPARE(t.w.Entry().LineCount(), 1);
        QVERIFY(Prompt::Shown().isEmpty());
        QVERIFY(t.w.close());
        QVERIFY(Prompt::Shown().isEmpty());

        TEntryWindowDriver<Tfrmindecreaseinstore> changed;
        changed.Reopen(billNo);
        changed.w.SetCurrentCell(E::colQty, 1);
        changed.TypeEnter(changed.Editor(), "3");
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::No);
        QVERIFY(!changed.w.close());
        QCOMPARE(changed.LastMessage(), closeQuestion);
        // Typed back as it was loaded, the bill is unchanged again.
        changed.w.SetCurrentCell(E::colQty, 1);
        changed.TypeEnter(changed.Editor(), "2");
        Prompt::ClearShown();
        QVERIFY(changed.w.close());
        QVERIFY(Prompt::Shown().isEmpty());
    }
    // A save, of a new bill and of one taken up by "修改", while another
    // workstation holds the stock totals it posts to: told in the one busy
    // box, nothing written, the form as it was typed; the same save goes
    // through once the hold is gone.
    void saveBehindAHoldIsToldBusyAndKeepsTheForm_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("edit");
        const char *kinds[] = {"stock-in", "stock-out", "transfer", "profit/loss"};
        for (int kind = 0; kind < 4; ++kind)
            for (bool edit : {false, true})
                QTest::addRow("%s, %s", kinds[kind], edit ? "edit" : "new") << kind << edit;
    }
    void saveBehindAHoldIsToldBusyAndKeepsTheForm()
    {
        QFETCH(int, kind);
        QFETCH(bool, edit);
        Receive("R1", "001002", "", "", 10, 100);
        switch (kind) {
        case 0:
            SaveBehindAHold<Tfrminputstore>(edit);
            break;
        case 1:
            SaveBehindAHold<Tfrmoutputinstore>(edit);
            break;
        case 2:
            SaveBehindAHold<Tfrmmoveinstore>(edit);
            break;
        default:
            SaveBehindAHold<Tfrmindecreaseinstore>(edit);
            break;
        }
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
    }
};

PELLAM_DB_TEST(tst_MoveAndInDecreaseWindows)
#include "tst_MoveAndInDecreaseWindows.moc"
