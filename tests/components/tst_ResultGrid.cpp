/*
 * Tests the query result grid and its model against a database opened for the run, and against
 * tables built in memory where the values matter more than the query. MakeGrid opens one fixed
 * query; the slots then sort, move, hide, resize or sum columns and read back what model, view and
 * footer hold. Two column numberings are in play: model, view and footer use logical columns,
 * while the grid's methods for titles, widths and visibility take positions on screen.
 * LogicalColumn and PositionOf translate between them.
 */
#include "LinkTestData.h"
#include "ShownText.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_SearchPublic.h"
#include "gui_ResultGrid.h"
#include "gui_SearchPublic.h"

#include <QAbstractItemModelTester>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>
#include <QtWidgets>

namespace {

// The select list fixes the logical columns 0 to 3 that the tests use as plain numbers, and ORDER
// BY fixes which material is in row 0. Changing either breaks the expected values below.
const QString kSql = "SELECT f_clbm, f_clmc, f_zhjj, f_clhh FROM tb200301_clda WHERE f_mj = 1 "
                     "ORDER BY f_clbm";
const QString kKey = "Software\\Orvane\\Pellam\\Columns\\JCCStat";

// A grid as a statistics window sets it up.
std::unique_ptr<TResultGrid> MakeGrid()
{
    // Titles, format and footer sum are set by field name before the query runs, so they need no
    // open result. The price format also shapes the footer text.
    auto grid = std::make_unique<TResultGrid>();
    grid->resize(600, 300);
    TResultModel *m = grid->Model();
    m->SetTitle("f_clbm", "货物编码");
    m->SetTitle("f_clmc", "货物名称");
    m->SetTitle("f_zhjj", "单价");
    m->SetTitle("f_clhh", "货号");
    m->SetDisplayFormat("f_zhjj", "0.00");
    m->SetFooterSum("f_zhjj");
    grid->Open(kSql);
    return grid;
}

// Takes a logical column and reads the rows in the model's present order, so a sort shows up in
// the returned list.
QStringList Column(const TResultGrid &grid, int logical)
{
    QStringList values;
    for (int r = 0; r < grid.Model()->rowCount(); ++r)
        values << grid.Model()->DisplayText(r, logical);
    return values;
}

// Goes by position, so the list shows the order on screen. Hidden columns are listed too.
QStringList Titles(const TResultGrid &grid)
{
    QStringList t;
    for (int p = 0; p < grid.ColumnCount(); ++p)
        t << grid.ColumnTitle(p);
    return t;
}

} // namespace

