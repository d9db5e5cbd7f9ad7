/*
 * Describes to the shared browser window how a stocktaking sheet is shown: its heading field, ten
 * columns, the check mark and the button hints. The window class adds no behaviour of its own; its
 * constructor hands the sheet's browser kind and this layout to the base, whose lines then pass
 * through the getters given here. Fields found in the stocktaking record are reached through
 * Sheet.
 */
#include "frm_InventoryBillSearch.h"

#include "cls_Inventory.h"
#include "fun_InventoryBrowser.h"

namespace {

const TInventoryRecord &Sheet(const TBillLine &line)
{
    return RecordOf<TInventoryRecord>(line);
}

const TBrowserLayout &Layout()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // each window. The column numbers further down count from 0 in the order of .columns: 3 is the
    // position, 4 the batch, 5 and 6 production date and shelf life, 7 to 9 quantity, price and
    // amount. A column inserted or moved needs those numbers changed with it.
    static const TBrowserLayout layout{
        .windowClass = QStringLiteral("TfrmInventoryBillSearch"),
        .caption = QStringLiteral("盘点表查询"),
        .title = QStringLiteral("货物盘点表"),
        .fields = {{QStringLiteral("仓库名称"), QStringLiteral("edtlsdmc"),
                    [](const TBillLine &l) { return l.StoreName; }}},
        .columns = {TextColumn(QStringLiteral("货物名称"), 150, &TBillLine::MaterialName),
                    TextColumn(QStringLiteral("规格型号"), 70, &TBillLine::ModelAndSize),
                    TextColumn(QStringLiteral("单位"), 50, &TBillLine::BaseUnit, Qt::AlignHCenter),
                    TextColumn(QStringLiteral("仓位"), 56, &TBillLine::PositionCode),
                    TextColumn(QStringLiteral("批次"), 64, &TBillLine::BatchNo),
                    TextColumn(QStringLiteral("生产日期"), 70,
                               [](const TBillLine &l) {
                                   return ShownProductionDate(Sheet(l).ProductionDate);
                               }),
                    TextColumn(
                        QStringLiteral("保质期"), 50,
                        [](const TBillLine &l) { return ShownShelfLife(Sheet(l).ShelfLife); }),
                    QtyColumn(70), PriceColumn(70), AmountColumn(80)},
        .qtyColumn = 7,
        .amountColumn = 9,
        .batch = {4, 0, 0},
        .position = {3, 0, 0},
        .batchDetails = {5, 6},
        .fillColumns = {7, 8, 9},
        .check = TBrowserCheck{QStringLiteral("是否已经核对"), QStringLiteral("chkChecked"),
                               [](const TBillBrowser &b) {
                                   // One line with a nonzero Checked is enough to show the sheet
                                   // as checked; a sheet without lines shows as unchecked.
                                   for (int i = 0; i < b.Count(); ++i)
                                       if (Sheet(b.Line(i)).Checked != 0)
                                           return true;
                                   return false;
                               }},
        .hints = {{QStringLiteral("btnFront"), QStringLiteral("PageUp")},
                  {QStringLiteral("btnNext"), QStringLiteral("PageDown")},
                  {QStringLiteral("btnPreview"), QStringLiteral("Ctrl+V")},
                  {QStringLiteral("btnClose"), QStringLiteral("ESC")}},
    };
    return layout;
}

} // namespace

TfrmInventoryBillSearch::TfrmInventoryBillSearch(const TWindowArgs &args, QWidget *parent)
    : TBillBrowserWindow(InventoryBrowserKind(), Layout(), args, parent)
{
}
