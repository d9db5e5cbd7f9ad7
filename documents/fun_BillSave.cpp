#include "fun_BillSave.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QSqlError>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <tuple>

namespace {

// Rows of one multi-row statement at most: SQLite binds at most 999 values.
int RowsPerStatement(int valuesPerRow)
{
    return std::max(1, 999 / valuesPerRow);
}

// "(?, ?), (?, ?)": the VALUES of rows rows of columns values.
QString ValuesSql(int rows, int columns)
{
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    const QString row = u'(' + marks.join(QStringLiteral(", ")) + u')';
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return all.join(QStringLiteral(", "));
}

// The session's table that a summing save spills its stock sums to, and the
// rows it holds in memory before it does.
const QString kSumsTable = QStringLiteral("bill_sums");
constexpr size_t kHeldRows = 20000;

// A text as BindText binds it: never NULL.
QVariant Text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// What a new bill adds to one totals row: per movement pair the sums of its
// lines, and the batch info the last line describing the batch leaves.
struct TStockRow
{
    TStockKey key;
    std::vector<double> qty, amount; // per pair of the statement
    bool hasInfo = false;
    TBatchInfo info;
};

// Whether the passes take lines out of the totals: an edited or deleted bill.
template <class TPass> bool TakesOut(const std::vector<TPass> &passes)
{
    return std::any_of(passes.begin(), passes.end(), [](const TPass &p) {
        return p.mode == TPostingMode::Subtract && !p.lines->empty();
    });
}

} // namespace

// What a summing save holds: per period and table the net figures of each
// row by pair, and the rows of the payables.
struct TBillSave::TSums
{
    // The row of a key in one stock table: the parts the table is keyed by.
    using TRowKey = std::tuple<QString, QString, QString, QString, QString>;
    struct TStockRowSums
    {
        std::map<QString, std::pair<double, double>> pairs; // qty, amount
        QString infoPair;                                   // empty: no line described the batch
        TBatchInfo info;
    };
    struct TPayablesRowSums
    {
        // The line that creates a missing row (the daily row keeps its
        // department): the first one posted in, else the first at all.
        TPayablesMovement first;
        bool firstAdds = false;
        double amount = 0;
    };
    using TStockTables = std::map<TStockTotals, std::map<TRowKey, TStockRowSums>>;
    using TPayablesKey = std::pair<QString, QString>;
    using TPayablesTables = std::map<TPayablesTotals, std::map<TPayablesKey, TPayablesRowSums>>;
    std::map<QString, TStockTables> stock;
    std::map<QString, TPayablesTables> payables;
    // The stock rows summed so far go to the session's table of sums
    // (kSumsTable) whenever they grow past kHeldRows, and all of them before
    // the flush: the memory stays that of one spill at any number of rows.
    // There a row appears once per spill, numbered in the order of spills,
    // so the batch info a row takes is that of its highest number.
    bool tableMade = false;
    int numbered = 0;
    // Per period and table, the pairs that reached the table of sums.
    std::map<QString, std::map<TStockTotals, std::set<QString>>> pairs;

    static TRowKey RowOf(const TStockKey &k, TStockTotals table)
    {
        const bool daily = table == TStockTotals::Daily || table == TStockTotals::DailyBatch;
        const bool batch = table == TStockTotals::DailyBatch || table == TStockTotals::PeriodBatch;
        return {daily ? k.date : QString(), k.store, k.position, k.material,
                batch ? k.batch : QString()};
    }
};

TBillSave::TBillSave() = default;
TBillSave::~TBillSave() = default;

void TBillSave::SumInstead()
{
    if (!m_sums)
        m_sums = std::make_unique<TSums>();
}

void TBillSave::TakeStockRows(const QString &period, TStockTotals table,
                              const std::vector<TStockKey> &keys)
{
    SumInstead();
    auto &rows = m_sums->stock[period][table];
    for (const TStockKey &k : keys)
        rows.try_emplace(TSums::RowOf(k, table));
    SpillWhenFull();
}

void TBillSave::SpillWhenFull()
{
    size_t held = 0;
    for (const auto &[period, tables] : m_sums->stock)
        for (const auto &[table, rows] : tables)
            held += rows.size();
    if (held > kHeldRows)
        SpillSums(*m_sums);
}

