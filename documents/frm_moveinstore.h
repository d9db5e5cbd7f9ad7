#pragma once
// "移库单录入": the transfer bill entry window. The shared entry window over
// a transfer entry; the kind's fields, rules and texts are the entry's.
#include "gui_BillEntryWindow.h"

class TMoveEntry;

class Tfrmmoveinstore : public TBillEntryWindow
{
    Q_OBJECT
public:
    explicit Tfrmmoveinstore(QWidget *parent = nullptr);

    TMoveEntry &Move();

private:
    void WidenStoreEdit(QLineEdit *edit);
};
