#pragma once
// The data-aware result grid of the query, statistics and log windows: the
// rows of a query in a read-only table, a footer row under it with sums or
// fixed texts, sorting by a click on a title, and columns that the operator
// may resize, move (drag the title) and hide (the titles' context menu).
// Columns are addressed by display position through IGridColumns, which the
// layout routines (LoadGridLayout, SaveGridColWidths) and the column chooser use.
#include "cls_GridColumns.h"
#include "cls_ResultModel.h"

#include <QHash>
#include <QWidget>

class QTableView;
class QAbstractTableModel;

class TResultGrid : public QWidget, public IGridColumns
{
    Q_OBJECT
public:
    explicit TResultGrid(QWidget *parent = nullptr);
    ~TResultGrid() override;

    TResultModel *Model() const { return m_model; }
    QTableView *View() const { return m_view; }
    QTableView *FooterView() const { return m_footer; }

    // Runs the query; columns found again by title keep width, position and
    // visibility. Throws EDatabaseError.
    void Open(const QString &sql, const QVariantList &params = {});
    // Shows rows fetched elsewhere, keeping the layout as Open does.
    void SetTable(TResultTable table);
    void AppendTable(const TResultTable &table);
    // Hands the rows shown over and shows none; rows shown next take their
    // columns' layout (the rows before a run, set aside while its first rows
    // show). PutBackTable shows them again as they were: the layout of
    // their columns when they were taken, whatever the rows between did.
    TResultTable TakeTable();
    void PutBackTable(TResultTable table);
    void Close();

    // Widens each shown column that is narrower than its footer text or the
    // widest of its cells: a sum cut to "114…" or a code cut to "009001…"
    // says nothing. Runs whenever the rows, the footer or the layout change
    // (every run, a stored layout loaded); the operator may still narrow a
    // column by hand until then.
    void FitColumns();
    // The width a column's widest cell needs, its text margins and the grid
    // line included (0 without rows).
    int ContentWidth(int logicalColumn) const;

    // Whether the footer row is shown (the sums are active).
    void SetFooterVisible(bool visible);
    bool FooterVisible() const;

    // The column of the model at a display position, and back.
    int LogicalColumn(int position) const;
    int PositionOf(int logicalColumn) const;

    // IGridColumns
    int ColumnCount() const override;
    QString ColumnTitle(int position) const override;
    int ColumnWidth(int position) const override;
    void SetColumnWidth(int position, int width) override;
    bool ColumnVisible(int position) const override;
    void SetColumnVisible(int position, bool visible) override;
    void MoveColumn(int from, int to) override;

    // The whole layout (widths, positions, visibility) under three settings keys.
    bool SaveLayout(const QString &widthsKey, const QString &orderKey,
                    const QString &visibilityKey) const;
    void LoadLayout(const QString &widthsKey, const QString &orderKey,
                    const QString &visibilityKey);

Q_SIGNALS:
    // A row was double-clicked (the drill-down of the detail queries).
    void rowActivated(int row);

private:
    struct TSavedColumn
    {
        QString title;
        int width;
        bool visible;
    };
    QList<TSavedColumn> CaptureLayout() const;
    void RestoreLayout(const QList<TSavedColumn> &layout);
    void SyncFooter();
    void ShowHeaderMenu(const QPoint &pos);

    TResultModel *m_model;
    QAbstractTableModel *m_footerModel;
    QTableView *m_view;
    QTableView *m_footer;
    QHash<int, int> m_hiddenWidths; // logical column -> width while hidden
    QList<TSavedColumn> m_takenLayout; // of the rows TakeTable handed over
    // Logical column -> its display format and ContentWidth, until the rows change.
    mutable QHash<int, std::pair<QString, int>> m_contentWidths;
};
