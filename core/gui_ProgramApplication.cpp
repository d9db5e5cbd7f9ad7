#include "gui_ProgramApplication.h"

#include "fun_Prompt.h"

#include <QKeyEvent>

TProgramApplication::TProgramApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// Esc in an open list (a drop-down, a menu) closes the list only. Qt offers
// the key to the shortcuts first, and a window's Esc command
// (Qt::WidgetWithChildrenShortcut) counts a list that drops from one of its
// fields as part of the window: it would close the window, and what was
// typed into it, with the list.
static bool EscapeForOpenList(const QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget())
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

bool TProgramApplication::notify(QObject *receiver, QEvent *event)
{
    if (event && EscapeForOpenList(event)) {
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
