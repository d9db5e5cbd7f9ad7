/*
 * Checks a multi-level grid header and the text store behind the grid. Captions go through
 * Geometry into BuildTitleTree, and the tree or the cells that LayoutTitleTree makes of it are
 * written out as strings by Flatten and Rect, so that a failed comparison shows readable text. The
 * store tests start from Store, where row 0 is the title row and column 1 mirrors column 0 with an
 * added mark, so an operation that shifts just one column is noticed. Table-driven slots take
 * their cases from the slot of the same name ending in _data.
 */
#include "TestRegistry.h"

#include "TitleGridData.h"

#include <QtTest>

namespace {

// Shown columns of 10 pixels each, side by side, numbered from 0.
QList<TTitleColumnGeom> Geometry(const QStringList &captions)
{
    QList<TTitleColumnGeom> columns;
    for (int i = 0; i < captions.size(); ++i)
        columns.append({i, captions.at(i), i * 10, 10});
    return columns;
}

// "text@level[first-last]" for every node, each before its children.
void Flatten(const THeadTreeNode &node, QStringList &out)
{
    // The node passed in is not written itself, so a caller has to check the root on its own, as
    // titleTree does with its text.
    for (const THeadTreeNode &child : node.children) {
        // The text is filled in first and the later arg calls search the result again, so a
        // caption in these tests must not contain a place marker such as %2.
        out << QStringLiteral("%1@%2[%3-%4]")
                   .arg(child.text)
                   .arg(child.level)
                   .arg(child.firstColumn)
                   .arg(child.lastColumn);
        Flatten(child, out);
    }
}

QString Rect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A store of two columns whose data rows hold the given texts in column 0 and
// the same text with "'" in column 1.
TStringGridData Store(const QStringList &rows)
{
    // One row more than there are texts: three texts give a row count of 4, with the data in rows
    // 1 to 3.
    TStringGridData data(2, int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        data.SetCell(0, r + 1, rows.at(r));
        // An empty text leaves column 1 unset instead of storing a lone mark. rowOperations relies
        // on this when it expects an empty row to be empty in both columns.
        if (!rows.at(r).isEmpty())
            data.SetCell(1, r + 1, rows.at(r) + u'\'');
    }
    return data;
}

// Passed through the test table as int, which QFETCH can read without the enum being declared as a
// metatype.
enum TRowOp
{
    opInsert,
    opAppend,
    opRemove,
    opLowerThenRemove
};

} // namespace

