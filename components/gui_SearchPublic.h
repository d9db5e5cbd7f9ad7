#pragma once
// The query services that need widgets: the picker entry points, the column
// widths and footers of the result grid, and walking a lazily loaded tree.
#include <QString>

class QTreeWidget;
class TResultGrid;
class TTitleStringGrid;

// Tree pickers: "code name" of the chosen node, empty for the root node, the
// current value when cancelled. Database errors propagate.
QString PickGoods(const QString &current);
QString PickDepartment(const QString &current);
QString PickSupplier(const QString &current);
// List pickers: "code name"; positions: the code, of the store rooms whose
// code starts with storeCode.
QString PickStoreRoom(const QString &current);
QString PickKeeper(const QString &current);
QString PickPosition(const QString &current, const QString &storeCode);

// With rows: each column as wide as "A" times the longest of its title and
// texts (GB bytes), plus 8.
void AutoSizeGridColumns(TResultGrid &grid);
// Widens the column at a position by 12 pixels when its title needs more room.
void WidenColumnToTitle(TResultGrid &grid, int position);
// Keeps the sum footers only, moves a summed first column to the second place,
// and shows "合计" in the first column's footer.
void SetGridFooter(TResultGrid &grid);

// Selects the node of a code in a tree of "code name" nodes that loads a
// level when a node is clicked; a root caption node above them is passed over.
void SelectTreeNode(QTreeWidget *tree, const QString &code);

// Empties every cell of a bill grid and leaves it two rows (titles and one line).
void ClearTitleGrid(TTitleStringGrid &grid);
