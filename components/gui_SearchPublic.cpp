/*
 * Runs the picker dialogs, sizes and labels the columns of a result grid, and finds a code's node
 * in a tree. The pickers go through PickTree or PickList, which return the caller's current value
 * unless the dialog was accepted. The grid helpers translate display positions with LogicalColumn
 * before asking the model, since columns may have been moved.
 */
#include "gui_SearchPublic.h"

#include "gui_TitleGrids.h"

#include "frm_ListHelpUnit.h"
#include "frm_TreeHelpUnit.h"
#include "fun_HelpData.h"
#include "GbText.h"
#include "gui_ResultGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>

namespace {

QString PickTree(int kind, const QString &current)
{
    TfrmTreeHelp dialog(nullptr, kind);
    return dialog.exec() == QDialog::Accepted ? dialog.Result() : current;
}

QString PickList(int kind, const QString &filter, const QString &current)
{
    TfrmListHelp dialog(QApplication::activeWindow(), filter, kind);
    return dialog.exec() == QDialog::Accepted ? dialog.Result() : current;
}

} // namespace

QString PickGoods(const QString &current)
{
    return PickTree(hkGoods, current);
}

QString PickDepartment(const QString &current)
{
    return PickTree(hkDepartment, current);
}

QString PickSupplier(const QString &current)
{
    return PickTree(hkSupplier, current);
}

QString PickStoreRoom(const QString &current)
{
    return PickList(hkStoreRoom, QString(), current);
}

QString PickKeeper(const QString &current)
{
    return PickList(hkKeeper, QString(), current);
}

QString PickPosition(const QString &current, const QString &storeCode)
{
    return PickList(hkPosition, storeCode, current);
}

void AutoSizeGridColumns(TResultGrid &grid)
{
    const TResultModel *m = grid.Model();
    if (m->rowCount() == 0)
        return;
    const int a = grid.View()->fontMetrics().horizontalAdvance(u'A');
    for (int p = 0; p < grid.ColumnCount(); ++p) {
        const int column = grid.LogicalColumn(p);
        const int bytes = std::max(GbByteLength(m->Title(column)), m->LongestTextBytes(column));
        // With an "A" of 7 pixels, a title of 8 bytes and a longest text of 12, the width is 7 *
        // 12 + 8 = 92. FitColumns then widens what is still too narrow.
        grid.SetColumnWidth(p, a * bytes + 8);
    }
    grid.FitColumns();
    grid.View()->scrollToTop();
}

void WidenColumnToTitle(TResultGrid &grid, int position)
{
    // A title of 8 bytes asks for 8 * 6.8 + 13.6 = 68, so a column of 60 grows to 72; each call
    // adds one step at most.
    if (GbByteLength(grid.ColumnTitle(position)) * 6.8 + 13.6 > grid.ColumnWidth(position))
        grid.SetColumnWidth(position, grid.ColumnWidth(position) + 12);
}

void SetGridFooter(TResultGrid &grid)
{
    TResultModel *m = grid.Model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->FooterKind(c) != TResultModel::fkSum)
            m->ClearFooter(m->FieldName(c));
    if (grid.ColumnCount() == 0)
        return;
    // The label goes under the first column, so a sum there is moved aside first; the column at
    // position 0 is then looked up anew.
    if (m->FooterKind(grid.LogicalColumn(0)) == TResultModel::fkSum && grid.ColumnCount() > 1)
        grid.MoveColumn(0, 1);
    m->SetFooterText(m->FieldName(grid.LogicalColumn(0)), QStringLiteral("合计"));
}

void SelectTreeNode(QTreeWidget *tree, const QString &code)
{
    if (!tree || code.isEmpty())
        return;
    QTreeWidgetItem *node = tree->topLevelItem(0);
    if (node && !node->text(0).contains(u' ') && node->childCount() > 0)
        node = node->child(0);
    while (node) {
        const QString nodeCode = node->text(0).section(u' ', 0, 0);
        tree->setCurrentItem(node);
        if (nodeCode == code)
            return;
        // A code that begins with the node's code lies below it. The click is emitted before
        // child(0) is read, so that its handler can load the level. For "0102", node "01" is
        // clicked and entered, "0101" is passed over, and "0102" ends the search.
        if (!nodeCode.isEmpty() && code.startsWith(nodeCode)) {
            Q_EMIT tree->itemClicked(node, 0);
            node = node->child(0);
            continue;
        }
        QTreeWidgetItem *parent = node->parent();
        const int index = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
        // Past the last sibling this is null and the loop ends, leaving the last node visited as
        // the current one.
        node = parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
}

void ClearTitleGrid(TTitleStringGrid &grid)
{
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCells(col, row, QString());
    grid.SetRowCount(2);
}
