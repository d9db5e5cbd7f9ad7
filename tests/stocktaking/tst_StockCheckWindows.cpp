// The comparison and conversion windows over a real database: their checks,
// the question before the opening stock, and the messages of a run.
#include "BusyHold.h"
#include "StockCheckFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "frm_CheckInventory.h"
#include "frm_InventoryMoveProLoss.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_StockAdjust.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace StockCheckFixture;

namespace {

// Drives the comparison and conversion windows as a user would, by filling fields, clicking
// BitBtn1 or pressing keys, and then checks the recorded prompts, the focus and the database. Both
// windows are handled through their base TStocktakingRunWindow, so several tests run the same
// steps on each. Prompts are recorded instead of being answered by hand: a test queues the answer
// before the click that asks, and this function returns the text of the latest prompt, or an empty
// string if there was none. The record lasts until it is cleared, so an old message can still be
// the latest one.
QString LastShown()
{
    return Prompt::Shown().isEmpty() ? QString() : Prompt::Shown().last().text;
}

// Takes the base class, so it fits both windows. It leaves the method and the rows per bill alone,
// since only the conversion window has them.
void Fill(TStocktakingRunWindow &w, const QString &date = QStringLiteral("2003.01.15"))
{
    w.edtpdrq->setText(date);
    w.edtlsd->setText(kStore);
    w.edtsp->clear();
}

} // namespace

