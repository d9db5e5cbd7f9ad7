/*
 * Shows stock-out bills in the shared bill browser: the constructor hands OutStoreBrowserKind and
 * one fixed layout to TBillBrowserWindow and adds nothing of its own. The header fields read their
 * text from a bill line, going through Out for what the stock-out record holds.
 */
#include "frm_OutputBillSearch.h"

#include "cls_output.h"
#include "fun_BillBrowsers.h"

namespace {

// The line must belong to a stock-out bill, because its record is read as a ToutStoreRecord.
const ToutStoreRecord &Out(const TBillLine &line)
{
    return RecordOf<ToutStoreRecord>(line);
}

const TBrowserLayout &Layout()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The column numbers below count from 0 in the order of .columns: 3 position, 4 batch,
    // 5 quantity, 7 amount.
    static const TBrowserLayout layout{
        .windowClass = QStringLiteral("Tfrmoutputbillsearch"),
        .caption = QStringLiteral("出库单查询"),
        .title = QStringLiteral("货物出库单"),
        .fields = {{QStringLiteral("提货部门"), QStringLiteral("edtbm"),
                    [](const TBillLine &l) { return Out(l).DepartmentName; }},
                   {QStringLiteral("仓库名称"), QStringLiteral("edtckmc"),
                    [](const TBillLine &l) { return l.StoreName; }},
                   {QStringLiteral("业务员"), QStringLiteral("edtywy"),
                    [](const TBillLine &l) { return Out(l).KeeperName; }},
                   {QStringLiteral("出库类型"), QStringLiteral("edtcklx"),
                    [](const TBillLine &l) { return Out(l).OutTypeName; }}},
        .columns = {TextColumn(QStringLiteral("货物名称"), 164, &TBillLine::MaterialName),
                    TextColumn(QStringLiteral("规格型号"), 76, &TBillLine::ModelAndSize),
                    TextColumn(QStringLiteral("计量单位"), 56, &TBillLine::Unit, Qt::AlignHCenter),
                    TextColumn(QStringLiteral("仓位"), 56, &TBillLine::PositionCode),
                    TextColumn(QStringLiteral("批次"), 64, &TBillLine::BatchNo), QtyColumn(70),
                    PriceColumn(70), AmountColumn(80)},
        .qtyColumn = 5,
        .amountColumn = 7,
        // A hidden column's width goes to the model-and-size and name columns.
        .batch = {4, 1, 0},
        .position = {3, 1, 0},
    };
    return layout;
}

} // namespace

Tfrmoutputbillsearch::Tfrmoutputbillsearch(const TWindowArgs &args, QWidget *parent)
    : TBillBrowserWindow(OutStoreBrowserKind(), Layout(), args, parent)
{
}
