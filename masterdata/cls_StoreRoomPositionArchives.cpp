/*
 * Pairs each column of a store-room position row with its Info member.
 */
#include "cls_StoreRoomPositionArchives.h"

TRecordFields TStoreRoomPosition::Fields()
{
    return {
        {QStringLiteral("f_ckbm"), &Info.f_ckbm},
        {QStringLiteral("f_cwbm"), &Info.f_cwbm},
        {QStringLiteral("f_bz"), &Info.f_bz},
    };
}
