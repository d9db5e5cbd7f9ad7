#include "fun_instore.h"

#include "fun_BillSave.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <map>

namespace {

const QString kPair = QStringLiteral("rk");

// A bill's lines as the postings see them.
struct TInPostings
{
    std::vector<TStockMovement> stock;
    std::vector<TPayablesMovement> payables;

    void Add(const TStockKey &key, double qty, double amount, const TBatchInfo &info,
             const QString &supplier, const QString &department, double taxRate)
    {
        stock.push_back({key, qty, amount, info});
        payables.push_back(
            {key.date, supplier, department, InStoreTaxIncludedAmount(amount, taxRate)});
    }
};

// Takes the old lines back out and posts the new ones, table by table in the
// order of the steps: _clrhj (1), _clyhj (2), _clrpc (3), _clypc (4), _yfrhj
// (5), _yfyhj (6). The reversal of the old lines belongs to step 0.
void PostLines(TBillSave &save, const QString &period, const TInPostings &oldLines,
               const TInPostings &newLines)
{
    int step = 1;
    for (TStockTotals table : kStockTotalsOrder)
        save.PostStock(period, table,
                       {{kPair, TPostingMode::Subtract, 0, &oldLines.stock},
                        {kPair, TPostingMode::AddWithBatchInfo, step++, &newLines.stock}});
    for (TPayablesTotals table : {TPayablesTotals::Daily, TPayablesTotals::Period})
        save.PostPayables(period, table,
                          {{TPostingMode::Subtract, 0, &oldLines.payables},
                           {TPostingMode::Add, step++, &newLines.payables}});
}

// The live lines of a saved bill, as they were posted.
TInPostings ReadBill(const QString &period, const QString &billNo)
{
    QSqlQuery &q = PrepareSql(
        QStringLiteral("SELECT f_rkrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_bzsl, f_je, f_clsl, "
                       "f_gysbm, f_bmbm FROM %1 WHERE f_djh = ? AND f_scbz = '0'")
            .arg(PeriodTable(period, QStringLiteral("clrk"))));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    TInPostings lines;
    while (q.next())
        lines.Add({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                   q.value(3).toString(), q.value(4).toString()},
                  q.value(5).toDouble(), q.value(6).toDouble(), {}, q.value(8).toString(),
                  q.value(9).toString(), q.value(7).toDouble());
    q.finish();
    return lines;
}

} // namespace

double InStoreTaxIncludedAmount(double amount, double taxRatePercent)
{
    const double tax = FormatByPrecision(pkAmount, amount * taxRatePercent / 100).toDouble();
    return FormatByPrecision(pkAmount, amount + tax).toDouble();
}

bool ReverseInStoreBill(const QString &period, const QString &billNo)
{
    TBillSave save;
    const TInPostings lines = ReadBill(period, billNo);
    if (lines.stock.empty())
        return false;
    PostLines(save, period, lines, {});
    return true;
}

int SaveInStoreBill(const TInStoreRecords &lines, bool edit, const QString &editBillNo)
{
    return RunBillSave([&](TBillSave &save) {
        const QString period = g_sCurPeriod;
        const QString clrk = PeriodTable(period, QStringLiteral("clrk"));
        // An edited bill's old lines are read and removed here and taken back
        // out of the totals together with the posting of the new ones.
        TInPostings oldLines;
        if (edit) {
            oldLines = ReadBill(period, editBillNo);
            DeleteLiveBillLines(clrk, editBillNo);
        }

        QSqlQuery &ins = PrepareSql(
            QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_gysbm, f_clbm, f_rklxbm, f_djh, "
                           "f_dnxh, f_ckbm, f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_je, "
                           "f_clsl, f_scrq, f_bzq, f_bz, f_zdrbm, f_ywybm, f_scbz) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(clrk));
        TInPostings newLines;
        // The latest price of each material; the last line of a material wins.
        std::map<QString, double> latestPrice;
        for (int n = 0; n < lines.Count(); ++n) {
            const TInStoreRecord &r = lines.Items(n);
            BindText(ins, 0, r.BillDate);
            BindText(ins, 1, r.DepartmentCode);
            BindText(ins, 2, r.SupplierCode);
            BindText(ins, 3, r.MaterialCode);
            ins.bindValue(4, r.InTypeCode);
            BindText(ins, 5, r.BillNo);
            ins.bindValue(6, n);
            BindText(ins, 7, r.StoreCode);
            BindText(ins, 8, r.PositionCode);
            BindText(ins, 9, r.Unit);
            BindText(ins, 10, r.BatchNo);
            ins.bindValue(11, r.StandardQty);
            ins.bindValue(12, r.Qty);
            ins.bindValue(13, r.UnitPrice);
            ins.bindValue(14, r.Amount);
            ins.bindValue(15, r.TaxRate);
            BindText(ins, 16, r.ProductionDate);
            ins.bindValue(17, r.ShelfLife);
            BindText(ins, 18, r.Remark);
            BindText(ins, 19, r.MakerCode);
            BindText(ins, 20, r.KeeperCode);
            BindText(ins, 21, r.DeleteFlag);
            ExecPrepared(ins);
            latestPrice[r.MaterialCode] = r.StandardUnitPrice;

            newLines.Add({r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.BatchNo},
                         r.StandardQty, r.Amount, {r.BillDate, r.ProductionDate, r.ShelfLife},
                         r.SupplierCode, r.DepartmentCode, r.TaxRate);
        }
        if (!latestPrice.empty()) {
            QSqlQuery &price =
                PrepareSql(QStringLiteral("UPDATE %1 SET f_zhjj = ? WHERE f_clbm = ?")
                               .arg(PeriodTable(period, QStringLiteral("clda"))));
            for (const auto &[material, value] : latestPrice) {
                price.bindValue(0, value);
                BindText(price, 1, material);
                ExecPrepared(price);
            }
        }
        PostLines(save, period, oldLines, newLines);
    });
}

QString InStoreSaveMessage(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("保存到货物入库表时出错");
    case 5:
        return QStringLiteral("保存到应付日合计表时出错");
    case 6:
        return QStringLiteral("保存到应付月合计表出错");
    default:
        return StockTotalsStepMessage(step);
    }
}
