/*
 * Builds a tree from "|"-separated captions and turns it into header rectangles. BuildTitleTree
 * goes through the columns in shown order, merging equal neighbouring parts, then sets depths
 * bottom-up. LayoutTitleTree needs those depths to size the bands and emits cells parent first.
 */
#include "TitleLayout.h"

#include <cmath>

namespace {

// Works from the leaves up: a parent is one level deeper than its deepest child and as wide as its
// children together.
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
    // With the default rounding mode a half goes to the even number: 22.5 gives 22, 23.5 gives 24.
    return int(std::nearbyint(v));
}

void LayoutNode(const THeadTreeNode &node, double band, int height, QList<TTitleCell> &out)
{
    const int top = RoundEven((node.level - 1) * band);
    // A parent's bottom and its child's top round the same product, so bands meet without gap or
    // overlap. Height 45 at depth 2: the parent covers 0 to 22, the leaf 22 to 45.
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
        // An empty caption still yields one empty part, so every column gets a node.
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
                // Stays valid while this caption is processed, because the next part is added to
                // this node's own children, not to the vector holding it.
                node = &node->children.back();
            }
            node->level = ++level;
            // Lets the next column join: "A|x" and "A|y" in columns 0 and 1 give one "A" spanning
            // 0 to 1.
            node->lastColumn = g.column;
        }
    }
    // Top-level leaves are skipped and keep depth 0, which TitleLevelCount relies on to return 0
    // for plain captions.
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
        // Each top node has its own band height; depth 0 counts as one band, avoiding a division
        // by zero.
        const double band = double(headerHeight) / (top.depth > 0 ? top.depth : 1);
        LayoutNode(top, band, headerHeight, cells);
    }
    return cells;
}
