/*
 * Stores a grid's cells sparsely, as a map of rows that each map columns to a text and an object,
 * with row tags in a map beside it. An absent entry reads as an empty text or an invalid object,
 * so clearing a text can drop its cell and row. Inserting and removing rows copies texts and tags
 * but leaves objects in place, whereas moving a row or column changes the keys and carries objects
 * along.
 */
#include "TitleGridData.h"


namespace {

// Where index i ends up when the item at from is moved to to.
int MovedIndex(int i, int from, int to)
{
    // Moving 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2, and leaves 4 alone.
    if (i == from)
        return to;
    if (from < to && i > from && i <= to)
        return i - 1;
    if (to < from && i >= to && i < from)
        return i + 1;
    return i;
}

// MovedIndex gives each key a different new one, so no entry overwrites another.
template <typename T> QMap<int, T> MoveKeys(const QMap<int, T> &map, int from, int to)
{
    QMap<int, T> moved;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        moved.insert(MovedIndex(it.key(), from, to), it.value());
    return moved;
}

} // namespace

TStringGridData::TStringGridData(int colCount, int rowCount)
    : m_colCount(colCount), m_rowCount(rowCount)
{
}

QString TStringGridData::Cell(int col, int row) const
{
    const auto r = m_rows.constFind(row);
    if (r == m_rows.cend())
        return QString();
    const auto c = r->constFind(col);
    return c == r->cend() ? QString() : c->text;
}

void TStringGridData::SetCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0)
        return;
    if (text.isEmpty()) {
        auto r = m_rows.find(row);
        if (r == m_rows.end())
            return;
        auto c = r->find(col);
        if (c == r->end())
            return;
        c->text.clear();
        // A cell that still carries an object is kept with an empty text.
        if (!c->object.isValid())
            r->erase(c);
        if (r->isEmpty())
            m_rows.erase(r);
        return;
    }
    m_rows[row][col].text = text;
}

QVariant TStringGridData::Object(int col, int row) const
{
    const auto r = m_rows.constFind(row);
    if (r == m_rows.cend())
        return QVariant();
    const auto c = r->constFind(col);
    return c == r->cend() ? QVariant() : c->object;
}

void TStringGridData::SetObject(int col, int row, const QVariant &object)
{
    if (col < 0 || row < 0)
        return;
    m_rows[row][col].object = object;
}

void TStringGridData::SetRowTag(int row, const QVariant &tag)
{
    if (tag.isValid())
        m_rowTags.insert(row, tag);
    else
        m_rowTags.remove(row);
}

// Empty source cells clear their targets too, so nothing of the old row's texts remains within the
// column count.
void TStringGridData::CopyRowTexts(int from, int to)
{
    for (int c = 0; c < m_colCount; ++c)
        SetCell(c, to, Cell(c, from));
    SetRowTag(to, RowTag(from));
}

bool TStringGridData::InsertRow(int index)
{
    if (index < kFixedRows || index > m_rowCount)
        return false;
    const int oldLast = m_rowCount - 1;
    ++m_rowCount;
    // Works from the bottom up so that each row is copied before it is overwritten. With five rows
    // and index 2: 4 to 5, 3 to 4, 2 to 3, then row 2 is emptied.
    for (int r = oldLast; r >= index; --r)
        CopyRowTexts(r, r + 1);
    for (int c = 0; c < m_colCount; ++c)
        SetCell(c, index, QString());
    SetRowTag(index, QVariant());
    return true;
}

TStringGridData::TRemoveResult TStringGridData::RemoveRow(int index)
{
    const int last = m_rowCount - 1;
    if (index < kFixedRows || index > last)
        return TRemoveResult::None;
    if (index == last) {
        for (int c = 0; c < m_colCount; ++c)
            SetCell(c, last, QString());
        SetRowTag(last, QVariant());
        // The only row below the fixed ones is emptied but stays, so the count does not fall to
        // the fixed rows alone.
        if (index < kFixedRows + 1)
            return TRemoveResult::Cleared;
        --m_rowCount;
        return TRemoveResult::RemovedLast;
    }
    // The old last row takes the texts of the row just past it, which a
    // lowered RowCount may have left behind; that row is emptied afterwards.
    for (int r = index; r <= last; ++r)
        CopyRowTexts(r + 1, r);
    for (int c = 0; c < m_colCount; ++c)
        SetCell(c, m_rowCount, QString());
    SetRowTag(m_rowCount, QVariant());
    --m_rowCount;
    return TRemoveResult::Removed;
}

void TStringGridData::MoveColumn(int from, int to)
{
    if (from == to)
        return;
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        *it = MoveKeys(*it, from, to);
}

void TStringGridData::MoveRow(int from, int to)
{
    if (from == to)
        return;
    m_rows = MoveKeys(m_rows, from, to);
    m_rowTags = MoveKeys(m_rowTags, from, to);
}

// Returns the first and last row, inclusive, of each stretch of equal texts. A, A, blank, B, B in
// rows 4 to 8 gives 4 to 5 and 7 to 8. Blank cells and single rows form no run.
QList<QPair<int, int>> TStringGridData::MergeRuns(int col) const
{
    QList<QPair<int, int>> runs;
    int r = kFixedRows;
    while (r < m_rowCount) {
        const QString text = Cell(col, r);
        int end = r;
        if (!text.trimmed().isEmpty())
            while (end + 1 < m_rowCount && Cell(col, end + 1) == text)
                ++end;
        if (end > r)
            runs.append({r, end});
        r = end + 1;
    }
    return runs;
}
