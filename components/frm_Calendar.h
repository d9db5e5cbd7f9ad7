#pragma once
// Date picker of the query, statistics and stocktaking condition windows,
// the operation-log query, the period list and the carry-over window.
#include "gui_CalendarPicker.h"

class TfrmCalendar : public TCalendarPicker
{
    Q_OBJECT
public:
    TfrmCalendar(QWidget *owner, QLineEdit *target, bool longFormat);
};
