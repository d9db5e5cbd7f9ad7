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
