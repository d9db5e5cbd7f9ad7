#pragma once
// The program's application object, and with it the last boundary of every
// event handler. A window runs what reaches the database in GuardSlot; a
// failure that escapes a handler all the same (a key filter, a paint, a
// slot without its guard) is told here as GuardSlot tells it (a lost server
// connection in the one text for it) and the program goes on with the next
// event: the operator keeps every open window and what is entered in it.
// Without this, Qt hands such a failure to the message loop's caller and the
// process ends. It also keeps Esc in an open drop-down list or menu for that
// list, away from the window's own Esc command.
#include <QApplication>

class TProgramApplication : public QApplication
{
public:
    TProgramApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// What the boundary writes to the program's log for each failure it caught:
// one escaped a handler that should have guarded it.
inline constexpr char kEscapedFailureLog[] = "an event handler let a failure escape";
