// The transfer and profit/loss entry windows as an operator drives them by
// keys, on both database kinds: enter, save, reopen, preview.
#include "EntryWindowDriver.h"
#include "MoveFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "RecordingPrompter.h"

#include "cls_InDecreaseEntry.h"
#include "cls_MoveEntry.h"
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
};

PELLAM_DB_TEST(tst_MoveAndInDecreaseWindows)
#include "tst_MoveAndInDecreaseWindows.moc"
