/*
 * Drives the drop-down list of TLink with key and mouse events on shown windows and checks where
 * the list opens, how wide it is, where the focus goes and which record is filled.
 * InstallLinkDropDown has to run before the lookups, since it decides which kind of list a TLink
 * works with. Lookups start in two ways: TTestWindow calls LookupMaterial itself on Enter, while
 * AttachLookup ties a lookup to an edit or a grid column and hands the choice to a callback. Tests
 * that compare the focus first wait until their window is active, as an inactive application has
 * no focus widget.
 */
#include "LinkTestData.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "gui_LinkList.h"
#include "gui_TitleGrids.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// A small entry window: Enter in the edit looks a material up in the window's
// mode; the list opens under the edit.
class TTestWindow : public QWidget
{
public:
    TTestWindow()
    {
        resize(500, 400);
        edit = new QLineEdit(this);
        // The edit ends at y = 10 + 24 = 34 and starts at x = 10, which is why the tests expect
        // the list at (10, 34).
        edit->setGeometry(10, 10, 200, 24);
        next = new QLineEdit(this);
        next->setGeometry(10, 360, 200, 24);
        // Mode and text are read when Enter is pressed, not when the window is built, so a test
        // may set the mode at any time before typing.
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] {
            // The 0 is the list's width, which leaves it to the columns; the 200 is its height and
            // is kept as given.
            link.LookupMaterial(mode, edit->text(), ds, this, edit->x(),
                                edit->y() + edit->height(), 0, 200, material, edit, next);
        });
    }
    // The window is passed to the lookup as parent, so the list is found among its children. The
    // result is null as long as no list has been made.
    TLinkListWidget *List() { return findChild<TLinkListWidget *>(); }
    // Replaces the edit's text and presses Enter. The events are delivered directly, so the lookup
    // has already run when this returns.
    void Type(const QString &text)
    {
        edit->setFocus();
        edit->clear();
        // The test's keyboard types ASCII only; an input method commits the rest.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit, &commit);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TLink link;
    TDataSet ds;
    // Filled by the lookup through a reference. An empty clbm means that no material has been
    // taken.
    TCailiaoInfo material;
    int mode = 0;
    QLineEdit *edit;
    QLineEdit *next;
};

} // namespace

