/*
 * Pairs each column of a store-room row with the Info member that holds its value.
 */
#include "cls_StoreRoomArchives.h"

TRecordFields TStoreRoom::Fields()
{
    return {
        {QStringLiteral("f_ckbm"), &Info.f_ckbm},
        {QStringLiteral("f_ckmc"), &Info.f_ckmc},
        {QStringLiteral("f_fzr"), &Info.f_fzr},
        {QStringLiteral("f_dh"), &Info.f_dh},
        {QStringLiteral("f_ip"), &Info.f_ip},
    };
}
