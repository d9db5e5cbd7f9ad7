#include "fun_instore.h"

#include "fun_BillSave.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"

#include <map>

namespace {

// The payables of the lines: each line's tax-included amount by supplier.
std::vector<TPayablesMovement> Payables(const TBillRows &lines)
{
    std::vector<TPayablesMovement> moves;
    moves.reserve(lines.size());
    for (const TBillRow &r : lines)
        moves.push_back({r.value(QStringLiteral("f_rkrq")).toString(),
                         r.value(QStringLiteral("f_gysbm")).toString(),
                         r.value(QStringLiteral("f_bmbm")).toString(),
                         InStoreTaxIncludedAmount(r.value(QStringLiteral("f_je")).toDouble(),
                                                  r.value(QStringLiteral("f_clsl")).toDouble())});
    return moves;
}

// The latest price of each material (the last line of a material wins), at
// the end of the save: the archive rows are locked for the shortest time,
// and in material order, so two saves never wait on each other crosswise.
void WriteLatestPrices(const QString &period, const TBillRows &lines)
{
    std::map<QString, double> latestPrice;
    // Lines as stored carry no latest price (a partner's merged lines): the
    // archive keeps its own.
    for (const TBillRow &r : lines)
        if (const auto price = r.constFind(QStringLiteral("f_zhjj")); price != r.constEnd())
            latestPrice[r.value(QStringLiteral("f_clbm")).toString()] = price->toDouble();
    if (latestPrice.empty())
        return;
    const QString table = PeriodTable(period, QStringLiteral("clda"));
    QStringList in, cases;
    for (size_t i = 0; i < latestPrice.size(); ++i) {
        in << QStringLiteral("?");
        cases << QStringLiteral("WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
    }
    // On the server the rows are locked in material order by the subquery
    // before the update changes them, in one statement.
    const QString lockOrder =
        SqlDialect::IsServer()
            ? QStringLiteral(" AND f_clbm IN (SELECT f_clbm FROM %1 WHERE f_clbm IN (%2) "
                             "ORDER BY f_clbm FOR UPDATE)")
                  .arg(table, in.join(QStringLiteral(", ")))
            : QString();
    QSqlQuery &price = PrepareSql(
        QStringLiteral("UPDATE %1 SET f_zhjj = CASE f_clbm %2 END WHERE f_clbm IN (%3)%4")
            .arg(table, cases.join(u' '), in.join(QStringLiteral(", ")), lockOrder));
    int pos = 0;
    for (const auto &[material, value] : latestPrice) {
        BindText(price, pos++, material);
        price.bindValue(pos++, value);
    }
    for (const auto &[material, value] : latestPrice)
        BindText(price, pos++, material);
    if (SqlDialect::IsServer())
        for (const auto &[material, value] : latestPrice)
            BindText(price, pos++, material);
    ExecPrepared(price);
}

// What only a stock-in does: the payables totals after the stock totals,
// _yfrhj (step 5) and _yfyhj (6), then the latest prices.
const TBillRules kRules = {
    .postMore =
        [](TBillSave &save, const QString &period, const TBillRows &oldLines,
           const TBillRows &newLines, int firstStep) {
            const std::vector<TPayablesMovement> oldMoves = Payables(oldLines);
            const std::vector<TPayablesMovement> newMoves = Payables(newLines);
            int step = firstStep;
            for (TPayablesTotals table : {TPayablesTotals::Daily, TPayablesTotals::Period})
                save.PostPayables(period, table,
                                  {{TPostingMode::Subtract, 0, &oldMoves},
                                   {TPostingMode::Add, step++, &newMoves}});
            // A failure here is the lines' step, as it always was.
            save.step = 0;
            WriteLatestPrices(period, newLines);
        },
};

} // namespace

const TBillRules &InStoreRules()
{
    return kRules;
}

const TBillBinding<TInStoreRecord> &InStoreColumns()
{
    using R = TInStoreRecord;
    static const TBillBinding<R> binding{
        {"f_rkrq", &R::BillDate},      {"f_bmbm", &R::DepartmentCode},
        {"f_gysbm", &R::SupplierCode}, {"f_clbm", &R::MaterialCode},
        {"f_rklxbm", &R::InTypeCode},  {"f_djh", &R::BillNo},
        {"f_ckbm", &R::StoreCode},     {"f_cwbm", &R::PositionCode},
        {"f_jldw", &R::Unit},          {"f_pc", &R::BatchNo},
        {"f_bzsl", &R::StandardQty},   {"f_sl", &R::Qty},
        {"f_dj", &R::UnitPrice},       {"f_je", &R::Amount},
        {"f_clsl", &R::TaxRate},       {"f_scrq", &R::ProductionDate},
        {"f_bzq", &R::ShelfLife},      {"f_bz", &R::Remark},
        {"f_zdrbm", &R::MakerCode},    {"f_ywybm", &R::KeeperCode},
        {"f_scbz", &R::DeleteFlag},    {"f_zhjj", &R::StandardUnitPrice},
    };
    return binding;
}

TInStoreClass::TInStoreClass() : TBillClass(InStoreKind()) {}

double InStoreTaxIncludedAmount(double amount, double taxRatePercent)
{
    return LineTaxIncludedAmount(amount, taxRatePercent);
}

bool ReverseInStoreBill(const QString &period, const QString &billNo)
{
    return ReverseBill(InStoreKind(), period, billNo, kRules);
}

int SaveInStoreBill(const TInStoreRecords &lines, bool edit, const QString &editBillNo,
                    const TBillRows *loaded)
{
    return SaveBill(InStoreKind(), BillRows(InStoreColumns(), lines), edit, editBillNo, kRules,
                    nullptr, loaded);
}

bool DeleteInStoreBill(const QString &period, const QString &billNo, const TBillRows *shown)
{
    return DeleteBill(InStoreKind(), period, billNo, kRules, shown);
}

QString InStoreSaveMessage(int step)
{
    return InStoreKind().StepMessage(step);
}
