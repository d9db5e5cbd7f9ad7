#include "fun_BillSave.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_CurrentPeriod.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <algorithm>
#include <deque>
#include <tuple>

void TBillSave::PostStock(const QString &period, TStockTotals table,
                          const std::vector<TStockPass> &passes)
{
    struct TOp
    {
        TStockPosting *posting;
        int step;
        const TStockMovement *line;
    };
    std::deque<TStockPosting> postings;
    std::vector<TOp> ops;
    std::vector<TStockKey> keys;
    for (const TStockPass &pass : passes) {
        if (pass.lines->empty())
            continue;
        step = pass.step;
        TStockPosting &posting = postings.emplace_back(period, table, pass.pair, pass.mode);
        for (const TStockMovement &m : *pass.lines) {
            ops.push_back({&posting, pass.step, &m});
            keys.push_back(m.key);
        }
    }
    for (int i : PostingOrder(keys, table)) {
        const TOp &op = ops[static_cast<size_t>(i)];
        step = op.step;
        op.posting->Post(op.line->key, op.line->qty, op.line->amount, op.line->info);
    }
}

void TBillSave::PostPayables(const QString &period, TPayablesTotals table,
                             const std::vector<TPayablesPass> &passes)
{
    struct TOp
    {
        TPayablesPosting *posting;
        int step;
        const TPayablesMovement *line;
    };
    std::deque<TPayablesPosting> postings;
    std::vector<TOp> ops;
    for (const TPayablesPass &pass : passes) {
        if (pass.lines->empty())
            continue;
        step = pass.step;
        TPayablesPosting &posting = postings.emplace_back(period, table, pass.mode);
        for (const TPayablesMovement &m : *pass.lines)
            ops.push_back({&posting, pass.step, &m});
    }
    const bool daily = table == TPayablesTotals::Daily;
    auto key = [&](const TOp &op) {
        return daily ? std::tie(op.line->date, op.line->supplier)
                     : std::tie(op.line->supplier, op.line->department);
    };
    std::stable_sort(ops.begin(), ops.end(),
                     [&](const TOp &a, const TOp &b) { return key(a) < key(b); });
    for (const TOp &op : ops) {
        step = op.step;
        op.posting->Post(op.line->date, op.line->supplier, op.line->department, op.line->amount);
    }
}

EStockShort::EStockShort() : EDatabaseError(SaveRefusalMessage(kStepStockShort)) {}

int RunBillSave(const std::function<void(TBillSave &)> &body)
{
    TBillSave save;
    // A transaction left open by an earlier failure would swallow this save.
    if (SqlDialect::TransactionPending())
        DM.g_conn.rollback();
    QString newPeriod;
    try {
        TTransaction transaction;
        RequireCurrentPeriod(g_sCurPeriod, TPeriodLock::Shared);
        body(save);
        transaction.Commit();
        return -1;
    } catch (const EPeriodChanged &e) {
        newPeriod = e.Current();
    } catch (const EStockShort &) {
        return kStepStockShort;
    } catch (const EConnectionLost &) {
        return kStepConnectionLost;
    } catch (const EDatabaseError &) {
        return save.step;
    }
    // Rolled back: the workstation goes on in the period the database has now.
    AdoptCurrentPeriod(newPeriod);
    return kStepPeriodChanged;
}

QString SaveRefusalMessage(int step)
{
    switch (step) {
    case kStepStockShort:
        return QStringLiteral("系统不允许负库存销售！");
    case kStepPeriodChanged:
        return PeriodChangedMessage(g_sCurPeriod);
    case kStepConnectionLost:
        return kConnectionLostText;
    default:
        return QString();
    }
}

QString StockTotalsStepMessage(int step)
{
    switch (step) {
    case 1:
        return QStringLiteral("保存到日合计表时出错");
    case 2:
        return QStringLiteral("保存到月合计库表时出错");
    case 3:
        return QStringLiteral("保存到日批次表时出错");
    case 4:
        return QStringLiteral("保存到月批次表时出错");
    default:
        return QString();
    }
}

void DeleteLiveBillLines(const QString &table, const QString &billNo)
{
    QSqlQuery &del =
        PrepareSql(QStringLiteral("DELETE FROM %1 WHERE f_djh = ? AND f_scbz = '0'").arg(table));
    BindText(del, 0, billNo);
    ExecPrepared(del);
}
