/*
 * Checks the page layout without a database or a PDF: small reports, bills and dictionaries are
 * built by hand, laid out, and the items on the resulting pages are read for text, rectangle,
 * alignment, font and colour. Reports and bills are laid out both by default and by a scheme that
 * fixes margins, columns and cells. The tests share no state, so they can run in any order.
 * Searches match the whole text of an item, so a changed caption or label in the sample data has
 * to be changed in the expectations too.
 */
#include "TestRegistry.h"

#include "gui_PrintLayout.h"

#include <QFontInfo>
#include <QtTest>

// Test columns travel as QVariant, so the list type is made known to Qt's meta-type system. The
// macro has to stand outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(QList<THeaderCell>)

namespace {

// Where a text was placed on a page; an empty rectangle when it was not.
QRectF Placed(const TPrintPage &page, const QString &text)
{
    // Returns the first match, so a text that occurs several times on the page, such as a small
    // number, must be looked up on a page where it is unique.
    for (const TPrintItem &it : page.items)
        if (it.kind == TPrintItem::Text && it.text == text)
            return it.rect;
    return QRectF();
}

int CountOf(const TPrintDocument &doc, const QString &text)
{
    // Whole items are counted, not parts of them: a text that only contains the one searched for
    // adds nothing.
    int n = 0;
    for (const TPrintPage &p : doc.pages)
        n += int(p.Texts().count(text));
    return n;
}

// Makes a table whose cells name their own place, so R12C0 is row 12, column 0, both counted from
// zero. A misplaced or missing cell can then be recognised by its text alone.
TReportData Report(int rows, int cols)
{
    TReportData r;
    r.titles << TReportLine{"测试报表", 1, paCenter, {}};
    for (int c = 0; c < cols; ++c)
        r.columns << TReportColumn{QString("列%1").arg(c), paLeft};
    for (int i = 0; i < rows; ++i) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << QString("R%1C%2").arg(i).arg(c);
        r.rows << row;
    }
    return r;
}

// A stock-in dictionary cut down to what the default layout looks at.
TPrintDictionary StockInDictionary()
{
    // The order of the names is the numbering of the bill's head: the bill number is 0, the
    // labelled total 7, the remark 8, page number and page count 9 and 10. The sample bills below
    // fill their heads by these positions.
    TPrintDictionary d;
    d.sourceName = "入库单";
    d.cellNames = QStringList{"单据号",     "入库年",     "入库月",
                              "入库日",     "业务员名称", "制单人名称",
                              "含税金额合计（小写）", "价税总计（小写）", "备注",
                              "页号",       "总页数"};
    d.formNames = QStringList{"货物编码", "货物名称", "入库数量"};
    return d;
}

} // namespace

