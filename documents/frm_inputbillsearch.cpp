#include "frm_inputbillsearch.h"

#include "fun_BillBrowsers.h"
#include "fun_Public.h"

namespace {

std::function<QString(const TBillRow &)> Column(const char *column)
{
    const QString c = QLatin1String(column);
    return [c](const TBillRow &r) { return LineText(r, c); };
}

std::function<QString(const TBillRow &)> Figure(const char *column, int kind)
{
    const QString c = QLatin1String(column);
    return [c, kind](const TBillRow &r) { return LineFigure(r, c, kind); };
}

const TBrowserLayout &Layout()
{
    static const TBrowserLayout layout{
        .windowClass = QStringLiteral("Tfrminstorebillsearch"),
        .caption = QStringLiteral("入库单查询"),
        .title = QStringLiteral("货物入库单"),
        .fields = {{QStringLiteral("部门："), QStringLiteral("edtbm"), Column("f_bmmc")},
                   {QStringLiteral("仓库名称"), QStringLiteral("edtckmc"), Column("f_ckmc")},
                   {QStringLiteral("业务员"), QStringLiteral("edtywy"), Column("f_clymc")},
                   {QStringLiteral("供应商"), QStringLiteral("edtgys"), Column("f_gysmc")},
                   {QStringLiteral("入库类型"), QStringLiteral("edtrklx"), Column("f_rklxmc")}},
        .columns = {{QStringLiteral("货物名称"), 164, Qt::AlignLeft, Column("f_clmc")},
                    {QStringLiteral("规格型号"), 56, Qt::AlignLeft, Column("f_ggxh")},
                    {QStringLiteral("计量单位"), 50, Qt::AlignHCenter, Column("f_jldw")},
                    {QStringLiteral("数量"), 66, Qt::AlignRight, Figure("f_sl", pkQuantity)},
                    {QStringLiteral("单价"), 70, Qt::AlignRight, Figure("f_dj", pkPrice)},
                    {QStringLiteral("金额"), 75, Qt::AlignRight, Figure("f_je", pkAmount)},
                    {QStringLiteral("仓位"), 52, Qt::AlignLeft, Column("f_cwbm")},
                    {QStringLiteral("批次"), 56, Qt::AlignLeft, Column("f_pc")},
                    {QStringLiteral("生产日期"), 64, Qt::AlignLeft,
                     [](const TBillRow &r) { return LineProductionDate(r, QStringLiteral("f_scrq")); }},
                    {QStringLiteral("保质期"), 69, Qt::AlignLeft,
                     [](const TBillRow &r) { return LineShelfLife(r, QStringLiteral("f_bzq")); }}},
        .qtyColumn = 3,
        .amountColumn = 5,
        .batch = {7, 8, 9},
        .position = {6, 8, 8},
    };
    return layout;
}

} // namespace

Tfrminstorebillsearch::Tfrminstorebillsearch(const TWindowArgs &args, QWidget *parent)
    : TBillBrowserWindow(InStoreBrowserKind(), Layout(), args, parent)
{
}
