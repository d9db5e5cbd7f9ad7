/*
 * Carries profit/loss bills through the generic bill routines under ProfitLossKind(). A save first
 * turns its records into rows with the InDecreaseColumns() binding; the save and the deletion pass
 * empty rules, so they ask for no step of their own. The remaining functions turn step numbers and
 * type codes into texts.
 */
#include "fun_indecrease.h"

const TBillBinding<TsyStoreRecord> &InDecreaseColumns()
{
    using R = TsyStoreRecord;
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const TBillBinding<R> binding{
        {"f_syrq", &R::BillDate},    {"f_clbm", &R::MaterialCode},
        {"f_sylx", &R::TypeCode},    {"f_djh", &R::BillNo},
        {"f_ckbm", &R::StoreCode},   {"f_cwbm", &R::PositionCode},
        {"f_jldw", &R::Unit},        {"f_pc", &R::BatchNo},
        {"f_bzsl", &R::StandardQty}, {"f_sl", &R::Qty},
        {"f_dj", &R::UnitPrice},     {"f_je", &R::Amount},
        {"f_bz", &R::Remark},        {"f_zdrbm", &R::MakerCode},
        {"f_scbz", &R::DeleteFlag},
    };
    return binding;
}

QString TsyStoreRecord::Direction() const
{
    return IsGain() ? QStringLiteral("溢余") : QStringLiteral("损耗");
}

TsyStoreClass::TsyStoreClass() : TBillClass(ProfitLossKind()) {}

int SaveInDecreaseBill(const TsyStoreRecords &lines, bool edit, const QString &editBillNo,
                       const TBillRows *loaded)
{
    return SaveBill(ProfitLossKind(), BillRows(InDecreaseColumns(), lines), edit, editBillNo, {},
                    nullptr, loaded);
}

bool ReverseInDecreaseBill(const QString &period, const QString &billNo)
{
    return ReverseBill(ProfitLossKind(), period, billNo);
}

bool DeleteInDecreaseBill(const QString &period, const QString &billNo, const TBillRows *shown)
{
    return DeleteBill(ProfitLossKind(), period, billNo, {}, shown);
}

QString InDecreaseSaveMessage(int step)
{
    return ProfitLossKind().StepMessage(step);
}

QStringList InDecreaseTypeList()
{
    // The place in the list is the code that InDecreaseTypeName reads back: "加工损溢" at index 2 is
    // its case 2. Reordering the list would change what stored codes mean.
    return {QStringLiteral("盘点损溢"), QStringLiteral("进货损溢"), QStringLiteral("加工损溢"),
            QStringLiteral("其它损溢")};
}

QString InDecreaseTypeName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("盘点损溢");
    case 1: return QStringLiteral("进货损溢");
    case 2: return QStringLiteral("加工损溢");
    case 3: return QStringLiteral("其他损溢");
    case 9: return QStringLiteral("自动转损溢");
    // A code without a text gives an empty string, not an error.
    default: return QString();
    }
}
