#pragma once
// What the query suites check of a result grid as the operator sees it.
#include "gui_ResultGrid.h"

#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QTableView>

// "title sum" of each shown column whose width cuts its footer text short
// ("114…"): wider than the cell's text margins on both sides and the grid
// line leave room for.
inline QStringList CutFooters(const TResultGrid &grid)
{
    const TResultModel *m = grid.Model();
    const QTableView *footer = grid.FooterView();
    const QFontMetrics fm(footer->font());
    const int margins =
        2 * (footer->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, footer) + 1) + 1;
    QStringList cut;
    for (int p = 0; p < grid.ColumnCount(); ++p) {
        const QString text = m->FooterText(grid.LogicalColumn(p));
        if (grid.ColumnVisible(p) && fm.horizontalAdvance(text) + margins > grid.ColumnWidth(p))
            cut << grid.ColumnTitle(p) + u' ' + text;
    }
    return cut;
}
