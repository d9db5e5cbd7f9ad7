/*
 * Prints stock-in bills through PrintBill and checks what reaches the PDF, the preview or the
 * operator. The helpers build a head grid and a line grid, and can store a print scheme that
 * changes the layout from the default one. PDF cases read the pages back as text or word boxes,
 * while preview and print dialog cases queue a step that closes the modal window, because
 * PrintBill waits for it. A scheme added by a case has to be dropped at its end, since other cases
 * count on the default layout.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "../platform/PdfText.h"
#include "dmd_DataModule.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_PrintBill.h"

#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QtTest>
#include <QtWidgets>

namespace {

// Turns a zero-based row into a code padded to three digits: row 0 gives M001 and row 29 gives
// M030.
QString LineCode(int i)
{
    return QString("M%1").arg(i + 1, 3, 10, QChar('0'));
}

// The head grid of a stock-in bill as the stock-in window fills it: one column,
// row n the head item numbered n of the print dictionary.
TTextGrid StockInHead()
{
    // The grid has 29 rows although 26 is the highest one filled here; rows that are not set are
    // items without a value on this bill.
    TTextGrid head = TTextGrid::Sized(1, 29);
    const QStringList items{"RK20030115", "2003", "01",       "15", "李四",  "张三",
                            "采购部",     "01",   "采购入库", "01", "一号库"};
    // The position in the list is the item number, so the order matters: item 0 is the bill
    // number, item 5 the maker 张三 and item 10 the store room 一号库.
    for (int i = 0; i < items.size(); ++i)
        head.SetCell(0, i, items.at(i));
    // The totals carry their own caption inside the cell text. They are fixed and do not follow
    // the number of lines a case asks for.
    head.SetCell(0, 17, "价税总计：1170.00");
    head.SetCell(0, 18, "去税总计：1000.00");
    head.SetCell(0, 19, "税金总计：170.00");
    head.SetCell(0, 20, "G001");
    head.SetCell(0, 21, "华东五金公司");
    head.SetCell(0, 26, "到货,验收");
    return head;
}

// The line grid: one row per line, column n the line item numbered n.
TTextGrid StockInLines(int count)
{
    // Column 18 is the highest item filled, hence 19 columns. A count of 0 gives a grid without
    // rows, which the case for a bill without lines uses.
    TTextGrid lines = TTextGrid::Sized(19, count);
    for (int i = 0; i < count; ++i) {
        lines.SetCell(0, i, LineCode(i));
        lines.SetCell(5, i, QString("物料%1").arg(i + 1));
        lines.SetCell(6, i, "个");
        // The amounts of a line agree with each other: 10 pieces at 1.00 make 10.00, 17 percent
        // tax on that is 1.70, and together they give 11.70, which is 10 at 1.17.
        lines.SetCell(7, i, "10");
        lines.SetCell(9, i, "1.17");
        lines.SetCell(10, i, "11.70");
        lines.SetCell(11, i, "1.00");
        lines.SetCell(12, i, "10.00");
        lines.SetCell(13, i, "17");
        lines.SetCell(14, i, "1.70");
        lines.SetCell(18, i, "A-01");
    }
    return lines;
}

// A stock-in print scheme as the designer stores it: title and page labels,
// head cells for the bill number, store room, supplier, remark and maker, and a
// line table of twelve rows a page.
void AddStockInScheme()
{
    // The kind 001 and the scheme number 1 are repeated in the rows of all four tables and tie
    // them together. The positions further down lie within this page of 210 by 297.
    ExecSql("INSERT INTO tbPrnProject (InvKind, PrjNo, CurPrj, PrjName, InvWidth, InvHeight, "
            "InvPaperSize, InvOrientation, InvTop, InvLeft, InvPkg) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {"001", 1, 1, "入库单方案", 210.0, 297.0, 9, 1, 0.0, 0.0, 0});
    // The first value is the item number, that is the row in StockInHead, and the rectangle gives
    // the corners of the cell. Item 10, for example, puts 一号库 at the top right.
    const QList<QPair<int, QRectF>> cells{{0, QRectF(QPointF(15, 22), QPointF(80, 28))},
                                          {10, QRectF(QPointF(90, 22), QPointF(150, 28))},
                                          {21, QRectF(QPointF(15, 30), QPointF(100, 36))},
                                          {26, QRectF(QPointF(110, 30), QPointF(195, 36))},
                                          {5, QRectF(QPointF(15, 200), QPointF(60, 206))},
                                          {17, QRectF(QPointF(70, 200), QPointF(150, 206))}};
    for (int i = 0; i < cells.size(); ++i)
        ExecSql("INSERT INTO tbPrnCell (InvKind, PrjNo, CellNo, DataNo, CellLTX, CellLTY, CellRBX, "
                "CellRBY, CellAlign, CellPkg, CellFont) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                {"001", 1, i, cells.at(i).first, cells.at(i).second.left(),
                 cells.at(i).second.top(), cells.at(i).second.right(), cells.at(i).second.bottom(),
                 0, 0, "1, 0, 宋体, 10, 0, 0, 0"});
    // Pairs of line item number and left edge. Every column row repeats the same table frame, from
    // 15 to 195 across, so the first column starts on the frame's own left edge. Only these five
    // of the 19 items are printed.
    const QList<QPair<int, double>> cols{{0, 15}, {5, 45}, {6, 95}, {7, 115}, {12, 145}};
    for (int i = 0; i < cols.size(); ++i)
        ExecSql(
            "INSERT INTO tbPrnFormCol (InvKind, PrjNo, ColNo, DataNo, FormLTX, FormLTY, FormRBX, "
            "FormRBY, FormRows, ColLeft, ColAlign, ColPkg, ColFont) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {"001", 1, i, cols.at(i).first, 15.0, 50.0, 195.0, 170.0, 12, cols.at(i).second, 0, 0,
             ""});
    // The texts in angle brackets are placeholders filled in for each page: the second of three
    // pages reads 第2页 共3页.
    const QStringList labels{"入库单", "第<当前页号>页 共<总页号>页"};
    // The index shifts the frame as well: label 0 spans 60 to 150 and label 1 spans 150 to 195, so
    // title and page number stand side by side.
    for (int i = 0; i < labels.size(); ++i)
        ExecSql(
            "INSERT INTO tbPrnLabel (InvKind, PrjNo, LabelNo, LabelText, LabelLTX, LabelLTY, "
            "LabelRBX, LabelRBY, LabelAlign, LabelPkg, LabelFont) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {"001", 1, i, labels.at(i), 60.0 + 90 * i, 8.0, 150.0 + 45 * i, 18.0, 1 + i, 0,
             "1, 0, 宋体, 14, 1, 0, 0"});
}

void DropStockInScheme()
{
    // A table name cannot be bound as a parameter, so it is put into the text from this fixed
    // list; the kind is bound.
    for (const char *t : {"tbPrnProject", "tbPrnCell", "tbPrnFormCol", "tbPrnLabel"})
        ExecSql(QString("DELETE FROM %1 WHERE InvKind = ?").arg(t), {"001"});
}

// Runs a step while a queued check closes the preview dialog it opens.
template <typename Step> int PreviewPages(QObject *context, QString *title, Step step)
{
    // Stays -1 when no preview came up, so a missing dialog cannot be taken for a page count.
    int shown = -1;
    // The lambda refers to locals of this function, so it has to run while step() is still on the
    // stack, inside the event loop of the dialog that step() opens.
    QMetaObject::invokeMethod(
        context,
        [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != PrintLayer::kPreviewDialogName)
                return;
            *title = w->windowTitle();
            // The pages are counted before the window is closed, while the preview widget still
            // exists.
            if (auto *view = w->findChild<QPrintPreviewWidget *>())
                shown = view->pageCount();
            // Closing ends the modal loop; without it step() would not return.
            w->close();
        },
        Qt::QueuedConnection);
    step();
    return shown;
}

} // namespace

class tst_PrintBill : public QObject
{
    Q_OBJECT
private:
    // All PDFs go into one temporary folder that is removed with the test object, so each case
    // uses its own file name.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { PELLAM_OPEN_NEW_DB(); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }
    void init() { Prompt::ClearShown(); }

    void stockInBillOfThirtyLinesPrintsByItsSchemePageByPage()
    {
        AddStockInScheme();
        // The guard also runs when a failed check returns early. A scheme left behind would change
        // the layout in the default layout cases.
        const auto drop = qScopeGuard([] { DropStockInScheme(); });
        const QString pdf = m_dir.filePath("stockin.pdf");
        QVERIFY(PrintBill(PrintLayer::TPrintTarget::ToPdf(pdf), StockInHead(), StockInLines(30),
                          kBillKindStockIn));
        QVERIFY(Prompt::Shown().isEmpty());

        QString error;
        QCOMPARE(PdfText::PageCount(pdf, &error), 3); // twelve lines a page
        const QStringList text = PdfText::Pages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(text.size(), 3);
        // Runs on across the pages, so the line codes have to continue from one page to the next.
        int next = 0;
        for (int p = 0; p < text.size(); ++p) {
            const QString &t = text.at(p);
            for (const char *s : {"入库单", "RK20030115", "一号库", "华东五金公司", "到货,验收",
                                  "张三", "价税总计：1170.00"})
                QVERIFY2(t.contains(QString::fromUtf8(s)),
                         qPrintable(QString("page %1: %2").arg(p + 1).arg(s)));
            // Spaces are removed because the label has one between its two halves and text
            // extraction may add more.
            QVERIFY(QString(t).remove(' ').contains(QString("第%1页共3页").arg(p + 1)));
            // Every line once, in order, twelve to a page.
            int onPage = 0;
            for (const QString &l : t.split('\n')) {
                const auto m = QRegularExpression("\\bM(\\d{3})\\b").match(l);
                if (!m.hasMatch())
                    continue;
                // The counter goes up with each code found, so a skipped, repeated or misplaced
                // line fails at once: after M012 on page 1, page 2 has to begin with M013.
                QCOMPARE(m.captured(1).toInt(), ++next);
                // The space after the number keeps 物料1 from matching 物料10.
                QVERIFY2(l.contains(QString("物料%1 ").arg(next)) && l.contains("10.00"),
                         qPrintable(l));
                ++onPage;
            }
            // Thirty lines fill two pages of twelve and leave six for the third.
            QCOMPARE(onPage, p < 2 ? 12 : 6);
        }
        // Catches lines missing at the end, which the running comparison alone would not notice.
        QCOMPARE(next, 30);
    }

    void withoutASchemeTheBillTakesTheDefaultLayout()
    {
        const QString pdf = m_dir.filePath("default.pdf");
        QVERIFY(PrintBill(PrintLayer::TPrintTarget::ToPdf(pdf), StockInHead(), StockInLines(30),
                          kBillKindStockIn));
        QString error;
        const QStringList text = PdfText::Pages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(text.size(), 2); // the default's ruled rows take 24 lines a page
        // The pages are joined because the first and the last line, M001 and M030, stand on
        // different pages.
        const QString t = text.join('\n').remove(' ');
        // Head items and line columns under their names in the print dictionary.
        for (const char *s :
             {"入库单", "单据号：RK20030115", "仓库名称：一号库", "供应商名称：华东五金公司",
              "货物编码", "货物名称", "计量单位", "制单人：张三", "M001", "M030"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
    }

    void commaInACellKeepsTheItemsAfterItInTheirColumns()
    {
        TTextGrid lines = StockInLines(2);
        // If the cells of a row were joined and split again at commas, this name would push the
        // unit after it one column to the right.
        lines.SetCell(5, 0, "螺丝,M6");
        lines.SetCell(6, 0, "盒");
        const QString pdf = m_dir.filePath("comma.pdf");
        QVERIFY(PrintBill(PrintLayer::TPrintTarget::ToPdf(pdf), StockInHead(), lines,
                          kBillKindStockIn));
        QString error;
        // value(0) gives an empty text when there are no pages, so a reading error is reported by
        // the next check instead of an index failure.
        const QString page = PdfText::Pages(pdf, &error).value(0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(page.contains("螺丝,M6"));
        QVERIFY(QString(page).remove(' ').contains("备注：到货,验收"));
        // The name and the unit stand under their own column titles.
        auto under = [&](const QString &word, const QString &title) {
            // Two words count as one column when their boxes overlap horizontally and the value
            // lies below the title, with y growing downwards. An empty box means the word was not
            // found and fails the test.
            const QRectF w = PdfText::WordBox(pdf, 1, word, &error);
            const QRectF t = PdfText::WordBox(pdf, 1, title, &error);
            return !w.isEmpty() && !t.isEmpty() && w.left() < t.right() && w.right() > t.left() &&
                   w.top() > t.bottom();
        };
        QVERIFY(under("螺丝,M6", "货物名称"));
        QVERIFY(under("盒", "计量单位"));
    }

    void billWithoutLinesStillPrintsItsHead()
    {
        const QString pdf = m_dir.filePath("nolines.pdf");
        QVERIFY(PrintBill(PrintLayer::TPrintTarget::ToPdf(pdf), StockInHead(), StockInLines(0),
                          kBillKindStockIn));
        QString error;
        const QStringList pages = PdfText::Pages(pdf, &error);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.at(0).contains("RK20030115"));
    }

    void flagZeroPreviewsTheBill()
    {
        QString title;
        bool printed = false;
        const int shown = PreviewPages(this, &title, [&] {
            // A plain 0 in place of a PDF target asks for the preview. No scheme is stored here,
            // so the thirty lines follow the default layout: 24 on the first page and 6 on the
            // second.
            printed = PrintBill(0, StockInHead(), StockInLines(30), kBillKindStockIn);
        });
        QVERIFY(printed);
        QCOMPARE(title, QString("打印预览"));
        QCOMPARE(shown, 2);
    }

    // After the server ended the program's session, printing again works:
    // the print layer is handed a connection opened anew, not the dead one.
    void printAgainAfterTheServerEndedTheSession()
    {
        // The case needs a connection that the server can end from its side; with another kind of
        // database there is nothing to test.
        if (DM.Kind() != TDM::kServer)
            QSKIP("only a server session can be ended");
        AddStockInScheme();
        const auto drop = qScopeGuard([] { DropStockInScheme(); });
        // The helper answers with an error text, so an empty one means the sessions were ended.
        QCOMPARE(TestDatabase::EndServerSessions(), QString());
        const QString pdf = m_dir.filePath("again.pdf");
        // The first try may only learn that the session is gone.
        if (!PrintBill(PrintLayer::TPrintTarget::ToPdf(pdf), StockInHead(), StockInLines(3),
                       kBillKindStockIn))
            Prompt::ClearShown();
        // Removes what the first try may have written, so the text found at the end can only come
        // from the second one.
        QFile::remove(pdf);
        QVERIFY(PrintBill(PrintLayer::TPrintTarget::ToPdf(pdf), StockInHead(), StockInLines(3),
                          kBillKindStockIn));
        QVERIFY(Prompt::Shown().isEmpty());
        QString error;
        QVERIFY(PdfText::Pages(pdf, &error).join('\n').contains("RK20030115"));
    }

    void failureIsShownAndReported()
    {
        // None of the folders in this path exist, and printing must report that instead of
        // creating them.
        const QString missing = m_dir.filePath("no/such/folder/bill.pdf");
        QVERIFY(!PrintBill(PrintLayer::TPrintTarget::ToPdf(missing), StockInHead(), StockInLines(3),
                           kBillKindStockIn));
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().at(0).title, QString("错误"));
        QCOMPARE(Prompt::Shown().at(0).icon, Prompt::Icon::Error);
        QVERIFY(Prompt::Shown().at(0).text.contains("文件夹不存在"));

        // "打印" opens the print dialog even without a printer (it then offers
        // a PDF file); leaving it with Escape prints nothing and says nothing.
        Prompt::ClearShown();
        // PrintBill also returns true when the operator leaves the dialog, so this flag is needed
        // to prove that the dialog came up at all.
        bool dialog = false;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || w->objectName() != PrintLayer::kPrintDialogName)
                    return;
                dialog = true;
                QTest::keyClick(w, Qt::Key_Escape);
            },
            Qt::QueuedConnection);
        // Leaving the dialog is not a failure: the result is true and no prompt is recorded.
        QVERIFY(PrintBill(1, StockInHead(), StockInLines(3), kBillKindStockIn));
        QVERIFY(dialog);
        QCOMPARE(Prompt::Shown().size(), 0);
    }
};

PELLAM_DB_TEST(tst_PrintBill)
#include "tst_PrintBill.moc"
