#include "cls_GoodsSupplierArchives.h"

TRecordFields TGoodsSupplier::Fields()
{
    return {
        {QStringLiteral("f_gysbm"), &Info.f_gysbm},
        {QStringLiteral("f_gysmc"), &Info.f_gysmc},
        {QStringLiteral("f_zjf"), &Info.f_zjf},
        {QStringLiteral("f_gyslb"), &Info.f_gyslb},
        {QStringLiteral("f_zczj"), &Info.f_zczj},
        {QStringLiteral("f_zxcl"), &Info.f_zxcl},
        {QStringLiteral("f_yzbm"), &Info.f_yzbm},
        {QStringLiteral("f_dz"), &Info.f_dz},
        {QStringLiteral("f_dh"), &Info.f_dh},
        {QStringLiteral("f_cz"), &Info.f_cz},
        {QStringLiteral("f_http"), &Info.f_http},
        {QStringLiteral("f_email"), &Info.f_email},
        {QStringLiteral("f_khh"), &Info.f_khh},
        {QStringLiteral("f_zh"), &Info.f_zh},
        {QStringLiteral("f_sh"), &Info.f_sh},
        {QStringLiteral("f_fr"), &Info.f_fr},
        {QStringLiteral("f_lxr"), &Info.f_lxr},
        {QStringLiteral("f_snw"), &Info.f_snw},
        {QStringLiteral("f_gyslx"), &Info.f_gyslx},
        {QStringLiteral("f_jb"), &Info.f_jb},
        {QStringLiteral("f_mj"), &Info.f_mj},
    };
}

const TCodeTreeKind &TGoodsSupplier::Kind() const
{
    static const TCodeTreeKind kind{QStringLiteral("GYSJB"), QStringLiteral("f_gysbm"),
                                    QStringLiteral("f_gysmc"), false};
    return kind;
}
