/*
 * Describes the stock-in bill to the shared browser window. The static layout lists header fields
 * and grid columns; values common to bill lines are read from TBillLine directly, those peculiar
 * to stock-in through In(). The constructor joins the layout with InStoreBrowserKind(), which
 * loads and deletes the bills.
 */
#include "frm_inputbillsearch.h"

#include "cls_instore.h"
#include "fun_BillBrowsers.h"

namespace {

const TInStoreRecord &In(const TBillLine &line)
{
    return RecordOf<TInStoreRecord>(line);
}

const TBrowserLayout &InputLayout()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. The numbers below the columns are zero-based positions in that list: three text
    // columns come first, so quantity is 3, price 4 and amount 5, followed by position at 6 and
    // batch at 7. Reordering the columns means changing these numbers with them.
    static const TBrowserLayout layout{
        .windowClass = QStringLiteral("Tfrminstorebillsearch"),
        .caption = QStringLiteral("入库单查询"),
        .title = QStringLiteral("货物入库单"),
        .fields = {{QStringLiteral("部门："), QStringLiteral("edtbm"),
                    [](const TBillLine &l) { return In(l).DepartmentName; }},
                   {QStringLiteral("仓库名称"), QStringLiteral("edtckmc"),
                    [](const TBillLine &l) { return l.StoreName; }},
                   {QStringLiteral("业务员"), QStringLiteral("edtywy"),
                    [](const TBillLine &l) { return In(l).KeeperName; }},
                   {QStringLiteral("供应商"), QStringLiteral("edtgys"),
                    [](const TBillLine &l) { return In(l).SupplierName; }},
                   {QStringLiteral("入库类型"), QStringLiteral("edtrklx"),
                    [](const TBillLine &l) { return In(l).InTypeName; }}},
        .columns = {TextColumn(QStringLiteral("货物名称"), 164, &TBillLine::MaterialName),
                    TextColumn(QStringLiteral("规格型号"), 56, &TBillLine::ModelAndSize),
                    TextColumn(QStringLiteral("计量单位"), 50, &TBillLine::Unit, Qt::AlignHCenter),
                    QtyColumn(66), PriceColumn(70), AmountColumn(75),
                    TextColumn(QStringLiteral("仓位"), 52, &TBillLine::PositionCode),
                    TextColumn(QStringLiteral("批次"), 56, &TBillLine::BatchNo),
                    TextColumn(QStringLiteral("生产日期"), 64,
                               [](const TBillLine &l) {
                                   // Production date and shelf life pass through helpers that give
                                   // the text to show, instead of the record's raw value.
                                   return ShownProductionDate(In(l).ProductionDate);
                               }),
                    TextColumn(QStringLiteral("保质期"), 69,
                               [](const TBillLine &l) { return ShownShelfLife(In(l).ShelfLife); })},
        .qtyColumn = 3,
        .amountColumn = 5,
        .batch = {7, 8, 9},
        .position = {6, 8, 8},
    };
    return layout;
}

} // namespace

Tfrminstorebillsearch::Tfrminstorebillsearch(const TWindowArgs &args, QWidget *parent)
    : TBillBrowserWindow(InStoreBrowserKind(), InputLayout(), args, parent)
{
}
