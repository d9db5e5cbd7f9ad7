#include "gui_CellWidth.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QStyle>

#include <cmath>

int CellWidthForAdvance(const QAbstractItemView &view, qreal advance)
{
    // The margins as the style's item view lays out a cell's text.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return int(std::ceil(advance)) + 2 * margin + 1;
}

int CellWidthFor(const QAbstractItemView &view, const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return CellWidthForAdvance(view, QFontMetricsF(font).horizontalAdvance(text));
}