void TBillSave::SpillSums(TSums &sums)
{
    if (!sums.tableMade) {
        const QString text = SqlDialect::ColumnType(QStringLiteral("varchar(20)"));
        const QString figure = SqlDialect::ColumnType(QStringLiteral("float"));
        ExecSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (f_no integer PRIMARY KEY, f_period %2, "
                               "f_table integer, f_rq %2, f_ckbm %2, f_cwbm %2, f_clbm %2, f_pc %2, f_pair %2, "
                               "f_sl %3, f_je %3, f_info integer, f_rkrq %2, f_scrq %2, f_bzq integer)")
                    .arg(kSumsTable, text, figure));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(kSumsTable));
        sums.tableMade = true;
    }
    constexpr int kColumns = 15;
    const int chunk = SqlDialect::IsServer() ? 2000 : RowsPerStatement(kColumns);
    std::unique_ptr<QSqlQuery> full;
    QVariantList values;
    int rows = 0;
    auto write = [&](bool last) {
        if (rows == 0 || (!last && rows < chunk))
            return;
        const QString sql = QStringLiteral("INSERT INTO %1 VALUES %2").arg(kSumsTable, ValuesSql(rows, kColumns));
        QSqlQuery tail(DM.g_conn);
        if (rows == chunk && !full) {
            full = std::make_unique<QSqlQuery>(DM.g_conn);
            if (!full->prepare(sql))
                ThrowDatabaseError(full->lastError().text());
        } else if (rows != chunk && !tail.prepare(sql)) {
            ThrowDatabaseError(tail.lastError().text());
        }
        QSqlQuery &q = rows == chunk ? *full : tail;
        for (int i = 0; i < int(values.size()); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            ThrowDatabaseError(q.lastError().text());
        values.clear();
        rows = 0;
    };
    for (auto &[period, tables] : sums.stock) {
        for (auto &[table, byRow] : tables) {
            std::set<QString> &pairs = sums.pairs[period][table];
            for (const auto &[row, figures] : byRow) {
                auto add = [&](const QString &pair, double qty, double amount, const TBatchInfo *info) {
                    pairs.insert(pair);
                    values << ++sums.numbered << period << int(table) << Text(std::get<0>(row))
                           << Text(std::get<1>(row)) << Text(std::get<2>(row)) << Text(std::get<3>(row))
                           << Text(std::get<4>(row)) << pair << qty << amount << (info ? 1 : 0)
                           << Text(info ? info->stockInDate : QString())
                           << Text(info ? info->productionDate : QString()) << (info ? info->shelfLife : 0);
                    ++rows;
                    write(false);
                };
                // A row only taken is posted 0 on a pair every stock table holds.
                if (figures.pairs.empty())
                    add(QStringLiteral("ck"), 0, 0, nullptr);
                for (const auto &[pair, sum] : figures.pairs)
                    add(pair, sum.first, sum.second, pair == figures.infoPair ? &figures.info : nullptr);
            }
        }
    }
    write(true);
    sums.stock.clear();
}

void TBillSave::FlushSums()
{
    if (!m_sums)
        return;
    // Posted by this very save, which must not sum them again.
    const std::unique_ptr<TSums> sums = std::move(m_sums);
    SpillSums(*sums);
    std::set<QString> periods;
    for (const auto &p : sums->pairs)
        periods.insert(p.first);
    for (const auto &p : sums->payables)
        periods.insert(p.first);
    const QString collate = SqlDialect::IsServer() ? QStringLiteral(" COLLATE \"C\"") : QString();
    for (const QString &period : periods) {
        for (TStockTotals table : kStockTotalsOrder) {
            const std::set<QString> &pairs = sums->pairs[period][table];
            if (pairs.empty())
                continue;
            // Each row's net figures summed in the database and posted in
            // one statement, the rows taken in the saves' key order
            // (PostingOrder compares the texts by their characters, as the
            // "C" collation does); a row whose batch no line described keeps
            // its info (-1 marks it, and a new row's is set to 0 below).
            const QString name = PeriodTable(period, StockTotalsSuffix(table));
            const QStringList keys = StockTotalsKeys(table);
            const bool batchInfo = StockTotalsHaveBatchInfo(table);
            QStringList columns = keys, grouped, selected, sets, order;
            for (const QString &k : keys) {
                selected << QStringLiteral("g.") + k;
                order << QStringLiteral("g.") + k + collate;
            }
            for (const QString &pair : pairs)
                for (const QString &figure : {QStringLiteral("sl"), QStringLiteral("je")}) {
                    const QString c = QStringLiteral("f_%1%2").arg(pair, figure);
                    columns << c;
                    grouped << QStringLiteral("SUM(CASE WHEN f_pair = '%1' THEN f_%2 ELSE 0 END) AS %3")
                                   .arg(pair, figure, c);
                    selected << QStringLiteral("g.") + c;
                    sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, name);
                }
            if (batchInfo) {
                columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
                selected << QStringLiteral("COALESCE(i.f_rkrq, '')") << QStringLiteral("COALESCE(i.f_scrq, '')")
                         << QStringLiteral("COALESCE(i.f_bzq, -1)");
                for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                    sets << QStringLiteral("%1 = CASE WHEN excluded.f_bzq < 0 THEN %2.%1 ELSE excluded.%1 END")
                                .arg(QLatin1String(c), name);
            }
            // "WHERE 1 = 1" before ORDER BY: SQLite reads the ON CONFLICT of
            // an INSERT … SELECT only after a WHERE clause.
            ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (SELECT %4, %5, MAX(CASE WHEN f_info = 1 "
                                   "THEN f_no END) AS f_info_no FROM %6 WHERE f_period = ? AND f_table = ? GROUP BY "
                                   "%4) g LEFT JOIN %6 i ON i.f_no = g.f_info_no WHERE 1 = 1 ORDER BY %7 ON CONFLICT "
                                   "(%4) DO UPDATE SET %8")
                        .arg(name, columns.join(u','), selected.join(u','), keys.join(u','), grouped.join(u','),
                             kSumsTable, order.join(u','), sets.join(u',')),
                    {period, int(table)});
            if (batchInfo)
                ExecSql(QStringLiteral("UPDATE %1 SET f_bzq = 0 WHERE f_bzq < 0").arg(name));
        }
        for (const auto &[table, rows] : sums->payables[period]) {
            std::vector<TPayablesMovement> lines;
            lines.reserve(rows.size());
            for (const auto &[key, row] : rows) {
                lines.push_back(row.first);
                lines.back().amount = row.amount;
            }
            PostPayables(period, table, {{TPostingMode::Add, 0, &lines}});
        }
    }
    if (sums->tableMade)
        ExecSql(QStringLiteral("DROP TABLE %1").arg(kSumsTable));
}