class tst_StockCheckWindows : public QObject
{
    Q_OBJECT

private slots:
    // With the period starting on 2003-01-01 and today set to 2003-01-20, the default date
    // 2003.01.15 is accepted and 2002.12.31 is refused. Each test starts with one material,
    // counted 12 and booked 10 at price 5.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Open(3);
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20030101'"));
        SetTestNow(QDateTime(QDate(2003, 1, 20), QTime(9, 0)));
        Prompt::SetBackend({});
        Prompt::ClearShown();
        AddSheetLine("P1", 1, "M001", 12, 5);
        AddBook("M001", 10, 5);
    }
    // Resetting the clock here rather than in the tests covers those that stop early at a failed
    // check.
    void cleanup() { SetTestNow(QDateTime()); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void comparisonWindowRunsAndRefusesBadInput()
    {
        TfrmCheckInventory w;
        QCOMPARE(w.windowTitle(), "盘点核对处理");
        Fill(w, QStringLiteral(" "));
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "盘点日期不能为空");
        Fill(w, QStringLiteral("2002.12.31"));
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "盘点日期输入错误,请重新输入");
        // Neither refused click may have started a run, so there are still no difference rows.
        QCOMPARE(Differences(), QString());

        Fill(w);
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "核对完毕");
        QCOMPARE(w.Gauge1->value(), 100);
        // The button must be usable again after a run, or the window would serve only once.
        QVERIFY(w.BitBtn1->isEnabled());
        QCOMPARE(Differences(), "|M001||10|5|50|12|60|0|0");
    }

    // Enter walks the fields down to the run button, past a disabled one;
    // Esc closes the window as "取消" does.
    void enterMovesOnAndEscCloses_data()
    {
        QTest::addColumn<bool>("conversion");
        QTest::newRow("盘点核对处理") << false;
        QTest::newRow("自动调整库存损溢") << true;
    }
    void enterMovesOnAndEscCloses()
    {
        QFETCH(bool, conversion);
        // The window deletes itself on closing, and the QPointer then turns null. That is how the
        // end of the test sees that it is gone.
        QPointer<TStocktakingRunWindow> w;
        QList<QWidget *> chain;
        if (conversion) {
            auto *c = new TfrmInventoryMoveProLoss;
            c->cbboxjzfa->setCurrentIndex(1); // the row count is disabled then
            w = c;
            chain = {c->edtpdrq, c->edtlsd, c->edtsp, c->cbboxjzfa, c->BitBtn1};
        } else {
            w = new TfrmCheckInventory;
            chain = {w->edtpdrq, w->edtlsd, w->edtsp, w->BitBtn1};
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // Key and focus checks mean nothing until the window is active, because focusWidget() is
        // null before that.
        QVERIFY(QTest::qWaitForWindowActive(w));
        chain.first()->setFocus();
        // Stops one short of the end, so the run button receives the focus but no key. Return and
        // the keypad's Enter take turns, as Qt reports them as different keys.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QCOMPARE(QApplication::focusWidget(), chain[i]);
            QTest::keyClick(chain[i], i % 2 ? Qt::Key_Enter : Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), chain.last());
        // An empty record shows that walking through the fields did not set off a run or a check.
        QVERIFY(Prompt::Shown().isEmpty());

        // Tab goes down the rows as they stand, each "..." after its edit.
        QStringList tabs{"edtpdrq", "btnpdrq", "edtlsd", "btnlsd", "edtsp", "btnsp"};
        if (conversion) {
            // Method 0 enables the row count again, so Tab must now stop at it, whereas the Enter
            // walk above had to skip it.
            qobject_cast<TfrmInventoryMoveProLoss *>(w.data())->cbboxjzfa->setCurrentIndex(0);
            tabs << "cbboxjzfa" << "edtnumber";
        }
        // The first field is listed again at the end, because Tab on the last button has to wrap
        // round to it.
        tabs << "BitBtn1" << "BitBtn2" << "edtpdrq";
        w->edtpdrq->setFocus();
        QStringList walked{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < tabs.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, tabs);

        w->edtlsd->setFocus();
        QTest::keyClick(w->edtlsd, Qt::Key_Escape);
        // Deletion on close is deferred to the event loop, so the check has to keep events running
        // until the pointer is null.
        QTRY_VERIFY(!w);
    }

    // Enter on the run button with a field refused gives that field the
    // keyboard again, its value selected, in both windows.
    void refusedFieldTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("conversion");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Each row spoils a single field and keeps the others valid, so the message and the focus
        // can only come from that field. The row count exists in the conversion window alone and
        // gets its own row below.
        for (bool conversion : {false, true}) {
            const char *w = conversion ? "自动调整库存损溢 " : "盘点核对处理 ";
            QTest::addRow("%s仓库", w) << conversion << "2003.01.15" << "" << "20"
                                       << "仓库不能为空" << "edtlsd";
            QTest::addRow("%s日期", w) << conversion << "" << kStore << "20"
                                       << "盘点日期不能为空" << "edtpdrq";
            QTest::addRow("%s错误日期", w) << conversion << "2002.12.31" << kStore << "20"
                                         << "盘点日期输入错误,请重新输入" << "edtpdrq";
        }
        QTest::newRow("单据行数") << true << "2003.01.15" << kStore << "0"
                              << "请在单据行数项输入整数" << "edtnumber";
    }
    void refusedFieldTakesTheKeyboard()
    {
        QFETCH(bool, conversion);
        QFETCH(QString, date);
        QFETCH(QString, store);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        QFETCH(QString, field);
        std::unique_ptr<TStocktakingRunWindow> w;
        if (conversion) {
            auto *c = new TfrmInventoryMoveProLoss;
            c->edtnumber->setText(rows);
            w.reset(c);
        } else {
            w.reset(new TfrmCheckInventory);
        }
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->edtpdrq->setText(date);
        w->edtlsd->setText(store);
        // The focus starts on the button, so finding it in an edit afterwards proves that the
        // refusal moved it.
        w->BitBtn1->setFocus();
        QTest::keyClick(w->BitBtn1, Qt::Key_Return);
        QCOMPARE(LastShown(), message);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // The cast gives null if the focus stayed on the button, and this check stops the test
        // before the pointer is used.
        QVERIFY(edit);
        QCOMPARE(edit->objectName(), field);
        // For the empty fields both sides are empty. The selection is really tested by the rows
        // with 2002.12.31 and 0.
        QCOMPARE(edit->selectedText(), edit->text());
    }

    void conversionWindowAsksBeforeTheOpeningStock()
    {
        AddDifference("M001", 10, 50, 12, 60);
        TfrmInventoryMoveProLoss w;
        QCOMPARE(w.edtnumber->text(), "20");
        Fill(w);
        w.cbboxjzfa->setCurrentIndex(1);
        QVERIFY(!w.edtnumber->isEnabled());
        // The rows per bill are checked for both methods.
        w.edtnumber->clear();
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "请输入单据行数");
        w.edtnumber->setText(QStringLiteral("20"));

        const QStringList before = Everything();
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        Prompt::QueueAnswer(Prompt::Answer::No);
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "此操作将结转到期初，确信？");
        QCOMPARE(Everything(), before);

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "盘点调整完毕");
        QCOMPARE(w.Gauge1->value(), 100);
        // The run asks again before it looks for rows, so a second Yes is needed. The only
        // difference row was converted by the first run, hence the message that there is nothing
        // to adjust.
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.BitBtn1->click();
        QCOMPARE(LastShown(), kStockAdjustNoRowsMessage);
    }

    void conversionWindowMakesBillsAndReportsFailure()
    {
        AddDifference("M001", 10, 50, 12, 60);
        TfrmInventoryMoveProLoss w;
        Fill(w);
        w.edtnumber->setText(QStringLiteral("0"));
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "请在单据行数项输入整数");
        w.edtnumber->setText(QStringLiteral("20"));

        // Makes the insert of the bill line for M001 fail, so the failure comes from the database
        // and not from an input check.
        FailOnMaterial("clsy", "INSERT", "M001");
        w.BitBtn1->click();
        QVERIFY2(LastShown().startsWith("盘点调整失败："), qPrintable(LastShown()));
        QVERIFY(w.BitBtn1->isEnabled());
        StopFailing("clsy");

        // The same click must work once the cause is gone. The bill line holds the difference, 12
        // - 10 = 2 pieces and 60 - 50 = 10 in value, and a single line in the result shows that
        // the failed run left none behind.
        w.BitBtn1->click();
        QCOMPARE(LastShown(), "盘点调整完毕");
        QCOMPARE(PostingFixture::Dump(
                     QStringLiteral("SELECT f_sl, f_je FROM %1").arg(CurTable("clsy"))),
                 "2|10");
    }

    // Behind another workstation's hold on the differences (the server: the
    // table locked whole; the desktop file: its write lock) the comparison
    // and both conversions are told in the one busy box, never in the
    // driver's words; nothing is written, the window keeps what was typed
    // and, the hold gone, the same click goes through.
    void runsBehindAHoldAreToldBusy_data()
    {
        QTest::addColumn<int>("method"); // -1 the comparison, else the conversion's
        QTest::newRow("comparison") << -1;
        QTest::newRow("profit/loss") << 0;
        QTest::newRow("opening stock") << 1;
    }
    void runsBehindAHoldAreToldBusy()
    {
        QFETCH(int, method);
        // The conversions need a difference row to work on, while the comparison builds its own
        // from the sheet and the book.
        if (method >= 0)
            AddDifference("M001", 10, 50, 12, 60);
        std::unique_ptr<TStocktakingRunWindow> w;
        if (method < 0) {
            w = std::make_unique<TfrmCheckInventory>();
        } else {
            auto *c = new TfrmInventoryMoveProLoss;
            c->cbboxjzfa->setCurrentIndex(method);
            w.reset(c);
        }
        Fill(*w);
        // Fill() leaves this field empty, so it gets a text here to show that it too survives the
        // refused run.
        w->edtsp->setText(QStringLiteral("M"));
        const QStringList before = Everything();
        {
            // The hold lives in its own block and is released before the state is read again,
            // since reading a table locked whole could itself be made to wait.
            BusyHold::THold hold(CurTable("pdsy"));
            QVERIFY(hold.Held());
            Prompt::ClearShown();
            // Queued for all three methods to keep the steps alike, though only the move to
            // opening stock asks a question.
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            w->BitBtn1->click();
            QVERIFY(hold.Release());
            const QString fault = BusyHold::BusyBoxFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(Everything(), before);
        QCOMPARE(w->edtpdrq->text(), QStringLiteral("2003.01.15"));
        QCOMPARE(w->edtlsd->text(), kStore);
        QCOMPARE(w->edtsp->text(), QStringLiteral("M"));
        QVERIFY(w->BitBtn1->isEnabled());

        // Without clearing, the busy box would still be on record and the check for a new message
        // would pass on the old one.
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->BitBtn1->click();
        QVERIFY(!Prompt::Shown().isEmpty());
        QCOMPARE(Prompt::Shown().last().text,
                 method < 0 ? QStringLiteral("核对完毕") : QStringLiteral("盘点调整完毕"));
        // The success message alone would not prove a write, so the state must also differ from
        // the one before the hold.
        QVERIFY(Everything() != before);
    }
};

PELLAM_DB_TEST(tst_StockCheckWindows)
#include "tst_StockCheckWindows.moc"
