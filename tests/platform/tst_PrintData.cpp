/*
 * Checks how print data takes shape: a grid of cells written to text and parsed back, a bill built
 * from two such texts, a report taken from an item model, and a font described in one line.
 * Parsing a grid and building a bill answer with an error text that is empty on success, so the
 * tests look at that text first.
 */
#include "TestRegistry.h"

#include "PrintData.h"
#include "PrintSchemes.h"

#include <QStandardItemModel>
#include <QtTest>

class tst_PrintData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gridTextRoundTrips_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("text");
        // Column count, row count, then the cells, each ended by a comma rather than separated by
        // one, so the empty middle cell shows as two commas in a row.
        QTest::newRow("plain") << 1 << QStringList{"a", "", "b"} << "1,3,a,,b,";
        QTest::newRow("no rows") << 19 << QStringList{} << "19,0,";
        // Without the C++ escapes: 1,5 becomes 1\,5 and C:\x becomes C:\\x, while the two
        // characters \, become \\\, since each is escaped on its own.
        QTest::newRow("comma and backslash")
            << 2 << QStringList{"1,5", "C:\\x", "\\,", "末"} << "2,2,1\\,5,C:\\\\x,\\\\\\,,末,";
    }
    void gridTextRoundTrips()
    {
        QFETCH(int, cols);
        QFETCH(QStringList, cells);
        QFETCH(QString, text);
        TTextGrid g;
        g.cols = cols;
        g.rows = cols ? int(cells.size()) / cols : 0;
        g.cells = cells;
        QCOMPARE(SerialiseGrid(g), text);
        TTextGrid back;
        QCOMPARE(ParseGrid(text, &back), QString());
        QCOMPARE(back.cols, g.cols);
        QCOMPARE(back.rows, g.rows);
        QCOMPARE(back.cells, cells);
    }

    void malformedGridTextIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no row count") << "3,";
        QTest::newRow("counts not numbers") << "a,1,x,";
        QTest::newRow("negative") << "-1,0,";
        QTest::newRow("too few cells") << "2,2,a,b,c,";
        QTest::newRow("too many cells") << "1,1,a,b,";
        QTest::newRow("last item open") << "1,1,a";
        QTest::newRow("dangling escape") << "1,1,a\\";
        QTest::newRow("unknown escape") << "1,1,a\\n,";
        // 100000 times 100000 is 10,000,000,000 cells, more than a 32-bit int can hold, where the
        // text has one.
        QTest::newRow("forged size") << "100000,100000,a,";
    }
    void malformedGridTextIsRefused()
    {
        QFETCH(QString, text);
        TTextGrid g;
        g.cols = 7;
        QVERIFY(!ParseGrid(text, &g).isEmpty());
        QCOMPARE(g.cols, 7); // untouched
    }

    void billTakesHeadRowsAndLineColumns()
    {
        // The head is one column with a field per row; the lines have a column per field and a row
        // per line. SetCell takes the column first, so (18, 1) is the last field of the second
        // line.
        TTextGrid head = TTextGrid::Sized(1, 29);
        head.SetCell(0, 0, "RK0001");
        head.SetCell(0, 26, "含,逗号的备注");
        TTextGrid lines = TTextGrid::Sized(19, 2);
        lines.SetCell(0, 0, "0101");
        lines.SetCell(5, 0, "螺丝,M6");
        lines.SetCell(18, 1, "A-01");
        TBillData bill;
        QCOMPARE(BillFromSerialised(SerialiseGrid(head), SerialiseGrid(lines), "入库单", &bill),
                 QString());
        QCOMPARE(bill.kindName, QString("入库单"));
        QCOMPARE(bill.head.size(), 29);
        QCOMPARE(bill.head.at(0), QString("RK0001"));
        QCOMPARE(bill.head.at(26), QString("含,逗号的备注"));
        QCOMPARE(bill.lines.size(), 2);
        QCOMPARE(bill.lines.at(0).size(), 19);
        QCOMPARE(bill.lines.at(0).at(5), QString("螺丝,M6"));
        QCOMPARE(bill.lines.at(0).at(6), QString());
        QCOMPARE(bill.lines.at(1).at(18), QString("A-01"));

        // Each call spoils one text by a missing cell: 2,1 and 1,2 both call for two cells and get
        // one. The start of the message tells which text was refused.
        QVERIFY(BillFromSerialised("1,1,x,", "2,1,a,", "入库单", &bill).startsWith("单据明细"));
        QVERIFY(BillFromSerialised("1,2,x,", "19,0,", "入库单", &bill).startsWith("单据表头"));
    }

    void reportTakesChosenColumnsOfAModel()
    {
        QStandardItemModel m(2, 3);
        m.setHorizontalHeaderLabels({"编码", "名称", "增加|数量"});
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                m.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
        // Set in the first row alone, yet it decides the whole column; column 0 has none set and
        // comes out left aligned.
        m.item(0, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m.item(0, 1)->setTextAlignment(Qt::AlignHCenter);

        const TReportData all = ReportFromModel(m);
        QCOMPARE(all.columns.size(), 3);
        QCOMPARE(all.columns.at(2).caption, QString("增加|数量"));
        QCOMPARE(all.columns.at(0).align, int(paLeft));
        QCOMPARE(all.columns.at(1).align, int(paCenter));
        QCOMPARE(all.columns.at(2).align, int(paRight));
        QCOMPARE(all.rows.at(1), (QStringList{"r1c0", "r1c1", "r1c2"}));

        const TReportData some = ReportFromModel(m, {2, 0});
        QCOMPARE(some.columns.size(), 2);
        QCOMPARE(some.columns.at(0).caption, QString("增加|数量"));
        QCOMPARE(some.rows.at(0), (QStringList{"r0c2", "r0c0"}));
    }

    void fontDescription_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        // Family, size and bold are the third, fourth and fifth items, with or without spaces
        // after the commas. Text without commas is the family alone, and absent items leave size 0
        // and not bold.
        QTest::newRow("title") << "1, 0, 宋体, 14, 0, 0, 255"
                               << "宋体" << 14.0 << false;
        QTest::newRow("bold") << "1,0,黑体,10.5,1,0,0"
                              << "黑体" << 10.5 << true;
        QTest::newRow("name only") << "楷体"
                                   << "楷体" << 0.0 << false;
        QTest::newRow("short") << "1, 0, 宋体"
                               << "宋体" << 0.0 << false;
    }
    void fontDescription()
    {
        QFETCH(QString, spec);
        const TFontSpec f = ParseFontSpec(spec);
        QTEST(f.family, "family");
        QTEST(f.pointSize, "size");
        QTEST(f.bold, "bold");
    }
};

PELLAM_TEST(tst_PrintData)
#include "tst_PrintData.moc"