// An edited or deleted bill posts line by line in the one key order: taking
// its old lines out only updates rows that exist, and a failure in it
// reports step 0, as the step numbers have it. Neighbouring lines of one
// pass on one row go in one statement, their sums: a merge takes out
// thousands of lines of a few rows. A new bill posts each table in one
// statement.
void TBillSave::PostStockByLine(const QString &period, TStockTotals table,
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
    const std::vector<int> order = PostingOrder(keys, table);
    for (size_t at = 0; at < order.size();) {
        const TOp &op = ops[static_cast<size_t>(order[at])];
        double qty = 0, amount = 0;
        const TStockMovement *last = op.line;
        for (; at < order.size(); ++at) {
            const TOp &same = ops[static_cast<size_t>(order[at])];
            if (same.posting != op.posting || !SameStockRow(same.line->key, op.line->key, table))
                break;
            qty += same.line->qty;
            amount += same.line->amount;
            last = same.line;
        }
        step = op.step;
        op.posting->Post(op.line->key, qty, amount, last->info);
    }
}

void TBillSave::PostPayablesByLine(const QString &period, TPayablesTotals table,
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
    for (size_t at = 0; at < ops.size();) {
        const TOp &op = ops[at];
        double amount = 0;
        for (; at < ops.size() && ops[at].posting == op.posting && key(ops[at]) == key(op); ++at)
            amount += ops[at].line->amount;
        step = op.step;
        op.posting->Post(op.line->date, op.line->supplier, op.line->department, amount);
    }
}

