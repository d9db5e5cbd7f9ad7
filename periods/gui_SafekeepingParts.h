#pragma once
// What the backup and restore dialogs share: one end of a period range (a
// four-digit year edit with its spin buttons and a period box 01-99), and the
// keys that walk the dialog's fields in order.
#include "gui_FocusChain.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

// Every safekeeping dialog: fixed size, a title and a close button.
inline constexpr Qt::WindowFlags kSafekeepingDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Names the dialog, titles it and lets it free itself when it closes.
void SetUpSafekeepingDialog(QDialog *dialog, const QString &objectName, const QString &title);
// A button that Enter in a field does not press.
QPushButton *MakeButton(QWidget *owner, const QString &text, const char *name);
// The progress bar, hidden while idle, and the callback that moves it and
// keeps the dialog painted during the long step.
QProgressBar *MakeProgressBar(QWidget *owner);
std::function<void(int percent)> ProgressTo(QProgressBar *bar);
// caption, the field stretching, its button.
QHBoxLayout *FieldRow(QWidget *owner, const QString &caption, QWidget *field, QWidget *button);
// "确定" and "退出" on the right.
QHBoxLayout *ButtonRow(QPushButton *ok, QPushButton *exit);

class TPeriodEnd
{
public:
    // namePrefix names the controls ("Start": edtStartYear, cbStartPeriod...).
    TPeriodEnd(QWidget *owner, const QString &namePrefix, bool typedPeriod);

    QLineEdit *year = nullptr;
    QToolButton *yearUp = nullptr;   // takes one off the year, as the old spin button did
    QToolButton *yearDown = nullptr; // adds one
    QComboBox *period = nullptr;

    // The year followed by the period number: "200312".
    QString Code() const;
    void SetCode(const QString &period);
    void SetEnabled(bool enabled);
    // year, its spin buttons, the period box, in a row.
    QHBoxLayout *Row(const QString &yearCaption, const QString &periodCaption) const;

private:
    void Spin(int by);
};

