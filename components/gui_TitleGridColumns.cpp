/*
 * Keeps a grid's columns as objects whose setters note in a bit set which values were assigned, so
 * that getters can fall back to defaults for the others. Changes to a column reach the grid
 * through Changed and ItemChanged as ColumnChanged; adding, deleting or moving columns calls
 * ColumnsChanged. Both are held back between BeginUpdate and EndUpdate, which nest, and the
 * outermost EndUpdate sends a single ColumnsChanged. Display widths live in the grid, except that
 * a hidden column keeps its own.
 */
#include "gui_TitleGridColumns.h"

#include "gui_TitleGrids.h"

// --- TColumnTitle ---------------------------------------------------------

void TColumnTitle::SetCaption(const QString &caption)
{
    // The bit is tested too, so that assigning a caption equal to the initial empty one still
    // marks it as assigned.
    if ((m_column->m_assigned & TColumn::cvTitleCaption) && caption == m_caption)
        return;
    m_caption = caption;
    m_column->m_assigned |= TColumn::cvTitleCaption;
    m_column->Changed();
}

void TColumnTitle::Assign(const TColumnTitle &source)
{
    if (source.m_column->m_assigned & TColumn::cvTitleCaption)
        SetCaption(source.Caption());
}

void TColumnTitle::RestoreDefaults()
{
    if (m_caption.isEmpty())
        return;
    m_caption.clear();
    m_column->Changed();
}

// --- TColumn --------------------------------------------------------------

TColumn::TColumn(TGridColumns *collection) : m_collection(collection), m_title(this) {}

int TColumn::Index() const
{
    return m_collection->IndexOf(this);
}

TTitleStringGrid *TColumn::Grid() const
{
    return m_collection->Grid();
}

void TColumn::Changed()
{
    m_collection->ItemChanged(this);
}

Qt::Alignment TColumn::Alignment() const
{
    return (m_assigned & cvAlignment) ? m_alignment : Qt::AlignLeft;
}

