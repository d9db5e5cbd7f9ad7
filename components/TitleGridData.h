#pragma once
// The GUI-free half of the bill grid: the cell store with its row operations
// and the runs of equal cells that a merged column paints as one. The
// multi-level column header comes from the title layout of the platform,
// which the print layer shares.
// Rows are addressed as the windows address them: row 0 is the title row,
// data rows start at 1.
#include "TitleLayout.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVariant>

#include <vector>

class TStringGridData
{
public:
    static constexpr int kFixedRows = 1;

    enum class TRemoveResult
    {
        None,        // index outside the data rows: nothing happened
        Cleared,     // the only data row was emptied; the row count stays
        RemovedLast, // the last row was emptied and dropped
        Removed      // a row above the last was taken out, the rows below moved up
    };

    TStringGridData(int colCount, int rowCount);

    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    // Plain counters: cells of dropped rows and columns stay in the store and
    // show again when the count grows back.
    void SetColCount(int count) { m_colCount = count; }
    void SetRowCount(int count) { m_rowCount = count; }

    // Any non-negative address is valid, also beyond the counts.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    QVariant Object(int col, int row) const;
    void SetObject(int col, int row, const QVariant &object);

    // A value that belongs to a whole row (the grid keeps its row colours here);
    // it travels with the row's texts when rows are inserted, removed or moved.
    QVariant RowTag(int row) const { return m_rowTags.value(row); }
    void SetRowTag(int row, const QVariant &tag);

    // One more row; the rows from index on move down by one (texts only) and
    // row index is left empty. Returns false and changes nothing when index is
    // not a data row or the row just past the last.
    bool InsertRow(int index);
    void AppendRow() { ++m_rowCount; }
    TRemoveResult RemoveRow(int index);

    // The cells (texts and objects) of a column or row go with it.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

    // Runs of at least two consecutive data rows holding the same text that is
    // not blank; each run as (first row, last row).
    QList<QPair<int, int>> MergeRuns(int col) const;

private:
    struct TCell
    {
        QString text;
        QVariant object;
    };
    using TRow = QMap<int, TCell>;

    void CopyRowTexts(int from, int to);

    QMap<int, TRow> m_rows;
    QMap<int, QVariant> m_rowTags;
    int m_colCount;
    int m_rowCount;
};
