/*
 * Lays out the supplier record by column, names its code tree, turns stored list indexes into text
 * and tests payables totals for business. Fields and Kind are called by the base class, while the
 * free functions read nothing from a TGoodsSupplier object.
 */
#include "cls_GoodsSupplierArchives.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"

#include <QSqlQuery>
#include <cmath>

TRecordFields TGoodsSupplier::Fields()
{
    // The pointers lead into this object's Info, so the list must not outlive the object.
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
    // Static, because the caller receives a reference that must stay valid after the call.
    static const TCodeTreeKind kind{QStringLiteral("GYSJB"), QStringLiteral("f_gysbm"),
                                    QStringLiteral("f_gysmc"), false};
    return kind;
}

QStringList SupplierProvinceItems()
{
    return {QStringLiteral("省内"), QStringLiteral("省外")};
}

QStringList SupplierTypeItems()
{
    return {QStringLiteral("厂商"), QStringLiteral("中间商"), QStringLiteral("进口"),
            QStringLiteral("其他")};
}

QString SupplierTypeText(const QString &stored)
{
    bool isIndex = false;
    const int index = stored.toInt(&isIndex);
    // Text that is no integer, the empty text included, comes back unchanged. "1" gives "中间商",
    // while "-1" or "9" falls outside the list and gives an empty text.
    if (!isIndex)
        return stored;
    const QStringList items = SupplierTypeItems();
    return index >= 0 && index < items.size() ? items[index] : QString();
}

bool IsSupplierInUse(const QString &period, const QString &code)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT SUM(f_qcswje), SUM(f_qcjsje), SUM(f_rkje), "
                                         "SUM(f_fkje) FROM %1 WHERE f_gysbm = ?")
                              .arg(PeriodTable(period, QStringLiteral("yfyhj"))),
                          {code});
    // Sums without a matching row still give one row of NULLs, which count as 0 below.
    if (!q.next())
        return false;
    double total = 0;
    // Absolute values keep opposite sums from cancelling: 100 and -100 make 200, so the supplier
    // counts as in use.
    for (int i = 0; i < 4; ++i)
        total += std::fabs(FormatByPrecision(pkAmount, q.value(i).toDouble()).toDouble());
    return total >= 0.000001;
}
