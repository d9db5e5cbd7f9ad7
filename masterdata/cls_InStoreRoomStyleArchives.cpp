/*
 * Maps the stock-in type's columns to the texts held in Info.
 */
#include "cls_InStoreRoomStyleArchives.h"

TRecordFields TInStoreRoomStyle::Fields()
{
    return {
        {QStringLiteral("f_rklxbm"), &Info.f_rklxbm},
        {QStringLiteral("f_rklxmc"), &Info.f_rklxmc},
        {QStringLiteral("f_bz"), &Info.f_bz},
    };
}
