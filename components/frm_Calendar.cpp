/*
 * Builds on TCalendarPicker, adding just an object name and a size.
 */
#include "frm_Calendar.h"

TfrmCalendar::TfrmCalendar(QWidget *owner, QLineEdit *target, bool longFormat)
    : TCalendarPicker(owner, target, longFormat)
{
    setObjectName(QStringLiteral("frmCalendar"));
    SetClientSize(267, 153);
}
