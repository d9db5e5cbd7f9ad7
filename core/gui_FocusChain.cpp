#include "gui_FocusChain.h"

#include <QKeyEvent>
#include <QWidget>

TFocusChain::TFocusChain(QObject *owner, const QList<QWidget *> &chain, bool arrows)
    : QObject(owner), m_chain(chain), m_arrows(arrows)
{
    for (qsizetype i = 0; i + 1 < m_chain.size(); ++i)
        m_chain.at(i)->installEventFilter(this);
}

bool TFocusChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    const qsizetype i = m_chain.indexOf(static_cast<QWidget *>(watched));
    if (i < 0)
        return false;
    qsizetype to = -1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || (m_arrows && key == Qt::Key_Down))
        to = i + 1;
    else if (m_arrows && key == Qt::Key_Up && i > 0)
        to = i - 1;
    if (to < 0 || to >= m_chain.size())
        return false;
    // Skips the fields that are disabled (the restore's archives-only mode)
    // or hidden (a branch's settings).
    const auto passed = [](const QWidget *w) { return !w->isEnabled() || !w->isVisibleTo(w->window()); };
    while (to < m_chain.size() && to >= 0 && passed(m_chain.at(to)))
        to += to > i ? 1 : -1;
    if (to >= 0 && to < m_chain.size()) {
        // Qt draws the focus of a button only after a keyboard move, which
        // it tells by the Tab key alone: Enter moves by the keyboard too.
        QWidget *next = m_chain.at(to);
        next->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        next->setFocus(Qt::TabFocusReason);
    }
    return true;
}
