#include "frm_moveinstore.h"

#include "cls_MoveEntry.h"

Tfrmmoveinstore::Tfrmmoveinstore(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TMoveEntry>(), QStringLiteral("Tfrmmoveinstore"),
                       QStringLiteral("移库单录入"), parent)
{
}

TMoveEntry &Tfrmmoveinstore::Move()
{
    return static_cast<TMoveEntry &>(Entry());
}