class tst_PrintLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Song and Hei print in the print copies of the Noto CJK faces, the
    // bold type in the copy of the bold face.
    void songAndHeiMapToTheCjkFaces()
    {
        // QFontInfo tells which face was really matched, whereas QFont repeats what was asked for.
        // A print face that is not loaded therefore fails here instead of being silently replaced.
        QCOMPARE(QFontInfo(PrintFont("宋体", 10)).family(), QString("Pellam Print Serif"));
        QCOMPARE(QFontInfo(PrintFont("黑体", 10)).family(), QString("Pellam Print Sans"));
        QCOMPARE(QFontInfo(PrintFont("", 10)).family(), QString("Pellam Print Sans"));
        QCOMPARE(QFontInfo(PrintFont("Noto Serif CJK SC", 10)).family(), QString("Pellam Print Serif"));
        // A font description from a scheme is one string; its name, size 14 and bold setting must
        // win over the fallback of 9 points. An empty description takes the fallback, as the last
        // check of this test shows.
        const QFont f = PrintFont("1, 0, 宋体, 14, 1, 0, 255", PrintFont("黑体", 9));
        QCOMPARE(QFontInfo(f).family(), QString("Pellam Print Serif"));
        QCOMPARE(QFontInfo(f).styleName(), QString("Bold"));
        QCOMPARE(f.pointSizeF(), 14.0);
        QVERIFY(f.bold());
        QCOMPARE(PrintFont("", PrintFont("黑体", 9)).pointSizeF(), 9.0);
    }

    void headerCellsJoinBands_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("depth");
        // A cell reads as row, number of rows, first column, last column and text. So {0, 2, 2, 2,
        // "摘要"} starts in the top row, is two rows high and covers column 2 alone. Cells are
        // expected row by row and from left to right within a row.
        QTest::addColumn<QList<THeaderCell>>("cells");
        QTest::newRow("one level")
            << QStringList{"编码", "名称"} << 1
            << QList<THeaderCell>{{0, 1, 0, 0, "编码"}, {0, 1, 1, 1, "名称"}};
        // The bar divides a caption into levels. Neighbours with the same upper part share one
        // cell, such as columns 3 and 4, and a caption without a bar fills the full depth of the
        // head.
        QTest::newRow("ledger")
            << QStringList{"日期|月", "日期|日", "摘要", "增加|数量", "增加|金额", "减少|数量"} << 2
            << QList<THeaderCell>{{0, 1, 0, 1, "日期"}, {0, 2, 2, 2, "摘要"}, {0, 1, 3, 4, "增加"},
                                  {0, 1, 5, 5, "减少"}, {1, 1, 0, 0, "月"},   {1, 1, 1, 1, "日"},
                                  {1, 1, 3, 3, "数量"}, {1, 1, 4, 4, "金额"}, {1, 1, 5, 5, "数量"}};
        // Equal upper parts apart from each other are two bands; equal
        // neighbours join, as the grid draws them.
        QTest::newRow("separated bands")
            << QStringList{"甲|A", "乙", "甲|B", "数量", "数量"} << 2
            << QList<THeaderCell>{{0, 1, 0, 0, "甲"}, {0, 2, 1, 1, "乙"}, {0, 1, 2, 2, "甲"},
                                  {0, 2, 3, 4, "数量"}, {1, 1, 0, 0, "A"}, {1, 1, 2, 2, "B"}};
        // An empty part joins nothing; a caption is trimmed before it is cut.
        QTest::newRow("empty and blank parts")
            << QStringList{"|x", "|y", " A|y", "A|z"} << 2
            << QList<THeaderCell>{{0, 1, 0, 0, ""},  {0, 1, 1, 1, ""},  {0, 1, 2, 3, "A"},
                                  {1, 1, 0, 0, "x"}, {1, 1, 1, 1, "y"}, {1, 1, 2, 2, "y"},
                                  {1, 1, 3, 3, "z"}};
        // A caption that ends early stretches down to the bottom from its last level: the one with
        // two parts out of three starts in row 1 and is two rows high, the one with a single part
        // is three rows high.
        QTest::newRow("three levels")
            << QStringList{"本期|收入|数量", "本期|收入|金额", "本期|发出", "结存"} << 3
            << QList<THeaderCell>{{0, 1, 0, 2, "本期"}, {0, 3, 3, 3, "结存"}, {1, 1, 0, 1, "收入"},
                                  {1, 2, 2, 2, "发出"}, {2, 1, 0, 0, "数量"}, {2, 1, 1, 1, "金额"}};
    }
    void headerCellsJoinBands()
    {
        QFETCH(QStringList, captions);
        int depth = 0;
        // The depth comes back through the pointer and is that of the deepest caption, since
        // shorter ones are stretched to it.
        const QList<THeaderCell> cells = HeaderCells(captions, &depth);
        QTEST(depth, "depth");
        QTEST(cells, "cells");
    }

    void reportPagesCarryEveryRowOnceInOrder()
    {
        TReportData r = Report(150, 3);
        // Only the last page may show 999, which marks the sum row; at 150 rows there are enough
        // pages to tell the last from the others.
        r.sums = QStringList{"合计", "", "999"};
        const TPrintDocument doc = LayoutReport(r);
        QVERIFY(doc.pages.size() >= 3);
        QCOMPARE(doc.orientation, QPageLayout::Portrait);
        // Runs on across the pages. Each first-column cell must carry exactly this number, so a
        // lost, repeated or swapped row fails at the place where it happens; the final comparison
        // with 150 catches rows missing at the end.
        int next = 0;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const QStringList t = doc.pages.at(p).Texts();
            QVERIFY(t.contains("测试报表"));
            QVERIFY(t.contains("列0"));
            QVERIFY(t.contains(QString("第 %1 页 共 %2 页").arg(p + 1).arg(doc.pages.size())));
            for (const QString &s : t)
                if (s.startsWith('R') && s.endsWith("C0"))
                    QCOMPARE(s, QString("R%1C0").arg(next++));
            QCOMPARE(t.contains("999"), p == doc.pages.size() - 1);
        }
        QCOMPARE(next, 150);
    }

    void reportPageMarksReplaceTheDefaultPageLine()
    {
        TReportData r = Report(80, 2);
        // The marks in angle brackets are replaced by the page number and the page count when the
        // page is made.
        r.titles << TReportLine{"第<当前页号>页，共<总页号>页", 3, paRight, {}};
        r.footers << TReportLine{"制表：张三", 1, paRight, {}};
        const TPrintDocument doc = LayoutReport(r);
        QVERIFY(doc.pages.size() >= 2);
        const int n = int(doc.pages.size());
        for (int p = 0; p < n; ++p) {
            const QStringList t = doc.pages.at(p).Texts();
            QVERIFY(t.contains(QString("第%1页，共%2页").arg(p + 1).arg(n)));
            QVERIFY(t.contains("制表：张三"));
            // The default page line has a space after its first character and the report's own
            // line has none. Searching for the character with the space thus finds the default
            // line alone.
            QVERIFY(!t.join("").contains("第 "));
        }
    }

    void wideReportTurnsThenShrinks()
    {
        // Three widths for the three stages: 4 columns fit upright, 18 need the paper turned, and
        // 40 do not fit even then.
        const TPrintDocument narrow = LayoutReport(Report(5, 4));
        QCOMPARE(narrow.orientation, QPageLayout::Portrait);

        const TPrintDocument wide = LayoutReport(Report(5, 18));
        QCOMPARE(wide.orientation, QPageLayout::Landscape);
        QCOMPARE(wide.PaperMm().toSize(), QSize(297, 210));

        // Far too wide for landscape: the table is scaled down to the paper.
        const TPrintDocument huge = LayoutReport(Report(5, 40));
        QCOMPARE(huge.orientation, QPageLayout::Landscape);
        double right = 0;
        for (const TPrintItem &it : huge.pages.first().items)
            if (it.kind == TPrintItem::Frame)
                right = qMax(right, it.rect.right());
        // The turned paper is 297 mm wide with a margin of 15, so no frame may end beyond 282; the
        // small extra is for rounding. The check for the last title afterwards makes sure that the
        // table was shrunk and not cut off.
        QVERIFY2(right <= 297 - 15 + 0.01, qPrintable(QString::number(right)));
        QVERIFY(huge.pages.first().Texts().contains("列39"));
    }

    void reportSchemeSetsMarginsLinesColumnsAndRows()
    {
        TReportScheme s;
        // Seven rows to a page, although many more would fit, so 20 rows need three pages.
        s.rows = 7;
        s.top = 30;
        s.left = 40;
        s.right = 10;
        s.bottom = 20;
        // The 5 is an indent from the left margin: 40 + 5 puts the line at 45 mm, as checked
        // below. The page mark sits in this line, not in the foot.
        s.heads << TReportSchemeLine{"单位：<总页号>页", "", paLeft, 5, 2};
        s.foots << TReportSchemeLine{"审核：", "", paRight, 0, 0};
        // The fields are the column, counted from zero, its width, the alignment of its values and
        // that of its title. The two alignments differ here so that a mix-up would be seen.
        s.cols << TReportSchemeCol{1, 50, paRight, paLeft};
        const TPrintDocument doc = LayoutReport(Report(20, 2), &s);
        QCOMPARE(doc.pages.size(), 3); // 7 + 7 + 6
        const TPrintPage &p = doc.pages.first();
        QVERIFY(p.Texts().contains("单位：3页"));
        QVERIFY(p.Texts().contains("审核："));
        // The scheme's lines hold a page mark, so no page line is added.
        QVERIFY(!p.Texts().join("").contains("第 1 页"));
        const QRectF title = Placed(p, "测试报表");
        // The first title starts right at the scheme's top margin.
        QVERIFY(qAbs(title.top() - 30) < 0.01);
        QVERIFY(qAbs(Placed(p, "单位：3页").left() - 45) < 0.01);
        // Column 1 is 50 mm wide and right-aligned; its title keeps the scheme's head alignment.
        for (const TPrintItem &it : p.items)
            if (it.kind == TPrintItem::Text && it.text == "R0C1") {
                QVERIFY(it.flags & Qt::AlignRight);
                // A padding of 1.2 mm on both sides leaves 47.6 of the 50 mm for the text.
                QVERIFY(qAbs(it.rect.width() - (50 - 2 * 1.2)) < 0.01);
            } else if (it.kind == TPrintItem::Text && it.text == "列1") {
                QVERIFY(it.flags & Qt::AlignLeft);
            }
    }

    void defaultBillAlwaysPrintsEveryLineAndTheTotals()
    {
        // Whatever the line count, no line is lost or doubled, and every page
        // carries the head, the column titles, the totals and its page line.
        const TPrintDictionary dict = StockInDictionary();
        // Carried from one line count to the next: another line may add a page but must not save
        // one. Starting at 1 also demands that a bill without any lines still gives a page with
        // its head and totals.
        int lastPages = 1;
        // Going through every count from 0 to 90 hits the awkward ones, where the last line just
        // fits or just no longer fits above the totals.
        for (int n = 0; n <= 90; ++n) {
            TBillData bill;
            bill.kindName = "入库单";
            bill.head = QStringList{"RK0001", "2003", "01", "15", "李四", "张三", "",
                                    "价税总计：1234.50", "", "", ""};
            for (int i = 0; i < n; ++i)
                bill.lines << QStringList{QString("G%1").arg(i, 3, 10, QChar('0')), "螺丝", "10"};
            const TPrintDocument doc = LayoutBill(bill, dict);
            const int pages = int(doc.pages.size());
            QVERIFY(pages >= lastPages);
            lastPages = pages;
            // The count covers the whole document, so a line repeated at the top of the next page
            // would give 2.
            for (int i = 0; i < n; ++i)
                QCOMPARE(CountOf(doc, QString("G%1").arg(i, 3, 10, QChar('0'))), 1);
            for (int p = 0; p < pages; ++p) {
                const QStringList t = doc.pages.at(p).Texts();
                for (const QString &s : {"入库单", "单据号：", "RK0001", "入库日期：", "2003",
                                         "制单人：", "张三", "货物编码", "价税总计：1234.50"})
                    QVERIFY2(t.contains(s), qPrintable(s));
                // A bill's page line has a single space, between its two halves, unlike the
                // report's.
                QVERIFY(t.contains(QString("第%1页 共%2页").arg(p + 1).arg(pages)));
            }
        }
        // Without a page break somewhere in the run the loop would have proved little.
        QVERIFY(lastPages >= 2);
    }

    // A total prints as the bill hands it over, labelled, so its label shows
    // once; the totals the bills leave empty take no room and print no label.
    // Numbers stand right in their columns, texts left.
    void totalsCarryTheirLabelOnce()
    {
        TBillData bill;
        bill.kindName = "入库单";
        // Slot 7 holds the total together with its label, and slot 6, the other total the
        // dictionary knows, is left empty.
        bill.head = QStringList{"RK0001", "2003", "01", "15", "李四", "张三", "",
                                "价税总计：579.15", "注意：易碎", "", ""};
        bill.lines << QStringList{"G001", "螺丝", "10.00"};
        const TPrintDocument doc = LayoutBill(bill, StockInDictionary());
        const QStringList texts = doc.pages.last().Texts();
        QVERIFY2(texts.contains("价税总计：579.15"), qPrintable(texts.join(u'|')));
        // The filter finds parts of texts, so a separate label printed next to the labelled value
        // would raise the count to 2.
        QCOMPARE(texts.filter("价税总计").size(), 1);
        // The empty total's name contains this word, so a label printed for it would be found
        // here.
        QCOMPARE(texts.filter("合计").size(), 0);
        // The remark is handed over without a label, so here the layout adds one as an item of its
        // own.
        QVERIFY(texts.contains("备注："));
        QVERIFY(texts.contains("注意：易碎"));
        for (const TPrintItem &it : doc.pages.last().items)
            if (it.text == "10.00")
                QVERIFY(it.flags & Qt::AlignRight);
            else if (it.text == "螺丝")
                QVERIFY(it.flags & Qt::AlignLeft);
    }

    // Without batch accounting and position management the default has no
    // batch and no position column.
    void defaultSchemeLeavesOutWhatTheFeaturesTurnOff()
    {
        TPrintDictionary dict = StockInDictionary();
        // The two names become data numbers 3 and 4, and the lambda turns the scheme's columns
        // back into names through those numbers.
        dict.formNames << "批次" << "仓位";
        auto titles = [&](const TBillPrintFeatures &f) {
            QStringList t;
            const TBillScheme s = DefaultBillScheme(dict, "001", f);
            for (const TBillFormCol &c : s.columns)
                t << dict.formNames.at(c.dataNo);
            return t;
        };
        // An empty initialiser leaves both features on. In the others the first value stands for
        // batches and the second for positions, so {false, true} drops the batch column and keeps
        // the other.
        QCOMPARE(titles({}), QStringList({"货物编码", "货物名称", "入库数量", "批次", "仓位"}));
        QCOMPARE(titles({false, true}), QStringList({"货物编码", "货物名称", "入库数量", "仓位"}));
        QCOMPARE(titles({false, false}), QStringList({"货物编码", "货物名称", "入库数量"}));
    }

    void schemeBillPlacesItemsWhereTheSchemeSays()
    {
        TBillScheme s;
        // Paper size 0 goes with a width and height given in the scheme, here 241 by 140 mm. Wider
        // than high, it counts as landscape.
        s.project.paperSize = 0;
        s.project.width = 241;
        s.project.height = 140;
        // These offsets shift everything on the page by 3 mm to the right and 2 mm down, which has
        // to be added to the scheme's coordinates in each expectation below.
        s.project.left = 3;
        s.project.top = 2;
        // A cell names its item by data number. Numbers 9 and 10 are the page number and page
        // count, which the layout supplies itself: the bill's head has an empty slot 9 and no slot
        // 10.
        s.cells << TBillCell{0, QRectF(20, 10, 50, 8), paLeft, "1, 0, 宋体, 12, 0, 0, 0"}
                << TBillCell{9, QRectF(200, 10, 10, 8), paRight, ""}
                << TBillCell{10, QRectF(215, 10, 10, 8), paRight, ""};
        // The columns are listed in reverse on purpose of the check below: the place on the page
        // follows the left edges of 10 and 120 mm, not the order in the list. Both share one table
        // rectangle, 50 mm high for 5 rows, so a row is 10 mm high.
        s.columns << TBillFormCol{1, 2, QRectF(10, 40, 220, 50), 5, 120, paRight, ""}
                  << TBillFormCol{0, 0, QRectF(10, 40, 220, 50), 5, 10, paLeft, ""};
        s.labels << TBillLabel{"入库单(第<当前页号>页)", QRectF(90, 20, 60, 10), paCenter, ""};
        s.lines << TPrintSchemeLine{QPointF(10, 40), QPointF(230, 40), 1, 0x0000FF};
        s.cells << TBillCell{7, QRectF(20, 25, 20, 6), paLeft, ""};
        TBillData bill;
        bill.kindName = "入库单";
        bill.head =
            QStringList{"RK0007", "", "", "", "", "", "", "一段放不进二十毫米格子的备注", "", ""};
        for (int i = 0; i < 12; ++i)
            bill.lines << QStringList{QString("G%1").arg(i), "", QString::number(i + 1)};

        const TPrintDocument doc = LayoutBill(bill, StockInDictionary(), &s);
        QCOMPARE(doc.pages.size(), 3); // 5 + 5 + 2
        QCOMPARE(doc.orientation, QPageLayout::Landscape);
        QCOMPARE(doc.PaperMm().toSize(), QSize(241, 140));
        // Page 2 holds G5 to G9 with the quantities 6 to 10. The texts 2 and 3 can therefore be
        // nothing but page number and page count there.
        const TPrintPage &p2 = doc.pages.at(1);
        // The cell at 20, 10 moves to 23, 12. Padding of 0.5 on the left and right then gives a
        // start of 23.5 and a width of 49, while the height stays 8.
        QCOMPARE(Placed(p2, "RK0007"), QRectF(23.5, 12, 49, 8)); // shifted, 0.5 mm padding
        // Right edge of the cell: 200 + 10 + 3 for the shift, less 0.5 of padding, is 212.5. The
        // next check follows the same sum from 215.
        QCOMPARE(Placed(p2, "2").right(), 212.5);                // page number, right-aligned
        QCOMPARE(Placed(p2, "3").right(), 227.5);                // page count
        QVERIFY(p2.Texts().contains("入库单(第2页)"));
        // A text too long for its cell prints whole in smaller type, wrapped
        // in the cell, instead of running into its neighbours or being cut.
        bool fitted = false;
        // The flag starts as false, so a text that is missing altogether fails too. The width of
        // 19 is the cell's 20 less the padding on both sides.
        for (const TPrintItem &it : p2.items)
            if (it.text.startsWith("一段")) {
                fitted = it.text == "一段放不进二十毫米格子的备注" && it.font.pointSizeF() < 10 &&
                         (it.flags & Qt::TextWordWrap) && it.rect.width() == 19;
            }
        QVERIFY(fitted);
        // Line 5 heads page 2: first row of the table, code column from 10 to 120 mm.
        QCOMPARE(Placed(p2, "G5"), QRectF(13.5, 42, 109, 10));
        // The second column runs from 120 to the table's right edge at 230, so its text is also
        // 109 wide and starts at 120 + 3 + 0.5.
        QCOMPARE(Placed(p2, "6"), QRectF(123.5, 42, 109, 10));
        QVERIFY(Placed(p2, "G4").isNull());
        QVERIFY(Placed(doc.pages.at(2), "G11").isValid());
        for (const TPrintItem &it : p2.items)
            if (it.kind == TPrintItem::Line) {
                // Lines are shifted like everything else but have no padding: 10 to 230 at height
                // 40 becomes 13 to 233 at 42.
                QCOMPARE(it.line, QLineF(13, 42, 233, 42));
                // The scheme keeps colours with red in the lowest byte, so 0x0000FF is red and not
                // blue.
                QCOMPARE(it.color, QColor(255, 0, 0));
            }
    }
};

PELLAM_TEST(tst_PrintLayout)
#include "tst_PrintLayout.moc"
