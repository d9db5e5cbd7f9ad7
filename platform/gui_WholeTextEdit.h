#pragma once
// An edit whose value is typed whole: whenever it takes the focus (by the
// keys, its window shown or active again, a click) it selects its text, so
// that what the operator types replaces the value shown. A click still
// places the caret where it lands. It holds for a masked edit too, where Qt
// would put the caret on the first place of the mask.
#include <QLineEdit>

class TWholeTextEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// Gives the edit the keyboard with its whole text selected, as after a
// refusal of its value: also where the window gets no focus event for it
// (the edit had the keyboard already, or a box closed over a window that
// is not activated again).
void FocusWhole(QLineEdit *edit);
