#pragma once
// The column model of the bill grid: one TColumn per grid column, each with
// its caption (levels separated by "|"), alignment, font, read-only, visible
// and merge flags and the byte limit of the cell editor. A value that was
// never assigned reads as its default; the grid repaints when a column changes.
#include <QFont>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TTitleStringGrid;
class TGridColumns;
class TColumn;

class TColumnTitle
{
public:
    explicit TColumnTitle(TColumn *column) : m_column(column) {}

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // Copies the caption only when the source has one assigned.
    void Assign(const TColumnTitle &source);
    // Empties the caption; it still counts as assigned.
    void RestoreDefaults();

private:
    TColumn *m_column;
    QString m_caption;
};

class TColumn
{
public:
    // Bits of the assigned-values set.
    enum TAssignedValue : quint16
    {
        cvWidth = 1 << 1,
        cvFont = 1 << 2,
        cvAlignment = 1 << 3,
        cvReadOnly = 1 << 4,
        cvTitleCaption = 1 << 6,
        cvVisible = 1 << 11,
        cvMerge = 1 << 13,
    };

    explicit TColumn(TGridColumns *collection);

    int Index() const;
    TTitleStringGrid *Grid() const;
    quint16 AssignedValues() const { return m_assigned; }

    // Qt::AlignLeft (default), Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    // The grid's font until a font of its own is assigned.
    QFont Font() const;
    void SetFont(const QFont &font);
    // The most the cell editor accepts, in GB2312 bytes (a Chinese character
    // counts two); 0 = no limit. The display width is the grid's ColWidths.
    int Width() const;
    void SetWidth(int bytes);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // Hiding keeps the column's width and read-only flag and makes it read-only;
    // showing it again gives both back.
    bool Visible() const;
    void SetVisible(bool visible);
    // The display width the column has when shown, also while it is hidden.
    int ShownWidth() const;
    void SetShownWidth(int width);
    // Equal consecutive cells are painted as one; a merged column is read-only.
    bool Merge() const;
    void SetMerge(bool merge);

    TColumnTitle *Title() { return &m_title; }
    const TColumnTitle *Title() const { return &m_title; }

    // Copies alignment, font and width where the source has them assigned;
    // never the flags or the caption.
    void Assign(const TColumn &source);
    void RestoreDefaults() {}

private:
    friend class TColumnTitle;
    void Changed();

    TGridColumns *m_collection;
    quint16 m_assigned = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QFont m_font;
    int m_width = 0;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_merge = false;
    bool m_readOnlyBeforeHiding = false;
    bool m_readOnlyBeforeMerge = false;
    // The display width the column had when it was hidden. It belongs to the
    // column, so it comes back even when the column changed position meanwhile.
    std::optional<int> m_hiddenWidth;
    TColumnTitle m_title;
};

class TGridColumns
{
public:
    explicit TGridColumns(TTitleStringGrid *grid) : m_grid(grid) {}
    TGridColumns(const TGridColumns &) = delete;
    TGridColumns &operator=(const TGridColumns &) = delete;

    TTitleStringGrid *Grid() const { return m_grid; }
    int Count() const { return int(m_items.size()); }
    TColumn *Items(int index) const { return m_items.at(size_t(index)).get(); }
    TColumn *operator[](int index) const { return Items(index); }
    int IndexOf(const TColumn *column) const;

    // Appends a column; the grid's ColCount grows to the number of columns.
    TColumn *Add();
    // Removes a column; ColCount follows unless no column is left.
    void Delete(int index);
    void Clear();
    // Replaces the columns by copies of the source's (TColumn::Assign).
    void Assign(const TGridColumns &source);
    // Moves a column entry, with its caption and flags, to another position.
    void Move(int from, int to);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

private:
    friend class TColumn;
    void ItemChanged(TColumn *column);

    TTitleStringGrid *m_grid;
    std::vector<std::unique_ptr<TColumn>> m_items;
    int m_updateCount = 0;
};
