/*
 * Joins the shared entry window to a stocktaking sheet, which the constructor creates and hands to
 * the base. Key presses and chosen cells are passed to the sheet, which changes the line; the row,
 * the totals and the current cell are then shown again from it.
 */
#include "frm_MaterialInventory.h"

#include "cls_InventoryEntry.h"
#include "frm_InventoryUpdateSel.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLineEdit>

TfrmMaterialInventory::TfrmMaterialInventory(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TInventoryEntry>(), QStringLiteral("TfrmMaterialInventory"),
                       QStringLiteral("盘点表录入"), parent)
{
    SetCaptions(QStringLiteral("合                    计"));
    SetButtonHint(QStringLiteral("btnEdit"), QStringLiteral("Ctrl+C"));
    SetButtonHint(QStringLiteral("btnPreview"), QStringLiteral("Ctrl+V"));
    SetButtonHint(QStringLiteral("btnClose"), QStringLiteral("ESC"));
}

TInventoryEntry &TfrmMaterialInventory::Sheet()
{
    // The cast holds because the constructor gives the base a TInventoryEntry.
    return static_cast<TInventoryEntry &>(Entry());
}

bool TfrmMaterialInventory::CellKey(QKeyEvent *key)
{
    // Returning true marks Space as handled in the unit column; other keys and columns go on to
    // the base window.
    if (key->key() == Qt::Key_Space && CurrentCol() == TInventoryEntry::colUnit) {
        Sheet().CycleSheetUnit(CurrentRow());
        ShowRow(CurrentRow());
        ShowTotals();
        SetCurrentCell(CurrentCol(), CurrentRow());
        return true;
    }
    return TBillEntryWindow::CellKey(key);
}

void TfrmMaterialInventory::CellChosen(TEntryCell cell, int row)
{
    // The price is proposed once the last of material, position and batch in
    // use is known.
    GuardSlot([&] {
        // With batches in use the batch triggers the price, with positions alone the position, and
        // with neither the material.
        if (cell == ecBatch)
            Sheet().ShowBatchInfo(row);
        if (cell == ecBatch || (cell == ecPosition && !g_bBatchAccounting) ||
            (cell == ecMaterial && !g_bBatchAccounting && !g_bPositionManagement))
            Sheet().ProposePrice(row);
    });
    ShowRow(row);
    ShowTotals();
    SetCurrentCell(CurrentCol(), CurrentRow());
}

std::optional<QString> TfrmMaterialInventory::AskEditBillNo()
{
    TfrmInventoryUpdateSel dialog(Sheet().BillNo(), this);
    ExecDialog(&dialog);
    // An empty number, whether cancelled or left blank, means that no sheet is to be loaded.
    if (dialog.BillNo().isEmpty())
        return std::nullopt;
    return dialog.BillNo();
}
