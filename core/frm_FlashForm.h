#pragma once
// The navigation window: behind every other child window it shows the
// navigation picture and turns each command number into a launcher call
// with a fixed right code.
#include <QWidget>

class TNavigationPicture;

class TFlashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TFlashForm(QWidget *parent = nullptr);

    TNavigationPicture *Flash = nullptr;

    // A command as the picture reports it. A text that is not a number is
    // shown in the error box; numbers without a command do nothing.
    void FlashFSCommand(const QString &command, const QString &args);
    // Runs one command number; throws what its launcher throws.
    void Dispatch(int number);
};
