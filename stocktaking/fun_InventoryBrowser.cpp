/*
 * Describes the stocktaking sheet to the shared bill browser as a set of texts, functions and
 * switches, without browsing logic of its own. Printing and deletion go to the functions of
 * fun_Inventory.
 */
#include "fun_InventoryBrowser.h"

#include "fun_Inventory.h"

namespace {

TBrowserTexts InventoryTexts()
{
    const QString hint = QStringLiteral("提示");
    // Shared by the out-of-range and missing cases, so both show the same message.
    const TBrowserNotice notFound{
        QStringLiteral("此张单据在你所选定的日期范围内不存在\n\n如需查询，请重新选定日期或单据号"),
        QStringLiteral("信息"), Prompt::Icon::Information};
    // Designated initializers must keep the order in which the struct declares its members.
    return {
        .noneInPeriod = QStringLiteral("本期没有盘点表\n\n如需查询，请查询其他期"),
        .atFirst = QStringLiteral("已是最首号盘点表!"),
        .noPrior = QStringLiteral("已是最首号盘点表!"),
        .noNext = QStringLiteral("已是最末号盘点表!"),
        .noFirst = QStringLiteral("已是最首号盘点表!"),
        .noLast = QStringLiteral("已是最末号盘点表!"),
        .deleteQuestion = QStringLiteral("确认要删除第 %1 号盘点表吗?"),
        .closedPeriod = {QStringLiteral("此单据已结转，不能删除！"), QStringLiteral("警告"),
                         Prompt::Icon::Warning},
        // A sheet is deleted only by its maker or an operator bound to no
        // store room, as every other bill.
        .notMaker = {QStringLiteral("你无权对该单据删除"), hint, Prompt::Icon::Information},
        .deleteFailed = {QStringLiteral("删单时出现错误"), QStringLiteral("错误"), Prompt::Icon::Error},
        .outOfRange = notFound,
        .missing = notFound,
        .loadFailed = {QStringLiteral("取单据时错误或没有找到单据"), QStringLiteral("错误"),
                       Prompt::Icon::Error},
    };
}

} // namespace

const TBrowserKind &InventoryBrowserKind()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TBrowserKind kind{
        .bill = &StocktakingKind(),
        .newBill = []() -> std::unique_ptr<TBrowserBill> {
            // Each call makes a new bill owned by the caller. It is given InventoryLoad()
            // directly, not LoadInventory, so that function's filter on checked lines and makers
            // does not apply here.
            return std::make_unique<TKindBrowserBill<TInventoryClass, TInventoryRecord>>(
                InventoryLoad(),
                [](const TInventoryRecords &lines, const QString &) {
                    return InventoryPrintGrids(lines);
                },
                &TakeStoredUnit);
        },
        .rightName = QStringLiteral("盘点表查询"),
        .texts = InventoryTexts(),
        .deleteBill = &DeleteInventory,
        .rangeFromLiveBills = true,
        .failedFindKeepsPlace = true,
    };
    return kind;
}