class tst_TitleGridData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titleTree_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("nodes");
        // What TitleLevelCount returns for the whole tree, which is not simply the deepest level
        // in the node list: see the first case.
        QTest::addColumn<int>("levels");

        // Without any divided caption the count is 0, although the nodes themselves stand on level
        // 1.
        QTest::newRow("single level") << QStringList{"货物名称", "数量"}
                                      << QStringList{"货物名称@1[0-0]", "数量@1[1-1]"} << 0;
        // Columns 1 to 3 share one top node. The two equal leaf texts in columns 1 and 4 stay
        // apart because their parents differ.
        QTest::newRow("one band over three")
            << QStringList{"单据号", "增加|数量", "增加|单价", "增加|金额", "结余|数量"}
            << QStringList{"单据号@1[0-0]", "增加@1[1-3]", "数量@2[1-1]", "单价@2[2-2]",
                           "金额@2[3-3]",   "结余@1[4-4]", "数量@2[4-4]"}
            << 2;
        // Only neighbours are joined: the plain column between the two bands keeps them as
        // separate nodes.
        QTest::newRow("equal tops apart")
            << QStringList{"增加|数量", "摘要", "增加|金额"}
            << QStringList{"增加@1[0-0]", "数量@2[0-0]", "摘要@1[1-1]", "增加@1[2-2]",
                           "金额@2[2-2]"}
            << 2;
        // Joining does not stop above the leaves, so a leaf may cover several columns too.
        QTest::newRow("equal captions share every level")
            << QStringList{"年|月", "年|月"} << QStringList{"年@1[0-1]", "月@2[0-1]"} << 2;
        // An empty part still takes up its level, which puts x and y on level 3, but two empty
        // neighbours are not joined even under the same parent.
        QTest::newRow("empty part never shared")
            << QStringList{"a||x", "a||y"}
            << QStringList{"a@1[0-1]", "@2[0-0]", "x@3[0-0]", "@2[1-1]", "y@3[1-1]"} << 3;
        // Blanks around a part are ignored when comparing, yet the joined node keeps the text of
        // its first column, trailing blank included.
        QTest::newRow("trimmed parts match")
            << QStringList{"增加 |数量", " 增加|金额"}
            << QStringList{"增加 @1[0-1]", "数量@2[0-0]", "金额@2[1-1]"} << 2;
    }

    void titleTree()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, nodes);
        QFETCH(int, levels);
        const THeadTreeNode root = BuildTitleTree(Geometry(captions));
        QCOMPARE(root.text, QString("Root"));
        QStringList flat;
        Flatten(root, flat);
        QCOMPARE(flat, nodes);
        QCOMPARE(TitleLevelCount(root), levels);
    }

    void titleLayout_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("rects");

        // Header 40 pixels high, columns of 10.
        QTest::newRow("band over leaves, single level fills the height")
            << QStringList{"单据号", "增加|数量", "增加|单价", "增加|金额"}
            << QStringList{"0,0 10x40", "10,0 30x20", "10,20 10x20", "20,20 10x20", "30,20 10x20"};
        // Three levels share 40 pixels with edges at 0, 13, 27 and 40, the thirds rounded. The
        // heights 13, 14 and 13 therefore leave no gap, and z, which ends on level 2, takes 27
        // pixels from the first edge down.
        QTest::newRow("uneven depth: a shallow leaf reaches the bottom")
            << QStringList{"A|x|y", "A|z"}
            << QStringList{"0,0 20x13", "0,13 10x14", "0,27 10x13", "10,13 10x27"};
    }

    void titleLayout()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, rects);
        QStringList got;
        // The root yields no cell: the expected lists begin with the first top-level caption.
        for (const TTitleCell &cell : LayoutTitleTree(BuildTitleTree(Geometry(captions)), 40))
            got << Rect(cell.rect);
        QCOMPARE(got, rects);
    }

    void hiddenNeighbourDoesNotSplitBand()
    {
        // Column 1 is hidden: columns 0 and 2 are neighbours on screen.
        const QList<TTitleColumnGeom> shown{{0, "增加|数量", 0, 10}, {2, "增加|金额", 10, 10}};
        // Neighbours are judged by their place in the list, while the node records real column
        // numbers. The band thus reads 0-2 although column 1 is not among the shown ones.
        QStringList flat;
        Flatten(BuildTitleTree(shown), flat);
        QCOMPARE(flat, (QStringList{"增加@1[0-2]", "数量@2[0-0]", "金额@2[2-2]"}));
    }

    void rowOperations_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("result"); // InsertRow: 1/0; RemoveRow: TRemoveResult
        QTest::addColumn<int>("rowCount");
        // Rows 1.. of the store afterwards, one beyond the last row included.
        QTest::addColumn<QStringList>("after");

        using R = TStringGridData::TRemoveResult;
        QTest::newRow("insert in the middle") << QStringList{"a", "b", "c"} << int(opInsert) << 2
                                              << 1 << 5 << QStringList{"a", "", "b", "c", ""};
        // Three rows exist, 0 to 2, so index 3 equals the row count and is the highest one
        // InsertRow accepts.
        QTest::newRow("insert past the last row") << QStringList{"a", "b"} << int(opInsert) << 3
                                                  << 1 << 4 << QStringList{"a", "b", "", ""};
        QTest::newRow("insert on the title row is refused")
            << QStringList{"a", "b"} << int(opInsert) << 0 << 0 << 3 << QStringList{"a", "b", ""};
        // With two rows the highest accepted index is 2, so 3 leaves the store as it was.
        QTest::newRow("insert beyond the end is refused")
            << QStringList{"a"} << int(opInsert) << 3 << 0 << 2 << QStringList{"a", ""};
        // Index and result are not used for an append; the zeros only fill their columns.
        QTest::newRow("append keeps the texts") << QStringList{"a", "b"} << int(opAppend) << 0 << 0
                                                << 4 << QStringList{"a", "b", "", ""};
        // The last text moves up to row 2, and its old place in row 3 must read empty although it
        // now lies beyond the row count.
        QTest::newRow("remove a middle row leaves no trace of the last")
            << QStringList{"a", "b", "c"} << int(opRemove) << 2 << int(R::Removed) << 3
            << QStringList{"a", "c", "", ""};
        QTest::newRow("remove the first of several")
            << QStringList{"a", "b"} << int(opRemove) << 1 << int(R::Removed) << 2
            << QStringList{"b", ""};
        QTest::newRow("remove the last row empties it")
            << QStringList{"a", "b", "c"} << int(opRemove) << 3 << int(R::RemovedLast) << 3
            << QStringList{"a", "b", "", ""};
        // The count stays at 2: the title row and one data row are the least that remains.
        QTest::newRow("remove the only data row keeps one empty row")
            << QStringList{"a"} << int(opRemove) << 1 << int(R::Cleared) << 2
            << QStringList{"", ""};
        QTest::newRow("remove the title row does nothing")
            << QStringList{"a", "b"} << int(opRemove) << 0 << int(R::None) << 3
            << QStringList{"a", "b", ""};
        // Index 3 equals the row count here, which InsertRow would accept but RemoveRow does not.
        QTest::newRow("remove beyond the last row does nothing")
            << QStringList{"a", "b"} << int(opRemove) << 3 << int(R::None) << 3
            << QStringList{"a", "b", ""};
        // Rows left behind by a lowered RowCount are pulled into the row past
        // the new end, exactly as the shift reads them.
        QTest::newRow("remove after lowering RowCount")
            << QStringList{"a", "b", "c", "d", "e"} << int(opLowerThenRemove) << 1
            << int(R::Removed) << 3 << QStringList{"b", "c", "d", "", "e"};
    }

    void rowOperations()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, op);
        QFETCH(int, index);
        QFETCH(int, result);
        QFETCH(int, rowCount);
        QFETCH(QStringList, after);

        TStringGridData data = Store(rows);
        switch (op) {
        case opInsert:
            QCOMPARE(int(data.InsertRow(index)), result);
            break;
        case opAppend:
            data.AppendRow();
            break;
        case opRemove:
            QCOMPARE(int(data.RemoveRow(index)), result);
            break;
        case opLowerThenRemove:
            // Lowers the count from 6 to 4, leaving d and e in rows 4 and 5. Removing row 1 then
            // moves b and c up, pulls d into row 3 and empties row 4, while e stays in row 5.
            data.SetRowCount(4);
            QCOMPARE(int(data.RemoveRow(index)), result);
            break;
        }
        QCOMPARE(data.RowCount(), rowCount);
        QStringList col0, col1, expected1;
        // Runs to the end of the expected list, not to the row count, so that texts left beyond
        // the last row are seen.
        for (int r = 1; r <= after.size(); ++r) {
            col0 << data.Cell(0, r);
            col1 << data.Cell(1, r);
            expected1 << (after.at(r - 1).isEmpty() ? QString() : after.at(r - 1) + u'\'');
        }
        QCOMPARE(col0, after);
        QCOMPARE(col1, expected1);
    }

    void loweredRowCountKeepsTexts()
    {
        TStringGridData data = Store({"a", "b", "c", "d", "e", "f"});
        // Lowering the count only hides rows 2 to 6; raising it again must bring their texts back.
        data.SetRowCount(2);
        data.SetRowCount(7);
        QCOMPARE(data.Cell(0, 6), QString("f"));
        QCOMPARE(data.Cell(0, 2), QString("b"));
        // Any address reads, also far beyond the counts.
        QCOMPARE(data.Cell(500, 900), QString());
    }

    void rowTagsTravelWithTheirRow()
    {
        TStringGridData data = Store({"a", "b", "c"});
        // The tag goes from row 3 to 4 with the insertion and back to 3 with the removal. Row 4
        // must then hold no leftover tag.
        data.SetRowTag(3, QStringLiteral("red"));
        data.InsertRow(1);
        QCOMPARE(data.RowTag(4).toString(), QString("red"));
        data.RemoveRow(2);
        QCOMPARE(data.RowTag(3).toString(), QString("red"));
        QVERIFY(!data.RowTag(4).isValid());
    }

    void moveColumnAndRowCarryCells()
    {
        // Each text is its column followed by its row, so "21" began in column 2, row 1, and shows
        // where a cell came from.
        TStringGridData data(3, 3);
        for (int c = 0; c < 3; ++c)
            for (int r = 1; r < 3; ++r)
                data.SetCell(c, r, QStringLiteral("%1%2").arg(c).arg(r));
        // The column is taken out and put back at 2, not swapped: the old order 0, 1, 2 becomes 1,
        // 2, 0.
        data.MoveColumn(0, 2);
        QCOMPARE(data.Cell(0, 1), QString("11"));
        QCOMPARE(data.Cell(1, 1), QString("21"));
        QCOMPARE(data.Cell(2, 1), QString("01"));
        // Works on the already moved columns, so column 2 holds the texts that began in column 0.
        data.MoveRow(2, 1);
        QCOMPARE(data.Cell(2, 1), QString("02"));
        QCOMPARE(data.Cell(2, 2), QString("01"));
    }

    void mergeRuns_data()
    {
        QTest::addColumn<QStringList>("rows");
        // Runs are written first-last in grid rows, counted from 1 and parted by a blank; an empty
        // string means none.
        QTest::addColumn<QString>("runs");

        QTest::newRow("run ended by another text") << QStringList{"a", "a", "b"} << "1-2";
        // No differing text follows to close this run, so the end of the grid has to.
        QTest::newRow("run at the end of the grid") << QStringList{"x", "a", "a"} << "2-3";
        QTest::newRow("two runs") << QStringList{"a", "a", "a", "b", "b"} << "1-3 4-5";
        QTest::newRow("blank texts never merge") << QStringList{" ", " ", "", ""} << "";
        QTest::newRow("no equal neighbours") << QStringList{"a", "b", "a"} << "";
        // Unlike the header captions, cell texts are compared with their blanks.
        QTest::newRow("texts must be equal, not just alike") << QStringList{"a", " a"} << "";
    }

    void mergeRuns()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, runs);
        QStringList got;
        for (const auto &run : Store(rows).MergeRuns(0))
            got << QStringLiteral("%1-%2").arg(run.first).arg(run.second);
        QCOMPARE(got.join(u' '), runs);
    }
};

PELLAM_TEST(tst_TitleGridData)
#include "tst_TitleGridData.moc"
