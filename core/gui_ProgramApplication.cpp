#include "gui_ProgramApplication.h"

#include "fun_Prompt.h"

TProgramApplication::TProgramApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TProgramApplication::notify(QObject *receiver, QEvent *event)
{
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
