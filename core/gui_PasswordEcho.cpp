#include "gui_PasswordEcho.h"

#include <QLineEdit>

void SetPasswordEcho(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 42 is "*"; the style sheet answers the style's password-character hint.
    edit->setStyleSheet(edit->styleSheet() + QStringLiteral("\nQLineEdit { lineedit-password-character: 42; }"));
}
