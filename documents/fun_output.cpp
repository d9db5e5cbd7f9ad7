#include "fun_output.h"

#include "fun_BillSave.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

namespace {

const QString kPair = QStringLiteral("ck");

// Takes the old lines back out (step 0) and posts the new ones to _clrhj (1),
// _clyhj (2), _clrpc (3) and _clypc (4).
void PostLines(TBillSave &save, const QString &period, const std::vector<TStockMovement> &oldLines,
               const std::vector<TStockMovement> &newLines)
{
    int step = 1;
    for (TStockTotals table : kStockTotalsOrder)
        save.PostStock(period, table,
                       {{kPair, TPostingMode::Subtract, 0, &oldLines},
                        {kPair, TPostingMode::Add, step++, &newLines}});
}

// The live lines of a saved bill, as they were posted.
std::vector<TStockMovement> ReadBill(const QString &period, const QString &billNo)
{
    QSqlQuery &q = PrepareSql(QStringLiteral("SELECT f_ckrq, f_ckbm, f_cwbm, f_clbm, f_pc, "
                                             "f_bzsl, f_cb FROM %1 WHERE f_djh = ? AND "
                                             "f_scbz = '0'")
                                  .arg(PeriodTable(period, QStringLiteral("clck"))));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    std::vector<TStockMovement> rows;
    while (q.next())
        rows.push_back({{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString()},
                        q.value(5).toDouble(),
                        q.value(6).toDouble(),
                        {}});
    q.finish();
    return rows;
}

} // namespace

bool ReverseOutStoreBill(const QString &period, const QString &billNo)
{
    TBillSave save;
    const std::vector<TStockMovement> lines = ReadBill(period, billNo);
    if (lines.empty())
        return false;
    PostLines(save, period, lines, {});
    return true;
}

int SaveOutStoreBill(const ToutStoreRecords &lines, bool edit, const QString &editBillNo)
{
    return RunBillSave([&](TBillSave &save) {
        const QString period = g_sCurPeriod;
        const QString clck = PeriodTable(period, QStringLiteral("clck"));
        // An edited bill's old lines are read and removed here and taken back
        // out of the totals together with the posting of the new ones.
        std::vector<TStockMovement> oldLines;
        if (edit) {
            oldLines = ReadBill(period, editBillNo);
            DeleteLiveBillLines(clck, editBillNo);
        }

        QSqlQuery &ins = PrepareSql(
            QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                           "f_ckbm, f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_cb, f_bz, "
                           "f_zdrbm, f_clybm, f_scbz) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(clck));
        std::vector<TStockMovement> moves;
        moves.reserve(static_cast<size_t>(lines.Count()));
        for (int n = 0; n < lines.Count(); ++n) {
            const ToutStoreRecord &r = lines.Items(n);
            BindText(ins, 0, r.BillDate);
            BindText(ins, 1, r.DepartmentCode);
            BindText(ins, 2, r.MaterialCode);
            ins.bindValue(3, r.OutTypeCode);
            BindText(ins, 4, r.BillNo);
            ins.bindValue(5, n);
            BindText(ins, 6, r.StoreCode);
            BindText(ins, 7, r.PositionCode);
            BindText(ins, 8, r.Unit);
            BindText(ins, 9, r.BatchNo);
            ins.bindValue(10, r.StandardQty);
            ins.bindValue(11, r.Qty);
            ins.bindValue(12, r.UnitPrice);
            ins.bindValue(13, r.Cost);
            BindText(ins, 14, r.Remark);
            BindText(ins, 15, r.MakerCode);
            BindText(ins, 16, r.KeeperCode);
            BindText(ins, 17, r.DeleteFlag);
            ExecPrepared(ins);

            TStockMovement m;
            m.key = {r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.BatchNo};
            m.qty = r.StandardQty;
            m.amount = r.Cost;
            moves.push_back(std::move(m));
        }
        PostLines(save, period, oldLines, moves);
    });
}

QString OutStoreSaveMessage(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("保存到货物出库表时出错");
    default:
        return StockTotalsStepMessage(step);
    }
}

double OutStoreLineCost(double standardQty, double stockQty, double stockAmount, double unitCost)
{
    // Compared as the quantity is shown: the balance is kept to those decimals.
    if (FormatByPrecision(pkQuantity, standardQty) == FormatByPrecision(pkQuantity, stockQty))
        return FormatByPrecision(pkAmount, stockAmount).toDouble();
    return FormatByPrecision(pkAmount, unitCost * standardQty).toDouble();
}

double OutStoreUnitPrice(double unitCost, double standardQty, double qty)
{
    const double perEntered = qty != 0 ? unitCost * standardQty / qty : unitCost;
    return FormatByPrecision(pkPrice, perEntered).toDouble();
}
