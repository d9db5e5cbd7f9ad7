/*
 * Describes the transfer bill to the shared browser window. The outgoing store and position come
 * from the common bill line, the incoming ones from the transfer record through Move(). The
 * constructor hands this layout over together with MoveBrowserKind().
 */
#include "frm_movebillsearch.h"

#include "cls_move.h"
#include "fun_BillBrowsers.h"

namespace {

const TmoveStoreRecord &Move(const TBillLine &line)
{
    return RecordOf<TmoveStoreRecord>(line);
}

const TBrowserLayout &MoveLayout()
{
    // Both positions are header fields here, not grid columns, so the layout names a batch column
    // but leaves position at its default. Counted from zero, batch is column 3, quantity 4, price
    // 5 and amount 6; these must follow any change to the column list.
    static const TBrowserLayout layout{
        .windowClass = QStringLiteral("Tfrmmovebillsearch"),
        .caption = QStringLiteral("移库单查询"),
        .title = QStringLiteral("货物移库单"),
        .fields = {{QStringLiteral("移出仓库"), QStringLiteral("edtycck"),
                    [](const TBillLine &l) { return l.StoreName; }},
                   {QStringLiteral("移入仓库"), QStringLiteral("edtyrck"),
                    [](const TBillLine &l) { return Move(l).InStoreName; }},
                   {QStringLiteral("移出仓位"), QStringLiteral("edtyccw"),
                    [](const TBillLine &l) { return l.PositionCode; }, true},
                   {QStringLiteral("移入仓位"), QStringLiteral("edtyrcw"),
                    [](const TBillLine &l) { return Move(l).InPositionCode; }, true}},
        .columns = {TextColumn(QStringLiteral("货物名称"), 180, &TBillLine::MaterialName),
                    TextColumn(QStringLiteral("规格型号"), 90, &TBillLine::ModelAndSize),
                    TextColumn(QStringLiteral("计量单位"), 56, &TBillLine::Unit, Qt::AlignHCenter),
                    TextColumn(QStringLiteral("批次"), 70, &TBillLine::BatchNo), QtyColumn(70),
                    PriceColumn(70), AmountColumn(80)},
        .qtyColumn = 4,
        .amountColumn = 6,
        .batch = {3, 1, 0},
    };
    return layout;
}

} // namespace

Tfrmmovebillsearch::Tfrmmovebillsearch(const TWindowArgs &args, QWidget *parent)
    : TBillBrowserWindow(MoveBrowserKind(), MoveLayout(), args, parent)
{
}
