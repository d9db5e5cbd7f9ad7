#include "TitleGridData.h"

#include <cmath>

namespace {

// Where index i ends up when the item at from is moved to to.
int MovedIndex(int i, int from, int to)
{
    if (i == from)
        return to;
    if (from < to && i > from && i <= to)
        return i - 1;
    if (to < from && i >= to && i < from)
        return i + 1;
    return i;
}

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

// --- Title tree -----------------------------------------------------------

namespace {

int ComputeDepth(THeadTreeNode &node)
{
    if (node.children.empty()) {
        node.depth = 1;
        return 1;
    }
    int deepest = 0;
    int width = 0;
    for (THeadTreeNode &child : node.children) {
        deepest = qMax(deepest, ComputeDepth(child));
        width += child.width;
    }
    node.width = width;
    node.depth = deepest + 1;
    return node.depth;
}

int RoundEven(double v)
{
    return int(std::nearbyint(v));
}

void LayoutNode(const THeadTreeNode &node, double band, int height, QList<TTitleCell> &out)
{
    const int top = RoundEven((node.level - 1) * band);
    const int bottom = node.children.empty() ? height : qMin(height, RoundEven(node.level * band));
    out.append({node.text, QRect(node.left, top, node.width, bottom - top), node.level,
                node.firstColumn, node.lastColumn});
    for (const THeadTreeNode &child : node.children)
        LayoutNode(child, band, height, out);
}

} // namespace

THeadTreeNode BuildTitleTree(const QList<TTitleColumnGeom> &columns)
{
    THeadTreeNode root;
    root.text = QStringLiteral("Root");
    for (int s = 0; s < columns.size(); ++s) {
        const TTitleColumnGeom &g = columns.at(s);
        // Only a neighbour in the shown sequence can share a node, so a hidden
        // column between two equal captions does not split their band.
        const int previous = s > 0 ? columns.at(s - 1).column : -1;
        const QStringList parts = g.caption.trimmed().split(u'|');
        THeadTreeNode *node = &root;
        int level = 0;
        for (const QString &part : parts) {
            const QString trimmed = part.trimmed();
            THeadTreeNode *found = nullptr;
            if (!trimmed.isEmpty() && previous >= 0)
                for (THeadTreeNode &child : node->children)
                    if (child.lastColumn == previous && child.text.trimmed() == trimmed)
                        found = &child;
            if (found) {
                found->width += g.width;
                node = found;
            } else {
                THeadTreeNode child;
                child.text = part;
                child.width = g.width;
                child.left = g.left;
                child.firstColumn = g.column;
                node->children.push_back(std::move(child));
                node = &node->children.back();
            }
            node->level = ++level;
            node->lastColumn = g.column;
        }
    }
    for (THeadTreeNode &top : root.children)
        if (!top.children.empty())
            ComputeDepth(top);
    return root;
}

int TitleLevelCount(const THeadTreeNode &root)
{
    int levels = 0;
    for (const THeadTreeNode &top : root.children)
        levels = qMax(levels, top.depth);
    return levels;
}

QList<TTitleCell> LayoutTitleTree(const THeadTreeNode &root, int headerHeight)
{
    QList<TTitleCell> cells;
    for (const THeadTreeNode &top : root.children) {
        const double band = double(headerHeight) / (top.depth > 0 ? top.depth : 1);
        LayoutNode(top, band, headerHeight, cells);
    }
    return cells;
}