// Qt Test runs the slots in the order they are declared. Each one makes its own grid or model, but
// the database is common to them, so an UPDATE stays in force for later slots.
class tst_ResultGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        LinkTestData::Insert();
        // One price differs from the rest, which gives sorting something to order. 0.125 is exact
        // in binary and lies halfway between two cents, so the sums also show how the format
        // rounds.
        ExecSql("UPDATE tb200301_clda SET f_zhjj = 0.125 WHERE f_clbm = '002'");
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void modelIsSound()
    {
        TResultModel model;
        // The tester is attached while the model is still empty, so it watches the signals of
        // every later open, sort and close.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Open(kSql);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.columnCount(), 4);
        // With six rows, reversing the order takes row 0 to row 5. The index must move along and
        // still give the same code.
        QPersistentModelIndex first = model.index(0, 0);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(first.row(), 5); // persistent indexes follow their rows
        QCOMPARE(model.data(first).toString(), QString("001001001"));
        // Column -1 stands for no sorting and brings back the order of the query, so the index
        // returns to row 0.
        model.sort(-1);
        QCOMPARE(first.row(), 0);
        model.Close();
        QCOMPARE(model.rowCount(), 0);
        // A failing query must throw and leave the model empty, not half filled.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, model.Open("SELECT nosuch FROM tb200301_clda"));
        QCOMPARE(model.rowCount(), 0);
    }

    void footerSumsAColumn()
    {
        auto grid = MakeGrid();
        grid->show();
        // The query spells the field in lower case, so this also checks that the lookup ignores
        // case.
        const int price = grid->Model()->FieldIndex("F_ZHJJ");
        QCOMPARE(price, 2);
        QVERIFY(grid->Model()->IsNumeric(price));
        // Five materials at 12.5 and one at 0.125.
        QCOMPARE(grid->Model()->Sum(price), 62.625);
        // 5 * 12.5 + 0.125 = 62.625, which the format "0.00" rounds up to 62.63. The sum itself
        // stays unrounded.
        QCOMPARE(grid->Model()->FooterText(price), QString("62.63"));
        QCOMPARE(grid->Model()->DisplayText(0, price), QString("12.50"));
        const QAbstractItemModel *footer = grid->FooterView()->model();
        QCOMPARE(footer->rowCount(), 1);
        QCOMPARE(footer->index(0, price).data().toString(), QString("62.63"));
        // Only summed columns have footer text until SetGridFooter adds the caption.
        QCOMPARE(footer->index(0, 0).data().toString(), QString());

        SetGridFooter(*grid);
        QCOMPARE(footer->index(0, 0).data().toString(), QString("合计"));
        QCOMPARE(footer->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

        // The footer follows the grid's columns.
        grid->SetColumnWidth(2, 97);
        // The order becomes logical 2, 0, 1, 3. The footer is asked by logical column, so the
        // width is still found under price while its visual index is now 0.
        grid->MoveColumn(2, 0);
        QCOMPARE(grid->FooterView()->columnWidth(price), 97);
        QCOMPARE(grid->FooterView()->horizontalHeader()->visualIndex(price), 0);
        // Position 1 now holds logical column 0, hence the translation before asking the footer.
        grid->SetColumnVisible(1, false);
        QVERIFY(grid->FooterView()->isColumnHidden(grid->LogicalColumn(1)));
    }

    void summedFirstColumnMovesToSecondPlace()
    {
        auto grid = MakeGrid();
        grid->MoveColumn(2, 0); // the summed column first
        SetGridFooter(*grid);
        // The caption needs the first place and the sum must stay visible, so SetGridFooter swaps
        // the two leading columns: price goes from position 0 to 1 and the code comes first.
        QCOMPARE(Titles(*grid), QStringList({"货物编码", "单价", "货物名称", "货号"}));
        QCOMPARE(grid->Model()->FooterText(grid->LogicalColumn(0)), QString("合计"));
        QCOMPARE(grid->Model()->FooterText(grid->LogicalColumn(1)), QString("62.63"));
    }

    void clickingATitleSorts()
    {
        auto grid = MakeGrid();
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        QHeaderView *header = grid->View()->horizontalHeader();
        // Clicks the middle of a section, 5 pixels below the top, away from the section edges
        // where a press would start a resize.
        auto click = [&](int logical) {
            const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        };
        click(2); // price: numbers as numbers
        // The first click sorts upwards, so the material at 0.125 leads; the second click turns
        // the order round and puts it last.
        QCOMPARE(Column(*grid, 0).first(), QString("002"));
        click(2);
        QCOMPARE(Column(*grid, 2).last(), QString("0.13"));

        // Codes sort as text, keeping their levels together.
        click(0);
        // The direction after a click depends on the header's state, so a second click is made
        // only if the first one sorted downwards.
        if (header->sortIndicatorOrder() != Qt::AscendingOrder)
            click(0);
        // Compared as numbers, "002" would come before "001001001", since 2 is less than 1001001.
        QCOMPARE(Column(*grid, 0).mid(0, 4),
                 QStringList({"001001001", "001001002", "001002001", "002"}));

        // A column of bill numbers: "100" after "99".
        ExecSql("UPDATE tb200301_clda SET f_clhh = '99' WHERE f_clbm = '002'");
        ExecSql("UPDATE tb200301_clda SET f_clhh = '100' WHERE f_clbm = '003'");
        // As plain text "100" would come before "99", because "1" sorts before "9". The query is
        // opened again to fetch the changed rows.
        grid->Model()->SetSortAsBillNo("f_clhh");
        grid->Open(kSql);
        click(3);
        if (header->sortIndicatorOrder() != Qt::AscendingOrder)
            click(3);
        QCOMPARE(Column(*grid, 3).mid(0, 2), QStringList({"99", "100"}));
        // Takes the two numbers out of the shared table again, so that later slots do not meet
        // them.
        ExecSql("UPDATE tb200301_clda SET f_clhh = 'BG-1' WHERE f_clbm = '002'");
        ExecSql("UPDATE tb200301_clda SET f_clhh = 'TW-1' WHERE f_clbm = '003'");
    }

    void layoutSurvivesClosingAndReopening()
    {
        const QString widths = kKey + "\\colwidths", order = kKey + "\\ColIndex",
                      visible = kKey + "\\ColVisible";
        QStringList titles;
        {
            // The block destroys the first grid before the second is made, so the layout can only
            // come back through the stored values.
            auto grid = MakeGrid();
            // The order becomes logical 3, 0, 1, 2, so positions 1 and 2 below are the code and
            // the name.
            grid->MoveColumn(3, 0); // drag "货号" to the front
            grid->SetColumnWidth(1, 150);
            grid->SetColumnVisible(2, false);
            grid->SetColumnWidth(2, 177); // hidden, keeps its width
            titles = Titles(*grid);
            QVERIFY(grid->SaveLayout(widths, order, visible));
        }
        auto grid = MakeGrid();
        grid->LoadLayout(widths, order, visible);
        QCOMPARE(Titles(*grid), titles);
        QCOMPARE(titles, QStringList({"货号", "货物编码", "货物名称", "单价"}));
        QCOMPARE(grid->ColumnWidth(1), 150);
        QVERIFY(!grid->ColumnVisible(2));
        QCOMPARE(grid->ColumnWidth(2), 177);
        grid->SetColumnVisible(2, true);
        // The view is asked by logical column and must show the stored width once the column is
        // visible again.
        QCOMPARE(grid->View()->columnWidth(grid->LogicalColumn(2)), 177);

        // Running the query again keeps the layout.
        grid->SetColumnVisible(3, false);
        grid->Open(kSql);
        QCOMPARE(Titles(*grid), titles);
        QVERIFY(!grid->ColumnVisible(3));
        QCOMPARE(grid->ColumnWidth(1), 150);
    }

    // Every run widens a column narrower than its widest cell, as a stored
    // layout does when it loads; wider columns keep their widths, and
    // between runs the operator may narrow one by hand.
    void columnsFitTheirCells()
    {
        auto grid = MakeGrid();
        // FieldIndex gives a logical column, but the width methods want a position.
        const int name = grid->PositionOf(grid->Model()->FieldIndex("f_clmc"));
        const QFontMetrics fm(grid->View()->font());
        const QTableView *view = grid->View();
        // Qt's item views leave the focus frame margin plus one pixel free on both sides of a
        // text, so a column must hold the text and twice that margin.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
        const int margins = 2 * (margin + 1);
        int widest = 0;
        for (const QString &t : Column(*grid, grid->LogicalColumn(name)))
            widest = std::max(widest, fm.horizontalAdvance(t) + margins);
        // Makes sure the 20 pixels set next are really too narrow; otherwise the checks for
        // widening would prove nothing.
        QVERIFY(widest > 30);
        QVERIFY(grid->ColumnWidth(name) >= widest);
        grid->SetColumnWidth(name, 20);
        QVERIFY(grid->ColumnWidth(name) < widest);
        grid->Open(kSql);
        QVERIFY(grid->ColumnWidth(name) >= widest);
        grid->SetColumnWidth(name, widest + 40);
        grid->Open(kSql);
        QCOMPARE(grid->ColumnWidth(name), widest + 40);
        // Rows shown from elsewhere and the rest of a result appended.
        const TResultTable rows = grid->Model()->Table();
        grid->SetColumnWidth(name, 20);
        grid->SetTable(rows);
        QVERIFY(grid->ColumnWidth(name) >= widest);
        grid->SetColumnWidth(name, 20);
        grid->AppendTable(rows);
        QVERIFY(grid->ColumnWidth(name) >= widest);
    }

    // Wide figures show whole in their cells and in the footer's sum, in
    // the fonts they are drawn in, however narrow the columns were before
    // the run.
    void wideFiguresShowWhole_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("fixed decimals") << "0.00";
        QTest::newRow("four decimals") << "0.0000";
        QTest::newRow("as they come") << "";
    }
    void wideFiguresShowWhole()
    {
        QFETCH(QString, format);
        QSqlRecord fields;
        fields.append(QSqlField("f_mc", QMetaType(QMetaType::QString)));
        fields.append(QSqlField("f_dj", QMetaType(QMetaType::Double)));
        fields.append(QSqlField("f_je", QMetaType(QMetaType::Double)));
        TResultTable table;
        table.Reset(fields);
        // The amounts add up to 123459118.15, wider than most figures and different from both
        // cells, so the footer has to be measured too.
        for (const auto &[price, amount] :
             {std::pair{123456789.12, 123456789.12}, std::pair{2329.03, 2329.03}}) {
            QSqlRecord r = fields;
            r.setValue(0, "大米");
            r.setValue(1, price);
            r.setValue(2, amount);
            table.AppendRow(r);
        }
        TResultGrid grid;
        grid.resize(600, 300);
        grid.Model()->SetDisplayFormat("f_dj", format);
        grid.Model()->SetDisplayFormat("f_je", format);
        grid.Model()->SetFooterSum("f_je");
        grid.show();
        grid.SetTable(table);
        // The first SetTable gives the grid its columns; they are then squeezed to 30 pixels so
        // that the second one has to widen them.
        for (int c = 0; c < 3; ++c)
            grid.SetColumnWidth(c, 30);
        grid.SetTable(table);
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (int c = 1; c < 3; ++c)
            for (int r = 0; r < 2; ++r) {
                const QModelIndex i = grid.Model()->index(r, c);
                QCOMPARE(ShownText::OfCell(*grid.View(), i), i.data().toString());
            }
        const QModelIndex sum = grid.FooterView()->model()->index(0, 2);
        QVERIFY(sum.data().toString().startsWith("12345911"));
        QCOMPARE(ShownText::OfCell(*grid.FooterView(), sum), sum.data().toString());
    }

    // What a column's width is measured on: every distinct text; the
    // extremes of numbers in fixed decimals; of numbers as they come the
    // extremes of the whole ones and the longest fraction.
    void widthCandidates()
    {
        QSqlRecord fields;
        fields.append(QSqlField("f_mc", QMetaType(QMetaType::QString)));
        fields.append(QSqlField("f_je", QMetaType(QMetaType::Double)));
        fields.append(QSqlField("f_sl", QMetaType(QMetaType::Double)));
        TResultTable table;
        table.Reset(fields);
        const QList<std::tuple<QString, double, double>> rows = {{"大米", 1.5, 100},
                                                                 {"面粉", -12.125, 1.5},
                                                                 {"大米", 7, 12.125},
                                                                 {"油", 0.25, -7},
                                                                 {"油", 3, 12.125}};
        for (const auto &[name, amount, count] : rows) {
            QSqlRecord r = fields;
            r.setValue(0, name);
            r.setValue(1, amount);
            r.setValue(2, count);
            table.AppendRow(r);
        }
        TResultModel m;
        m.SetDisplayFormat("f_je", "0.00");
        m.SetTable(table);
        // Repeated texts are dropped and the rest keep the order of their first appearance.
        QCOMPARE(m.WidthCandidates(0), QStringList({"大米", "面粉", "油"}));
        // The extremes are -12.125 and 7, given as they are displayed. The values between them
        // cannot be longer with the same number of decimals.
        QCOMPARE(m.WidthCandidates(1), QStringList({"-12.13", "7.00"}));
        // Among the whole numbers -7 and 100 are the extremes; 12.125 has more decimals than 1.5
        // and appears once although two rows hold it.
        QCOMPARE(m.WidthCandidates(2), QStringList({"12.125", "-7", "100"}));
        // The longest text shown is among them.
        for (int c = 0; c < 3; ++c) {
            qsizetype shown = 0, offered = 0;
            for (int r = 0; r < m.rowCount(); ++r)
                shown = std::max(shown, m.DisplayText(r, c).size());
            for (const QString &t : m.WidthCandidates(c))
                offered = std::max(offered, t.size());
            // Lengths are compared in characters: in column 1, for example, "-12.13" gives 6 on
            // both sides.
            QCOMPARE(offered, shown);
        }
    }

    void columnWidthsFromTexts()
    {
        auto grid = MakeGrid();
        AutoSizeGridColumns(*grid);
        const int a = grid->View()->fontMetrics().horizontalAdvance('A');
        // "100%纯棉毛巾": 4 + 2 * 4 = 12 bytes, longer than the title's 8.
        QCOMPARE(grid->ColumnWidth(1), a * 12 + 8);

        grid->SetColumnWidth(0, 60);
        WidenColumnToTitle(*grid, 0); // 8 bytes: 68 > 60
        QCOMPARE(grid->ColumnWidth(0), 72);
        // The title's 68 pixels now fit into 72, so a second call must change nothing.
        WidenColumnToTitle(*grid, 0);
        QCOMPARE(grid->ColumnWidth(0), 72);
    }
};

PELLAM_DB_TEST(tst_ResultGrid)
#include "tst_ResultGrid.moc"
