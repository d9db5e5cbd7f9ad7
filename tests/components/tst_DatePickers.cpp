/*
 * Checks the calendar pickers, the wait box and the find-bill dialog by opening them and sending
 * real key events. The clock is fixed for the whole suite, because a picker whose edit holds no
 * readable date falls back to today. Pickers delete themselves when closed, which decides how each
 * test owns them: those closed by a test are made with new and watched through a QPointer, while a
 * picker held by a unique_ptr or shown from the stack has that attribute switched off first.
 */
#include "TestRegistry.h"

#include "frm_Calendar.h"
#include "frm_EditBill.h"
#include "frm_InputCalendar.h"
#include "frm_SearchWait.h"
#include "fun_Public.h"

#include <QtTest>

namespace {
// The keys go to the item view inside the calendar widget, which is where its day navigation is
// handled.
QAbstractItemView *CalendarView(TCalendarPicker *picker)
{
    return picker->mc->findChild<QAbstractItemView *>();
}
} // namespace

class tst_DatePickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SetTestNow(QDateTime(QDate(2010, 5, 20), QTime(9, 30))); }
    // The null date and time ends the fixed clock, so later suites in the process do not inherit
    // it.
    void cleanupTestCase() { SetTestNow({}); }

    void pickerOpensOnTheEditsDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("long form") << "2003.01.13" << QDate(2003, 1, 13);
        // The short form has no year, so it is not read back: the picker opens on the fixed today,
        // not on 13 January.
        QTest::newRow("short form") << "01.13" << QDate(2010, 5, 20);
        QTest::newRow("empty") << "" << QDate(2010, 5, 20);
        // Month and day need two digits each; a looser text counts as unreadable.
        QTest::newRow("month without zero") << "2003.1.13" << QDate(2010, 5, 20);
        QTest::newRow("no such day") << "2003.02.30" << QDate(2010, 5, 20);
    }
    void pickerOpensOnTheEditsDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, shown);
        QLineEdit edit(text);
        // No owner may delete this picker, since closing it already does; the QPointer turns null
        // when that happens.
        QPointer<TfrmInputCalendar> picker = new TfrmInputCalendar(nullptr, &edit, true);
        picker->show();
        QCOMPARE(picker->mc->selectedDate(), shown);
        picker->close();
        // Deferred deletes normally wait for an event loop, and none runs here, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(picker.isNull()); // frees itself
    }

    void enterWritesTheDateAndEscDoesNot_data()
    {
        QTest::addColumn<bool>("longFormat");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("written");
        // The edit starts at 2003.01.13 and Key_Right moves one day on. Return then writes
        // 2003.01.14, or 01.14 in the short format, and Esc leaves the 13th standing.
        QTest::newRow("long") << true << int(Qt::Key_Return) << "2003.01.14";
        QTest::newRow("short") << false << int(Qt::Key_Return) << "01.14";
        QTest::newRow("esc") << true << int(Qt::Key_Escape) << "2003.01.13";
    }
    void enterWritesTheDateAndEscDoesNot()
    {
        QFETCH(bool, longFormat);
        QFETCH(int, key);
        QFETCH(QString, written);
        QLineEdit edit(QStringLiteral("2003.01.13"));
        QPointer<TfrmCalendar> picker = new TfrmCalendar(nullptr, &edit, longFormat);
        picker->show();
        QTest::keyClick(CalendarView(picker), Qt::Key_Right);
        QTest::keyClick(CalendarView(picker), Qt::Key(key));
        QCOMPARE(edit.text(), written);
        // Return and Esc both close the picker; only the text tells them apart.
        QVERIFY(!picker->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(picker.isNull());
    }

    void twoPickersDifferOnlyInTheirForm()
    {
        QLineEdit edit;
        // These two live on the stack and are never closed, so they cannot delete themselves.
        TfrmInputCalendar input(nullptr, &edit, true);
        TfrmCalendar query(nullptr, &edit, true);
        // Their sizes, or larger where the month would not fit in them.
        QCOMPARE(input.size(), QSize(267, 143).expandedTo(input.mc->minimumSizeHint()));
        // Ten pixels taller than the bill windows' form, unless the month's own minimum size is
        // larger than both.
        QCOMPARE(query.size(), QSize(267, 153).expandedTo(query.mc->minimumSizeHint()));
        QCOMPARE(input.font().pixelSize(), 12);
        QCOMPARE(input.windowTitle(), QString("日历"));
        QCOMPARE(query.windowTitle(), QString("日历"));
    }

    // Every day of the month shows whole, the Sunday column and the sixth
    // week included, with the fonts the pickers are drawn in.
    void wholeMonthIsShown_data()
    {
        QTest::addColumn<bool>("input");
        QTest::newRow("bill windows") << true;
        QTest::newRow("query windows") << false;
    }
    void wholeMonthIsShown()
    {
        QFETCH(bool, input);
        QLineEdit edit(QStringLiteral("2026.12.17"));
        std::unique_ptr<TCalendarPicker> picker;
        if (input)
            picker = std::make_unique<TfrmInputCalendar>(nullptr, &edit, true);
        else
            picker = std::make_unique<TfrmCalendar>(nullptr, &edit, true);
        // The unique_ptr owns the picker here; a delete on close as well would free it twice.
        picker->setAttribute(Qt::WA_DeleteOnClose, false);
        picker->show();
        // Cell rectangles are measured below, so the window must be laid out and on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
        auto *view = qobject_cast<QTableView *>(CalendarView(picker.get()));
        QVERIFY(view);
        const QAbstractItemModel *days = view->model();
        // The bottom right cell is the farthest from the view's origin, so the others fit when
        // this one does.
        const QModelIndex lastDay = days->index(days->rowCount() - 1, days->columnCount() - 1);
        QVERIFY2(view->viewport()->rect().contains(view->visualRect(lastDay)),
                 qPrintable(QStringLiteral("picker %1x%2, last day at %3,%4 %5x%6 in %7x%8")
                                .arg(picker->width())
                                .arg(picker->height())
                                .arg(view->visualRect(lastDay).x())
                                .arg(view->visualRect(lastDay).y())
                                .arg(view->visualRect(lastDay).width())
                                .arg(view->visualRect(lastDay).height())
                                .arg(view->viewport()->width())
                                .arg(view->viewport()->height())));
    }

    void pickerAtTheScreensCornerIsPulledBack()
    {
        QLineEdit edit;
        TfrmInputCalendar picker(nullptr, &edit, true);
        picker.setAttribute(Qt::WA_DeleteOnClose, false);
        const QRect screen = picker.screen()->geometry();
        // Only 20 pixels are left to the right and below, so most of the picker would lie off the
        // screen.
        picker.move(screen.right() - 20, screen.bottom() - 20);
        picker.show();
        const QRect frame = picker.frameGeometry();
        QVERIFY(screen.contains(frame));
        // Touching both edges exactly shows that it was moved back no further than needed.
        QCOMPARE(frame.right(), screen.right());
        QCOMPARE(frame.bottom(), screen.bottom());
    }

    void waitBox()
    {
        TfrmSearchWait wait;
        QCOMPARE(wait.size(), QSize(270, 41));
        QVERIFY(wait.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(wait.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(wait.Label1->text(), QString("正在查询请稍候........"));
        QCOMPARE(wait.Label1->pos(), QPoint(97, 14));
        // The animation ends at x = 68, clear of the label that begins at 97.
        QCOMPARE(wait.amtSearch->geometry(), QRect(52, 12, 16, 16));
        QVERIFY(wait.amtSearch->IsActive());

        // The account-set deletion's form of it.
        wait.Label1->setText(QStringLiteral("正在准备备份数据，请稍候......"));
        wait.amtSearch->SetActive(false);
        wait.amtSearch->hide();
        wait.show();
        // The new text is longer than the first, so the label has to grow with it or the end would
        // be cut off.
        QVERIFY(wait.Label1->width() >= wait.Label1->sizeHint().width());
        QVERIFY(!wait.amtSearch->isVisible());
    }

    void findBillDialogKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void findBillDialogKeys()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        TfrmEditBill dialog;
        dialog.setWindowTitle(QStringLiteral("入库单单据号"));
        dialog.show();
        QVERIFY(dialog.edtdjh->text().isEmpty());
        // A new QDialog already has the result 0, which equals Rejected; without the -1 the Esc
        // row would pass even if the key did nothing.
        dialog.setResult(-1);
        // An empty number still gives OK: the bill window decides what it means.
        QTest::keyClick(dialog.edtdjh, Qt::Key(key));
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
    }

    // The number the bill window proposes is selected when the box opens:
    // digits typed there replace it, and Enter hands them on.
    void findBillDialogTypedNumberReplacesTheProposal()
    {
        TfrmEditBill dialog;
        QCOMPARE(dialog.windowTitle(), QString("查单"));
        QCOMPARE(dialog.size(), QSize(242, 63));
        // Set before show(), because the selection is made when the dialog opens.
        dialog.edtdjh->setText(QStringLiteral("00000003"));
        dialog.show();
        dialog.activateWindow();
        // Focus is settled only once the window is active, and the next checks depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.edtdjh);
        QCOMPARE(dialog.edtdjh->selectedText(), QStringLiteral("00000003"));
        // The keys go to whatever holds the focus, as a user's would. Without the selection they
        // would be added to the old number instead of replacing it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00000002"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.edtdjh->text(), QStringLiteral("00000002"));
    }
};

PELLAM_TEST(tst_DatePickers)
#include "tst_DatePickers.moc"
