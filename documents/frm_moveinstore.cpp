#include "frm_moveinstore.h"

#include "cls_MoveEntry.h"
#include "gui_PaperBill.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QGridLayout>
#include <QLineEdit>

Tfrmmoveinstore::Tfrmmoveinstore(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TMoveEntry>(), QStringLiteral("Tfrmmoveinstore"),
                       QStringLiteral("移库单录入"), parent)
{
    SetCaptions(QStringLiteral("合                          计"), QStringLiteral("备        注"));
    // Without positions the two store edits have their header lines to
    // themselves: as wide as the grid less their captions.
    if (!g_bPositionManagement)
        for (int field : {TMoveEntry::fldOutStore, TMoveEntry::fldInStore})
            WidenStoreEdit(FieldEdit(field));
    // The transfer bill's own keys: Ctrl+N for a new bill, Ctrl+X to close
    // (Esc closes too, as in the other bill windows).
    GiveCommandKey(QStringLiteral("btnNew"), {QKeySequence(QStringLiteral("Ctrl+N"))});
    GiveCommandKey(QStringLiteral("btnClose"),
                   {QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(Qt::Key_Escape)});
}

TMoveEntry &Tfrmmoveinstore::Move()
{
    return static_cast<TMoveEntry &>(Entry());
}

void Tfrmmoveinstore::WidenStoreEdit(QLineEdit *edit)
{
    auto *paper = qobject_cast<TPaperBill *>(edit->parentWidget());
    if (!paper)
        return;
    QGridLayout *fields = paper->Fields();
    int row = 0, col = 0, rows = 0, cols = 0;
    fields->getItemPosition(fields->indexOf(edit), &row, &col, &rows, &cols);
    fields->removeWidget(edit);
    fields->addWidget(edit, row, col, 1, -1, Qt::AlignLeft);
    edit->setFixedWidth(sgdinput->width() - 78);
}
