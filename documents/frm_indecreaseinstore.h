#pragma once
// "损溢单录入": the profit/loss bill entry window. The shared entry window
// over a profit/loss entry; the kind's fields, rules and texts are the entry's.
#include "gui_BillEntryWindow.h"

class TInDecreaseEntry;

class Tfrmindecreaseinstore : public TBillEntryWindow
{
    Q_OBJECT
public:
    explicit Tfrmindecreaseinstore(QWidget *parent = nullptr);

    TInDecreaseEntry &InDecrease();
};
