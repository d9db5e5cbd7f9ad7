/*
 * Holds what is needed to read a saved bill back in one SELECT. For each of four kinds an accessor
 * pairs the bound columns with joins and name bindings. LoadBillRecords flattens these into a
 * select list, SelectBillLines adds the tables and the bill's condition, and TakeLoadedUnit
 * completes each record once its fields are set. Values come back by position, so the select list
 * and the bindings must keep the same order.
 */
#include "fun_BillLoad.h"

#include "cls_indecrease.h"
#include "cls_instore.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_indecrease.h"
#include "fun_instore.h"
#include "fun_move.h"
#include "fun_output.h"

// The statement returned is shared, not the caller's own: read it to its end and finish it before
// another load of the same shape runs, as LoadBillRecords does.
QSqlQuery &SelectBillLines(const TBillKind &kind, const QString &period, const QString &billNo,
                           const QStringList &select, const std::vector<TNameJoin> &joins)
{
    QString from = PeriodTable(period, kind.lineTable) + QStringLiteral(" l");
    // Joined ahead of the kind's own tables, so an ON text in joins may refer to m and z. The
    // aliases l, m and z are taken; a kind must choose others.
    const TNameJoin common[] = {{QStringLiteral("clda"), QStringLiteral("m"),
                                 QStringLiteral("m.f_clbm = l.f_clbm")},
                                {QStringLiteral("czyda"), QStringLiteral("z"),
                                 QStringLiteral("z.f_czybm = l.f_zdrbm")}};
    // LEFT JOIN keeps a line whose code has no row in a name table; its names are then NULL and
    // read as empty values.
    for (const TNameJoin &j : common)
        from += QStringLiteral(" LEFT JOIN %1 %2 ON %3")
                    .arg(PeriodTable(period, j.table), j.alias, j.on);
    for (const TNameJoin &j : joins)
        from += QStringLiteral(" LEFT JOIN %1 %2 ON %3")
                    .arg(PeriodTable(period, j.table), j.alias, j.on);
    // No name table has f_djh or f_scbz: the bill's own condition needs no alias.
    QSqlQuery &q = PrepareSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY l.f_dnxh")
                                  .arg(select.join(QStringLiteral(", ")), from, BillLinesWhere()));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    return q;
}

void TakeLoadedUnit(TBillLine &line)
{
    // Needs the unit names of the material, so it runs after all fields are set. The first match
    // wins: a stored unit equal to SecondUnit but not to BaseUnit gives 2. A unit that matches
    // none falls back to 1.
    line.UnitChoice = line.Unit == line.BaseUnit     ? 1
                      : line.Unit == line.SecondUnit ? 2
                      : line.Unit == line.ThirdUnit  ? 3
                                                     : 1;
}

const TBillLoad<TInStoreRecord> &InStoreLoad()
{
    using R = TInStoreRecord;
    // The keeper is found through l.f_ywybm here, where a stock-out line uses l.f_clybm.
    static const TBillLoad<R> load{
        .kind = &InStoreKind(),
        .columns = &InStoreColumns(),
        .joins = {{"ckda", "c", "c.f_ckbm = l.f_ckbm"},
                  {"bmda", "b", "b.f_bmbm = l.f_bmbm"},
                  {"clyda", "y", "y.f_clybm = l.f_ywybm"},
                  {"rklxda", "t", "t.f_rklxbm = l.f_rklxbm"},
                  {"gysda", "g", "g.f_gysbm = l.f_gysbm"}},
        .names = {{"c.f_ckmc", &R::StoreName},
                  {"b.f_bmmc", &R::DepartmentName},
                  {"y.f_clymc", &R::KeeperName},
                  {"t.f_rklxmc", &R::InTypeName},
                  {"g.f_gysmc", &R::SupplierName},
                  {"g.f_gyslx", &R::SupplierType},
                  {"g.f_khh", &R::SupplierBank},
                  {"g.f_zh", &R::SupplierAccount},
                  {"g.f_sh", &R::SupplierTaxNo},
                  {"g.f_dz", &R::SupplierAddress},
                  {"g.f_dh", &R::SupplierPhone}},
    };
    return load;
}

const TBillLoad<ToutStoreRecord> &OutStoreLoad()
{
    using R = ToutStoreRecord;
    // The latest price comes from alias m, which SelectBillLines joins for every kind, so it needs
    // no entry in joins.
    static const TBillLoad<R> load{
        .kind = &OutStoreKind(),
        .columns = &OutStoreColumns(),
        .joins = {{"ckda", "c", "c.f_ckbm = l.f_ckbm"},
                  {"bmda", "b", "b.f_bmbm = l.f_bmbm"},
                  {"clyda", "y", "y.f_clybm = l.f_clybm"},
                  {"cklxda", "t", "t.f_cklxbm = l.f_cklxbm"}},
        .names = {{"m.f_zhjj", &R::LatestPrice},
                  {"c.f_ckmc", &R::StoreName},
                  {"b.f_bmmc", &R::DepartmentName},
                  {"y.f_clymc", &R::KeeperName},
                  {"t.f_cklxmc", &R::OutTypeName}},
    };
    return load;
}

const TBillLoad<TmoveStoreRecord> &MoveLoad()
{
    using R = TmoveStoreRecord;
    // The store table is joined twice, as ci for the room moved into and co for the room moved out
    // of. StoreName is the latter, matching the kind's storeColumn.
    static const TBillLoad<R> load{
        .kind = &MoveKind(),
        .columns = &MoveColumns(),
        .joins = {{"ckda", "ci", "ci.f_ckbm = l.f_yrck"}, {"ckda", "co", "co.f_ckbm = l.f_ycck"}},
        .names = {{"m.f_zhjj", &R::LatestPrice},
                  {"ci.f_ckmc", &R::InStoreName},
                  {"co.f_ckmc", &R::StoreName}},
    };
    return load;
}

const TBillLoad<TsyStoreRecord> &ProfitLossLoad()
{
    using R = TsyStoreRecord;
    // No binding here fills TypeName; SavedBillPrintGrids derives it from TypeCode after the load.
    static const TBillLoad<R> load{
        .kind = &ProfitLossKind(),
        .columns = &InDecreaseColumns(),
        .joins = {{"ckda", "c", "c.f_ckbm = l.f_ckbm"}},
        .names = {{"m.f_zhjj", &R::LatestPrice}, {"c.f_ckmc", &R::StoreName}},
    };
    return load;
}
