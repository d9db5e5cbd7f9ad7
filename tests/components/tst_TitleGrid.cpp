#include "TestRegistry.h"

#include "gui_PrintLayout.h"
#include "gui_TitleGrids.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QtTest>

namespace {

// The stock ledger's thirteen columns with their two-level captions.
const QStringList kLedgerCaptions{"年|月",     "年|日",     "单据号",    "摘要",      "增加|数量",
                                  "增加|单价", "增加|金额", "减少|数量", "减少|单价", "减少|金额　",
                                  "结余|数量", "结余|单价", "结余|金额"};

void AddColumns(TTitleStringGrid &grid, const QStringList &captions, int width = 60)
{
    for (const QString &caption : captions) {
        TColumn *column = grid.Columns().Add();
        column->Title()->SetCaption(caption);
        grid.SetColWidths(column->Index(), width);
    }
}

// QTest::keyClicks takes Latin-1 only; the operator types Chinese.
void TypeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

// A bill-entry grid: goods, a read-only model and size, a quantity limited to
// 4 bytes and a hidden batch column, with 6 empty lines.
struct TBillGrid
{
    QWidget window;
    TTitleStringGrid *grid;

    TBillGrid()
    {
        grid = new TTitleStringGrid(&window);
        AddColumns(*grid, {"货物名称", "规格型号", "批次", "数量", "金额"});
        grid->SetRowCount(7);
        grid->SetOptions(grid->Options() | goEditing);
        grid->Columns()[1]->SetReadOnly(true);
        grid->Columns()[2]->SetVisible(false);
        grid->Columns()[3]->SetWidth(4);
        grid->Columns()[3]->SetAlignment(Qt::AlignRight);
        window.resize(500, 300);
        grid->setGeometry(0, 0, 480, 280);
        window.show();
    }

    // Opens the editor on a cell and types into it.
    void Type(int col, int row, const QString &text)
    {
        grid->SetCurrentCell(col, row);
        grid->SetEditorMode(true);
        QVERIFY(grid->Editor());
        TypeText(grid->Editor(), text);
    }
};

QImage Grab(QWidget *w)
{
    return w->grab().toImage();
}

} // namespace

