#pragma once
// The edit laid over a grid's current cell, with the one rule of every grid:
// a cell the keys reach shows its value selected, so that a figure typed
// there replaces it; F2 or a click edits it in place, the caret at its end.
// While the value stands selected the arrows move between cells, while it
// is edited in place they move within its text.
#include <QLineEdit>

class TGridCellEditor : public QLineEdit
{
public:
    explicit TGridCellEditor(QWidget *parent);

    // The value of a cell the keys reached: selected whole.
    void Reached();
    void EditInPlace();
    // Whether Left or Right (key) leaves the cell rather than move the caret.
    bool ArrowLeavesCell(int key) const;
};
