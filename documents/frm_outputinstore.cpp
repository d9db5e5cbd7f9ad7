/*
 * Runs the shared entry window over a stock-out entry and adds two things: lines taken from a kit,
 * and a notice about expiry. The notice text comes from the entry; CellEnter and CellChosen decide
 * when it is asked for.
 */
#include "frm_outputinstore.h"

#include "cls_OutStoreEntry.h"
#include "frm_SelectSettPiece.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QLineEdit>

Tfrmoutputinstore::Tfrmoutputinstore(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TOutStoreEntry>(), QStringLiteral("Tfrmoutputinstore"),
                       QStringLiteral("出库单录入"), parent)
{
    SetCaptions(QStringLiteral("合                           计"), QStringLiteral("备          注"));
}

TOutStoreEntry &Tfrmoutputinstore::OutStore()
{
    return static_cast<TOutStoreEntry &>(Entry());
}

void Tfrmoutputinstore::RunKit()
{
    // The store room must be known before kit lines are taken, so the dialog does not open without
    // one.
    if (Entry().StoreCode().isEmpty()) {
        Prompt::Message(QStringLiteral("仓库不能为空，请先输入仓库名称!"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        return;
    }
    // Declared before the dialog that refers to it, so it is destroyed after the dialog.
    const std::unique_ptr<TDataSet> kit = CreateReadOnlyDataSet();
    TfrmSelectSetPiece dialog(*kit, this);
    if (ExecDialog(&dialog) != QDialog::Accepted || kit->IsEmpty())
        return;
    Entry().AddKitLines(*kit, dialog.KitQuantity());
    KitLinesAdded();
}

void Tfrmoutputinstore::CellEnter()
{
    // A batch typed or chosen is checked when the editor leaves it.
    if (CurrentCol() == TOutStoreEntry::colBatch
        && !Entry().Cell(CurrentCol(), CurrentRow()).isEmpty())
        ShowExpiryNotice(CurrentRow());
    TBillEntryWindow::CellEnter();
}

// With both kinds of accounting off, choosing the material shows the notice; with positions only,
// choosing the position does. With batches on, neither does, and CellEnter checks the batch.
void Tfrmoutputinstore::CellChosen(TEntryCell cell, int row)
{
    // The notice follows the last of material, position and batch in use.
    if ((cell == ecMaterial && !g_bBatchAccounting && !g_bPositionManagement)
        || (cell == ecPosition && !g_bBatchAccounting))
        ShowExpiryNotice(row);
}

void Tfrmoutputinstore::ShowExpiryNotice(int row)
{
    const QString notice = OutStore().ExpiryNotice(row);
    if (!notice.isEmpty())
        Prompt::Message(notice, QStringLiteral("提示"), Prompt::Icon::Information);
}
