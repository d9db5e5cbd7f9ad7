#pragma once
// TTitleStringGrid: the string grid of the bill, sheet and ledger windows.
// Cells are addressed (column, row) with row 0 the title row; data rows
// start at 1. The title row is painted from the "|"-separated captions of the
// Columns as a multi-level header; cells take their column's font and
// alignment; read-only columns and the editor's byte limit apply to typing;
// Enter moves one cell to the right.
#include "TitleGridData.h"
#include "cls_GridColumns.h"
#include "gui_TitleGridColumns.h"

#include <QColor>
#include <QFlags>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableView>

#include <functional>
#include <memory>

class QLineEdit;
class TTitleGridModel;
class TTitleGridDelegate;

enum TGridOption
{
    goFixedVertLine = 0x0001,
    goFixedHorzLine = 0x0002,
    goVertLine = 0x0004,
    goHorzLine = 0x0008,
    goRangeSelect = 0x0010,
    goDrawFocusSelected = 0x0020,
    goRowSizing = 0x0040,
    goColSizing = 0x0080,
    goRowMoving = 0x0100,
    goColMoving = 0x0200,
    goEditing = 0x0400,
    goTabs = 0x0800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// Paints the title row from the grid's title tree instead of one caption per
// section, and sizes itself to the number of title levels.
class TTitleHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit TTitleHeaderView(TTitleStringGrid *grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TTitleStringGrid *m_grid;
};

class TTitleStringGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TTitleStringGrid(QWidget *parent = nullptr);
    ~TTitleStringGrid() override;

    // --- Cells and rows -------------------------------------------------
    // Reading or writing never fails for a non-negative address, also beyond
    // ColCount and RowCount.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    QVariant Objects(int col, int row) const;
    void SetObjects(int col, int row, const QVariant &object);

    int ColCount() const;
    // Ignored while Columns holds columns and the count differs from theirs.
    void SetColCount(int count);
    int RowCount() const;
    // Lowering the count keeps the texts of the dropped rows: raising it again
    // shows them.
    void SetRowCount(int count);
    int FixedRows() const { return TStringGridData::kFixedRows; }
    int FixedCols() const { return 0; }

    // Inserts an empty row at index (rows below move down) and makes it the
    // current row.
    void InsertRow(int index);
    // Adds a row at the end, showing whatever the store still holds for that
    // row number, and makes it the current row.
    void AppendRow();
    // Takes a row out, moving the rows below up; the last row is emptied and
    // dropped, the only data row just emptied.
    void RemoveRow(int index);
    // The cells and the width go with the column (row); the Columns entries stay.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

    // --- Columns and titles ---------------------------------------------
    TGridColumns &Columns() { return m_columns; }
    const TGridColumns &Columns() const { return m_columns; }
    void SetColumns(const TGridColumns &columns) { m_columns.Assign(columns); }
    // The column entry of a grid column, or nullptr when Columns has none.
    TColumn *ColumnAt(int col) const;
    int TitleLevelCount() const;
    // The header cells as painted, in header coordinates.
    QList<TTitleCell> TitleCells() const;

    // --- Geometry --------------------------------------------------------
    // -1 for a hidden column; writing -1 hides it, any other width shows it.
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultColWidth() const;
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const;
    // Drops every height set per row.
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return 1; }
    // In the grid's own coordinates; empty when the cell is not on view.
    QRect CellRect(int col, int row) const;
    // The cell under a point of the grid's coordinates: row 0 on the title
    // row, (-1, -1) outside every cell.
    QPoint MouseCoord(const QPoint &pos) const;

    // --- Current cell and scrolling -------------------------------------
    int Col() const;
    void SetCol(int col);
    int Row() const;
    void SetRow(int row);
    void SetCurrentCell(int col, int row);
    // Left, top, right and bottom cell of the selection (the current cell
    // when nothing else is selected).
    QRect Selection() const;
    int TopRow() const;
    void SetTopRow(int row);
    int LeftCol() const;
    void SetLeftCol(int col);
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // --- Looks and behaviour --------------------------------------------
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);
    QColor Color() const;
    void SetColor(const QColor &color);
    QColor LineColor() const { return m_lineColor; }
    void SetLineColor(const QColor &color);
    QColor TitleColor() const { return m_titleColor; }
    void SetTitleColor(const QColor &color);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont &font);
    bool Title3D() const { return m_title3D; }
    void SetTitle3D(bool raised);
    // Background of the cell editor; invalid = the grid's colour.
    QColor EditorColor() const { return m_editorColor; }
    void SetEditorColor(const QColor &color) { m_editorColor = color; }
    // Background of a whole data row; it moves with the row. Invalid clears it.
    QColor RowColor(int row) const;
    void SetRowColor(int row, const QColor &color);
    // The runs of a merged column painted as one cell (none while editing is on).
    QList<QPair<int, int>> MergedRuns(int col) const;

    // The in-place editor while it is shown.
    QLineEdit *Editor() const;
    bool EditorMode() const;
    void SetEditorMode(bool on);

    // Called after a data cell was painted, so a window may paint over it.
    std::function<void(QPainter &painter, int col, int row, const QRect &rect, QStyle::State state)>
        OnDrawCell;

Q_SIGNALS:
    void CellSelected(int col, int row);
    void CellMouseDown(int col, int row, Qt::MouseButton button);
    void CellDblClick(int col, int row);
    // The editor wrote a changed text into a cell.
    void EditTextSet(int col, int row, const QString &text);
    void TopLeftChanged();
    void ColumnMoved(int from, int to);
    void RowMoved(int from, int to);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TGridColumns;
    friend class TTitleGridDelegate;
    friend class TTitleGridModel;
    friend class TTitleHeaderView;

    void ColumnChanged(int index);
    void ColumnsChanged();
    void SetColCountInternal(int count);
    void RefreshTitles();
    void MoveRightOnEnter(bool reopenEditor);
    QList<TTitleColumnGeom> TitleGeometry() const;
    QColor PaintedLineColor() const;
    void PaintMergedRuns();

    TTitleGridModel *m_model;
    TTitleGridDelegate *m_delegate;
    TTitleHeaderView *m_header;
    TGridColumns m_columns;
    TGridOptions m_options;
    QColor m_lineColor;
    QColor m_titleColor;
    QFont m_titleFont;
    bool m_title3D = true;
    QColor m_editorColor;
};

// The grid's column entries as the column chooser and the layout routines see
// them, position = index. Moving a column here takes its entry (caption and
// flags) along with its cells and width, as a result grid's column moves.
class TTitleGridColumnList : public IGridColumns
{
public:
    explicit TTitleGridColumnList(TTitleStringGrid &grid) : m_grid(grid) {}

    int ColumnCount() const override { return m_grid.Columns().Count(); }
    QString ColumnTitle(int position) const override;
    int ColumnWidth(int position) const override;
    void SetColumnWidth(int position, int width) override;
    bool ColumnVisible(int position) const override;
    void SetColumnVisible(int position, bool visible) override;
    void MoveColumn(int from, int to) override;

private:
    TTitleStringGrid &m_grid;
};
