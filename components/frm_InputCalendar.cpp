/*
 * Gives the shared calendar picker its object name, a 12-pixel font with a fallback family, and
 * its client size.
 */
#include "frm_InputCalendar.h"

#include <QFont>

TfrmInputCalendar::TfrmInputCalendar(QWidget *owner, QLineEdit *target, bool longFormat)
    : TCalendarPicker(owner, target, longFormat)
{
    setObjectName(QStringLiteral("frmInputCalendar"));
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);
    SetClientSize(267, 143);
}