void TColumn::SetAlignment(Qt::Alignment alignment)
{
    if ((m_assigned & cvAlignment) && alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_assigned |= cvAlignment;
    Changed();
}

QFont TColumn::Font() const
{
    if (!(m_assigned & cvFont))
        if (TTitleStringGrid *grid = Grid())
            return grid->font();
    return m_font;
}

void TColumn::SetFont(const QFont &font)
{
    m_font = font;
    m_assigned |= cvFont;
    Changed();
}

int TColumn::Width() const
{
    return (m_assigned & cvWidth) ? m_width : 0;
}

void TColumn::SetWidth(int bytes)
{
    if ((m_assigned & cvWidth) && bytes == m_width)
        return;
    m_width = bytes;
    m_assigned |= cvWidth;
    Changed();
}

bool TColumn::ReadOnly() const
{
    return (m_assigned & cvReadOnly) ? m_readOnly : false;
}

void TColumn::SetReadOnly(bool readOnly)
{
    if ((m_assigned & cvReadOnly) && readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    m_assigned |= cvReadOnly;
    Changed();
}

bool TColumn::Visible() const
{
    return (m_assigned & cvVisible) ? m_visible : true;
}

void TColumn::SetVisible(bool visible)
{
    if ((m_assigned & cvVisible) && visible == m_visible)
        return;
    if (TTitleStringGrid *grid = Grid()) {
        const int index = Index();
        if (visible) {
            // A column hidden through ColWidths alone has no saved width and
            // stays as it is.
            if (m_hiddenWidth) {
                grid->SetColWidths(index, *m_hiddenWidth);
                SetReadOnly(m_readOnlyBeforeHiding);
                m_hiddenWidth.reset();
            }
        } else if (m_visible) {
            // Width and read-only flag are saved before they are overwritten. A writable column of
            // width 80 becomes read-only with grid width -1, and showing it gives back 80 and
            // writable.
            m_hiddenWidth = grid->ColWidths(index);
            m_readOnlyBeforeHiding = ReadOnly();
            SetReadOnly(true);
            grid->SetColWidths(index, -1);
        }
    }
    m_visible = visible;
    m_assigned |= cvVisible;
    Changed();
}

int TColumn::ShownWidth() const
{
    // While the column is hidden the grid holds only the -1 set by SetVisible, so the saved width
    // is the answer.
    if (m_hiddenWidth)
        return *m_hiddenWidth;
    TTitleStringGrid *grid = Grid();
    return grid ? grid->ColWidths(Index()) : 0;
}

void TColumn::SetShownWidth(int width)
{
    // Writing to the saved width leaves a hidden column hidden; the grid gets the value when the
    // column is shown.
    if (m_hiddenWidth)
        m_hiddenWidth = width;
    else if (TTitleStringGrid *grid = Grid())
        grid->SetColWidths(Index(), width);
}

bool TColumn::Merge() const
{
    return (m_assigned & cvMerge) ? m_merge : false;
}

void TColumn::SetMerge(bool merge)
{
    if ((m_assigned & cvMerge) && merge == m_merge)
        return;
    m_merge = merge;
    if (Visible()) {
        if (merge) {
            // Saved before the flag is forced on, so that ending the merge can put the column's
            // own setting back.
            m_readOnlyBeforeMerge = ReadOnly();
            SetReadOnly(true);
        } else {
            SetReadOnly(m_readOnlyBeforeMerge);
        }
    }
    m_assigned |= cvMerge;
    Changed();
}

void TColumn::Assign(const TColumn &source)
{
    // The setters below would each notify the grid; bracketed like this they cause one
    // ColumnsChanged at the end.
    m_collection->BeginUpdate();
    RestoreDefaults();
    if (source.m_assigned & cvAlignment)
        SetAlignment(source.Alignment());
    if (source.m_assigned & cvFont)
        SetFont(source.Font());
    if (source.m_assigned & cvWidth)
        SetWidth(source.Width());
    m_collection->EndUpdate();
}

// --- TGridColumns ---------------------------------------------------------

int TGridColumns::IndexOf(const TColumn *column) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == column)
            return int(i);
    // Tells the caller that the column is not in this collection.
    return -1;
}

TColumn *TGridColumns::Add()
{
    m_items.push_back(std::make_unique<TColumn>(this));
    // The grid only grows here: one with 5 columns keeps them when a fourth entry is added.
    if (m_grid && m_grid->ColCount() < Count())
        m_grid->SetColCountInternal(Count());
    if (m_grid && m_updateCount == 0)
        m_grid->ColumnsChanged();
    // The pointer stays valid when the vector grows, because the vector holds owning pointers and
    // not the columns themselves.
    return m_items.back().get();
}

void TGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Destroys the column, so pointers obtained from Add or Items must not be used afterwards.
    m_items.erase(m_items.begin() + index);
    if (m_grid && Count() > 0)
        m_grid->SetColCountInternal(Count());
    if (m_grid && m_updateCount == 0)
        m_grid->ColumnsChanged();
}

void TGridColumns::Clear()
{
    BeginUpdate();
    while (Count() > 0)
        Delete(Count() - 1);
    EndUpdate();
}

void TGridColumns::Assign(const TGridColumns &source)
{
    // Clearing first would otherwise empty the very source to be copied.
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    for (const auto &column : source.m_items)
        Add()->Assign(*column);
    EndUpdate();
}

void TGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // The target is the final index, counted after removal: moving 0 to 2 in A, B, C, D gives B,
    // C, A, D. The column object itself stays the same.
    auto column = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(column));
    if (m_grid && m_updateCount == 0)
        m_grid->ColumnsChanged();
}

void TGridColumns::EndUpdate()
{
    // The test for a positive count keeps a surplus call from taking the counter below zero.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_grid)
        m_grid->ColumnsChanged();
}

void TGridColumns::ItemChanged(TColumn *column)
{
    // Changes made during an update are not noted one by one; the ColumnsChanged from EndUpdate
    // stands for them.
    if (m_grid && m_updateCount == 0)
        m_grid->ColumnChanged(IndexOf(column));
}
