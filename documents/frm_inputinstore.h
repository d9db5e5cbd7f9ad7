#pragma once
// "入库单录入": the stock-in bill entry window. Everything but its kit
// dialog is the shared entry window over a stock-in entry.
#include "gui_BillEntryWindow.h"

class TInStoreEntry;

class Tfrminputstore : public TBillEntryWindow
{
    Q_OBJECT
public:
    explicit Tfrminputstore(QWidget *parent = nullptr);

    TInStoreEntry &InStore();

protected:
    void RunKit() override;
};
