#include "gui_FigureFrame.h"

#include <QLayout>
#include <QMdiSubWindow>

#include <utility>

namespace {

void ActivateLayouts(QWidget *window, QWidget *grid)
{
    // From the grid's panel out: a layout tells the one around it of a new
    // size only through a posted event, too late for the frame's size now.
    for (QWidget *w = grid->parentWidget(); w; w = w == window ? nullptr : w->parentWidget())
        if (w->layout())
            w->layout()->activate();
}

} // namespace

void TFigureFrame::Grow(QWidget *window, QWidget *grid)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub)
        return;
    ActivateLayouts(window, grid);
    const QSize wanted = sub->size().expandedTo(sub->sizeHint());
    if (wanted == sub->size())
        return;
    if (!m_before.isValid())
        m_before = sub->size();
    sub->resize(wanted);
    m_forFigures = wanted;
}

void TFigureFrame::Shrink(QWidget *window, QWidget *grid)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub || !m_before.isValid())
        return;
    const QSize before = std::exchange(m_before, QSize());
    // A frame the operator sized since keeps the operator's size.
    if (sub->size() != m_forFigures)
        return;
    ActivateLayouts(window, grid);
    sub->resize(before.expandedTo(sub->sizeHint()));
}
