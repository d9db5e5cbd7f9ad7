#pragma once
// The program's application object, and with it the last boundary of every
// event handler. A window runs what reaches the database in GuardSlot; a
// failure that escapes a handler all the same (a key filter, a paint, a
// slot without its guard) is told here as GuardSlot tells it (a lost server
// connection in the one text for it) and the program goes on with the next
// event: the operator keeps every open window and what is entered in it.
// Without this, Qt hands such a failure to the message loop's caller and the
// process ends. It also keeps Esc in an open drop-down list or menu, and in a
// window's pick list, for that list, away from the window's own Esc command.
#include <QApplication>

class QWidget;

class TProgramApplication : public QApplication
{
public:
    TProgramApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// What the boundary writes to the program's log for each failure it caught:
// one escaped a handler that should have guarded it.
inline constexpr char kEscapedFailureLog[] = "an event handler let a failure escape";

// Marks a list a window drops under one of its fields to choose from (a
// lookup list, a pick list): a child of the window, not a popup, so Qt counts
// it as part of the window and Esc in it would run the window's Esc command,
// closing the window and what was typed into it. While the list shows, Esc
// in it goes to the list alone, which closes itself and hands the keyboard
// back to its field; the list handles that key.
void MarkAsPickList(QWidget *list);
