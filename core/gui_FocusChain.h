#pragma once
// Enter walking a window's fields in the order an operator fills them.
#include <QList>
#include <QObject>

class QWidget;

// Enter moves from each widget of the chain to the next one; with arrows,
// the down arrow does too and the up arrow moves back. The last widget
// (a button) only takes the focus. Disabled widgets are passed over.
class TFocusChain : public QObject
{
public:
    TFocusChain(QObject *owner, const QList<QWidget *> &chain, bool arrows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> m_chain;
    bool m_arrows;
};
