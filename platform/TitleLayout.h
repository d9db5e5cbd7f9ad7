#pragma once
// The multi-level column title: "|"-separated captions turned into a tree in
// which neighbouring columns share equal upper parts, and that tree laid out
// as bands. The bill grid draws its header from it and the print layer its
// column titles, so a printed grid carries the bands it shows.
#include <QList>
#include <QRect>
#include <QString>

#include <vector>

// One shown column as the header lays it out: its grid index, caption and
// horizontal extent in header coordinates.
struct TTitleColumnGeom
{
    int column = 0;
    QString caption;
    int left = 0;
    int width = 0;
};

struct THeadTreeNode
{
    QString text;
    int level = 0; // 1 for the first caption part; the root has 0
    int depth = 0; // title levels of the subtree; a top-level leaf keeps 0
    int firstColumn = -1;
    int lastColumn = -1;
    int left = 0;
    int width = 0;
    std::vector<THeadTreeNode> children;
};

// Builds the tree under a root named "Root". Equal trimmed, non-empty parts of
// neighbouring shown columns share one node; an empty part never does.
THeadTreeNode BuildTitleTree(const QList<TTitleColumnGeom> &columns);

// The number of title levels: 0 when no caption has a second part.
int TitleLevelCount(const THeadTreeNode &root);

struct TTitleCell
{
    QString text;
    QRect rect;
    int level = 0;
    int firstColumn = -1;
    int lastColumn = -1;
};

// The header cells in painting order (each node before its children). A top
// node of depth d splits the header height into d bands; a leaf reaches down
// to the bottom, so a single-level caption among two-level ones fills the
// whole height.
QList<TTitleCell> LayoutTitleTree(const THeadTreeNode &root, int headerHeight);

// Height of a header of the given levels for a title font of that text height.
inline int TitleHeight(int fontHeight, int levelCount)
{
    return (fontHeight + 6) * (levelCount > 0 ? levelCount : 1);
}