void TBillSave::PostStock(const QString &period, TStockTotals table,
                          const std::vector<TStockPass> &passes)
{
    if (m_sums) {
        auto &rows = m_sums->stock[period][table];
        for (const TStockPass &pass : passes) {
            const double sign = pass.mode == TPostingMode::Subtract ? -1.0 : 1.0;
            for (const TStockMovement &m : *pass.lines) {
                TSums::TStockRowSums &row = rows[TSums::RowOf(m.key, table)];
                auto &sum = row.pairs[pass.pair];
                sum.first += sign * m.qty;
                sum.second += sign * m.amount;
                if (pass.mode == TPostingMode::AddWithBatchInfo) {
                    row.infoPair = pass.pair;
                    row.info = m.info;
                }
            }
        }
        SpillWhenFull();
        return;
    }
    if (TakesOut(passes)) {
        PostStockByLine(period, table, passes);
        return;
    }
    // Every pass of the table in one statement (and so in one key order):
    // statements of their own would lock the rows in one order per statement.
    QStringList pairs;
    std::vector<TStockKey> keys;
    struct TOp
    {
        const TStockPass *pass;
        int pair;
        const TStockMovement *line;
    };
    std::vector<TOp> ops;
    int tableStep = 0;
    for (const TStockPass &pass : passes) {
        if (pass.lines->empty())
            continue;
        if (!pairs.contains(pass.pair))
            pairs << pass.pair;
        tableStep = std::max(tableStep, pass.step);
        for (const TStockMovement &m : *pass.lines) {
            ops.push_back({&pass, int(pairs.indexOf(pass.pair)), &m});
            keys.push_back(m.key);
        }
    }
    if (ops.empty())
        return;
    step = tableStep;
    std::vector<TStockRow> rows;
    for (int i : PostingOrder(keys, table)) {
        const TOp &op = ops[size_t(i)];
        if (rows.empty() || !SameStockRow(rows.back().key, op.line->key, table)) {
            TStockRow &row = rows.emplace_back();
            row.key = op.line->key;
            row.qty.assign(size_t(pairs.size()), 0.0);
            row.amount.assign(size_t(pairs.size()), 0.0);
        }
        TStockRow &row = rows.back();
        row.qty[size_t(op.pair)] += op.line->qty;
        row.amount[size_t(op.pair)] += op.line->amount;
        if (op.pass->mode == TPostingMode::AddWithBatchInfo) {
            row.hasInfo = true;
            row.info = op.line->info;
        }
    }

    // A missing row is created.
    const QString name = PeriodTable(period, StockTotalsSuffix(table));
    const QStringList keyColumns = StockTotalsKeys(table);
    const bool batchInfo = StockTotalsHaveBatchInfo(table);
    const bool infoMode =
        batchInfo && std::any_of(rows.begin(), rows.end(), [](const TStockRow &r) { return r.hasInfo; });
    QStringList columns = keyColumns, sets;
    for (const QString &pair : pairs)
        for (const QString &c : {QStringLiteral("f_%1sl").arg(pair), QStringLiteral("f_%1je").arg(pair)}) {
            columns << c;
            sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, name);
        }
    if (batchInfo) {
        columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
        // A row whose batch the bill does not describe keeps its info: such a
        // row comes with a shelf life of -1 (an existing row of a stock check;
        // a new row is set right below).
        if (infoMode)
            for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                sets << QStringLiteral("%1 = CASE WHEN excluded.f_bzq < 0 THEN %2.%1 ELSE "
                                       "excluded.%1 END")
                            .arg(QLatin1String(c), name);
    }
    const int perRow = int(columns.size());
    const int chunk = RowsPerStatement(perRow);
    bool keptNewRow = false;
    for (size_t first = 0; first < rows.size(); first += size_t(chunk)) {
        const int n = int(std::min(rows.size() - first, size_t(chunk)));
        QSqlQuery &q = PrepareSql(
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT (%4) DO UPDATE SET %5")
                .arg(name, columns.join(QStringLiteral(", ")), ValuesSql(n, perRow),
                     keyColumns.join(QStringLiteral(", ")), sets.join(QStringLiteral(", "))));
        int pos = 0;
        for (size_t r = first; r < first + size_t(n); ++r) {
            const TStockRow &row = rows[r];
            pos = BindStockKey(q, pos, table, row.key);
            for (size_t p = 0; p < row.qty.size(); ++p) {
                q.bindValue(pos++, row.qty[p]);
                q.bindValue(pos++, row.amount[p]);
            }
            if (batchInfo) {
                const bool keep = infoMode && !row.hasInfo;
                keptNewRow = keptNewRow || keep;
                BindText(q, pos++, row.hasInfo ? row.info.stockInDate : QString());
                BindText(q, pos++, row.hasInfo ? row.info.productionDate : QString());
                q.bindValue(pos++, row.hasInfo ? row.info.shelfLife : keep ? -1 : 0);
            }
        }
        ExecPrepared(q);
    }
    // A new row of a line that does not describe its batch, beside lines
    // that do (no kind posts so today): the mark goes.
    if (keptNewRow)
        ExecSql(QStringLiteral("UPDATE %1 SET f_bzq = 0 WHERE f_bzq < 0").arg(name));
}

