#pragma once
// The width a cell of an item view needs to show a text whole: the text's
// advance in its font (its fractions rounded up: the style lays a text out
// in fractions of a pixel and cuts what passes the cell's text rectangle),
// the text margins the style keeps on both sides and one grid line. The
// result grids, the bill grids and the totals under them measure their
// figures by it, so that none is cut.
#include <QtGlobal>

class QAbstractItemView;
class QFont;
class QString;

// 0 for an empty text.
int CellWidthFor(const QAbstractItemView &view, const QFont &font, const QString &text);
int CellWidthForAdvance(const QAbstractItemView &view, qreal advance);
