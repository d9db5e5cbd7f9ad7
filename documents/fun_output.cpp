/*
 * Binds stock-out records to their columns, passes the bills to the generic routines with the
 * stock check as their rule, and works out what a line costs. OutStoreLineCost relies on
 * OutStoreIsFullIssue to decide between the remaining amount and the unit cost, while
 * OutStoreUnitPrice only converts the unit cost to the entered unit.
 */
#include "fun_output.h"

#include "fun_Public.h"

const TBillBinding<ToutStoreRecord> &OutStoreColumns()
{
    using R = ToutStoreRecord;
    // The record's Amount is stored in f_cb, not in an f_je column as in the other bill kinds'
    // bindings.
    static const TBillBinding<R> binding{
        {"f_ckrq", &R::BillDate},
        {"f_bmbm", &R::DepartmentCode},
        {"f_clbm", &R::MaterialCode},
        {"f_cklxbm", &R::OutTypeCode},
        {"f_djh", &R::BillNo},
        {"f_ckbm", &R::StoreCode},
        {"f_cwbm", &R::PositionCode},
        {"f_jldw", &R::Unit},
        {"f_pc", &R::BatchNo},
        {"f_bzsl", &R::StandardQty},
        {"f_sl", &R::Qty},
        {"f_dj", &R::UnitPrice},
        {"f_cb", &R::Amount},
        {"f_bz", &R::Remark},
        {"f_zdrbm", &R::MakerCode},
        {"f_clybm", &R::KeeperCode},
        {"f_scbz", &R::DeleteFlag},
    };
    return binding;
}

ToutStoreClass::ToutStoreClass() : TBillClass(OutStoreKind()) {}

const TBillRules &OutStoreRules()
{
    static const TBillRules rules{.stockDraws = LineStockDraws};
    return rules;
}

bool ReverseOutStoreBill(const QString &period, const QString &billNo)
{
    return ReverseBill(OutStoreKind(), period, billNo, OutStoreRules());
}

int SaveOutStoreBill(const ToutStoreRecords &lines, bool edit, const QString &editBillNo,
                     int *refusedLine, const TBillRows *loaded)
{
    return SaveBill(OutStoreKind(), BillRows(OutStoreColumns(), lines), edit, editBillNo,
                    OutStoreRules(), refusedLine, loaded);
}

bool DeleteOutStoreBill(const QString &period, const QString &billNo, const TBillRows *shown)
{
    return DeleteBill(OutStoreKind(), period, billNo, OutStoreRules(), shown);
}

QString OutStoreSaveMessage(int step)
{
    return OutStoreKind().StepMessage(step);
}

bool OutStoreIsFullIssue(double standardQty, double stockQty)
{
    // Compared as the quantity is shown: the balance is kept to those decimals.
    return FormatByPrecision(pkQuantity, standardQty) == FormatByPrecision(pkQuantity, stockQty);
}

double OutStoreLineCost(double standardQty, double stockQty, double stockAmount, double unitCost)
{
    // With 3 units worth 10.00 at a unit cost of 3.33, issuing all 3 costs 10.00; the product,
    // 9.99, would leave 0.01 on an empty stock.
    if (OutStoreIsFullIssue(standardQty, stockQty))
        return FormatByPrecision(pkAmount, stockAmount).toDouble();
    return FormatByPrecision(pkAmount, unitCost * standardQty).toDouble();
}

double OutStoreUnitPrice(double unitCost, double standardQty, double qty)
{
    // At 2 per base unit, 24 base units entered as 2 boxes give 2 x 24 / 2 = 24 per box. A
    // quantity of 0 cannot be divided by and takes the base unit's cost.
    const double perEntered = qty != 0 ? unitCost * standardQty / qty : unitCost;
    return FormatByPrecision(pkPrice, perEntered).toDouble();
}
