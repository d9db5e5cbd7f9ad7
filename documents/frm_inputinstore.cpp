#include "frm_inputinstore.h"

#include "cls_InStoreEntry.h"

Tfrminputstore::Tfrminputstore(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TInStoreEntry>(), QStringLiteral("Tfrminputstore"),
                       QStringLiteral("入库单录入"), parent)
{
}

TInStoreEntry &Tfrminputstore::InStore()
{
    return static_cast<TInStoreEntry &>(Entry());
}
