/*
 * Prints string grids, result grids and query results through TLaydex, then reads the PDF back as
 * text and word boxes, so the checks judge the pages and not the calls. The report data that goes
 * to the printer is also checked on its own, as are the prompts for an empty or failed print and
 * the preview window. Titles and footers are queued on a TLaydex object and used up by its next
 * print call, even a refused one, so they have to be added before each print that needs them. The
 * tests share one database and one temporary folder, and the log of prompts is emptied before each
 * test.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "../platform/PdfText.h"
#include "cls_DataSet.h"
#include "fun_Prompt.h"
#include "gui_Laydex.h"
#include "gui_ResultGrid.h"
#include "gui_TitleGrids.h"

#include <QPrintPreviewWidget>
#include <QtTest>
#include <QtWidgets>

namespace {

// The bar parts a band from its leaf: 增加|数量, 增加|单价 and 增加|金额 share the band 增加. The order counts,
// because the alignment starts at index 4 and the first test hides index 3.
const QStringList kLedgerCaptions{"2003年|月", "2003年|日", "单据号",    "摘要",      "增加|数量",
                                  "增加|单价", "增加|金额", "减少|数量", "减少|单价", "减少|金额　",
                                  "结余|数量", "结余|单价", "结余|金额"};

// The stock ledger's grid: thirteen columns under two-level titles, numbers
// right-aligned, one row per movement.
void FillLedger(TTitleStringGrid &grid, int rows)
{
    for (int c = 0; c < kLedgerCaptions.size(); ++c) {
        TColumn *column = grid.Columns().Add();
        column->Title()->SetCaption(kLedgerCaptions.at(c));
        // Index 4 is the first quantity column; the four before it hold month, day, number and
        // text.
        if (c >= 4)
            column->SetAlignment(Qt::AlignRight);
    }
    // Row 0 is the title row, so 150 movements need 151 grid rows, and 0 movements leave the title
    // row alone.
    grid.SetRowCount(rows + 1);
    // The row number goes into the cells: row 7 gets day 8, number D0007, balance 70 and amount
    // 175.00. A lost, repeated or misplaced row can thus be told from the printed text.
    for (int r = 1; r <= rows; ++r) {
        const QStringList cells{"01",
                                QString::number(r % 28 + 1),
                                QString("D%1").arg(r, 4, 10, QChar('0')),
                                "购进",
                                "10",
                                "2.50",
                                "25.00",
                                "",
                                "",
                                "",
                                QString::number(10 * r),
                                "2.50",
                                QString::number(25 * r) + ".00"};
        for (int c = 0; c < cells.size(); ++c)
            grid.SetCells(c, r, cells.at(c));
    }
}

// What the print-code table of the print dictionary lists for stock-in bills.
const QString kItemsSql = "SELECT DataNo, DataName, SourceName FROM tbPrnCellData "
                          "WHERE SourceName = ? ORDER BY DataNo";

void OpenItems(TResultGrid &grid, const QString &source = "入库单")
{
    // The source is bound to the question mark in kItemsSql. A source that matches no record still
    // leaves an open grid, only without rows, which the test for empty input relies on.
    TResultModel *m = grid.Model();
    m->SetTitle("DataNo", "序号");
    m->SetTitle("DataName", "数据项|名称");
    m->SetTitle("SourceName", "数据项|来源");
    // The format touches what the grid shows, not the stored value. The report test sees both: a
    // row prints 28, while the footer sum prints 406.00.
    m->SetDisplayFormat("DataNo", "0.00");
    m->SetFooterSum("DataNo");
    m->SetFooterText("DataName", "合计");
    grid.Open(kItemsSql, {source});
}

} // namespace

class tst_Laydex : public QObject
{
    Q_OBJECT
private:
    // The folder goes with the test object. The tests write under different file names in it, so a
    // check that no file exists can't be upset by another test's output.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { PELLAM_OPEN_NEW_DB(); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }
    void init() { Prompt::ClearShown(); }

    void titleGridKeepsBothCaptionLevelsOnEveryPage()
    {
        TTitleStringGrid grid;
        FillLedger(grid, 150);
        // The text goes into the column that the next line hides. Neither it nor the caption 摘要
        // may turn up on a page.
        grid.SetCells(3, 7, "HIDDENTEXT");
        grid.Columns()[3]->SetVisible(false);

        TLaydex laydex;
        laydex.AddTitle("货物库存明细帐", 1, 1);
        laydex.AddTitle("商品名称：螺丝", 2, 0);
        laydex.AddFooter("制表      ", 1, 2);
        const QString pdf = m_dir.filePath("ledger.pdf");
        QVERIFY(laydex.PrintTitleGrid(grid, PrintLayer::TPrintTarget::ToPdf(pdf)));
        QVERIFY(Prompt::Shown().isEmpty());

        QString error;
        const QStringList pages = PdfText::Pages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Three pages give a first, a middle and a last one, so titles or captions printed on just
        // some of them are noticed.
        QVERIFY(pages.size() >= 3);
        // Counts on across page breaks and is not reset for a page. A row dropped or printed twice
        // at a break makes the number read differ from next, and after D0150 it must stand at 151.
        int next = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &t = pages.at(p);
            for (const char *s : {"货物库存明细帐", "商品名称：螺丝", "制表", "2003年", "单据号",
                                  "增加", "减少", "结余", "单价"})
                QVERIFY2(t.contains(QString::fromUtf8(s)),
                         qPrintable(QString("page %1: %2").arg(p + 1).arg(s)));
            QVERIFY(!t.contains("摘要") && !t.contains("HIDDENTEXT"));
            // The band stands above its leaves and spans them.
            const QRectF band = PdfText::WordBox(pdf, p + 1, "增加", &error);
            const QRectF first = PdfText::WordBox(pdf, p + 1, "数量", &error);
            const QRectF last = PdfText::WordBox(pdf, p + 1, "金额", &error);
            // The boxes are measured with y growing downwards, so the band's bottom must be the
            // smaller value. The next check places the short band text inside the span from the
            // first leaf's left edge to the last leaf's right edge, as a centred caption would be.
            QVERIFY(band.bottom() < first.top());
            QVERIFY(band.left() > first.left() && band.right() < last.right());
            for (const QString &l : t.split('\n')) {
                // Lines without a D and four digits are titles, captions or footers and are passed
                // over.
                const auto m = QRegularExpression("D(\\d{4})").match(l);
                if (m.hasMatch())
                    QCOMPARE(m.captured(1).toInt(), next++);
            }
        }
        QCOMPARE(next, 151);

        // The titles served that print only.
        const QString again = m_dir.filePath("again.pdf");
        QVERIFY(laydex.PrintTitleGrid(grid, PrintLayer::TPrintTarget::ToPdf(again)));
        const QString first = PdfText::Pages(again, &error).value(0);
        QVERIFY(first.contains("D0001"));
        QVERIFY(!first.contains("货物库存明细帐") && !first.contains("制表"));
    }

    void resultGridPrintsShownColumnsInOrderAndTheFooter()
    {
        TResultGrid grid;
        OpenItems(grid);
        // Moves SourceName from the third place to the first. The report must follow the order
        // shown, 来源, 序号, 名称, and not the order of the SELECT.
        grid.MoveColumn(2, 0);
        const std::optional<TReportData> report = TLaydex::FromResultGrid(grid);
        QVERIFY(report);
        QStringList captions;
        for (const TReportColumn &c : report->columns)
            captions << c.caption;
        QCOMPARE(captions, (QStringList{"数据项|来源", "序号", "数据项|名称"}));
        // After the move, column 1 is DataNo, the numeric one.
        QCOMPARE(report->columns.at(1).align, int(paRight));
        QCOMPARE(report->rows.size(), 29);
        // Rows print the stored values, the footer as the grid shows it.
        QCOMPARE(report->rows.at(28), (QStringList{"入库单", "28", "总页数"}));
        // The numbers 0 to 28 add up to 28 × 29 / 2 = 406, which fits 29 rows with 28 as the last.
        // A column without a sum or text keeps an empty entry, so sums stay in step with the
        // columns.
        QCOMPARE(report->sums, (QStringList{"", "406.00", "合计"}));

        // The index counts shown positions: 0 is now the moved 来源 column, whose caption must be
        // missing from the page below.
        grid.SetColumnVisible(0, false);
        TLaydex laydex;
        laydex.AddTitle("打印数据项", 1, 1);
        const QString pdf = m_dir.filePath("items.pdf");
        QVERIFY(laydex.PrintDBGridEh(grid, PrintLayer::TPrintTarget::ToPdf(pdf)));
        QString error;
        const QStringList pages = PdfText::Pages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pages.size(), 1);
        const QString &t = pages.at(0);
        QVERIFY(t.contains("打印数据项"));
        QVERIFY(t.contains("供应商开户行及帐号"));
        QVERIFY(!t.contains("来源"));
        // Text read from a PDF need not keep the order of the columns, so the footer's label and
        // sum are accepted either way round.
        QVERIFY(QRegularExpression("合计\\s+406\\.00|406\\.00\\s+合计").match(t).hasMatch());

        grid.SetFooterVisible(false);
        // A hidden footer gives an empty list, not one empty text per column.
        QVERIFY(TLaydex::FromResultGrid(grid)->sums.isEmpty());
    }

    void queryPrintsEveryRecordUnderTheCaptions()
    {
        TDataSet ds;
        ds.Open("SELECT DataNo, DataName, SourceName FROM tbPrnFormData WHERE SourceName = ? "
                "ORDER BY DataNo",
                {"出库单"});
        // A caption list short of the fields leaves the last under its field name.
        const std::optional<TReportData> report = TLaydex::FromQuery(ds, {"序号", "数据项"});
        QVERIFY(report);
        QCOMPARE(report->columns.size(), 3);
        // Compared in lower case, so the test doesn't depend on how the database spells the field
        // name.
        QCOMPARE(report->columns.at(2).caption.toLower(), QString("sourcename"));
        // FromQuery is given captions but no alignment, so the right alignment of the number
        // column has to come from the data set.
        QCOMPARE(report->columns.at(0).align, int(paRight));
        QCOMPARE(report->rows.size(), 20);

        TLaydex laydex;
        laydex.AddTitle("出库单数据项", 1, 1);
        // The marks in angle brackets are replaced while printing. On a single page this title
        // becomes 第1页，共1页 and the short form below becomes 第1/1页.
        laydex.AddTitle("第<当前页号>页，共<总页号>页", 3, 2);
        laydex.AddTitle("第<当前页>/<总页数>页", 3, 0); // the marks written short
        const QString pdf = m_dir.filePath("query.pdf");
        // FromQuery has already read this data set, so printing can't count on finding it at its
        // first record.
        QVERIFY(laydex.PrintQuery(ds, {"序号", "数据项", "来源"},
                                  PrintLayer::TPrintTarget::ToPdf(pdf)));
        QString error;
        const QString t = PdfText::Pages(pdf, &error).value(0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Spaces are taken out first, because text read from a PDF can hold gaps between
        // neighbouring characters.
        QVERIFY(QString(t).remove(' ').contains("第1页，共1页"));
        QVERIFY2(QString(t).remove(' ').contains("第1/1页"), qPrintable(t));
        for (const char *s : {"序号", "数据项", "来源", "货物编码", "成本", "仓位"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
    }

    void nothingToPrintIsSaidAndWritesNoFile()
    {
        TTitleStringGrid emptyGrid;
        FillLedger(emptyGrid, 0);
        // Adds four rows without any text. Column captions and blank rows together still count as
        // nothing to print.
        emptyGrid.SetRowCount(5);
        TResultGrid emptyResult;
        OpenItems(emptyResult, "没有这种单据");
        TDataSet emptyQuery;
        emptyQuery.Open(kItemsSql, {"没有这种单据"});

        TLaydex laydex;
        const QString pdf = m_dir.filePath("empty.pdf");
        const auto target = PrintLayer::TPrintTarget::ToPdf(pdf);
        // Queued ahead of the first refused print, which must drop it; the successful print at the
        // end of the test checks that it is gone.
        laydex.AddTitle("不该带到下一次", 1, 1);
        QVERIFY(!laydex.PrintTitleGrid(emptyGrid, target));
        QVERIFY(!laydex.PrintDBGridEh(emptyResult, target));
        QVERIFY(!laydex.PrintQuery(emptyQuery, {"序号", "名称", "来源"}, target));
        // The three prints aim at the same path, so one check covers them all.
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(Prompt::Shown().size(), 3);
        for (const Prompt::TShown &s : Prompt::Shown()) {
            QCOMPARE(s.text, QString("没有可以打印的信息"));
            QCOMPARE(s.title, QString("提示"));
            QCOMPARE(s.icon, Prompt::Icon::Information);
        }

        // A text in the title row alone is something to print; the refused
        // print took its title along.
        emptyGrid.SetCells(0, 0, "月");
        QVERIFY(laydex.PrintTitleGrid(emptyGrid, target));
        QString error;
        QVERIFY(!PdfText::Pages(pdf, &error).value(0).contains("不该带到下一次"));
    }

    void failureIsShownAsAPrintError()
    {
        TTitleStringGrid grid;
        FillLedger(grid, 3);
        TLaydex laydex;
        // The folders in this path don't exist, so the PDF can't be created.
        const QString missing = m_dir.filePath("no/such/folder/list.pdf");
        QVERIFY(!laydex.PrintTitleGrid(grid, PrintLayer::TPrintTarget::ToPdf(missing)));
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(Prompt::Shown().size(), 1);
        QVERIFY(Prompt::Shown().at(0).text.startsWith("打印出错"));
        QCOMPARE(Prompt::Shown().at(0).title, QString("提示"));
        // The icon separates the two outcomes: a failed print warns, while an empty one merely
        // informs.
        QCOMPARE(Prompt::Shown().at(0).icon, Prompt::Icon::Warning);
    }

    void flagZeroPreviews()
    {
        TResultGrid grid;
        OpenItems(grid);
        TLaydex laydex;
        // Stays at -1 when no preview window is found, so a missing preview can't pass as a page
        // count.
        int shown = -1;
        QString title;
        // The preview holds up PrintDBGridEh until it is closed. The check is therefore queued
        // before the call and runs from the dialog's own event loop; called directly, it would
        // find no window, and nothing would close the preview later.
        QMetaObject::invokeMethod(
            this,
            [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || w->objectName() != PrintLayer::kPreviewDialogName)
                    return;
                title = w->windowTitle();
                if (auto *view = w->findChild<QPrintPreviewWidget *>())
                    shown = view->pageCount();
                w->close();
            },
            Qt::QueuedConnection);
        // Passing 0 in place of a print target asks for the preview.
        QVERIFY(laydex.PrintDBGridEh(grid, 0));
        QCOMPARE(title, QString("打印预览"));
        QCOMPARE(shown, 1);
    }
};

PELLAM_DB_TEST(tst_Laydex)
#include "tst_Laydex.moc"
