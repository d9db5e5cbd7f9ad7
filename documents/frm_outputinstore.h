#pragma once
// "出库单录入": the stock-out bill entry window. The shared entry window over
// a stock-out entry, with the stock-out's kit dialog and its expiry notice.
#include "gui_BillEntryWindow.h"

class TOutStoreEntry;

class Tfrmoutputinstore : public TBillEntryWindow
{
    Q_OBJECT
public:
    explicit Tfrmoutputinstore(QWidget *parent = nullptr);

    TOutStoreEntry &OutStore();

protected:
    void RunKit() override;
    void CellEnter() override;
    void CellChosen(TEntryCell cell, int row) override;

private:
    void ShowExpiryNotice(int row);
};
