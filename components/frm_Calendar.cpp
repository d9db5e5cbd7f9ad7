#include "frm_Calendar.h"

TfrmCalendar::TfrmCalendar(QWidget *owner, QLineEdit *target, bool longFormat)
    : TCalendarPicker(owner, target, longFormat)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setFixedSize(267, 153);
}
