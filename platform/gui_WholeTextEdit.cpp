#include "gui_WholeTextEdit.h"

void TWholeTextEdit::focusInEvent(QFocusEvent *event)
{
    // After the edit's own handling, which places the caret of a masked edit.
    QLineEdit::focusInEvent(event);
    selectAll();
}

void FocusWhole(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
}
