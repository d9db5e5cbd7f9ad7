// The stock-in entry window as an operator drives it by keyboard, on both
// database kinds (PELLAM_DB_TEST): header codes and grid lines typed, saved,
// posted, numbered on and reopened for editing.
#include "EntryFixture.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_InStoreEntry.h"
#include "frm_EditBill.h"
#include "frm_InputSetPiece.h"
#include "frm_inputinstore.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_LinkList.h"
#include "gui_TitleGrids.h"

#include <QtTest>
#include <QtWidgets>

using namespace PostingFixture;

namespace {

using W = Tfrminputstore;

QStringList Messages()
{
    QStringList t;
    for (const Prompt::TShown &s : Prompt::Shown())
        if (s.icon != Prompt::Icon::Question)
            t << s.text;
    return t;
}

QLineEdit *Field(W &w, const char *name)
{
    return w.findChild<QLineEdit *>(QLatin1String(name));
}

void TypeField(W &w, const char *name, const QString &text)
{
    QLineEdit *e = Field(w, name);
    e->setFocus();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Types into the cell editor, then the keys given (Enter by default).
void TypeCell(W &w, const QString &text, QList<Qt::Key> keys = {Qt::Key_Return})
{
    if (!text.isEmpty()) {
        w.edtCELLS->selectAll();
        QTest::keyClicks(w.edtCELLS, text);
    }
    for (Qt::Key k : keys)
        QTest::keyClick(w.edtCELLS, k);
}

// The visible cells of the grid's rows, "|"-joined, rows ";"-joined.
QString GridRows(W &w, int rows)
{
    QStringList out;
    for (int row = 1; row <= rows; ++row) {
        QStringList cells;
        for (int col = 0; col < w.sgdinput->ColCount(); ++col)
            if (w.sgdinput->ColWidths(col) >= 0)
                cells << w.sgdinput->Cells(col, row);
        out << cells.join(u'|');
    }
    return out.join(u';');
}

// "column text" of each cell (and total) whose column is too narrow for
// it: its text in the column's font and the cell's text margins on both
// sides. A right-aligned figure cut so shows its last digits only.
QStringList CutFigures(W &w)
{
    TTitleStringGrid *g = w.sgdinput;
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    QStringList cut;
    for (int col = 0; col < g->ColCount(); ++col) {
        if (g->ColWidths(col) < 0)
            continue;
        const QFontMetrics fm(g->ColumnAt(col)->Font());
        for (int row = 1; row < g->RowCount(); ++row)
            if (fm.horizontalAdvance(g->Cells(col, row)) + margins > g->ColWidths(col))
                cut << QString::number(col) + u' ' + g->Cells(col, row);
    }
    for (QLabel *total : {w.labslhj, w.labjehj})
        if (QFontMetrics(total->font()).horizontalAdvance(total->text()) > total->width())
            cut << total->objectName() + u' ' + total->text();
    return cut;
}

} // namespace

class tst_InStoreWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        ENTRY_OPEN_DB();
        Prompt::SetBackend({});
        Prompt::ClearShown();
        DialogRunner::SetScripted(true);
        DialogRunner::Clear();
    }
    void cleanupTestCase()
    {
        SetTestNow(QDateTime());
        TestDatabase::CloseAndDrop();
    }

    void typedBillIsSavedPostedAndReopened()
    {
        W w;
        w.show();
        QCOMPARE(Field(w, "edtdjh")->text(), QStringLiteral("00000001"));
        QCOMPARE(w.labnian->text() + w.labyue->text() + w.labri->text(), QStringLiteral("20030115"));

        TypeField(w, "edtbm", "101");
        TypeField(w, "edtckmc", "31");
        TypeField(w, "edtywy", "21");
        TypeField(w, "edtgys", "401");
        TypeField(w, "edtrklx", "0");
        QCOMPARE(Field(w, "edtbm")->text(), QStringLiteral("采购部"));
        QCOMPARE(Field(w, "edtckmc")->text(), QStringLiteral("主仓库"));
        QCOMPARE(Field(w, "edtywy")->text(), QStringLiteral("张三"));
        QCOMPARE(Field(w, "edtgys")->text(), QStringLiteral("北京供应商"));
        QCOMPARE(Field(w, "edtrklx")->text(), QStringLiteral("购进"));
        QCOMPARE(w.CurrentCol(), 0);
        QCOMPARE(w.CurrentRow(), 1);

        // Line 1 in the base unit with a production date.
        TypeCell(w, "501");
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colUnit));
        TypeCell(w, "");
        TypeCell(w, "10");
        TypeCell(w, "2.5");
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colAmount, 1), QStringLiteral("25.00"));
        TypeCell(w, "");
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colProductionDate));
        TypeCell(w, "2003.01.01");
        TypeCell(w, "");
        QCOMPARE(w.CurrentRow(), 2);
        QCOMPARE(w.CurrentCol(), 0);
        // Line 2 in boxes of ten.
        TypeCell(w, "502");
        TypeCell(w, "", {Qt::Key_Space, Qt::Key_Return});
        TypeCell(w, "3");
        TypeCell(w, "20", {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Return});
        // Line 3 turned into a return by a negative amount.
        TypeCell(w, "503");
        TypeCell(w, "");
        TypeCell(w, "4");
        TypeCell(w, "1");
        TypeCell(w, "-8");
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colQty, 3), QStringLiteral("-4.00"));
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colPrice, 3), QStringLiteral("2.0000"));
        QCOMPARE(w.labslhj->text(), QStringLiteral("9.00"));
        QCOMPARE(w.labjehj->text(), QStringLiteral("77.00"));
        w.edtbz->setFocus();
        w.edtbz->insert(QStringLiteral("到货,'急'"));
        const QString shown = GridRows(w, 3);

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::cmSave);
        QCOMPARE(Messages(), QStringList());

        QCOMPARE(Dump(QStringLiteral("SELECT f_dnxh, f_djh, f_rkrq, f_clbm, f_jldw, f_sl, f_bzsl, f_dj, "
                                     "f_je, f_clsl, f_bmbm, f_ckbm, f_gysbm, f_rklxbm, f_ywybm, f_scrq, "
                                     "f_bzq, f_zdrbm, f_bz FROM %1 ORDER BY f_dnxh")
                          .arg(CurTable(QStringLiteral("clrk")))),
                 QStringLiteral("0|00000001|20030115|501|个|10|10|2.5|25|17|101|31|401|0|21|20030101|30|000|到货，＇急＇;"
                                "1|00000001|20030115|502|盒|3|30|20|60|17|101|31|401|0|21||30|000|到货，＇急＇;"
                                "2|00000001|20030115|503|个|-4|-4|2|-8|17|101|31|401|0|21||30|000|到货，＇急＇"));
        QCOMPARE(Dump(QStringLiteral("SELECT f_ckbm, f_clbm, f_rksl, f_rkje FROM %1 ORDER BY f_clbm")
                          .arg(CurTable(QStringLiteral("clyhj")))),
                 QStringLiteral("31|501|10|25;31|502|30|60;31|503|-4|-8"));
        // The payables take the tax-included amounts: 29.25 + 70.20 - 9.36.
        QCOMPARE(Dump(QStringLiteral("SELECT f_gysbm, f_rkje FROM %1").arg(CurTable(QStringLiteral("yfyhj")))),
                 QStringLiteral("401|90.09"));
        QCOMPARE(TotalsDifferFromBills(), QStringList());
        // The latest price is the price of one base unit: 20 a box is 2 apiece.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_zhjj FROM %1 ORDER BY f_clbm")
                          .arg(CurTable(QStringLiteral("clda")))),
                 QStringLiteral("501|2.5;502|2;503|2"));

        // The form begins the next bill with the number after the saved one.
        QCOMPARE(Field(w, "edtdjh")->text(), QStringLiteral("00000002"));
        QCOMPARE(w.Entry().LineCount(), 0);
        QCOMPARE(w.sgdinput->RowCount(), 7);
        QCOMPARE(w.labjehj->text(), QStringLiteral("0.00"));

        DialogRunner::QueueScript([](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmEditBill &>(d);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("入库单单据号"));
            dialog.edtdjh->setText(QStringLiteral("00000001"));
            dialog.accept();
        });
        w.RunCommand(W::cmEdit);
        QCOMPARE(Messages(), QStringList());
        QVERIFY(w.Entry().Editing());
        QVERIFY(Field(w, "edtdjh")->isReadOnly());
        QCOMPARE(GridRows(w, 3), shown);
        QCOMPARE(Field(w, "edtgys")->text(), QStringLiteral("北京供应商"));
        QCOMPARE(Field(w, "edtrklx")->text(), QStringLiteral("购进"));
        QCOMPARE(w.edtbz->text(), QStringLiteral("到货，＇急＇"));
        QCOMPARE(w.labjehj->text(), QStringLiteral("77.00"));

        // Saving the edited bill again changes nothing in the totals.
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::cmSave);
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(Dump(QStringLiteral("SELECT f_ckbm, f_clbm, f_rksl, f_rkje FROM %1 ORDER BY f_clbm")
                          .arg(CurTable(QStringLiteral("clyhj")))),
                 QStringLiteral("31|501|10|25;31|502|30|60;31|503|-4|-8"));
        QCOMPARE(TotalsDifferFromBills(), QStringList());
    }

    // A figure is never shown with its front cut off (")8771.00" for
    // 108771.00): from the opening widths on, a column of figures is as wide
    // as its widest figure and its total; a new bill opens at the opening
    // widths again, and a bill loaded shows its figures whole.
    void figuresShowWhole()
    {
        W w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int openingQty = w.sgdinput->ColWidths(TInStoreEntry::colQty);
        const int openingAmount = w.sgdinput->ColWidths(TInStoreEntry::colAmount);
        TypeField(w, "edtbm", "101");
        TypeField(w, "edtckmc", "31");
        TypeField(w, "edtywy", "21");
        TypeField(w, "edtgys", "401");
        TypeField(w, "edtrklx", "0");
        TypeCell(w, "501");
        TypeCell(w, "");
        TypeCell(w, "108771");
        TypeCell(w, "1135.01");
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colQty, 1), QStringLiteral("108771.00"));
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colAmount, 1), QStringLiteral("123456172.71"));
        QCOMPARE(w.labjehj->text(), QStringLiteral("123456172.71"));
        QCOMPARE(CutFigures(w), QStringList());
        // The totals stand under their columns still.
        for (auto [total, col] : {std::pair{w.labslhj, int(TInStoreEntry::colQty)},
                                  std::pair{w.labjehj, int(TInStoreEntry::colAmount)}}) {
            QCOMPARE(total->width(), w.sgdinput->ColWidths(col));
            QCOMPARE(total->mapTo(&w, QPoint()).x() - w.sgdinput->mapTo(&w, QPoint()).x(),
                     w.sgdinput->frameWidth() + w.sgdinput->columnViewportPosition(col));
        }
        // Typing in the editor keeps its text as typed.
        w.SetCurrentCell(TInStoreEntry::colQty, 1);
        w.edtCELLS->selectAll();
        QTest::keyClicks(w.edtCELLS, "9108771");
        QCOMPARE(w.edtCELLS->text(), QStringLiteral("9108771"));
        QCOMPARE(CutFigures(w), QStringList());
        TypeCell(w, "", {Qt::Key_Return});

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::cmSave);
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(w.sgdinput->ColWidths(TInStoreEntry::colQty), openingQty);
        QCOMPARE(w.sgdinput->ColWidths(TInStoreEntry::colAmount), openingAmount);

        DialogRunner::QueueScript([](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmEditBill &>(d);
            dialog.edtdjh->setText(QStringLiteral("00000001"));
            dialog.accept();
        });
        w.RunCommand(W::cmEdit);
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colQty, 1), QStringLiteral("9108771.00"));
        QCOMPARE(CutFigures(w), QStringList());
    }

    // A cell the arrow keys reach shows its value selected: a figure typed
    // there replaces it. F2 or a click edits the value where it stands, the
    // arrows then moving within the text.
    void typingReplacesAReachedCell()
    {
        W w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TypeField(w, "edtbm", "101");
        TypeField(w, "edtckmc", "31");
        TypeField(w, "edtywy", "21");
        TypeField(w, "edtgys", "401");
        TypeField(w, "edtrklx", "0");
        TypeCell(w, "501");
        TypeCell(w, "");
        TypeCell(w, "10");
        TypeCell(w, "2.5");
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colAmount));

        QTest::keyClick(w.edtCELLS, Qt::Key_Left);
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colPrice));
        // The value reached is shown selected in the highlight colour, as a
        // field shows its selection.
        QCOMPARE(w.edtCELLS->selectedText(), w.edtCELLS->text());
        QVERIFY(!w.edtCELLS->text().isEmpty());
        const QColor highlight = QApplication::palette(w.edtCELLS).color(QPalette::Highlight);
        QCOMPARE(w.edtCELLS->palette().color(QPalette::Active, QPalette::Highlight), highlight);
        QCOMPARE(w.edtCELLS->palette().color(QPalette::Active, QPalette::HighlightedText),
                 QApplication::palette(w.edtCELLS).color(QPalette::HighlightedText));
        const QImage drawn = w.edtCELLS->grab().toImage();
        int highlighted = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                highlighted += drawn.pixelColor(x, y) == highlight ? 1 : 0;
        QVERIFY2(highlighted > drawn.height() * 5, qPrintable(QString::number(highlighted)));
        QTest::keyClicks(w.edtCELLS, "3");
        QCOMPARE(w.edtCELLS->text(), QStringLiteral("3"));
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colAmount, 1), QStringLiteral("30.00"));
        // A typed value is walked through first; a whole one is left at once.
        QTest::keyClick(w.edtCELLS, Qt::Key_Left);
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colPrice));
        QTest::keyClick(w.edtCELLS, Qt::Key_Left);
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colQty));
        QTest::keyClick(w.edtCELLS, Qt::Key_Left);
        QTest::keyClick(w.edtCELLS, Qt::Key_Right);
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colQty));
        QTest::keyClicks(w.edtCELLS, "4");
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colAmount, 1), QStringLiteral("12.00"));

        // F2: on from the end of the value; Left moves within it.
        QTest::keyClick(w.edtCELLS, Qt::Key_Right);
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colPrice));
        const QString price = w.edtCELLS->text();
        QTest::keyClick(w.edtCELLS, Qt::Key_F2);
        QTest::keyClicks(w.edtCELLS, "5");
        QCOMPARE(w.edtCELLS->text(), price + u'5');
        QTest::keyClick(w.edtCELLS, Qt::Key_Left);
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colPrice));

        // A click on a cell edits it in place too.
        const QRect qty = w.sgdinput->CellRect(TInStoreEntry::colQty, 1);
        QTest::mouseClick(w.sgdinput->viewport(), Qt::LeftButton, {},
                          qty.center() - w.sgdinput->viewport()->pos());
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colQty));
        const QString quantity = w.edtCELLS->text();
        QTest::keyClicks(w.edtCELLS, "1");
        QCOMPARE(w.edtCELLS->text(), quantity + u'1');
    }

    // Two bills keyed alike give alike lines, however far the keys run
    // ahead of the window: the keys of a line are all typed before the
    // window has handled the first (as an operator types while a server
    // answers), the material chosen level by level in its list.
    void billsKeyedAheadAlikeGiveAlikeLines()
    {
        const QString clda = CurTable(QStringLiteral("clda"));
        for (const auto &[code, name, level, leaf] :
             {std::tuple{"600", "工具", 1, 0}, {"600001", "扳手", 2, 1}, {"600002", "钳子", 2, 1}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clhh, f_clmc, f_cltm, f_clcd, f_ggxh, "
                                   "f_clsl, f_jldw1, f_jb, f_mj) VALUES (?, '', ?, '', '', '', 17, '把', ?, ?)")
                        .arg(clda),
                    {QString::fromUtf8(code), QString::fromUtf8(name), level, leaf});
        // The lists drop down as in the program.
        InstallLinkDropDown();
        const std::unique_ptr<void, void (*)(void *)> lists(this, [](void *) { RemoveLinkDropDown(); });
        W w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString clrk = CurTable(QStringLiteral("clrk"));
        // Typed ahead as an operator types while a server answers: the header
        // (Enter confirming the one store room and the one keeper listed),
        // "6", Enter: the list of level 1; Enter, Enter: down to 扳手; Enter
        // past the unit; 2 pieces at 5.
        const QString typed = QStringLiteral("101\r31\r\r21\r\r401\r0\r6\r\r\r\r2\r5\r");
        for (const QString bill : {QStringLiteral("00000001"), QStringLiteral("00000002")}) {
            QCOMPARE(QApplication::focusWidget(), Field(w, "edtbm"));
            for (const QChar c : typed) {
                const int key = c == u'\r' ? int(Qt::Key_Return) : int(Qt::Key_0) + c.digitValue();
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(w.windowHandle(),
                                                new QKeyEvent(type, key, Qt::NoModifier, QString(c)));
            }
            // A list still waiting for keys that went elsewhere is closed, so
            // that the test ends.
            bool stuck = false;
            QTimer::singleShot(1000, &w, [&] {
                for (TLinkListWidget *list : w.findChildren<TLinkListWidget *>())
                    if (list->isVisible()) {
                        stuck = true;
                        QTest::keyClick(list, Qt::Key_Escape);
                    }
            });
            QTest::qWait(1200);
            QVERIFY(!stuck);
            QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colAmount));
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            w.RunCommand(W::cmSave);
            QCOMPARE(Messages(), QStringList());
            QCOMPARE(Dump(QStringLiteral("SELECT f_dnxh, f_clbm, f_jldw, f_sl, f_dj, f_je FROM %1 "
                                         "WHERE f_djh = ? ORDER BY f_dnxh")
                              .arg(clrk),
                          {bill}),
                     QStringLiteral("0|600001|把|2|5|10"));
        }
    }

    // The department's one keeper is listed for confirmation: Esc there
    // closes the list only and makes no choice, the keyboard staying in the
    // keeper field; Enter there takes the keeper and moves on to the supplier.
    void escInALookupListMakesNoChoice()
    {
        InstallLinkDropDown();
        const std::unique_ptr<void, void (*)(void *)> lists(this, [](void *) { RemoveLinkDropDown(); });
        W w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TypeField(w, "edtbm", "101");
        QLineEdit *keeper = Field(w, "edtywy");
        const int field = w.Entry().FieldOf(elKeeper);
        keeper->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            QStringList listed;
            QMetaObject::invokeMethod(
                &w,
                [&] {
                    for (TLinkListWidget *list : w.findChildren<TLinkListWidget *>())
                        if (list->isVisible()) {
                            for (int i = 0; i < list->topLevelItemCount(); ++i)
                                listed << list->topLevelItem(i)->text(1);
                            QTest::keyClick(list, key);
                        }
                },
                Qt::QueuedConnection);
            QTest::keyClick(keeper, Qt::Key_Return);
            QCoreApplication::processEvents();
            QCOMPARE(listed, QStringList{QStringLiteral("张三")});
            QVERIFY(w.isVisible());
            if (key == Qt::Key_Escape) {
                QCOMPARE(w.Entry().FieldCode(field), QString());
                QCOMPARE(keeper->text(), QString());
                QCOMPARE(QApplication::focusWidget(), keeper);
            } else {
                QCOMPARE(w.Entry().FieldCode(field), QStringLiteral("21"));
                QCOMPARE(keeper->text(), QStringLiteral("张三"));
                QCOMPARE(QApplication::focusWidget(), Field(w, "edtgys"));
            }
        }
        QCOMPARE(Messages(), QStringList());
    }

    // Wide figures widen the window's frame with the columns; the next bill
    // opens the columns at their widths again and the frame with them.
    void frameGoesBackAfterWideFigures()
    {
        QMdiArea area;
        area.resize(1600, 900);
        auto *w = new W;
        QMdiSubWindow *sub = area.addSubWindow(w);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCoreApplication::processEvents();
        const QSize opening = sub->size();
        TypeField(*w, "edtbm", "101");
        TypeField(*w, "edtckmc", "31");
        TypeField(*w, "edtywy", "21");
        TypeField(*w, "edtgys", "401");
        TypeField(*w, "edtrklx", "0");
        TypeCell(*w, "501");
        TypeCell(*w, "");
        TypeCell(*w, "1087712345");
        TypeCell(*w, "1135123.01");
        QCoreApplication::processEvents();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(W::cmSave);
        QCOMPARE(Messages(), QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(sub->size(), opening);
    }

    void saveRefusesAHeaderOrLineItCannotCheck()
    {
        W w;
        w.show();
        TypeField(w, "edtbm", "101");
        TypeField(w, "edtckmc", "31");
        w.SetCurrentCell(0, 1);
        TypeCell(w, "501");
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::cmSave);
        QCOMPARE(Messages(), QStringList{QStringLiteral("业务员编码和名称为空或不一致")});
        QCOMPARE(QApplication::focusWidget() == Field(w, "edtywy") || !w.isActiveWindow(), true);

        TypeField(w, "edtywy", "21");
        TypeField(w, "edtgys", "401");
        TypeField(w, "edtrklx", "1");
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::cmSave);
        QCOMPARE(Messages(), QStringList{QStringLiteral("数量不能为零或空")});
        QCOMPARE(w.CurrentCol(), int(TInStoreEntry::colQty));
        QCOMPARE(w.CurrentRow(), 1);
        QCOMPARE(Dump(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable(QStringLiteral("clrk")))),
                 QStringLiteral("0"));

        // Closing with lines asks first; No keeps the window.
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::No);
        QVERIFY(!w.close());
        QCOMPARE(Prompt::Shown().value(0).text, QStringLiteral("当前数据未保存，是否确认退出？"));
    }

    void kitCommandAddsTheKitTimesItsQuantity()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES ('01', '五金套件')")
                    .arg(CurTable(QStringLiteral("tcda"))));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES ('01', '501', 3), ('01', '502', 1)")
                    .arg(CurTable(QStringLiteral("tcnr"))));
        W w;
        w.show();
        w.SetCurrentCell(0, 1);
        TypeCell(w, "503");
        DialogRunner::QueueScript([](QDialog &d) {
            auto &dialog = dynamic_cast<TfrmInputSetPiece &>(d);
            dialog.edtBm->setText(QStringLiteral("01"));
            dialog.spnbmClick();
            QCOMPARE(dialog.edtMc->text(), QStringLiteral("五金套件"));
            dialog.EdtNumber->setText(QStringLiteral("2"));
            dialog.btnOk->click();
        });
        w.RunCommand(W::cmKit);
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(w.Entry().LineCount(), 3);
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colName, 2), QStringLiteral("螺丝"));
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colQty, 2), QStringLiteral("6.00"));
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colName, 3), QStringLiteral("螺母"));
        QCOMPARE(w.sgdinput->Cells(TInStoreEntry::colQty, 3), QStringLiteral("2.00"));
        QCOMPARE(w.labslhj->text(), QStringLiteral("8.00"));

        // Cancel adds nothing.
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        w.RunCommand(W::cmKit);
        QCOMPARE(w.Entry().LineCount(), 3);
    }

    void keeperWantsADepartmentFirst()
    {
        W w;
        w.show();
        QLineEdit *keeper = Field(w, "edtywy");
        keeper->setFocus();
        QTest::keyClicks(keeper, "2");
        QCOMPARE(Messages(), QStringList{QStringLiteral("部门不能为空。")});
        QCOMPARE(keeper->text(), QString());
    }

    // A department nobody works for: Enter in the keeper field says why
    // nothing can be chosen, rather than doing nothing.
    void keeperOfADepartmentWithoutKeepers()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_fzr, f_jb, f_mj) VALUES "
                               "('102', '销售部', '', 1, 1)")
                    .arg(CurTable(QStringLiteral("bmda"))));
        W w;
        w.show();
        TypeField(w, "edtbm", "102");
        QCOMPARE(Field(w, "edtbm")->text(), QStringLiteral("销售部"));
        Prompt::ClearShown();
        TypeField(w, "edtywy", "");
        QCOMPARE(Messages(), QStringList{QStringLiteral("部门“销售部”没有可选的业务员，请先在业务员档案中录入")});
        QVERIFY(Field(w, "edtywy")->hasFocus() || !w.isActiveWindow());
        Prompt::ClearShown();
        TypeField(w, "edtywy", "9");
        QCOMPARE(Messages(), QStringList{QStringLiteral("部门“销售部”没有编码以“9”开头的业务员")});
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_bmbm = '102'").arg(CurTable(QStringLiteral("bmda"))));
    }

    // The same for a supplier nobody matches and for a new database without
    // suppliers or stock-in types: a word, and the cursor stays.
    void supplierAndTypeWithNothingToChoose()
    {
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QStringLiteral("rklxda"))));
        W w;
        w.show();
        TypeField(w, "edtgys", "9");
        QCOMPARE(Messages(), QStringList{QStringLiteral("没有编码以“9”开头的供应商")});
        QVERIFY(Field(w, "edtgys")->hasFocus() || !w.isActiveWindow());
        Prompt::ClearShown();
        TypeField(w, "edtrklx", "");
        QCOMPARE(Messages(), QStringList{QStringLiteral("没有可选的入库类型，请先在入库类型维护中录入")});
        Prompt::ClearShown();
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QStringLiteral("gysda"))));
        Field(w, "edtgys")->clear();
        TypeField(w, "edtgys", "");
        QCOMPARE(Messages(), QStringList{QStringLiteral("没有可选的供应商，请先在供应商档案中录入")});
        QCOMPARE(Field(w, "edtgys")->text(), QString());
    }
};

PELLAM_DB_TEST(tst_InStoreWindow)
#include "tst_InStoreWindow.moc"
