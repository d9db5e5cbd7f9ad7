#include "cls_BillKind.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <cmath>
#include <stdexcept>

namespace {

const QString kSignQty = QStringLiteral("f_sl");

void WriteLines(const TBillKind &kind, const QString &table, const TBillRows &lines)
{
    if (lines.empty())
        return;
    const QString lineNo = QStringLiteral("f_dnxh");
    QStringList columns;
    for (const QString &c : BillLineColumns(kind))
        if (c == lineNo || lines.front().contains(c))
            columns << c;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery &ins = PrepareSql(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (size_t n = 0; n < lines.size(); ++n) {
        const TBillRow &row = lines[n];
        for (int i = 0; i < columns.size(); ++i) {
            const QString &c = columns.at(i);
            if (c == lineNo) {
                ins.bindValue(i, kind.firstLineNo + static_cast<int>(n));
                continue;
            }
            const QVariant v = row.value(c);
            if (v.typeId() == QMetaType::QString)
                BindText(ins, i, v.toString());
            else
                ins.bindValue(i, v);
        }
        ExecPrepared(ins);
    }
}

// The movement of one line in one pass; false when the pass does not take it.
bool Movement(const TBillKind &kind, const TKindPass &pass, const TBillRow &row, TStockMovement &m)
{
    double qty = row.value(pass.qtyColumn).toDouble();
    double amount = row.value(pass.amountColumn).toDouble();
    if (pass.sign != TKindPass::All) {
        const bool gain = row.value(kSignQty).toDouble() >= 0;
        if (gain != (pass.sign == TKindPass::Gains))
            return false;
        // The totals take both kinds as positive movements.
        if (!gain)
            qty = -qty;
        amount = std::abs(amount);
    }
    m.key = {row.value(kind.dateColumn).toString(), row.value(pass.storeColumn).toString(),
             row.value(pass.positionColumn).toString(),
             row.value(QStringLiteral("f_clbm")).toString(),
             row.value(QStringLiteral("f_pc")).toString()};
    m.qty = qty;
    m.amount = amount;
    if (!pass.batchDateColumn.isEmpty())
        m.info = {row.value(pass.batchDateColumn).toString(),
                  row.value(QStringLiteral("f_scrq")).toString(),
                  row.value(QStringLiteral("f_bzq")).toInt()};
    return true;
}

// Takes the old lines out (step 0) and posts the new ones, table by table in
// step order; returns the step after the last.
int PostLines(TBillSave &save, const TBillKind &kind, const QString &period,
              const TBillRows &oldLines, const TBillRows &newLines)
{
    const size_t passCount = kind.passes.size();
    std::vector<std::vector<TStockMovement>> oldMoves(passCount), newMoves(passCount);
    for (size_t p = 0; p < passCount; ++p) {
        TStockMovement m;
        for (const TBillRow &row : oldLines)
            if (Movement(kind, kind.passes[p], row, m))
                oldMoves[p].push_back(m);
        for (const TBillRow &row : newLines)
            if (Movement(kind, kind.passes[p], row, m))
                newMoves[p].push_back(m);
    }
    int step = 1;
    for (TStockTotals table : kind.PostedTotals()) {
        std::vector<TStockPass> passes;
        for (size_t p = 0; p < passCount; ++p)
            passes.push_back({kind.passes[p].pair, TPostingMode::Subtract, 0, &oldMoves[p]});
        for (size_t p = 0; p < passCount; ++p) {
            const TPostingMode mode = kind.passes[p].batchDateColumn.isEmpty()
                                          ? TPostingMode::Add
                                          : TPostingMode::AddWithBatchInfo;
            passes.push_back({kind.passes[p].pair, mode, step, &newMoves[p]});
        }
        save.PostStock(period, table, passes);
        ++step;
    }
    return step;
}

} // namespace

QStringList BillLineColumns(const TBillKind &kind)
{
    const TTableDef *def = FindPeriodTableDef(kind.lineTable);
    if (!def)
        throw std::logic_error("no line table " + kind.lineTable.toStdString());
    QStringList columns;
    for (const TColumnDef &c : def->columns)
        columns << c.name.toLower();
    return columns;
}

QString TBillKind::StepMessage(int step) const
{
    const auto it = messages.find(step);
    return it != messages.end() ? it->second : StockTotalsStepMessage(step);
}

std::vector<TStockTotals> TBillKind::PostedTotals() const
{
    if (!batchTablesNeedBatchAccounting || g_bBatchAccounting)
        return totals;
    std::vector<TStockTotals> posted;
    for (TStockTotals t : totals)
        if (t != TStockTotals::DailyBatch && t != TStockTotals::PeriodBatch)
            posted.push_back(t);
    return posted;
}

TBillRows LoadBill(const TBillKind &kind, const QString &period, const QString &billNo)
{
    const QStringList columns = BillLineColumns(kind);
    QSqlQuery &q = PrepareSql(
        QStringLiteral("SELECT %1 FROM %2 WHERE f_djh = ? AND f_scbz = '0' ORDER BY f_dnxh")
            .arg(columns.join(QStringLiteral(", ")), PeriodTable(period, kind.lineTable)));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    TBillRows rows;
    while (q.next()) {
        TBillRow row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), q.value(i));
        rows.push_back(std::move(row));
    }
    q.finish();
    return rows;
}

