/*
 * Checks how printing schemes stored in database tables shape bills and reports, and what is
 * printed when there is none. Helpers write scheme rows straight into the tables of a newly opened
 * database; the tests load them through LoadBillScheme or LoadReportScheme and then print through
 * PrintLayer. Results are read from the PDF with PdfText or from the items of the TPrintDocument.
 * Each test opens its own new database first, since the helpers and the print calls work on the
 * connection DM.g_conn.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "PdfText.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "gui_Print.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stock-in bill as the entry window hands it over: 29 head items, 19 line items.
TBillData StockInBill(int lines)
{
    TBillData b;
    b.kindName = "入库单";
    // All 29 items exist before some are set by index; the ones left alone stay empty.
    for (int i = 0; i < 29; ++i)
        b.head << QString();
    // The index decides what an item means: 0 is the bill number, 1 to 3 the date, 5 the maker, 10
    // the warehouse, 17 the ready-made total text and 21 the supplier.
    b.head[0] = "RK2003010001";
    b.head[1] = "2003";
    b.head[2] = "01";
    b.head[3] = "15";
    b.head[5] = "张三";
    b.head[6] = "采购部";
    b.head[10] = "一号库";
    b.head[17] = "价税总计：2925.00";
    b.head[21] = "华东五金";
    // Line i carries its number in the code, the name and the quantity. The third line is HW0003,
    // 货物3号, quantity 3, price 6.50 and amount 19.50.
    for (int i = 0; i < lines; ++i) {
        QStringList l;
        for (int j = 0; j < 19; ++j)
            l << QString();
        l[0] = QString("HW%1").arg(i + 1, 4, 10, QChar('0'));
        l[5] = QString("货物%1号").arg(i + 1);
        l[6] = "个";
        l[7] = QString::number(i + 1);
        l[9] = "6.50";
        l[10] = QString::number((i + 1) * 6.5, 'f', 2);
        b.lines << l;
    }
    return b;
}

// Adds a bill scheme for kind "001". Current is 1 for the scheme that printing shall use and 0 for
// the others.
void AddProject(int prjNo, int current)
{
    ExecSql("INSERT INTO tbPrnProject (InvKind, PrjNo, CurPrj, PrjName, InvWidth, InvHeight, "
            "InvPaperSize, InvOrientation, InvTop, InvLeft, InvPkg) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {"001", prjNo, current, QString("方案%1").arg(prjNo), 210.0, 297.0, 9, 1, 0.0, 0.0, 0});
}

void AddCell(int prjNo, int cellNo, int dataNo, const QRectF &r, int align)
{
    // The table keeps two corners, not a size. The cell (30, 20)-(80, 28) is therefore read back
    // as a rectangle 50 wide and 8 high.
    ExecSql("INSERT INTO tbPrnCell (InvKind, PrjNo, CellNo, DataNo, CellLTX, CellLTY, CellRBX, "
            "CellRBY, CellAlign, CellPkg, CellFont) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {"001", prjNo, cellNo, dataNo, r.left(), r.top(), r.right(), r.bottom(), align, 0,
             "1, 0, 宋体, 10, 0, 0, 0"});
}

void AddColumn(int colNo, int dataNo, double left)
{
    // Each column row repeats the frame of the whole table, 15 to 195 across and 60 to 160 down
    // with 10 rows, so a row is (160 - 60) / 10 = 10 mm high. Only the column's number, data and
    // left edge differ.
    ExecSql(
        "INSERT INTO tbPrnFormCol (InvKind, PrjNo, ColNo, DataNo, FormLTX, FormLTY, FormRBX, "
        "FormRBY, FormRows, ColLeft, ColAlign, ColPkg, ColFont) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {"001", 2, colNo, dataNo, 15.0, 60.0, 195.0, 160.0, 10, left, 0, 0, ""});
}

// The bill number at (30, 20)-(80, 28) mm, page number and count, a table of
// ten rows a page, a title label and a rule, in the current project 2; project 1
// (not current) would put the bill number elsewhere.
void AddStockInScheme()
{
    // Project 1 is there to be passed over. If it were taken by mistake, the bill number would
    // land at (120, 200) and the position checks would fail.
    AddProject(1, 0);
    AddCell(1, 0, 0, QRectF(QPointF(120, 200), QPointF(180, 210)), 0);
    AddProject(2, 1);
    // Data number 0 is the head item with that index, the bill number; 27 and 28 give page number
    // and page count. Alignment 2 sets them to the right edge of their cells.
    AddCell(2, 0, 0, QRectF(QPointF(30, 20), QPointF(80, 28)), 0);
    AddCell(2, 1, 27, QRectF(QPointF(150, 270), QPointF(160, 278)), 2);
    AddCell(2, 2, 28, QRectF(QPointF(170, 270), QPointF(180, 278)), 2);
    AddColumn(0, 0, 15);
    // In a column the data number counts line items: 0 is the goods code and 5 the goods name,
    // which starts 60 mm from the left.
    AddColumn(1, 5, 60);
    ExecSql("INSERT INTO tbPrnLabel (InvKind, PrjNo, LabelNo, LabelText, LabelLTX, LabelLTY, "
            "LabelRBX, LabelRBY, LabelAlign, LabelPkg, LabelFont) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {"001", 2, 0, "入库单", 80.0, 8.0, 130.0, 16.0, 1, 0, "1, 0, 黑体, 16, 1, 0, 0"});
    ExecSql("INSERT INTO tbPrnLine (InvKind, PrjNo, PrnLineNo, BeginX, BeginY, EndX, EndY, "
            "LineWidth, LineColor, LinePkg) VALUES (?,?,?,?,?,?,?,?,?,?)",
            {"001", 2, 0, 15.0, 60.0, 195.0, 60.0, 1, 0, 0});
}

// Stores one default report scheme for a form: 12 rows a page, a left margin of 35, two head
// lines, a foot line and one column setting.
void AddReportScheme(int formId)
{
    ExecSql(
        "INSERT INTO tbStdPrnPrj (F_FormID, F_PrjID, F_PrjName, F_DefPrj, F_Rows, F_SpRow, "
        "F_FixHeight, F_Forms, F_FormDist, F_FixCols, F_PageHead, F_PageFoot, F_PreNext, "
        "F_PreNextCol, F_Zero, F_Thousand, F_FormTop, F_FormBottom, F_FormLeft, F_FormRight, "
        "F_ColHeadFont, F_DataFont, F_Pkg) VALUES (?,?,?,?,?,0,0,1,0,0,1,1,0,0,0,0,?,?,?,?,?,?,0)",
        {formId, 1, "默认", 1, 12, 25.0, 18.0, 35.0, 12.0, "1, 0, 黑体, 11, 1, 0, 0",
         "1, 0, 宋体, 9, 0, 0, 0"});
    const QString head =
        "INSERT INTO tbStdPrnHead (F_FormID, F_PrjID, F_Index, F_Visible, F_Pkg, "
        "F_Font, F_Align, F_LRDist, F_TopDist, F_Content) VALUES (?,?,?,?,0,?,?,?,?,?)";
    ExecSql(head, {formId, 1, 0, 1, "", 0, 4.0, 1.0, "编制单位：测试单位"});
    // The fourth value, 0, marks this line as invisible. It must be dropped on loading and never
    // reach a page.
    ExecSql(head, {formId, 1, 1, 0, "", 0, 0.0, 0.0, "不打印的表头"});
    // The marks in angle brackets are filled in for each page: on the second of three pages the
    // line reads 第2页/共3页.
    ExecSql("INSERT INTO tbStdPrnFoot (F_FormID, F_PrjID, F_Index, F_Visible, F_Pkg, F_Font, "
            "F_Align, F_LRDist, F_BottomDist, F_Content) VALUES (?,?,?,?,0,?,?,?,?,?)",
            {formId, 1, 0, 1, "", 2, 0.0, 0.0, "第<当前页号>页/共<总页号>页"});
    // Columns count from 0, so this sets the second one: 60 wide with its data aligned right.
    ExecSql("INSERT INTO tbStdPrnCol (F_FormID, F_PrjID, F_Col, F_ColWidth, F_ColAlign, "
            "F_HeadColAlign, F_InPage) VALUES (?,?,?,?,?,?,?)",
            {formId, 1, 1, 60.0, 2, 1, 1});
}

} // namespace

// Tests of bill and report schemes, from the stored rows to the printed page.
class tst_PrintSchemes : public QObject
{
    Q_OBJECT
private:
    // Receives the PDF files; each test uses its own file name.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once after the last test, when no test needs the database any more.
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // The page numbers are lower bounds, since the default layout decides how many lines fit: 75
    // lines must at least run over to a second page.
    void stockInBillWithoutSchemeTakesTheDefaultLayout_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("minPages");
        QTest::newRow("30 lines") << 30 << 1;
        QTest::newRow("75 lines") << 75 << 2;
    }
    // Prints a bill from a database without schemes and checks that each page repeats titles, head
    // and captions, while the lines run on in order.
    void stockInBillWithoutSchemeTakesTheDefaultLayout()
    {
        QFETCH(int, lines);
        QFETCH(int, minPages);
        PELLAM_OPEN_NEW_DB();
        const TBillData bill = StockInBill(lines);
        TPrintDocument doc;
        const TBillPrintFeatures noBatches{false, true};
        // The document is built only for its page count. OutputBill builds its own from the same
        // bill and features, and the two must agree.
        QCOMPARE(PrintLayer::BuildBill(bill, DM.g_conn, &doc, noBatches), QString());
        const QString pdf = m_dir.filePath("default.pdf");
        QCOMPARE(PrintLayer::OutputBill(bill, DM.g_conn, PrintLayer::TPrintTarget::ToPdf(pdf),
                                        noBatches),
                 QString());
        QString error;
        const int pages = PdfText::PageCount(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(pages >= minPages);
        QCOMPARE(pages, doc.pages.size());
        const QStringList text = PdfText::Pages(pdf, &error);
        QCOMPARE(text.size(), pages);
        int next = 1;
        for (int p = 0; p < pages; ++p) {
            // Blanks are taken out because the gaps in extracted text depend on the spacing of the
            // columns. Line breaks stay, as the rows are told apart by them.
            const QString t = QString(text.at(p)).remove(' ');
            for (const char *s : {"入库单", "单据号：RK2003010001", "入库日期：2003年01月15日",
                                  "仓库名称：一号库", "供应商名称：华东五金", "货物编码",
                                  "货物名称", "入库数量", "含税单价", "制单人：张三", "审核人："})
                QVERIFY2(t.contains(QString::fromUtf8(s)),
                         qPrintable(QString("page %1: %2").arg(p + 1).arg(s)));
            QVERIFY(t.contains(QString("第%1页共%2页").arg(p + 1).arg(pages)));
            // Without batch accounting no batch column; the position column stays.
            QVERIFY(!t.contains("批次"));
            QVERIFY(t.contains("仓位"));
            for (const QString &l : t.split('\n')) {
                // Code and name touch once the blanks are gone, as in "HW0007货物7号". Both numbers
                // must equal the counter, so a name printed beside another line's code is caught
                // as well.
                const auto m = QRegularExpression("HW(\\d{4})货物(\\d+)号").match(l);
                if (m.hasMatch()) {
                    QCOMPARE(m.captured(1).toInt(), next);
                    QCOMPARE(m.captured(2).toInt(), next);
                    ++next;
                }
            }
            QCOMPARE(t.count("价税总计"), 1);
            QVERIFY(t.contains("价税总计：2925.00"));
        }
        // The counter starts at 1 and moves once for each line found, so it ends one past the
        // last.
        QCOMPARE(next, lines + 1);
    }

    // Loads the stored scheme, prints 25 lines with it, and measures where the words stand on the
    // page.
    void billSchemeOfTheTablesPlacesItsCells()
    {
        PELLAM_OPEN_NEW_DB();
        AddStockInScheme();
        std::optional<TBillScheme> scheme;
        QCOMPARE(LoadBillScheme(DM.g_conn, "001", &scheme), QString());
        QVERIFY(scheme);
        // Of the two stored schemes the current one is chosen, not the first.
        QCOMPARE(scheme->project.prjNo, 2);
        QCOMPARE(scheme->cells.size(), 3);
        QCOMPARE(scheme->cells.at(0).rect, QRectF(30, 20, 50, 8));
        QCOMPARE(scheme->columns.size(), 2);
        QCOMPARE(scheme->columns.at(0).formRows, 10);

        const QString pdf = m_dir.filePath("scheme.pdf");
        QCOMPARE(PrintLayer::OutputBill(StockInBill(25), DM.g_conn,
                                        PrintLayer::TPrintTarget::ToPdf(pdf)),
                 QString());
        QString error;
        QCOMPARE(PdfText::PageCount(pdf, &error), 3); // 10 + 10 + 5 lines
        const QStringList text = PdfText::Pages(pdf, &error);
        QCOMPARE(text.size(), 3);
        QVERIFY(text.at(0).contains("HW0010") && !text.at(0).contains("HW0011"));
        QVERIFY(text.at(2).contains("HW0025") && text.at(2).contains("货物21号"));
        QVERIFY(text.at(1).contains("入库单"));
        // Head items the scheme does not place are not printed.
        QVERIFY(!text.at(0).contains("一号库"));

        for (int p = 1; p <= 3; ++p) {
            const QRectF no = PdfText::WordBox(pdf, p, "RK2003010001", &error);
            // Text starts half a millimetre inside its cell: 30 + 0.5 on the left here, and 160 -
            // 0.5 = 159.5 at the right edge below.
            QVERIFY2(qAbs(no.left() - 30.5) < 0.5, qPrintable(QString::number(no.left())));
            QVERIFY(no.top() >= 20 && no.bottom() <= 28.5);
            // Page number and page count, right-aligned in their cells.
            const QRectF page = PdfText::WordBox(pdf, p, QString::number(p), &error);
            QVERIFY2(qAbs(page.right() - 159.5) < 0.5, qPrintable(QString::number(page.right())));
            if (p == 3)
                continue; // there the page number reads "3" as well
            const QRectF count = PdfText::WordBox(pdf, p, "3", &error);
            QVERIFY2(qAbs(count.right() - 179.5) < 0.5, qPrintable(QString::number(count.right())));
        }
        // The second column of the table starts at 60 mm; rows are 10 mm from 60 mm down.
        const QRectF name = PdfText::WordBox(pdf, 1, "货物2号", &error);
        QVERIFY2(qAbs(name.left() - 60.5) < 0.5, qPrintable(QString::number(name.left())));
        QVERIFY(name.top() >= 70 && name.bottom() <= 80.5);
    }

    // Loads a report scheme, builds a report of that form with it, and then builds the same report
    // as a form without one.
    void reportSchemeOfTheTablesIsApplied()
    {
        PELLAM_OPEN_NEW_DB();
        AddReportScheme(7);
        std::optional<TReportScheme> scheme;
        QCOMPARE(LoadReportScheme(DM.g_conn, 7, &scheme), QString());
        QVERIFY(scheme);
        QCOMPARE(scheme->rows, 12);
        QCOMPARE(scheme->left, 35.0);
        QCOMPARE(scheme->heads.size(), 1); // the invisible line is left out
        QCOMPARE(scheme->heads.at(0).content, QString("编制单位：测试单位"));
        QCOMPARE(scheme->foots.size(), 1);
        QCOMPARE(scheme->cols.size(), 1);
        QCOMPARE(scheme->cols.at(0).width, 60.0);

        TReportData r;
        // The form number ties the report to its scheme.
        r.formId = 7;
        r.titles << TReportLine{"仓库档案", 1, paCenter, {}};
        r.columns << TReportColumn{"仓库编码", paLeft} << TReportColumn{"仓库名称", paLeft};
        for (int i = 0; i < 30; ++i)
            r.rows << QStringList{QString("%1").arg(i, 2, 10, QChar('0')),
                                  QString("仓库%1").arg(i)};
        TPrintDocument doc;
        QCOMPARE(PrintLayer::BuildReport(r, DM.g_conn, &doc), QString());
        QCOMPARE(doc.pages.size(), 3); // 12 rows a page
        // With 12 rows a page, index 1 is the second page and holds 仓库12 to 仓库23.
        const QStringList t = doc.pages.at(1).Texts();
        QVERIFY(t.contains("编制单位：测试单位"));
        QVERIFY(t.contains("第2页/共3页"));
        QVERIFY(!t.contains("不打印的表头"));
        for (const TPrintItem &it : doc.pages.at(1).items)
            if (it.text == "编制单位：测试单位")
                QCOMPARE(it.rect.left(), 39.0); // left margin 35 + 4
            else if (it.text == "仓库12")
                QVERIFY(it.flags & Qt::AlignRight);

        // Another form has no scheme: the default layout.
        r.formId = 8;
        // The same document is filled again, and its three pages are replaced: by default the 30
        // rows fit on one.
        QCOMPARE(PrintLayer::BuildReport(r, DM.g_conn, &doc), QString());
        QCOMPARE(doc.pages.size(), 1);
        QVERIFY(!doc.pages.at(0).Texts().contains("编制单位：测试单位"));
    }

    // A kind the program has no captions for must still print its title, bill number and lines
    // without an error.
    void unknownKindPrintsWithoutCaptions()
    {
        PELLAM_OPEN_NEW_DB();
        TBillData bill = StockInBill(2);
        bill.kindName = "调拨单";
        TPrintDocument doc;
        QCOMPARE(PrintLayer::BuildBill(bill, DM.g_conn, &doc), QString());
        const QStringList t = doc.pages.at(0).Texts();
        QVERIFY(t.contains("调拨单"));
        QVERIFY(t.contains("RK2003010001"));
        QVERIFY(t.contains("HW0002"));
    }

    // A scheme that can't be read must stop the printing with an error; falling back to the
    // default layout would hide the damage.
    void unreadableSchemeTablesAreAnError()
    {
        PELLAM_OPEN_NEW_DB();
        AddProject(1, 1);
        // The current project is still there, but the table with its cells is gone, so loading
        // fails halfway.
        ExecSql("DROP TABLE tbPrnCell");
        const QString pdf = m_dir.filePath("broken.pdf");
        const QString e =
            PrintLayer::OutputBill(StockInBill(2), DM.g_conn, PrintLayer::TPrintTarget::ToPdf(pdf));
        QVERIFY2(e.startsWith("读取单据打印方案失败"), qPrintable(e));
        QVERIFY(!QFile::exists(pdf));
    }
};

PELLAM_DB_TEST(tst_PrintSchemes)
#include "tst_PrintSchemes.moc"
