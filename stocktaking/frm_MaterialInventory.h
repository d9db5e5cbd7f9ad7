#pragma once
// "盘点表录入": the stocktaking sheet entry window. The shared entry window
// over a sheet, with prices proposed from the snapshot once material,
// position and batch are known, and Space cycling a line's unit by its ratios.
#include "gui_BillEntryWindow.h"

class TInventoryEntry;

class TfrmMaterialInventory : public TBillEntryWindow
{
    Q_OBJECT
public:
    explicit TfrmMaterialInventory(QWidget *parent = nullptr);

    TInventoryEntry &Sheet();

protected:
    bool CellKey(QKeyEvent *key) override;
    void CellChosen(TEntryCell cell, int row) override;
    std::optional<QString> AskEditBillNo() override;
};
