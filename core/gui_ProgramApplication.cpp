#include "gui_ProgramApplication.h"

#include "fun_Prompt.h"

#include <QKeyEvent>
#include <QWidget>

TProgramApplication::TProgramApplication(int &argc, char **argv) : QApplication(argc, argv) {}

namespace {

constexpr const char *kPickList = "pellamPickList";

// The keyboard in a shown pick list (or in a part of one).
bool InPickList(QObject *receiver)
{
    for (auto *w = qobject_cast<QWidget *>(receiver); w && !w->isWindow(); w = w->parentWidget())
        if (w->property(kPickList).toBool())
            return w->isVisible();
    return false;
}

// Esc in an open list (a drop-down, a menu, a pick list) closes the list
// only. Qt offers the key to the shortcuts first, and a window's Esc command
// (Qt::WidgetWithChildrenShortcut) counts a list that drops from one of its
// fields as part of the window: it would close the window, and what was
// typed into it, with the list.
bool EscapeForOpenList(QObject *receiver, const QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    return QApplication::activePopupWidget() || InPickList(receiver);
}

} // namespace

void MarkAsPickList(QWidget *list)
{
    list->setProperty(kPickList, true);
}

bool TProgramApplication::notify(QObject *receiver, QEvent *event)
{
    if (event && EscapeForOpenList(receiver, event)) {
        // Taken by the list: the key then goes to it as a key press.
        event->accept();
        return true;
    }
    // Called for every event: the call is small enough for std::function to
    // keep without allocating.
    struct TCall
    {
        QObject *receiver;
        QEvent *event;
        bool handled = false;
    } call{receiver, event};
    // The handler may have deleted the receiver before it failed.
    const char *receiverClass = receiver ? receiver->metaObject()->className() : "-";
    const int eventType = event ? int(event->type()) : 0;
    if (GuardSlot(
            [this, &call] { call.handled = QApplication::notify(call.receiver, call.event); }))
        return call.handled;
    qWarning("%s (%s, event %d)", kEscapedFailureLog, receiverClass, eventType);
    // Told: nothing else acts on the event the handler failed on.
    return true;
}