void TBillSave::PostPayables(const QString &period, TPayablesTotals table,
                             const std::vector<TPayablesPass> &passes)
{
    if (m_sums) {
        const bool daily = table == TPayablesTotals::Daily;
        auto &rows = m_sums->payables[period][table];
        for (const TPayablesPass &pass : passes) {
            const bool subtract = pass.mode == TPostingMode::Subtract;
            for (const TPayablesMovement &m : *pass.lines) {
                const TSums::TPayablesKey key =
                    daily ? TSums::TPayablesKey{m.date, m.supplier} : TSums::TPayablesKey{m.supplier, m.department};
                auto [at, added] = rows.try_emplace(key);
                TSums::TPayablesRowSums &row = at->second;
                if (added || (!subtract && !row.firstAdds)) {
                    row.first = m;
                    row.firstAdds = !subtract;
                }
                row.amount += subtract ? -m.amount : m.amount;
            }
        }
        return;
    }
    if (TakesOut(passes)) {
        PostPayablesByLine(period, table, passes);
        return;
    }
    struct TOp
    {
        int step;
        const TPayablesMovement *line;
    };
    std::vector<TOp> ops;
    int tableStep = 0;
    for (const TPayablesPass &pass : passes)
        for (const TPayablesMovement &m : *pass.lines) {
            ops.push_back({pass.step, &m});
            tableStep = std::max(tableStep, pass.step);
        }
    if (ops.empty())
        return;
    step = tableStep;
    const bool daily = table == TPayablesTotals::Daily;
    auto key = [&](const TOp &op) {
        return daily ? std::tie(op.line->date, op.line->supplier)
                     : std::tie(op.line->supplier, op.line->department);
    };
    std::stable_sort(ops.begin(), ops.end(),
                     [&](const TOp &a, const TOp &b) { return key(a) < key(b); });
    // Per row: the first line of its key (the daily row keeps the department
    // of the line that created it) and the sum of the amounts.
    struct TRow
    {
        const TPayablesMovement *first;
        double amount = 0;
    };
    std::vector<TRow> rows;
    for (const TOp &op : ops) {
        if (rows.empty() || key(TOp{0, rows.back().first}) != key(op))
            rows.push_back({op.line});
        rows.back().amount += op.line->amount;
    }
    const QString name = PeriodTable(period, PayablesTotalsSuffix(table));
    const QString added = daily ? QStringLiteral("f_brrkje") : QStringLiteral("f_rkje");
    const QString keys = daily ? QStringLiteral("f_rq, f_gysbm") : QStringLiteral("f_gysbm, f_bmbm");
    const int perRow = daily ? 4 : 3;
    const int chunk = RowsPerStatement(perRow);
    for (size_t first = 0; first < rows.size(); first += size_t(chunk)) {
        const int n = int(std::min(rows.size() - first, size_t(chunk)));
        QSqlQuery &q = PrepareSql(
            QStringLiteral("INSERT INTO %1 (%2, %3%4) VALUES %5 ON CONFLICT (%2) DO UPDATE SET "
                           "%3 = %1.%3 + excluded.%3")
                .arg(name, keys, added, daily ? QStringLiteral(", f_bmbm") : QString(),
                     ValuesSql(n, perRow)));
        int pos = 0;
        for (size_t r = first; r < first + size_t(n); ++r) {
            const TPayablesMovement &line = *rows[r].first;
            if (daily) {
                BindText(q, pos++, line.date);
                BindText(q, pos++, line.supplier);
            } else {
                BindText(q, pos++, line.supplier);
                BindText(q, pos++, line.department);
            }
            q.bindValue(pos++, rows[r].amount);
            if (daily)
                BindText(q, pos++, line.department);
        }
        ExecPrepared(q);
    }
}

EStockShort::EStockShort() : EDatabaseError(SaveRefusalMessage(kStepStockShort)) {}
EBillGone::EBillGone() : EDatabaseError(SaveRefusalMessage(kStepBillGone)) {}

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
    } catch (const EBillGone &) {
        return kStepBillGone;
    } catch (const EDateOutsidePeriod &) {
        // Its text, noted as every failure's is, names the date and the period.
        return kStepDateOutsidePeriod;
    } catch (const EConnectionLost &) {
        return kStepConnectionLost;
    } catch (const EDatabaseError &e) {
        return IsDatabaseBusyFailure(e.Text()) ? kStepDatabaseBusy : save.step;
    }
    // Rolled back: the workstation goes on in the period the database has now.
    AdoptCurrentPeriod(newPeriod);
    return kStepPeriodChanged;
}

int NewBillNoSaveStep(int step, const QString &lineTable, const QString &billNo)
{
    if (step < 0 || step >= kStepStockShort)
        return step;
    try {
        if (BillExists(lineTable, billNo))
            return kStepBillNoTaken;
    } catch (const EDatabaseError &) {
    }
    return step;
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
    case kStepBillNoTaken:
        return QStringLiteral("单据号重复，请重新输入单据号");
    case kStepBillGone:
        return kBillGoneText;
    case kStepValueTooWide:
    case kStepDateOutsidePeriod:
        // The save noted which value it was, as a failed statement notes its text.
        return LastDatabaseFailure();
    case kStepDatabaseBusy:
        return DatabaseBusyText();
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
