/*
 * Describes the profit/loss bill to the shared browser window. One static layout holds the texts,
 * header fields and grid columns, with small functions that take each shown value from a bill
 * line. The constructor pairs it with InDecreaseBrowserKind(), which brings the bill itself.
 */
#include "frm_indecreasesearch.h"

#include "cls_indecrease.h"
#include "fun_BillBrowsers.h"

namespace {

const TsyStoreRecord &Sy(const TBillLine &line)
{
    return RecordOf<TsyStoreRecord>(line);
}

const TBrowserLayout &InDecreaseLayout()
{
    // Column numbers count from zero: six text columns take 0 to 5, so quantity is 6, price 7 and
    // amount 8. A column put in before them shifts qtyColumn and amountColumn, and likewise the
    // leading 4 and 3 of batch and position.
    static const TBrowserLayout layout{
        .windowClass = QStringLiteral("Tfrmindecreasesearch"),
        .caption = QStringLiteral("损溢单查询"),
        .title = QStringLiteral("货物损溢单"),
        .fields = {{QStringLiteral("仓库名称"), QStringLiteral("edtckmc"),
                    [](const TBillLine &l) { return l.StoreName; }},
                   {QStringLiteral("损溢类型"), QStringLiteral("edtsylx"),
                    [](const TBillLine &l) { return Sy(l).TypeName; }}},
        .columns = {TextColumn(QStringLiteral("货物名称"), 150, &TBillLine::MaterialName),
                    TextColumn(QStringLiteral("规格型号"), 70, &TBillLine::ModelAndSize),
                    TextColumn(QStringLiteral("计量单位"), 56, &TBillLine::Unit, Qt::AlignHCenter),
                    TextColumn(QStringLiteral("仓位"), 56, &TBillLine::PositionCode),
                    TextColumn(QStringLiteral("批次"), 64, &TBillLine::BatchNo),
                    TextColumn(
                        QStringLiteral("方式"), 44,
                        [](const TBillLine &l) { return Sy(l).Direction(); }, Qt::AlignHCenter),
                    QtyColumn(70), PriceColumn(70), AmountColumn(80)},
        .qtyColumn = 6,
        .amountColumn = 8,
        .batch = {4, 1, 0},
        .position = {3, 1, 0},
    };
    return layout;
}

} // namespace

Tfrmindecreasesearch::Tfrmindecreasesearch(const TWindowArgs &args, QWidget *parent)
    : TBillBrowserWindow(InDecreaseBrowserKind(), InDecreaseLayout(), args, parent)
{
}
