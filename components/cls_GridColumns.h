#pragma once
// The columns of a grid as the layout routines, the column chooser and the
// printing code see them: by display position, counted from 0, each with a
// title, a width and a visibility. The result grid implements it; a string
// grid whose columns do not move can implement it with position = index.
#include <QString>

class IGridColumns
{
public:
    virtual ~IGridColumns() = default;
    virtual int ColumnCount() const = 0;
    virtual QString ColumnTitle(int position) const = 0;
    // The width the column has when shown, also while it is hidden.
    virtual int ColumnWidth(int position) const = 0;
    virtual void SetColumnWidth(int position, int width) = 0;
    virtual bool ColumnVisible(int position) const = 0;
    virtual void SetColumnVisible(int position, bool visible) = 0;
    // Moves the column at position from to position to; the columns between
    // shift by one.
    virtual void MoveColumn(int from, int to) = 0;
};
