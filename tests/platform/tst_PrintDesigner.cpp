/*
 * Drives the print designer through its widgets and checks the outcome in three places: the scheme
 * the form reports, the scheme stored in the database and the words of the PDF a bill prints to. A
 * test usually builds the form with scripted prompt answers, changes or saves the layout, then
 * reads the scheme back or prints a sample bill and looks up where a word landed. Printing picks
 * up whatever scheme is stored at that moment, so prints meant to show the default must come
 * before the save. Page positions are millimetres throughout, while the PDF files share one
 * temporary directory and overwrite each other by name.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "PdfText.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "gui_Print.h"
#include "gui_PrintDesigner.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QPointer>
#include <QtTest>
#include <QtWidgets>

namespace {

// The smallest bill the tests print: 29 head slots and three lines of 19 slots, nearly all empty.
// The slots must exist even when empty, because layout items address them by number: slot 0 is the
// bill number, 5 the maker and 10 the store room.
TBillData StockInBill()
{
    TBillData b;
    b.kindName = "入库单";
    for (int i = 0; i < 29; ++i)
        b.head << QString();
    b.head[0] = "RK2003010001";
    b.head[5] = "张三";
    b.head[10] = "一号库";
    for (int i = 0; i < 3; ++i) {
        QStringList l;
        for (int j = 0; j < 19; ++j)
            l << QString();
        // Padding to four digits gives HW0001 to HW0003, so one code is not the beginning of
        // another when a test searches the page text.
        l[0] = QString("HW%1").arg(i + 1, 4, 10, QChar('0'));
        l[5] = QString("货物%1号").arg(i + 1);
        b.lines << l;
    }
    return b;
}

// A stock-in bill as the stock-in's print grids hand it over: every head
// item the bill knows, the totals labelled, lines with long texts.
TBillData FullStockInBill(int lineCount, bool batches)
{
    // The head has the same 29 slots as the sparse bill, with the three labelled totals in 17 to
    // 19. A test overwrites slot 17 by number, so inserting an entry before it would put that
    // figure under the wrong item.
    TBillData b;
    b.kindName = "入库单";
    b.title = "入库单";
    b.head = QStringList{"RK2003010001", "2003", "01", "15", "李四", "张三", "采购部", "01",
                         "采购入库", "01", "一号库", "", "", "", "", "", "",
                         "价税总计：579.15", "去税总计：495.00", "税金总计：84.15", "001",
                         "华东五金公司", "本地", "工商银行城东支行 6222020200112233", "320102000000000",
                         "南京市中山路1号 025-84000000", "到货验收", "", ""};
    // The first line gets a long goods name that puts pressure on the name column. The batch in
    // slot 17 is filled on request, but the position A-01 in slot 18 is present in every line, so
    // its absence from a page shows that the column was dropped and not that the data was empty.
    for (int i = 0; i < lineCount; ++i)
        b.lines << QStringList{QString("HW%1").arg(i + 1, 4, 10, QChar('0')),
                               "HH-01",
                               "6901234567892",
                               "M12×180mm 8.8级 热镀锌",
                               "江苏无锡",
                               i == 0 ? "不锈钢六角头全螺纹螺栓（加长型）"
                                      : QString("货物%1号").arg(i + 1),
                               "个",
                               "10.00",
                               "10.00",
                               "5.85",
                               "58.50",
                               "5.00",
                               "50.00",
                               "17",
                               "8.50",
                               "20030101",
                               "365",
                               batches ? "B20030101" : "",
                               "A-01"};
    return b;
}

// Stands in for the message boxes, so that no modal dialog blocks a test. The callbacks capture
// this object by address: it must outlive the designer it was made for and must not be copied or
// moved in between, which is why the tests declare it before the form.
struct TPrompts
{
    QStringList errors;
    QStringList infos;
    // Answers for the save question, used up from the front. Once the list is empty the answer is
    // Stay, so an unexpected question leaves the form as it is and shows up in the count of
    // questions asked.
    QList<TPrintDesignerPrompts::TSaveAnswer> answers;
    int asked = 0;
    TPrintDesignerPrompts Make()
    {
        TPrintDesignerPrompts p;
        p.error = [this](const QString &t) { errors << t; };
        p.information = [this](const QString &t) { infos << t; };
        p.askSave = [this](const QString &) {
            ++asked;
            return answers.isEmpty() ? TPrintDesignerPrompts::Stay : answers.takeFirst();
        };
        return p;
    }
};

// A mouse drag on the page from one point to another, in millimetres.
void Drag(QGraphicsView *view, const QPointF &from, const QPointF &to)
{
    // Events go to the viewport because that is the widget of a graphics view that receives the
    // mouse. The view must be shown and scrolled so that both points are visible before the scene
    // positions are turned into pixels.
    QWidget *vp = view->viewport();
    const QPoint a = view->mapFromScene(from);
    const QPoint b = view->mapFromScene(to);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 4; ++i) {
        // Four steps make this a real drag with intermediate moves; at i = 4 the point is exactly
        // b, so the last move and the release agree.
        const QPoint p = a + (b - a) * i / 4;
        // A move names no button as its cause but lists the left one as held, which is how Qt
        // describes a move during a drag. sendEvent delivers it at once, so the item has followed
        // before the next step.
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, b);
}

// Where a box lies on the page (its bounding rectangle takes in its pen).
QRectF RectOf(QGraphicsItem *item)
{
    // A rectangle item's bounding box is larger than its rectangle by half the pen on each side,
    // hence one full pen width comes off: a box 50 wide with a pen of 0.2 reports 50.2 and gives
    // 50 again. The cast is unchecked, so pass rectangle items only, not lines. The rectangle is
    // taken to start at the item's own origin.
    const qreal pen = static_cast<QGraphicsRectItem *>(item)->pen().widthF();
    return QRectF(item->pos(), item->boundingRect().size() - QSizeF(pen, pen));
}

// The line of the layout text holding the word, and where on it the word starts.
QPoint WordAt(const QString &page, const QString &word)
{
    // The result counts characters and lines, not millimetres: x is the column in the text line
    // and y the line's index. The first line that holds the word wins, and (-1, -1) means it was
    // not found.
    const QStringList lines = page.split('\n');
    for (int i = 0; i < lines.size(); ++i)
        if (int at = int(lines.at(i).indexOf(word)); at >= 0)
            return QPoint(at, i);
    return QPoint(-1, -1);
}

} // namespace

class tst_PrintDesigner : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Prints the small bill with the scheme stored at the time of the call and returns the text of
    // the first page. The PDF path is handed out through the pointer for tests that also need word
    // boxes.
    QString Print(const QString &name, QString *pdf = nullptr)
    {
        const QString file = m_dir.filePath(name);
        const QString e =
            PrintLayer::OutputBill(StockInBill(), DM.g_conn, PrintLayer::TPrintTarget::ToPdf(file));
        // The failure comes back as page text, so the caller's search for a word fails and its
        // message shows the reason. The path is left unset in that case.
        if (!e.isEmpty())
            return "ERROR " + e;
        if (pdf)
            *pdf = file;
        QString error;
        const QStringList pages = PdfText::Pages(file, &error);
        return pages.value(0);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so a scheme saved by one
    // of them does not become the starting point of the next. Several tests rely on kind 001
    // having no stored scheme yet.
    void init() { PELLAM_OPEN_NEW_DB(); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // A kind without a scheme starts from the default layout; saved, it is
    // read back exactly and prints the bill's items where the designer shows them.
    void defaultSchemeSavesAndPrints()
    {
        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make());
        QCOMPARE(d.CurrentKind(), QString("001"));
        QCOMPARE(d.cbKind->count(), 5);
        QVERIFY(!d.IsModified());
        QVERIFY(d.TableItem());
        // Taken before the save as the reference. Its 19 columns match the 19 fields of a bill
        // line.
        const TBillScheme shown = d.Scheme();
        QCOMPARE(shown.columns.size(), 19);

        QVERIFY(d.Save());
        QVERIFY(!d.IsModified());
        QCOMPARE(prompts.errors, QStringList());
        std::optional<TBillScheme> saved;
        // Success is an empty error string, and that alone does not mean a scheme exists: for a
        // kind without one the optional stays empty. Both have to be checked.
        QCOMPARE(LoadBillScheme(DM.g_conn, "001", &saved), QString());
        QVERIFY(saved);
        // The counts are compared first because the loop below indexes both lists with the same
        // number.
        QCOMPARE(saved->cells.size(), shown.cells.size());
        QCOMPARE(saved->labels.size(), shown.labels.size());
        QCOMPARE(saved->lines.size(), shown.lines.size());
        for (int i = 0; i < shown.cells.size(); ++i) {
            QCOMPARE(saved->cells.at(i).rect, shown.cells.at(i).rect);
            QCOMPARE(saved->cells.at(i).dataNo, shown.cells.at(i).dataNo);
        }
        QCOMPARE(saved->columns.at(3).colLeft, shown.columns.at(3).colLeft);
        QCOMPARE(saved->columns.at(0).formRows, shown.columns.at(0).formRows);
        QCOMPARE(saved->project.orientation, 2);

        // The same items as the default layout prints, as label and value.
        QString pdf;
        // The text layout of a PDF puts spaces between separately placed items. With them removed,
        // a label and its value join into one searchable string, such as the bill number's label
        // followed directly by RK2003010001.
        const QString page = QString(Print("default.pdf", &pdf)).remove(' ');
        for (const char *s : {"入库单", "单据号：RK2003010001", "仓库名称：一号库", "制单人：张三",
                              "审核人：", "货物编码", "HW0003", "货物2号", "第1页共1页"})
            QVERIFY2(page.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + page));
        QString error;
        const QRectF no = PdfText::WordBox(pdf, 1, "RK2003010001", &error);
        const QRectF cell = RectOf(d.CellItem(0));
        // Text starts 0.5 mm inside its box, so a box at 20 should have its word at about 20.5.
        // The tolerance leaves room for the space before the first glyph and for rounding in the
        // PDF.
        QVERIFY2(qAbs(no.left() - (cell.left() + 0.5)) < 0.6, qPrintable(QString::number(no.left())));
    }

    // The year, month and day items of the default layout stand in boxes
    // narrower than their names: each keeps its distinguishing end, and
    // the page draws the two differently.
    void narrowItemsKeepTheirEnds()
    {
        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make());
        QStringList shown;
        QList<QImage> drawn;
        for (const QString name : {"入库年", "入库月", "入库日"}) {
            // The position in the dictionary's name list is the data number, which links the name
            // to the scheme's cell and to its item on the page.
            const int no = int(d.Dictionary().cellNames.indexOf(name));
            QVERIFY(no >= 0);
            // Kept in a local because the iterator found next points into it.
            const TBillScheme scheme = d.Scheme();
            const auto cell = std::ranges::find(scheme.cells, no, &TBillCell::dataNo);
            QVERIFY(cell != scheme.cells.end());
            const QString text = '[' + name + ']';
            // Asks for the text the designer would show in a box of this size and font. The font
            // that comes back may differ from the one passed in, so the width must be measured
            // with the returned one.
            const TDesignText t = DesignBoxText(QRectF(QPointF(), cell->rect.size()), text,
                                                cell->font);
            QVERIFY2(QFontMetricsF(t.font).horizontalAdvance(t.shown) <= t.rect.width(),
                     qPrintable(t.shown));
            // The last character of the name and the closing bracket must survive, for it is the
            // end that tells year, month and day apart; all three names begin alike.
            QVERIFY2(t.shown.endsWith(name.right(1) + ']'), qPrintable(t.shown));
            shown << t.shown;
            QGraphicsItem *item = d.CellItem(no);
            QVERIFY(item);
            QImage image(QSize(400, 100), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            // An empty target rectangle means the whole image, so each box is drawn at the same
            // pixel size as far as its proportions allow, and the pictures can be compared
            // directly.
            d.scene->render(&p, QRectF(), item->sceneBoundingRect());
            drawn << image;
        }
        // Index 1 is the month and 2 the day. The text is compared first and then the pixels,
        // since a correct string could still be clipped to the same picture when painted.
        QVERIFY2(shown.at(1) != shown.at(2), qPrintable(shown.join(' ')));
        QVERIFY(drawn.at(1) != drawn.at(2));
    }

    // Nine-digit figures print whole, each on one line of its cell (in
    // smaller type where the column is narrow), in the PDF as in the layout.
    void wideFiguresPrintOnOneLine()
    {
        TBillData bill = FullStockInBill(2, false);
        const QStringList figures{"123456789.1200", "123456789.12", "105518623.1795",
                                  "105518623.18", "17937.94"};
        // The figures go to line fields 9, 10, 11, 12 and 14 in that order. Field 13, the rate, is
        // skipped and keeps its 17.
        for (int i = 0; i < figures.size(); ++i)
            bill.lines[0][QList<int>{9, 10, 11, 12, 14}.at(i)] = figures.at(i);
        bill.head[17] = "价税总计：123459118.15";
        TPrintDictionary dict;
        QCOMPARE(LoadPrintDictionary(DM.g_conn, "001", &dict), QString());
        // No scheme is passed, so this is the default layout. It is checked before any PDF is
        // written, which separates a figure laid out too wide from one broken while printing.
        const TPrintDocument doc = LayoutBill(bill, dict);
        for (const QString &figure : figures) {
            const auto item = std::ranges::find(doc.pages.at(0).items, figure, &TPrintItem::text);
            QVERIFY2(item != doc.pages.at(0).items.end(), qPrintable(figure));
            QVERIFY2(TextWidthMm(item->font, figure) <= item->rect.width(), qPrintable(figure));
        }
        const QString pdf = m_dir.filePath("wide.pdf");
        QCOMPARE(PrintLayer::OutputBill(bill, DM.g_conn, PrintLayer::TPrintTarget::ToPdf(pdf)),
                 QString());
        QString error;
        const QStringList words = PdfText::Words(pdf, &error);
        QCOMPARE(error, QString());
        // The pattern wants a space before the figure and the end of the entry after it. That
        // keeps 123456789.12 from being counted inside 123456789.1200, and a figure split over two
        // lines gives no match at all.
        for (const QString &figure : figures + QStringList{"价税总计：123459118.15"})
            QVERIFY2(words.filter(QRegularExpression(" " + QRegularExpression::escape(figure) + "$"))
                             .size() == 1,
                     qPrintable(figure + "\n" + words.join('\n')));
    }

    // The designer opens a kind without a scheme with the layout its bills
    // print by: saved unchanged, a bill prints every word at the same place
    // as before. The default keeps the look of a bill: the totals labelled
    // once, numbers right-aligned, no text cut, no batch or position column
    // when the store room keeps neither.
    void savedDefaultPrintsAsTheDefault_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::addColumn<bool>("positions");
        QTest::newRow("neither") << false << false;
        QTest::newRow("both") << true << true;
    }
    void savedDefaultPrintsAsTheDefault()
    {
        QFETCH(bool, batches);
        QFETCH(bool, positions);
        const TBillPrintFeatures features{batches, positions};
        const TBillData bill = FullStockInBill(30, batches);
        // This print must come first: no scheme is stored yet, so it shows the built-in default
        // that the later print is held against.
        const QString before = m_dir.filePath("default.pdf");
        QCOMPARE(PrintLayer::OutputBill(bill, DM.g_conn, PrintLayer::TPrintTarget::ToPdf(before),
                                        features),
                 QString());

        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make(), features);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Saved by the button and without any edit, so saving must work on an unmodified form too.
        // From here on the stored scheme decides how the bill prints.
        d.btnSave->click();
        QCOMPARE(prompts.errors, QStringList());
        QVERIFY(!d.IsModified());
        std::optional<TBillScheme> saved;
        QCOMPARE(LoadBillScheme(DM.g_conn, "001", &saved), QString());
        QVERIFY(saved);
        const QString after = m_dir.filePath("saved.pdf");
        QCOMPARE(PrintLayer::OutputBill(bill, DM.g_conn, PrintLayer::TPrintTarget::ToPdf(after),
                                        features),
                 QString());

        QString error;
        const QStringList words = PdfText::Words(before, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards against two empty lists comparing equal. Thirty lines with 17 filled fields
        // besides batch and position already carry 510 values.
        QVERIFY(words.size() > 500);
        // The entries hold more than the bare words, so equal lists mean equal order and placement
        // as well as equal text.
        QCOMPARE(PdfText::Words(after, &error), words);
        const QStringList pages = PdfText::Pages(before, &error);
        QCOMPARE(PdfText::Pages(after, &error), pages);
        // A second page is needed, or the checks below would say nothing about heads and totals
        // repeating.
        QVERIFY(pages.size() >= 2);

        const QString text = pages.join('\n');
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text)); // nothing cut short
        // The count runs over all pages joined together, so a line lost at a page break gives 0
        // and one printed on both sides of it gives 2.
        for (int i = 1; i <= 30; ++i)
            QCOMPARE(text.count(QString("HW%1").arg(i, 4, 10, QChar('0'))), 1);
        for (const QString &page : pages) {
            // Each total once, its label before its value.
            QCOMPARE(page.count("价税总计"), 1);
            QVERIFY(QString(page).remove(' ').contains("价税总计：579.15"));
            QVERIFY(!page.contains("合计"));
            QVERIFY(QString(page).remove(' ').contains("仓库名称：一号库"));
            QVERIFY(QString(page).remove(' ').contains("入库日期：2003年01月15日"));
            // The batch is checked by its column title because its values are empty when the
            // feature is off. The position is checked by its value, which the lines carry in both
            // runs.
            QCOMPARE(page.contains("批次"), batches);
            QCOMPARE(page.contains("A-01"), positions);
        }
        // Numbers stand at the right of their column, texts at the left.
        const QRectF qtyTitle = PdfText::WordBox(before, 1, "入库数量", &error);
        const QRectF qty = PdfText::WordBox(before, 1, "10.00", &error);
        const QRectF codeTitle = PdfText::WordBox(before, 1, "货物编码", &error);
        const QRectF code = PdfText::WordBox(before, 1, "HW0001", &error);
        // The title above serves as the yardstick, as the word boxes do not tell where the
        // column's borders are. A number reaching further right than its title on both edges is
        // right-aligned; a code starting left of its title is left-aligned.
        QVERIFY(qty.left() > qtyTitle.left() && qty.right() > qtyTitle.right());
        QVERIFY(code.left() < codeTitle.left());
    }

    // Moved by typed values and saved, the bill number prints at its new place.
    void movedCellPrintsAtItsNewPosition()
    {
        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make());
        // The default is stored before the first print, so both prints go through a saved scheme
        // and differ in the moved cell alone.
        QVERIFY(d.Save());
        QString pdf;
        const QPoint before = WordAt(Print("before.pdf", &pdf), "RK2003010001");
        QVERIFY(before.x() >= 0);

        d.SelectItem(d.CellItem(0));
        QCOMPARE(d.edtX->value(), RectOf(d.CellItem(0)).left());
        // Setting the value moves the item at once, without Enter or a change of focus; the next
        // check reads the item's position straight away.
        d.edtX->setValue(200);
        d.edtY->setValue(150);
        QCOMPARE(d.CellItem(0)->pos(), QPointF(200, 150));
        QVERIFY(d.IsModified());
        QVERIFY(d.Save());

        const QString page = Print("after.pdf", &pdf);
        const QPoint after = WordAt(page, "RK2003010001");
        // Measured in characters and text lines, so this is a coarse check that the word went
        // right and down. The exact one follows with the word's box: 200 for the cell plus 0.5 of
        // padding gives 200.5.
        QVERIFY2(after.x() > before.x() + 40, qPrintable(page));
        QVERIFY(after.y() > before.y() + 10);
        QString error;
        const QRectF box = PdfText::WordBox(pdf, 1, "RK2003010001", &error);
        QVERIFY2(qAbs(box.left() - 200.5) < 0.6, qPrintable(QString::number(box.left())));
        QVERIFY(box.top() > 150 && box.bottom() < 150 + RectOf(d.CellItem(0)).height());
    }

    // The mouse moves an item, resizes it by its lower right corner and
    // moves one end of a line; positions snap to half millimetres.
    void mouseMovesAndResizes()
    {
        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make());
        d.show();
        // Without a shown window the viewport has no settled size, and scene points would map to
        // the wrong pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QGraphicsItem *cell = d.CellItem(0);
        const QRectF start = RectOf(cell);
        // Brings the item into the visible part of the view, as a press outside the viewport would
        // not reach it.
        d.pageView->centerOn(cell);
        // Up over the title, where no line lies.
        Drag(d.pageView, start.center(), start.center() + QPointF(20, -10));
        // Exact comparison works because of the snapping: it absorbs the fraction of a millimetre
        // lost when the drag points were rounded to pixels.
        QCOMPARE(cell->pos(), start.topLeft() + QPointF(20, -10));
        QCOMPARE(d.SelectedItem(), cell);
        QCOMPARE(d.edtY->value(), start.top() - 10);

        const QRectF moved = RectOf(cell);
        // The press lands half a millimetre inside the corner, where the resize grip reacts. The
        // pointer travels 10.5 by 4.5 mm, yet the box must grow by 10 by 4: the corner goes to
        // where the pointer is and does not add up the distance travelled. The upper left corner
        // stays.
        Drag(d.pageView, moved.bottomRight() - QPointF(0.5, 0.5),
             moved.bottomRight() + QPointF(10, 4));
        QCOMPARE(cell->pos(), moved.topLeft());
        QCOMPARE(d.edtW->value(), moved.width() + 10);
        QCOMPARE(d.edtH->value(), moved.height() + 4);

        d.btnAddLine->click();
        QGraphicsItem *line = d.SelectedItem();
        QVERIFY(line);
        // For a line the four fields hold two end points, not a position and a size: X and Y are
        // the beginning, W and H the end. The copy is taken before the drag, so it still has the
        // old end afterwards.
        const QLineF l(d.edtX->value(), d.edtY->value(), d.edtW->value(), d.edtH->value());
        d.pageView->centerOn(l.p2());
        Drag(d.pageView, l.p2(), l.p2() + QPointF(0, 25));
        QCOMPARE(d.edtX->value(), l.x1());
        QCOMPARE(d.edtH->value(), l.y2() + 25);
        const TBillScheme scheme = d.Scheme();
        // Looks through all lines by their end points, because the default layout may bring lines
        // of its own and the position of the new one in the list is not fixed here.
        QVERIFY(std::any_of(scheme.lines.begin(), scheme.lines.end(), [&](const TPrintSchemeLine &s) {
            return s.begin == l.p1() && s.end == l.p2() + QPointF(0, 25);
        }));
    }

    // A failed save changes nothing of the stored scheme.
    void failedSaveKeepsTheStoredScheme()
    {
        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make());
        QVERIFY(d.Save());
        // The number stored by the successful save. The cell deleted next makes the form's scheme
        // one shorter, so a save that got through the cells and then stopped at the labels would
        // show up as a different count.
        const int cells = SelectValue("SELECT COUNT(*) FROM tbPrnCell").toInt();
        d.SelectItem(d.CellItem(0));
        d.btnDelete->click();
        QVERIFY(!d.CellItem(0));
        // Makes the next save fail partway through. It has to come after the first save, which
        // needs the table.
        ExecSql("DROP TABLE tbPrnLabel");
        QVERIFY(!d.Save());
        QCOMPARE(prompts.errors.size(), 1);
        // The change is still unsaved, so the mark must stay and the user can try again.
        QVERIFY(d.IsModified());
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbPrnCell").toInt(), cells);
    }

    // A designer that nothing changed opens unmarked, also on a kind with no
    // saved scheme, and Esc leaves it without a question. Changed, it is
    // marked, and Esc asks; the question's Esc ("stay") keeps the designer
    // with the change, and Esc asks again.
    void unchangedDesignerOpensUnmarkedAndEscLeavesIt()
    {
        TPrompts prompts;
        auto *d = new TfrmPrintDesigner(DM.g_conn, prompts.Make());
        // Closing deletes the form, so it must live on the heap. The guarded pointer turns null at
        // that moment, which is how the test sees that the form has really gone.
        d->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TfrmPrintDesigner> open = d;
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("打印单据设计 - 入库单"));
        QVERIFY(!d->IsModified());
        // The key goes to the widget that has the focus, as a real key press would, so a child
        // widget swallowing Esc would be noticed. The form itself is the fallback when nothing has
        // the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                        Qt::Key_Escape);
        // The deletion is carried out by the event loop after the close, so the check has to wait
        // and keep events running.
        QTRY_VERIFY(!open);
        QCOMPARE(prompts.asked, 0);

        d = new TfrmPrintDesigner(DM.g_conn, prompts.Make());
        d->setAttribute(Qt::WA_DeleteOnClose);
        open = d;
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->SelectItem(d->CellItem(0));
        d->btnDelete->click();
        QCOMPARE(d->windowTitle(), QStringLiteral("打印单据设计 - 入库单 *"));
        prompts.answers << TPrintDesignerPrompts::Stay;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                        Qt::Key_Escape);
        QCOMPARE(prompts.asked, 1);
        // The guarded pointer comes first, because d would dangle if Esc had closed the form after
        // all.
        QVERIFY(open && d->isVisible() && d->IsModified());
        prompts.answers << TPrintDesignerPrompts::Discard;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                        Qt::Key_Escape);
        QCOMPARE(prompts.asked, 2);
        QTRY_VERIFY(!open);
    }

    // Leaving a changed kind asks; "stay" keeps it, "discard" loads the other.
    void changedSchemeAsksBeforeLeaving()
    {
        TPrompts prompts;
        TfrmPrintDesigner d(DM.g_conn, prompts.Make());
        d.show();
        d.SelectItem(d.CellItem(0));
        d.btnDelete->click();
        d.cbKind->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user. The test emits it by hand after moving the index, in the order a real choice
        // produces.
        emit d.cbKind->activated(1);
        QCOMPARE(prompts.asked, 1);
        QCOMPARE(d.CurrentKind(), QString("001"));
        // With no answer queued the prompt says Stay. The box already showed the other kind, so
        // the form has to put the index back as well as keep the scheme.
        QCOMPARE(d.cbKind->currentIndex(), 0);
        prompts.answers << TPrintDesignerPrompts::Discard;
        d.cbKind->setCurrentIndex(1);
        emit d.cbKind->activated(1);
        QCOMPARE(d.CurrentKind(), QString("002"));
        QCOMPARE(d.Dictionary().sourceName, QString("出库单"));
        std::optional<TBillScheme> saved;
        QCOMPARE(LoadBillScheme(DM.g_conn, "001", &saved), QString());
        // Discarding must not write anything: kind 001 still has no scheme of its own.
        QVERIFY(!saved);

        QVERIFY(!d.IsModified());
        d.SelectItem(d.CellItem(0));
        d.btnDelete->click();
        prompts.answers << TPrintDesignerPrompts::Save;
        // Closing asks as well, for the third time in this test, and the answer Save stores the
        // scheme under the kind now loaded, 002. The form lives on the stack and is hidden by the
        // close, not deleted.
        d.close();
        QCOMPARE(prompts.asked, 3);
        QVERIFY(!d.isVisible());
        QCOMPARE(LoadBillScheme(DM.g_conn, "002", &saved), QString());
        QVERIFY(saved);
    }
};

// The class is declared in a .cpp file, so its moc output is included at the end, after the class;
// the name there must follow the file's own name.
PELLAM_DB_TEST(tst_PrintDesigner)
#include "tst_PrintDesigner.moc"