class tst_LinkDropDown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InstallLinkDropDown();
        PELLAM_OPEN_NEW_DB();
        LinkTestData::Insert();
    }
    void cleanupTestCase()
    {
        // The factory is shared by all TLink objects. Clearing it lets later tests in the same
        // program get the in-memory list again.
        TLink::SetListFactory({});
        TestDatabase::CloseAndDrop();
    }

    void typedTextFindsTheMaterial_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("barcode");
        QTest::newRow("code") << 0 << "001001001" << "001001001" << "6901234567890";
        QTest::newRow("name") << 1 << "华为" << "001001001" << "6901234567890";
        // Matches the article number HW-100: the beginning is enough and the case doesn't count.
        QTest::newRow("article number") << 2 << "hw-1" << "001001001" << "6901234567890";
        QTest::newRow("barcode") << 3 << "6909" << "001001002" << "6909999999999";
        // A material can have further barcodes. The record then carries the barcode that was
        // found, 7777000000001, and not the material's own 6909999999999.
        QTest::newRow("extra barcode") << 3 << "7777" << "001001002" << "7777000000001";
        // The percent sign is searched for as a character, not as a wildcard.
        QTest::newRow("percent typed") << 1 << "100%" << "003" << "3000000000003";
    }
    void typedTextFindsTheMaterial()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, barcode);
        TTestWindow w;
        w.mode = mode;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Type(typed);
        QCOMPARE(w.material.clbm, code);
        QCOMPARE(w.material.cltm, barcode);
        QVERIFY(!w.link.IsListOpen());
        // A single match needs no list, so the focus goes straight to the next field.
        QCOMPARE(QApplication::focusWidget(), w.next);
    }

    void listIsWalkedWithTheKeys()
    {
        TTestWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Type("0");
        TLinkListWidget *list = w.List();
        // The pointer is kept for the whole test: the same widget is refilled at each level,
        // hidden on Esc and shown again for the second search.
        QVERIFY(list && list->isVisible());
        QCOMPARE(QApplication::focusWidget(), list);
        // The four level-1 codes 001, 002, 003 and 005; deeper codes also begin with 0 but are not
        // listed yet.
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(list->pos(), QPoint(10, 34)); // under the edit
        QCOMPARE(list->height(), 200);

        QTest::keyClick(list, Qt::Key_Return); // "001": its level-2 children
        QCOMPARE(list->topLevelItem(1)->text(0), QString("001002"));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Right); // "001002": its one child
        QCOMPARE(list->topLevelItemCount(), 1);
        QTest::keyClick(list, Qt::Key_Left); // back up to level 2
        QCOMPARE(list->topLevelItemCount(), 2);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        // Esc hands the keyboard back to the edit that started the lookup, while a choice moves it
        // on to the next field.
        QCOMPARE(QApplication::focusWidget(), w.edit);
        QCOMPARE(w.material.clbm, QString());

        w.Type("00");
        // The item's rectangle is in viewport coordinates, so the clicks below are sent to the
        // viewport and not to the list itself.
        const QPoint second = list->visualItemRect(list->topLevelItem(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        // 002 has no children, so the double click takes it; on 001 it would have gone down a
        // level.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(w.material.clbm, QString("002"));
        QCOMPARE(QApplication::focusWidget(), w.next);
    }

    void clickingElsewhereLeavesTheList()
    {
        TTestWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.mode = 2;
        w.Type("MI");
        QVERIFY(w.link.IsListOpen());
        w.edit->setFocus(Qt::MouseFocusReason);
        QVERIFY(!w.link.IsListOpen());
        // The click gave the focus to the first edit, yet leaving the list sends it on to the next
        // field, as a finished lookup does.
        QCOMPARE(QApplication::focusWidget(), w.next);
        // Level 0 means that no lookup is under way.
        QCOMPARE(w.link.Level(), 0);
    }

    void columnsAreAsWideAsTheirTexts()
    {
        TTestWindow w;
        w.show();
        w.mode = 2;
        w.Type("MI");
        TLinkListWidget *list = w.List();
        const int a = list->fontMetrics().horizontalAdvance('A');
        // The width of one Chinese character in the header's font. Such a character counts as two
        // bytes in the title lengths below, so a title of four characters has 8 bytes.
        const int wide = list->header()->fontMetrics().horizontalAdvance(QStringLiteral("啊"));
        int total = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            QVERIFY(list->columnWidth(c) >= 8 * wide); // titles of 8 bytes at least
            total += list->columnWidth(c);
        }
        // "货物名称及规格型号" is 18 bytes; "笔记本电脑" 10.
        QVERIFY(list->columnWidth(2) >= 18 * wide);
        // The first column holds the article numbers, and the two found, MIX9 and MI_9, have four
        // characters.
        QVERIFY(list->columnWidth(0) >= 4 * a);
        // No width was asked for, so the list takes the sum of its columns and four pixels more.
        QCOMPARE(list->width(), total + 4);
    }

    void waitingReturnsOnceAChoiceIsMade()
    {
        TTestWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.mode = 1;
        w.Type("手机");
        QVERIFY(w.link.IsListOpen());
        // WaitForLinkList doesn't return before the list is closed, so the Enter key is queued
        // first and arrives while it waits. Pressed after the wait, it would never be reached.
        QMetaObject::invokeMethod(
            w.List(), [&w] { QTest::keyClick(w.List(), Qt::Key_Return); }, Qt::QueuedConnection);
        WaitForLinkList(w.link);
        QVERIFY(!w.link.IsListOpen());
        QVERIFY(!w.material.clbm.isEmpty());
    }

    void attachedLookupFillsWithoutWaiting()
    {
        QWidget w;
        w.resize(500, 400);
        auto *edit = new QLineEdit(&w);
        edit->setGeometry(10, 10, 200, 24);
        auto *next = new QLineEdit(&w);
        next->setGeometry(10, 360, 200, 24);
        // Declared after the window and so destroyed before it, while the two edits still exist.
        TLink link;
        QStringList chosen;
        AttachLookup(
            link, edit, {TLink::lkCaiLiao, TLink::lmArticle},
            [&](const TLinkChoice &c) { chosen << c.material.clbm; }, next);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // A text that finds one material fills at once.
        edit->setFocus();
        QTest::keyClicks(edit, "hw-1");
        QTest::keyClick(edit, Qt::Key_Return);
        // No events are processed between the key and this check, so the callback must have run
        // during the key press.
        QCOMPARE(chosen, QStringList{"001001001"});
        QCOMPARE(QApplication::focusWidget(), next);

        // One that finds several opens the list under the edit; the choice fills.
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, "MI");
        QTest::keyClick(edit, Qt::Key_Return);
        auto *list = w.findChild<TLinkListWidget *>();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->pos(), QPoint(10, 34));
        // Opening the list is not a choice: the callback has still run just once, for the first
        // search.
        QCOMPARE(chosen.size(), 1);
        // Enter without an arrow key before it takes a row, so the list opens with one already
        // selected.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosen.size(), 2);
        QVERIFY(!chosen.last().isEmpty());
        QVERIFY(!link.IsListOpen());
    }

    // A store room that alone matches is listed for confirmation and taken
    // only then: Esc there takes nothing and hands the keyboard back to the
    // edit; Enter or leaving the list takes it once and moves on.
    void attachedSingleMatchWaitsForConfirmation_data()
    {
        QTest::addColumn<int>("key"); // 0: the list left by a click elsewhere
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << QStringList();
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringList{"02"};
        QTest::newRow("left") << 0 << QStringList{"02"};
    }
    void attachedSingleMatchWaitsForConfirmation()
    {
        QFETCH(int, key);
        QFETCH(QStringList, chosen);
        QWidget w;
        w.resize(500, 400);
        auto *edit = new QLineEdit(&w);
        edit->setGeometry(10, 10, 200, 24);
        auto *next = new QLineEdit(&w);
        next->setGeometry(10, 360, 200, 24);
        TLink link;
        QStringList taken;
        AttachLookup(
            link, edit, {TLink::lkCangKu},
            [&](const TLinkChoice &c) { taken << c.storeRoom.ckbm; }, next);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QTest::keyClicks(edit, "02");
        QTest::keyClick(edit, Qt::Key_Return);
        auto *list = w.findChild<TLinkListWidget *>();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->topLevelItemCount(), 1);
        // The list is open, but the callback must not have been called yet.
        QCOMPARE(taken, QStringList());
        // A key of 0 stands for leaving the list by moving the focus, as a click in the other edit
        // would.
        if (key)
            QTest::keyClick(list, Qt::Key(key));
        else
            next->setFocus(Qt::MouseFocusReason);
        QVERIFY(!link.IsListOpen());
        QCOMPARE(taken, chosen);
        QCOMPARE(QApplication::focusWidget(), chosen.isEmpty() ? edit : next);
    }

    void attachedGridColumnFillsTheRow()
    {
        QWidget w;
        w.resize(500, 300);
        auto *grid = new TTitleStringGrid(&w);
        for (const char *caption : {"货物编码", "货物名称"})
            grid->Columns().Add()->Title()->SetCaption(QString::fromUtf8(caption));
        grid->SetRowCount(4);
        // Without goEditing the grid offers no cell editor to type in; the options already set are
        // kept.
        grid->SetOptions(grid->Options() | goEditing);
        grid->setGeometry(0, 0, 480, 280);
        TLink link;
        // The lookup belongs to column 0. The callback gets the row as well, so the name lands
        // beside the code that was typed.
        AttachLookup(link, grid, 0, {TLink::lkCaiLiao, TLink::lmArticle},
                     [&](const TLinkChoice &c, int row) { grid->SetCells(1, row, c.material.clmc); });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        grid->SetCurrentCell(0, 2);
        grid->SetEditorMode(true);
        QVERIFY(grid->Editor());
        QTest::keyClicks(grid->Editor(), "hw-1");
        QTest::keyClick(grid->Editor(), Qt::Key_Return);
        // Retried for a while, because the fill may come from the event loop after the key press.
        QTRY_VERIFY(!grid->Cells(1, 2).isEmpty());
        // The typed text stays as it was: the lookup leaves its own column alone, and cells change
        // only where the callback writes.
        QCOMPARE(grid->Cells(0, 2), QString("hw-1"));
    }

    void aListOpensInsideItsParent()
    {
        TTestWindow w;
        w.show();
        TDataSet ds;
        TCailiaoInfo info;
        // Asked for at the bottom right corner, the list is moved back inside
        // by the size it had then.
        w.link.LookupMaterial(0, "0", ds, &w, 480, 390, 150, 100, info, w.edit, w.next);
        // Opened at (480, 390) with a size of 150 × 100, the list would reach x = 630 and y = 490
        // in a window of 500 × 400. Moving it back gives (350, 300).
        QCOMPARE(w.List()->pos(), QPoint(500 - 150, 400 - 100));
    }
};

PELLAM_DB_TEST(tst_LinkDropDown)
#include "tst_LinkDropDown.moc"
