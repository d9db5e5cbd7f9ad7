/*
 * Reduces each transfer line to what it issues, a positive quantity of one material and batch from
 * one store room, and builds the stock checks on that. Issue() does the reduction for the save's
 * check, which the generic save reaches through kMoveRules, and for the entry window's
 * FirstMoveLineOverStock and MoveIssuedFrom. Saving, reversing and deleting are left to the
 * generic routines under MoveKind().
 */
#include "fun_move.h"

#include "fun_Public.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <map>
#include <tuple>

namespace {

using TIssueKey = std::tuple<QString, QString, QString>; // store room, material, batch

QString Text(const TBillRow &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// The store room a line issues from and the quantity it issues: a negative
// line gives back what the receiving store room had taken in.
std::pair<TIssueKey, double> Issue(const TBillRow &row)
{
    // The sign picks the store room and is then dropped: -5 from A to B becomes an issue of 5 from
    // B.
    const double qty = row.value(QStringLiteral("f_bzsl")).toDouble();
    // Without batch accounting the batch is blank in every key, so lines that differ only in batch
    // are summed together.
    const QString batch = g_bBatchAccounting ? Text(row, "f_pc") : QString();
    const QString store = qty >= 0 ? Text(row, "f_ycck") : Text(row, "f_yrck");
    return {{store, Text(row, "f_clbm"), batch}, std::abs(qty)};
}

double RoundedMoveQty(double qty)
{
    return RoundByPrecision(pkQuantity, qty);
}

// What each line issues, for the save's check after posting with the
// balances' rows locked: a negative line draws on its receiving store room.
// The edited bill's old lines are taken back before, so what it issued counts.
std::vector<TStockDraw> MoveStockDraws(const TBillRows &lines)
{
    // One draw per row in row order, so the draw's line number, taken from the size before the
    // push, is the row's index.
    std::vector<TStockDraw> draws;
    draws.reserve(lines.size());
    for (const TBillRow &row : lines) {
        const auto [key, qty] = Issue(row);
        // A transfer between positions of one store room brings back what it takes out, so its
        // quantity is also given as the last value; for two different store rooms that is 0.
        const bool oneStore = Text(row, "f_ycck") == Text(row, "f_yrck");
        draws.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), qty,
                         int(draws.size()), oneStore ? qty : 0.0});
    }
    return draws;
}

const TBillRules kMoveRules = {
    .stockDraws = MoveStockDraws,
};

} // namespace

const TBillBinding<TmoveStoreRecord> &MoveColumns()
{
    using R = TmoveStoreRecord;
    static const TBillBinding<R> binding{
        {"f_ykrq", &R::BillDate},     {"f_clbm", &R::MaterialCode},
        {"f_djh", &R::BillNo},        {"f_yrck", &R::InStoreCode},
        {"f_ycck", &R::StoreCode},    {"f_yrcw", &R::InPositionCode},
        {"f_yccw", &R::PositionCode}, {"f_jldw", &R::Unit},
        {"f_pc", &R::BatchNo},        {"f_bzsl", &R::StandardQty},
        {"f_sl", &R::Qty},            {"f_dj", &R::UnitPrice},
        {"f_je", &R::Amount},         {"f_bz", &R::Remark},
        {"f_zdrbm", &R::MakerCode},   {"f_scbz", &R::DeleteFlag},
    };
    return binding;
}

TmoveStoreClass::TmoveStoreClass() : TBillClass(MoveKind()) {}

const TBillRules &MoveRules()
{
    return kMoveRules;
}

int SaveMoveBill(const TmoveStoreRecords &lines, bool edit, const QString &editBillNo,
                 int *refusedLine, const TBillRows *loaded)
{
    return SaveBill(MoveKind(), BillRows(MoveColumns(), lines), edit, editBillNo, kMoveRules,
                    refusedLine, loaded);
}

bool ReverseMoveBill(const QString &period, const QString &billNo)
{
    // kMoveRules holds nothing but the stock check of a save, so the reversal is called without
    // it.
    return ReverseBill(MoveKind(), period, billNo);
}

bool DeleteMoveBill(const QString &period, const QString &billNo, const TBillRows *shown)
{
    return DeleteBill(MoveKind(), period, billNo, {}, shown);
}

QString MoveSaveMessage(int step)
{
    return MoveKind().StepMessage(step);
}

std::pair<double, double> MoveIssuedFrom(const TBillRows &savedLines, const QString &storeCode,
                                         const QString &materialCode, const QString &batch)
{
    // The batch must be blanked as Issue() does it, or no key would match without batch
    // accounting.
    const TIssueKey key{storeCode, materialCode, g_bBatchAccounting ? batch : QString()};
    double qty = 0, amount = 0;
    // Amounts are summed without their sign, as Issue() does with the quantities, so both results
    // are zero or positive.
    for (const TBillRow &row : savedLines)
        if (const auto [k, q] = Issue(row); k == key) {
            qty += q;
            amount += std::abs(row.value(QStringLiteral("f_je")).toDouble());
        }
    return {qty, amount};
}

int FirstMoveLineOverStock(const TBillRows &savedLines, const TBillRows &lines)
{
    if (g_bAllowNegativeStock)
        return -1;
    std::map<TIssueKey, std::pair<int, double>> issues; // first line, summed quantity
    for (int i = 0; i < int(lines.size()); ++i) {
        const auto [key, qty] = Issue(lines[size_t(i)]);
        // try_emplace leaves an existing entry alone, so the index of the first line survives
        // while the quantity grows.
        auto [it, added] = issues.try_emplace(key, i, 0.0);
        it->second.second += qty;
    }
    // The saved lines are still posted, so what they issued is missing from the stock read below
    // and is added back here.
    std::map<TIssueKey, double> credit;
    for (const TBillRow &row : savedLines) {
        const auto [key, qty] = Issue(row);
        credit[key] += qty;
    }
    // The stock of each issuing store room, read in one statement.
    std::map<QString, QStringList> materials;
    for (const auto &[key, issue] : issues)
        materials[std::get<0>(key)] << std::get<1>(key);
    std::map<TIssueKey, double> stock;
    for (auto &[store, codes] : materials) {
        // The same material appears once per batch in the issues; one query per store room needs
        // it only once.
        codes.removeDuplicates();
        for (const auto &[k, qty] : GetStockQtys(g_bBatchAccounting, store, codes))
            stock[{store, k.first, k.second}] = qty;
    }
    // The map runs in key order, not line order, so the smallest line index has to be sought over
    // all issues.
    int first = -1;
    for (const auto &[key, issue] : issues) {
        const auto &[line, qty] = issue;
        if ((first >= 0 && line > first) || RoundedMoveQty(qty) <= 0)
            continue;
        // A key without a stock row counts as 0, so such an issue can still be covered by the
        // credit alone.
        const double available = (stock.contains(key) ? stock.at(key) : 0.0) +
                                 (credit.contains(key) ? credit.at(key) : 0.0);
        // Both sides are rounded to the quantity decimals, so a sum such as 0.1 + 0.2 is not
        // refused against 0.3 for its binary remainder.
        if (RoundedMoveQty(qty) > RoundedMoveQty(available))
            first = line;
    }
    return first;
}
