/*
 * Drives the bill search dialog with simulated keys and clicks, then checks what a caller can read
 * from it: the result code, Cancelled(), both dates and the bill number. Modal runs go through
 * DialogRunner: a test queues a script first, then opens the dialog, and the script acts on it
 * while it is up. Prompt and DialogRunner hold state outside the test object, so it is reset
 * around each test. The date fields show dotted text such as 2003.01.31, while the getters return
 * bare digits, 20030131.
 */
#include "TestRegistry.h"

#include "frm_InputCalendar.h"
#include "frm_searchcondition.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"

#include <QCalendarWidget>
#include <QtTest>

namespace {
// The dialog as a browser leaves it before running it.
void Preset(Tfrmsearchcondition &d)
{
    // The three values differ from one another, so a getter reading the wrong field shows up in
    // the comparisons.
    d.edtBillNo->setText(QStringLiteral("0000000007"));
    d.edtDjrqBegin->setText(QStringLiteral("2003.01.01"));
    d.edtDjrqEnd->setText(QStringLiteral("2003.01.31"));
}
} // namespace

// QtTest pairs a slot with the slot of the same name ending in _data and runs it once per row, so
// the test bodies build a new dialog for each row.
class tst_SearchCondition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and every data row. Prompts or scripts left by
    // an earlier row would otherwise upset the counts and the order of scripts.
    void init()
    {
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
    }
    void cleanup() { DialogRunner::SetScripted(false); }

    void form()
    {
        Tfrmsearchcondition d;
        QCOMPARE(d.windowTitle(), QString("单据查询"));
        QCOMPARE(d.size(), QSize(249, 128));
        // A dialog that has not been run yet already reports not cancelled.
        QVERIFY(!d.Cancelled());
        QCOMPARE(d.BitBtn1->text(), QString("确定"));
        QCOMPARE(d.BitBtn2->text(), QString("返回"));
        d.show();
        // Every control fits the fixed client area.
        for (QWidget *w : {static_cast<QWidget *>(d.edtDjrqBegin), static_cast<QWidget *>(d.edtDjrqEnd),
                           static_cast<QWidget *>(d.edtBillNo), static_cast<QWidget *>(d.btnDjrqEnd),
                           static_cast<QWidget *>(d.BitBtn1), static_cast<QWidget *>(d.BitBtn2)})
            QVERIFY2(d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())),
                     qPrintable(w->objectName()));
    }

    // How the dialog is left, and what the browser then reads.
    void ways_out_data()
    {
        // The flag and the result code are separate columns because they can disagree: the close
        // box gives Rejected with Cancelled() false, so a caller that tests only the result would
        // miss that search.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("result");
        QTest::newRow("确定") << "ok" << false << int(QDialog::Accepted);
        QTest::newRow("Enter in the bill number") << "enter" << false << int(QDialog::Accepted);
        QTest::newRow("keypad Enter in the bill number") << "keypad" << false << int(QDialog::Accepted);
        QTest::newRow("Enter on 确定") << "enter ok" << false << int(QDialog::Accepted);
        QTest::newRow("返回") << "back" << true << int(QDialog::Rejected);
        QTest::newRow("Enter on 返回") << "enter back" << true << int(QDialog::Rejected);
        QTest::newRow("Esc") << "esc" << true << int(QDialog::Rejected);
        QTest::newRow("close box searches") << "close" << false << int(QDialog::Rejected);
    }
    void ways_out()
    {
        QFETCH(QString, how);
        QFETCH(bool, cancelled);
        QFETCH(int, result);
        Tfrmsearchcondition d;
        Preset(d);
        // The padding must not reach the caller: "  0000000012 " is read back as "0000000012".
        d.edtBillNo->setText(QStringLiteral("  0000000012 "));
        // Queued before ExecDialog, which has to find the script waiting. Capturing by reference
        // works because the dialog and the row's values outlive that call.
        DialogRunner::QueueScript([&](QDialog &) {
            if (how == QLatin1String("ok"))
                QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
            else if (how == QLatin1String("back"))
                QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
            else if (how == QLatin1String("close"))
                d.close();
            else if (how.startsWith(QLatin1String("enter "))) {
                // The trailing space in the prefix test keeps the plain "enter" row out of this
                // branch. "enter ok" picks BitBtn1 and "enter back" picks BitBtn2.
                QPushButton *button = how.endsWith(QLatin1String("ok")) ? d.BitBtn1 : d.BitBtn2;
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Return);
            }
            else {
                d.edtBillNo->setFocus();
                // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so
                // both need a row. The remaining row, "esc", falls through to Key_Escape.
                const Qt::Key key = how == QLatin1String("enter")    ? Qt::Key_Return
                                    : how == QLatin1String("keypad") ? Qt::Key_Enter
                                                                     : Qt::Key_Escape;
                QTest::keyClick(d.edtBillNo, key);
            }
        });
        QCOMPARE(ExecDialog(&d), result);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Cancelled(), cancelled);
        // Checked for the cancelled rows as well: leaving hides the dialog but keeps its field
        // values readable.
        QCOMPARE(d.BeginDate(), QString("20030101"));
        QCOMPARE(d.EndDate(), QString("20030131"));
        QCOMPARE(d.BillNo(), QString("0000000012"));
        QVERIFY(Prompt::Shown().isEmpty());
    }

    void enterInADateEditMovesOnWithoutConfirming()
    {
        Tfrmsearchcondition d;
        Preset(d);
        d.show();
        // QApplication::focusWidget() names a widget only while one of the application's windows
        // is active, so the focus checks must wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.edtDjrqBegin->setFocus();
        QTest::keyClick(d.edtDjrqBegin, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.edtDjrqEnd);
        QTest::keyClick(d.edtDjrqEnd, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), d.edtBillNo);
        QVERIFY(d.isVisible());
    }

    // Each field's value is selected as the keyboard reaches it, from the
    // opening on: a date or a number typed whole replaces what was proposed.
    void typedValuesReplaceTheProposals()
    {
        Tfrmsearchcondition d;
        Preset(d);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.edtDjrqBegin->setFocus();
        // Keys go to whichever widget has the focus, so the typing follows the dialog's own moves
        // from field to field. Text added to the proposal instead of replacing it would make the
        // dates below differ.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2003.01.05"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2003.01.20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0000000009"));
        // Read without confirming, so the getters reflect the fields while the dialog is still
        // open.
        QCOMPARE(d.BeginDate(), QStringLiteral("20030105"));
        QCOMPARE(d.EndDate(), QStringLiteral("20030120"));
        QCOMPARE(d.BillNo(), QStringLiteral("0000000009"));
    }

    void calendarWritesTheLongFormAndTheBrowserGetsDigits_data()
    {
        QTest::addColumn<bool>("begin");
        QTest::newRow("起始日期") << true;
        QTest::newRow("终止日期") << false;
    }
    void calendarWritesTheLongFormAndTheBrowserGetsDigits()
    {
        QFETCH(bool, begin);
        Tfrmsearchcondition d;
        Preset(d);
        d.show();
        QToolButton *button = begin ? d.btnDjrqBegin : d.btnDjrqEnd;
        // Filled in by the script and compared after the picker has closed.
        QPoint shownAt;
        QDate openedOn;
        DialogRunner::QueueScript([&](QDialog &picker) {
            auto *calendar = qobject_cast<TfrmInputCalendar *>(&picker);
            // A failed QVERIFY here returns from the lambda only; the test body carries on to its
            // own comparisons.
            QVERIFY(calendar);
            shownAt = picker.pos();
            openedOn = calendar->mc->selectedDate();
            calendar->mc->setSelectedDate(QDate(2003, 2, 9));
            // The key goes to the item view inside the calendar widget, which handles keyboard
            // input for the day grid.
            QTest::keyClick(calendar->mc->findChild<QAbstractItemView *>(), Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(DialogRunner::Shown(), QStringList{"frmInputCalendar"});
        // The picker's top left corner lies on that of the button that opened it.
        QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(openedOn, begin ? QDate(2003, 1, 1) : QDate(2003, 1, 31));
        QCOMPARE((begin ? d.edtDjrqBegin : d.edtDjrqEnd)->text(), QString("2003.02.09"));
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(begin ? d.BeginDate() : d.EndDate(), QString("20030209"));
        // The date that was not picked must keep its preset value: picking the begin date leaves
        // the end at 20030131.
        QCOMPARE(begin ? d.EndDate() : d.BeginDate(), QString(begin ? "20030131" : "20030101"));
    }

    void calendarLeftWithEscKeepsTheDate()
    {
        Tfrmsearchcondition d;
        Preset(d);
        d.show();
        DialogRunner::QueueScript([](QDialog &picker) {
            auto *calendar = qobject_cast<TfrmInputCalendar *>(&picker);
            // Moves the selection off the 31st first, so that Esc has a change to discard.
            QTest::keyClick(calendar->mc->findChild<QAbstractItemView *>(), Qt::Key_Right);
            QTest::keyClick(calendar, Qt::Key_Escape);
        });
        QTest::mouseClick(d.btnDjrqEnd, Qt::LeftButton);
        QCOMPARE(d.edtDjrqEnd->text(), QString("2003.01.31"));
    }

    // A date the browser could not search on is refused before it leaves
    // the dialog; what the operator typed stays for mending.
    void malformedDateIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no zeros") << "2003.1.5";
        QTest::newRow("dashes") << "2003-01-05";
        // Has the right shape, but February 2003 ends on the 28th, so a check of the pattern alone
        // would let it through.
        QTest::newRow("no such day") << "2003.02.30";
        QTest::newRow("letters") << "2003.0a.05";
    }
    void malformedDateIsRefused()
    {
        QFETCH(QString, text);
        for (const bool begin : {true, false}) {
            // init() runs once per row, not per pass of this loop. Without clearing here, the
            // second pass would start with the two prompts of the first.
            Prompt::ClearShown();
            Tfrmsearchcondition d;
            Preset(d);
            // The other date keeps its valid preset, so the refusal can only come from this field.
            QLineEdit *edit = begin ? d.edtDjrqBegin : d.edtDjrqEnd;
            edit->setText(text);
            d.show();
            d.edtBillNo->setFocus();
            QTest::keyClick(d.edtBillNo, Qt::Key_Return);
            QVERIFY(d.isVisible());
            QCOMPARE(Prompt::Shown().size(), 1);
            QCOMPARE(Prompt::Shown().first().title, QString("提示"));
            QCOMPARE(edit->text(), text);
            // The focus was on the bill number when Enter was pressed, so the dialog itself has
            // moved it to the refused date.
            QCOMPARE(d.focusWidget(), edit);
            d.close(); // the close box searches too, so it is held back as well
            QVERIFY(d.isVisible());
            QCOMPARE(Prompt::Shown().size(), 2);
            // 返回 always leaves.
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
            QVERIFY(!d.isVisible());
            QVERIFY(d.Cancelled());
        }
    }
};

PELLAM_TEST(tst_SearchCondition)
#include "tst_SearchCondition.moc"
