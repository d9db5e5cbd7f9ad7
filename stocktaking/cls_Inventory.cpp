/*
 * Maps the fields of a stocktaking line to their columns and describes how a saved sheet is read,
 * as two static tables that the shared bill code works from.
 */
#include "cls_Inventory.h"

const TBillBinding<TInventoryRecord> &InventoryColumns()
{
    using R = TInventoryRecord;
    static const TBillBinding<R> binding{
        {"f_pdrq", &R::BillDate},     {"f_lrrq", &R::EntryDate},    {"f_ckbm", &R::StoreCode},
        {"f_cwbm", &R::PositionCode}, {"f_clbm", &R::MaterialCode}, {"f_djh", &R::BillNo},
        {"f_zdrbm", &R::MakerCode},   {"f_pc", &R::BatchNo},        {"f_sl", &R::StandardQty},
        {"f_dj", &R::BaseUnitPrice},  {"f_je", &R::Amount},         {"f_bz", &R::Remark},
        {"f_scbz", &R::DeleteFlag},   {"f_jzbz", &R::Checked},
    };
    return binding;
}

const TBillLoad<TInventoryRecord> &InventoryLoad()
{
    using R = TInventoryRecord;
    // Holds pointers to other function statics, which stay valid until the program ends. The batch
    // is matched by store, material, batch and position together; with fewer of them a line could
    // meet several batches and be read more than once.
    static const TBillLoad<R> load{
        .kind = &StocktakingKind(),
        .columns = &InventoryColumns(),
        .joins = {{"ckda", "c", "c.f_ckbm = l.f_ckbm"},
                  {"clypc", "p",
                   "p.f_ckbm = l.f_ckbm AND p.f_clbm = l.f_clbm AND p.f_pc = l.f_pc AND "
                   "p.f_cwbm = l.f_cwbm"}},
        .names = {{"c.f_ckmc", &R::StoreName},
                  {"p.f_scrq", &R::ProductionDate},
                  {"p.f_bzq", &R::ShelfLife}},
    };
    return load;
}

TInventoryClass::TInventoryClass() : TBillClass(StocktakingKind()) {}
