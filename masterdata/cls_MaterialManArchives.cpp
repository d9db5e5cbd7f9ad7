/*
 * Maps the keeper's columns to the texts held in Info.
 */
#include "cls_MaterialManArchives.h"

TRecordFields TMaterialMan::Fields()
{
    return {
        {QStringLiteral("f_clybm"), &Info.f_clybm},
        {QStringLiteral("f_clymc"), &Info.f_clymc},
        {QStringLiteral("f_bmbm"), &Info.f_bmbm},
    };
}
