/*
 * Supplies the shared bill entry window with a profit/loss entry; InDecrease() can cast Entry()
 * back because the constructor passes in exactly that type.
 */
#include "frm_indecreaseinstore.h"

#include "cls_InDecreaseEntry.h"

Tfrmindecreaseinstore::Tfrmindecreaseinstore(QWidget *parent)
    : TBillEntryWindow(std::make_unique<TInDecreaseEntry>(), QStringLiteral("Tfrmindecreaseinstore"),
                       QStringLiteral("损溢单录入"), parent)
{
    SetCaptions(QStringLiteral("合                          计"), QStringLiteral("备        注"));
}

TInDecreaseEntry &Tfrmindecreaseinstore::InDecrease()
{
    return static_cast<TInDecreaseEntry &>(Entry());
}
