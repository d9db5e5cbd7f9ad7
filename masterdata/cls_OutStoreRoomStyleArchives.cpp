/*
 * Maps the stock-out type's columns to the texts held in Info.
 */
#include "cls_OutStoreRoomStyleArchives.h"

TRecordFields TOutStoreRoomStyle::Fields()
{
    return {
        {QStringLiteral("f_cklxbm"), &Info.f_cklxbm},
        {QStringLiteral("f_cklxmc"), &Info.f_cklxmc},
        {QStringLiteral("f_bz"), &Info.f_bz},
    };
}
