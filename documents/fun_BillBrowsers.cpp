/*
 * Defines the four kinds of bill browser as static descriptions, each built on first use and
 * shared from then on. A kind ties together the bill, a factory that loads it for showing, its
 * texts, the name of its right and its delete function. ShownBill makes the factories, so the
 * kinds differ only in the functions they pass to it.
 */
#include "fun_BillBrowsers.h"

#include "cls_indecrease.h"
#include "cls_instore.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_indecrease.h"
#include "fun_instore.h"
#include "fun_move.h"
#include "fun_output.h"

namespace {

// Callers name only TClass: TRecord is deduced from the load function. The other two parameters
// are nested types that take no part in deduction, which is why plain lambdas and function
// addresses convert to them.
template <class TClass, class TRecord>
std::function<std::unique_ptr<TBrowserBill>()>
ShownBill(const TBillLoad<TRecord> &(*load)(),
          typename TKindBrowserBill<TClass, TRecord>::TGrids grids,
          typename TKindBrowserBill<TClass, TRecord>::TAfterLoad afterLoad = nullptr)
{
    // Captures by copy, since the factory outlives this call. load() runs each time the factory is
    // called, not when the kind is built.
    return [=]() -> std::unique_ptr<TBrowserBill> {
        return std::make_unique<TKindBrowserBill<TClass, TRecord>>(load(), grids, afterLoad);
    };
}

} // namespace

const TBrowserKind &InStoreBrowserKind()
{
    // InStorePrintGrids needs only the lines, so the lambda drops the string that the grids
    // signature also passes. OutStorePrintGrids below fits the signature and is given directly.
    static const TBrowserKind kind{
        .bill = &InStoreKind(),
        .newBill = ShownBill<TInStoreClass>(
            &InStoreLoad,
            [](const TInStoreRecords &lines, const QString &) { return InStorePrintGrids(lines); }),
        .rightName = QStringLiteral("入库单查询"),
        .texts = StandardBrowserTexts(QStringLiteral("入库单")),
        .deleteBill = &DeleteInStoreBill,
    };
    return kind;
}

const TBrowserKind &OutStoreBrowserKind()
{
    static const TBrowserKind kind{
        .bill = &OutStoreKind(),
        .newBill = ShownBill<ToutStoreClass>(&OutStoreLoad, &OutStorePrintGrids),
        .rightName = QStringLiteral("出库单查询"),
        .texts = StandardBrowserTexts(QStringLiteral("出库单")),
        .deleteBill = &DeleteOutStoreBill,
    };
    return kind;
}

const TBrowserKind &MoveBrowserKind()
{
    static const TBrowserKind kind{
        .bill = &MoveKind(),
        .newBill = ShownBill<TmoveStoreClass>(
            &MoveLoad,
            [](const TmoveStoreRecords &lines, const QString &) { return MovePrintGrids(lines); }),
        .rightName = QStringLiteral("移库单查询"),
        .texts = StandardBrowserTexts(QStringLiteral("移库单")),
        .deleteBill = &DeleteMoveBill,
    };
    return kind;
}

const TBrowserKind &InDecreaseBrowserKind()
{
    // The one kind with a step after loading: it fills a line's TypeName from its TypeCode, and
    // the browser's "损溢类型" field shows that name.
    static const TBrowserKind kind{
        .bill = &ProfitLossKind(),
        .newBill = ShownBill<TsyStoreClass>(
            &ProfitLossLoad,
            [](const TsyStoreRecords &lines, const QString &) {
                return InDecreasePrintGrids(lines);
            },
            [](TsyStoreRecord &line) { line.TypeName = InDecreaseTypeName(line.TypeCode); }),
        .rightName = QStringLiteral("损溢单查询"),
        .texts = StandardBrowserTexts(QStringLiteral("损溢单")),
        .deleteBill = &DeleteInDecreaseBill,
        .absoluteFigures = true,
    };
    return kind;
}
