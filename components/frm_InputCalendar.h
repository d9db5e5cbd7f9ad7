#pragma once
// Date picker of the bill entry windows, the opening-stock window and the
// bill search-condition dialog.
#include "gui_CalendarPicker.h"

class TfrmInputCalendar : public TCalendarPicker
{
    Q_OBJECT
public:
    TfrmInputCalendar(QWidget *owner, QLineEdit *target, bool longFormat);
};