bool ReverseBill(const TBillKind &kind, const QString &period, const QString &billNo,
                 const TBillRules &rules)
{
    const TBillRows lines = LoadBill(kind, period, billNo);
    if (lines.empty())
        return false;
    TBillSave save;
    const int next = PostLines(save, kind, period, lines, {});
    if (rules.postMore)
        rules.postMore(save, period, lines, {}, next);
    return true;
}

static int SaveBillLines(const TBillKind &kind, const TBillRows &lines, bool edit,
                  const QString &editBillNo, const TBillRules &rules);

namespace {
// Unwinds a save whose stock check refused it; its transaction rolls back.
struct TStockShort
{
    int line;
};
} // namespace

int SaveBill(const TBillKind &kind, const TBillRows &lines, bool edit, const QString &editBillNo,
             const TBillRules &rules, int *refusedLine)
{
    try {
        return SaveBillLines(kind, lines, edit, editBillNo, rules);
    } catch (const TStockShort &s) {
        if (refusedLine)
            *refusedLine = s.line;
        return kBillStockShort;
    }
}

static int SaveBillLines(const TBillKind &kind, const TBillRows &lines, bool edit,
                  const QString &editBillNo, const TBillRules &rules)
{
    return RunBillSave([&](TBillSave &save) {
        const QString period = g_sCurPeriod;
        const QString table = PeriodTable(period, kind.lineTable);
        // An edited bill's old lines are read and removed here and taken back
        // out of the totals together with the posting of the new ones.
        TBillRows oldLines;
        if (edit) {
            oldLines = LoadBill(kind, period, editBillNo);
            if (kind.keepsDeletedLines)
                DeleteLiveBillLines(table, editBillNo);
            else // its deleted lines would hold line numbers the new ones take
                ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_djh = ?").arg(table), {editBillNo});
        }
        if (rules.firstLineOverStock)
            if (const int line = rules.firstLineOverStock(oldLines, lines); line >= 0)
                throw TStockShort{line};
        WriteLines(kind, table, lines);
        if (rules.afterWrite)
            rules.afterWrite(period, lines);
        const int next = PostLines(save, kind, period, oldLines, lines);
        if (rules.postMore)
            rules.postMore(save, period, oldLines, lines, next);
    });
}

bool DeleteBill(const TBillKind &kind, const QString &period, const QString &billNo,
                const TBillRules &rules)
{
    // A transaction left open by an earlier failure would swallow this one.
    if (SqlDialect::TransactionPending())
        DM.g_conn.rollback();
    TTransaction transaction;
    if (!ReverseBill(kind, period, billNo, rules))
        return false;
    const QString table = PeriodTable(period, kind.lineTable);
    if (kind.keepsDeletedLines) {
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_djh = ? AND f_scbz = '1'").arg(table),
                {billNo});
        ExecSql(QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE f_djh = ? AND f_scbz = '0'")
                    .arg(table),
                {billNo});
    } else {
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_djh = ?").arg(table), {billNo});
    }
    transaction.Commit();
    return true;
}
