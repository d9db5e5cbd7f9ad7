// The descriptions of the six bill kinds. A new kind is a description here,
// a binding of its record's fields (beside the record), its own rules (if
// any) and its window.
#include "cls_BillKind.h"

namespace {
const std::vector<TStockTotals> kAllTotals(std::begin(kStockTotalsOrder),
                                           std::end(kStockTotalsOrder));
} // namespace

const TBillKind &InStoreKind()
{
    static const TBillKind kind{
        .name = QStringLiteral("入库单"),
        .lineTable = QStringLiteral("clrk"),
        .dateColumn = QStringLiteral("f_rkrq"),
        .storeColumn = QStringLiteral("f_ckbm"),
        .firstLineNo = 0,
        .totals = kAllTotals,
        // The latest stock-in describes its batch.
        .passes = {{.pair = QStringLiteral("rk"), .batchDateColumn = QStringLiteral("f_rkrq")}},
        // Steps 5 and 6 are the payables of the stock-in's own rules.
        .messages = {{0, QStringLiteral("保存到货物入库表时出错")},
                     {5, QStringLiteral("保存到应付日合计表时出错")},
                     {6, QStringLiteral("保存到应付月合计表出错")}},
    };
    return kind;
}

const TBillKind &OutStoreKind()
{
    static const TBillKind kind{
        .name = QStringLiteral("出库单"),
        .lineTable = QStringLiteral("clck"),
        .dateColumn = QStringLiteral("f_ckrq"),
        .storeColumn = QStringLiteral("f_ckbm"),
        .firstLineNo = 0,
        .totals = kAllTotals,
        .passes = {{.pair = QStringLiteral("ck"), .amountColumn = QStringLiteral("f_cb")}},
        .messages = {{0, QStringLiteral("保存到货物出库表时出错")}},
    };
    return kind;
}

const TBillKind &MoveKind()
{
    // Each line moves in to one store room and position and out of another.
    static const TBillKind kind{
        .name = QStringLiteral("移位单"),
        .lineTable = QStringLiteral("clyk"),
        .dateColumn = QStringLiteral("f_ykrq"),
        .storeColumn = QStringLiteral("f_ycck"),
        .firstLineNo = 0,
        .totals = kAllTotals,
        .passes = {{.pair = QStringLiteral("yr"),
                    .storeColumn = QStringLiteral("f_yrck"),
                    .positionColumn = QStringLiteral("f_yrcw")},
                   {.pair = QStringLiteral("yc"),
                    .storeColumn = QStringLiteral("f_ycck"),
                    .positionColumn = QStringLiteral("f_yccw")}},
        .messages = {{0, QStringLiteral("保存到货物移库表时出错")}},
    };
    return kind;
}

const TBillKind &ProfitLossKind()
{
    // Gains and losses are stored signed; a loss's quantity is posted as a
    // positive movement, and each amount with the sign it has against the
    // line's direction (an automatic line may gain units and lose value).
    static const TBillKind kind{
        .name = QStringLiteral("损溢单"),
        .lineTable = QStringLiteral("clsy"),
        .dateColumn = QStringLiteral("f_syrq"),
        .storeColumn = QStringLiteral("f_ckbm"),
        .firstLineNo = 0,
        .totals = kAllTotals,
        .passes = {{.pair = QStringLiteral("sy"), .sign = TKindPass::Gains},
                   {.pair = QStringLiteral("sh"), .sign = TKindPass::Losses}},
        .messages = {{0, QStringLiteral("保存到货物损溢表时出错")}},
    };
    return kind;
}

const TBillKind &OpeningStockKind()
{
    // The opening balance of the current period: the period totals only, the
    // batch totals (first) with batch accounting; a deleted bill is removed.
    static const TBillKind kind{
        .name = QStringLiteral("期初库存"),
        .lineTable = QStringLiteral("clkccsh"),
        .dateColumn = QStringLiteral("f_cshrq"),
        .storeColumn = QStringLiteral("f_ckbm"),
        .firstLineNo = 1,
        .totals = {TStockTotals::PeriodBatch, TStockTotals::Period},
        .batchTablesNeedBatchAccounting = true,
        .passes = {{.pair = QStringLiteral("qc"),
                    .qtyColumn = QStringLiteral("f_sl"),
                    .batchDateColumn = QStringLiteral("f_rkrq")}},
        .messages = {{0, QStringLiteral("数据写库错误")},
                     {1, QStringLiteral("数据写库错误")},
                     {2, QStringLiteral("数据写库错误")}},
        .keepsDeletedLines = false,
    };
    return kind;
}

const TBillKind &StocktakingKind()
{
    // A counted sheet posts nothing; the comparison reads it later.
    static const TBillKind kind{
        .name = QStringLiteral("盘点表"),
        .lineTable = QStringLiteral("clpd"),
        .dateColumn = QStringLiteral("f_pdrq"),
        .storeColumn = QStringLiteral("f_ckbm"),
        .firstLineNo = 1,
        .totals = {},
        .passes = {},
        .messages = {},
    };
    return kind;
}
