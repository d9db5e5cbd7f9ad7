#include "frm_inputinstore.h"

#include "cls_InStoreEntry.h"
#include "frm_InputSetPiece.h"
#include "gui_DialogRunner.h"

Tfrminputstore::Tfrminputstore(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TInStoreEntry>(), QStringLiteral("Tfrminputstore"),
                       QStringLiteral("入库单录入"), parent)
{
}

TInStoreEntry &Tfrminputstore::InStore()
{
    return static_cast<TInStoreEntry &>(Entry());
}

void Tfrminputstore::RunKit()
{
    // The data set and the dialog live for this one use of the command.
    const std::unique_ptr<TDataSet> kit = CreateReadOnlyDataSet();
    TfrmInputSetPiece dialog(*kit, this);
    if (ExecDialog(&dialog) != QDialog::Accepted || kit->IsEmpty())
        return;
    Entry().AddKitLines(*kit, dialog.KitQuantity());
    KitLinesAdded();
}