class tst_TitleGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelStaysConsistentThroughEveryOperation()
    {
        TTitleStringGrid grid;
        QAbstractItemModelTester tester(grid.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        AddColumns(grid, {"货物名称", "数量", "金额"});
        grid.Columns()[1]->SetAlignment(Qt::AlignRight);
        QFont bold = grid.font();
        bold.setBold(true);
        grid.Columns()[2]->SetFont(bold);
        grid.SetRowCount(4);
        for (int r = 1; r < 4; ++r)
            grid.SetCells(0, r, QStringLiteral("r%1").arg(r));
        grid.InsertRow(2);
        grid.AppendRow();
        grid.RemoveRow(1);
        grid.RemoveRow(grid.RowCount() - 1);
        grid.SetRowColor(2, Qt::yellow);
        grid.MoveColumn(0, 2);
        grid.MoveRow(1, 3);
        grid.Columns().Add();
        grid.Columns().Delete(3);
        grid.SetRowCount(1);
        grid.SetRowCount(3);

        // Model row m shows grid row m + 1, with the column's looks.
        QCOMPARE(grid.model()->rowCount(), grid.RowCount() - 1);
        const QModelIndex cell = grid.model()->index(0, 1);
        QCOMPARE(cell.data().toString(), grid.Cells(1, 1));
        QCOMPARE(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(Qt::AlignRight));
        QVERIFY(grid.model()->index(0, 2).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("数量"));
    }

    void multiLevelHeaderDrawsOneBandOverItsColumns()
    {
        QWidget window;
        auto *grid = new TTitleStringGrid(&window);
        AddColumns(*grid, kLedgerCaptions, 50);
        grid->SetTitle3D(false);
        grid->SetTitleColor(Qt::white);
        grid->setGeometry(0, 0, 700, 200);
        window.resize(720, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(grid->TitleLevelCount(), 2);
        const int textHeight = QFontMetrics(grid->TitleFont()).height();
        const int height = (textHeight + 6) * 2;
        QCOMPARE(grid->RowHeights(0), height);

        QHash<QString, QList<TTitleCell>> byText;
        for (const TTitleCell &cell : grid->TitleCells())
            byText[cell.text].append(cell);
        QCOMPARE(byText.value("增加").size(), 1);
        const TTitleCell band = byText.value("增加").first();
        const QRect left = grid->CellRect(4, 0);
        const QRect right = grid->CellRect(6, 0);
        QCOMPARE(band.rect.left() + grid->horizontalHeader()->x(), left.left());
        QCOMPARE(band.rect.right() + grid->horizontalHeader()->x(), right.right());
        QCOMPARE(band.rect.top(), 0);
        QCOMPARE(band.rect.height(), height / 2);
        // Three leaves under the band, each over its own column.
        QCOMPARE(byText.value("数量").size(), 3);
        QCOMPARE(byText.value("数量").first().rect.top(), height / 2);
        QCOMPARE(byText.value("数量").first().rect.bottom(), height - 1);
        // A single-level caption among two-level ones fills the whole height.
        QCOMPARE(byText.value("单据号").first().rect.height(), height);

        // On screen: the line between 数量 and 单价 shows below the band, not in it.
        const QImage header = Grab(grid->horizontalHeader()->viewport());
        const int x = grid->horizontalHeader()->sectionViewportPosition(4) + 49;
        QCOMPARE(QColor(header.pixel(x, height * 3 / 4)), QColor(Qt::black));
        QCOMPARE(QColor(header.pixel(x, height / 4)), QColor(Qt::white));

        // Hiding a column closes the band over the rest; the caption change
        // reaches the header at once.
        grid->Columns()[5]->SetVisible(false);
        const TTitleCell narrowed = [&] {
            for (const TTitleCell &c : grid->TitleCells())
                if (c.text == "增加")
                    return c;
            return TTitleCell();
        }();
        QCOMPARE(narrowed.rect.width(), 100);
        for (int c = 0; c < grid->Columns().Count(); ++c)
            grid->Columns()[c]->Title()->SetCaption(QStringLiteral("列%1").arg(c));
        QCOMPARE(grid->TitleLevelCount(), 0);
        QCOMPARE(grid->RowHeights(0), textHeight + 6);
    }

    void printedTitlesDrawTheGridsBands_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("ledger") << kLedgerCaptions;
        QTest::newRow("empty first level") << QStringList{"|x", "|y", "z"};
        QTest::newRow("leading blank") << QStringList{" A|y", "A|z", "B"};
        QTest::newRow("equal single captions") << QStringList{"数量", "数量", "金额"};
        QTest::newRow("uneven depths") << QStringList{"本期|收入|数量", "本期|发出", "结存|数量"};
    }
    void printedTitlesDrawTheGridsBands()
    {
        QFETCH(QStringList, captions);
        QWidget window;
        auto *grid = new TTitleStringGrid(&window);
        AddColumns(*grid, captions, 50);
        int depth = 0;
        const QList<THeaderCell> printed = HeaderCells(captions, &depth);
        QList<TTitleCell> shown = grid->TitleCells();
        std::stable_sort(shown.begin(), shown.end(), [](const TTitleCell &a, const TTitleCell &b) {
            return a.rect.top() < b.rect.top();
        });
        QCOMPARE(printed.size(), shown.size());
        const double height = grid->RowHeights(0);
        for (int i = 0; i < shown.size(); ++i) {
            const TTitleCell &s = shown.at(i);
            const THeaderCell &p = printed.at(i);
            QCOMPARE(p.text, s.text);
            QCOMPARE(p.firstCol, s.firstColumn);
            QCOMPARE(p.lastCol, s.lastColumn);
            // The same share of the header's height, to the grid's pixel.
            QVERIFY2(qAbs(p.top / depth - s.rect.top() / height) <= 1 / height, qPrintable(s.text));
            QVERIFY2(qAbs(p.height / depth - s.rect.height() / height) <= 1 / height,
                     qPrintable(s.text));
        }
    }

    void rowOperationsMoveTheCurrentRow()
    {
        TBillGrid f;
        TTitleStringGrid &g = *f.grid;
        for (int r = 1; r <= 3; ++r)
            g.SetCells(0, r, QStringLiteral("line%1").arg(r));

        g.SetCurrentCell(3, 2);
        g.InsertRow(2);
        QCOMPARE(g.RowCount(), 8);
        QCOMPARE(g.Row(), 2);
        QCOMPARE(g.Col(), 3);
        QCOMPARE(g.Cells(0, 2), QString());
        QCOMPARE(g.Cells(0, 3), QString("line2"));

        // A middle row out: the current row keeps its number.
        g.SetCurrentCell(0, 5);
        g.RemoveRow(2);
        QCOMPARE(g.Row(), 5);
        QCOMPARE(g.Cells(0, 2), QString("line2"));

        // The last row out: it is emptied, and the new last row is current.
        g.SetCells(0, g.RowCount() - 1, "last");
        g.RemoveRow(g.RowCount() - 1);
        QCOMPARE(g.RowCount(), 6);
        QCOMPARE(g.Row(), 5);
        g.AppendRow();
        QCOMPARE(g.Row(), 6);
        QCOMPARE(g.Cells(0, 6), QString());
    }

    void readOnlyAndHiddenColumnsRefuseEdits()
    {
        TBillGrid f;
        TTitleStringGrid &g = *f.grid;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        g.SetCells(1, 1, "M8");

        // Typing into the read-only column opens a read-only editor.
        g.setFocus();
        g.SetCurrentCell(1, 1);
        QTest::keyClicks(&g, "x");
        QCOMPARE(g.Cells(1, 1), QString("M8"));
        QVERIFY(g.Editor() && g.Editor()->isReadOnly());
        g.SetEditorMode(false);

        QVERIFY(!g.model()->setData(g.model()->index(0, 1), "typed"));
        QVERIFY(!g.model()->setData(g.model()->index(0, 2), "typed"));
        QCOMPARE(g.Cells(2, 1), QString());

        // An editable column takes every change at once.
        QSignalSpy spy(&g, &TTitleStringGrid::EditTextSet);
        f.Type(0, 1, "钢管");
        QCOMPARE(g.Cells(0, 1), QString("钢管"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.last().at(2).toString(), QString("钢管"));
    }

    void hidingAndShowingKeepsWidthAndReadOnly()
    {
        TTitleStringGrid g;
        AddColumns(g, {"a", "b", "c"}, 70);
        TColumn *b = g.Columns()[1];
        b->SetVisible(false);
        QCOMPARE(g.ColWidths(1), -1);
        QVERIFY(b->ReadOnly());
        g.SetColWidths(1, 33); // shown directly meanwhile
        b->SetVisible(false);  // hidden again: nothing happens
        b->SetVisible(true);
        QCOMPARE(g.ColWidths(1), 70);
        QVERIFY(!b->ReadOnly());

        // A read-only column stays read-only after hiding and showing.
        TColumn *c = g.Columns()[2];
        c->SetReadOnly(true);
        c->SetVisible(false);
        c->SetVisible(true);
        QVERIFY(c->ReadOnly());
        QCOMPARE(g.ColWidths(2), 70);

        // Hidden through ColWidths alone: showing keeps it hidden and leaves
        // ReadOnly alone.
        TColumn *a = g.Columns()[0];
        g.SetColWidths(0, -1);
        a->SetVisible(true);
        QCOMPARE(g.ColWidths(0), -1);
        QVERIFY(!a->ReadOnly());

        // Merging makes a column read-only; unmerging gives the flag back.
        c->SetReadOnly(false);
        c->SetMerge(true);
        QVERIFY(c->ReadOnly());
        c->SetMerge(false);
        QVERIFY(!c->ReadOnly());
    }

    void enterMovesToTheNextCell()
    {
        TBillGrid f;
        TTitleStringGrid &g = *f.grid;

        // In the editor: the text goes to the cell, the editor follows right.
        f.Type(0, 1, "abc");
        QTest::keyClick(g.Editor(), Qt::Key_Return);
        QCOMPARE(g.Cells(0, 1), QString("abc"));
        QCOMPARE(g.Col(), 1);
        QVERIFY(g.EditorMode());

        // Enter still moves on from a read-only column, past the hidden one.
        QTest::keyClick(g.Editor(), Qt::Key_Return);
        QCOMPARE(g.Col(), 3);
        QCOMPARE(g.Row(), 1);

        // Without the editor Enter only moves; at the last column it stays.
        g.SetEditorMode(false);
        QTest::keyClick(&g, Qt::Key_Enter);
        QCOMPARE(g.Col(), 4);
        QVERIFY(!g.EditorMode());
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(g.Col(), 4);
        QCOMPARE(g.Row(), 1);
    }

    void editorLimitCountsGbBytes_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");

        QTest::newRow("fits exactly") << 4 << "ab中"
                                      << "ab中";
        QTest::newRow("a Chinese character counts two") << 4 << "ab中文"
                                                        << "ab中";
        QTest::newRow("ASCII counts one") << 4 << "abcde"
                                          << "abcd";
        QTest::newRow("two Chinese characters") << 4 << "中文字"
                                                << "中文";
        QTest::newRow("no limit") << 0 << "货物名称规格型号"
                                  << "货物名称规格型号";
    }

    void editorLimitCountsGbBytes()
    {
        QFETCH(int, limit);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        TBillGrid f;
        f.grid->Columns()[3]->SetWidth(limit);
        f.Type(3, 2, typed);
        QCOMPARE(f.grid->Cells(3, 2), cell);
    }

    void textLongerThanTheLimitCanBeShortened()
    {
        TBillGrid f;
        f.grid->SetCells(3, 1, "中文字");
        f.grid->SetCurrentCell(3, 1);
        f.grid->SetEditorMode(true);
        QLineEdit *editor = f.grid->Editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("中文字"));
        editor->end(false);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(f.grid->Cells(3, 1), QString("中文"));
        QTest::keyClicks(editor, "x");
        QCOMPARE(f.grid->Cells(3, 1), QString("中文"));
    }

    void mergedColumnPaintsEqualCellsAsOne()
    {
        QWidget window;
        auto *g = new TTitleStringGrid(&window);
        AddColumns(*g, {"仓库", "货物"}, 80);
        g->SetRowCount(5);
        g->SetLineColor(Qt::red);
        g->SetColor(Qt::white);
        const QStringList store{"一库", "一库", "二库", "二库"};
        for (int r = 1; r <= 4; ++r) {
            g->SetCells(0, r, store.at(r - 1));
            g->SetCells(1, r, QStringLiteral("g%1").arg(r));
        }
        g->Columns()[0]->SetMerge(true);
        g->SetCurrentCell(1, 4);
        g->setGeometry(0, 0, 300, 200);
        window.resize(320, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QList<QPair<int, int>> runs{{1, 2}, {3, 4}};
        QCOMPARE(g->MergedRuns(0), runs);
        QVERIFY(g->MergedRuns(1).isEmpty());

        // The line under row 1 is painted over in the merged column only
        // (looked at beside the text, which sits across that line).
        const QRect row1 = g->visualRect(g->model()->index(0, 0));
        const int x = row1.left() + 4;
        const QImage image = Grab(g->viewport());
        QCOMPARE(QColor(image.pixel(x, row1.bottom())), QColor(Qt::white));
        const QRect other = g->visualRect(g->model()->index(0, 1));
        QCOMPARE(QColor(image.pixel(other.center().x(), other.bottom())), QColor(Qt::red));
        // The line between the two runs stays.
        const QRect row2 = g->visualRect(g->model()->index(1, 0));
        QCOMPARE(QColor(image.pixel(x, row2.bottom())), QColor(Qt::red));

        // While editing is on every cell is drawn on its own.
        g->SetOptions(g->Options() | goEditing);
        QVERIFY(g->MergedRuns(0).isEmpty());
        const QImage editing = Grab(g->viewport());
        QCOMPARE(QColor(editing.pixel(x, row1.bottom())), QColor(Qt::red));
    }

    // A figure too wide for its right-aligned column keeps its front: the
    // cell drawn for two figures that differ in their first digit differs.
    void narrowFigureKeepsItsFront()
    {
        TBillGrid g;
        QVERIFY(QTest::qWaitForWindowExposed(&g.window));
        g.grid->SetColWidths(4, 40);
        g.grid->Columns()[4]->SetAlignment(Qt::AlignRight);
        const auto drawn = [&](const QString &figure) {
            g.grid->SetCells(4, 1, figure);
            return g.grid->viewport()->grab(g.grid->visualRect(g.grid->model()->index(0, 4)))
                .toImage();
        };
        QVERIFY(drawn("123456789.1200") != drawn("923456789.1200"));
    }

    void colCountFollowsTheColumns()
    {
        QWidget window;
        auto *g = new TTitleStringGrid(&window);
        QCOMPARE(g->ColCount(), 5);
        QCOMPARE(g->RowCount(), 5);

        // Without column entries the count is free, and the first paint
        // creates one entry per column.
        g->SetColCount(8);
        QCOMPARE(g->ColCount(), 8);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(g->Columns().Count(), 8);

        // With entries the count follows them only.
        g->Columns().Delete(7);
        g->Columns().Delete(6);
        QCOMPARE(g->ColCount(), 6);
        g->SetColCount(8);
        QCOMPARE(g->ColCount(), 6);

        // Adding to a grid with more columns than entries leaves the count.
        TTitleStringGrid wide;
        wide.SetColCount(9);
        wide.Columns().Add();
        QCOMPARE(wide.ColCount(), 9);
    }

    void assignCopiesLooksButNotFlagsOrCaption()
    {
        TTitleStringGrid source;
        TColumn *s = source.Columns().Add();
        s->SetAlignment(Qt::AlignRight);
        s->SetWidth(12);
        s->SetReadOnly(true);
        s->SetMerge(true);
        s->Title()->SetCaption("数量");

        TTitleStringGrid target;
        AddColumns(target, {"x", "y"});
        target.SetColumns(source.Columns());
        QCOMPARE(target.Columns().Count(), 1);
        const TColumn *t = target.Columns()[0];
        QCOMPARE(t->Alignment(), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(t->Width(), 12);
        QVERIFY(!t->ReadOnly());
        QVERIFY(!t->Merge());
        QCOMPARE(t->Title()->Caption(), QString());
        QCOMPARE(target.ColCount(), 1);
    }

    void cellRectsAndMouseCoordsMatch()
    {
        TBillGrid f;
        TTitleStringGrid &g = *f.grid;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        for (int col : {0, 3}) {
            for (int row : {0, 1, 4}) {
                const QRect r = g.CellRect(col, row);
                QVERIFY(!r.isEmpty());
                QCOMPARE(g.MouseCoord(r.center()), QPoint(col, row));
            }
        }
        QVERIFY(g.CellRect(2, 1).isEmpty()); // hidden
        QVERIFY(g.CellRect(0, 7).isEmpty()); // no such row

        // A click reports the cell the window places its own editor on.
        QSignalSpy spy(&g, &TTitleStringGrid::CellMouseDown);
        const QRect r = g.CellRect(4, 3);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                          r.center() - g.viewport()->geometry().topLeft());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(0).toInt(), 4);
        QCOMPARE(spy.first().at(1).toInt(), 3);
        QCOMPARE(g.Col(), 4);
        QCOMPARE(g.Row(), 3);
    }
};

PELLAM_TEST(tst_TitleGrid)
#include "tst_TitleGrid.moc"
