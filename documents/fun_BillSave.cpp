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

// The session's tables that a summing save spills its sums to (stock and
// payables), and the rows it holds in memory before it does.
const QString kSumsTable = QStringLiteral("bill_sums");
const QString kPayablesSumsTable = QStringLiteral("bill_payables_sums");
constexpr size_t kHeldRows = 20000;
size_t g_heldRows = kHeldRows;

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
// row by pair, and the net amount of each payables row.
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
    // The rows summed so far go to the session's tables of sums (kSumsTable,
    // kPayablesSumsTable) whenever they grow past g_heldRows, and all of them
    // before the flush: the memory stays that of one spill at any number of
    // rows. There a row appears once per spill, numbered in the order of
    // spills, so the batch info a stock row takes is that of its highest
    // number, and the line that creates a payables row is that of the lowest
    // number among the spills that posted one in, else of the lowest.
    bool tablesMade = false;
    int numbered = 0;
    // What reached the table of stock sums per period and table: the pairs,
    // and whether some row came with the info of its batch, some without.
    struct TSpilled
    {
        std::set<QString> pairs;
        bool described = false;
        bool undescribed = false;
    };
    std::map<QString, std::map<TStockTotals, TSpilled>> spilled;
    // The payables tables per period that reached their table of sums.
    std::map<QString, std::set<TPayablesTotals>> payablesSpilled;

    static TRowKey RowOf(const TStockKey &k, TStockTotals table)
    {
        const bool daily = table == TStockTotals::Daily || table == TStockTotals::DailyBatch;
        const bool batch = table == TStockTotals::DailyBatch || table == TStockTotals::PeriodBatch;
        return {daily ? k.date : QString(), k.store, k.position, k.material,
                batch ? k.batch : QString()};
    }
    size_t Held() const
    {
        size_t held = 0;
        for (const auto &[period, tables] : stock)
            for (const auto &[table, rows] : tables)
                held += rows.size();
        for (const auto &[period, tables] : payables)
            for (const auto &[table, rows] : tables)
                held += rows.size();
        return held;
    }
};

namespace {

// Rows appended to a table of the session by multi-row inserts of chunk rows
// (one prepared statement for the full ones), the values given row by row.
class TRowWriter
{
public:
    TRowWriter(const QString &table, int columns)
        : m_table(table), m_columns(columns),
          m_chunk(SqlDialect::IsServer() ? 2000 : RowsPerStatement(columns))
    {
    }
    void Add(const QVariantList &row)
    {
        m_values << row;
        if (++m_rows == m_chunk)
            Write();
    }
    void Finish()
    {
        if (m_rows > 0)
            Write();
    }

private:
    void Write()
    {
        const QString sql =
            QStringLiteral("INSERT INTO %1 VALUES %2").arg(m_table, ValuesSql(m_rows, m_columns));
        QSqlQuery tail(DM.g_conn);
        if (m_rows == m_chunk && !m_full) {
            m_full = std::make_unique<QSqlQuery>(DM.g_conn);
            if (!m_full->prepare(sql))
                ThrowDatabaseError(m_full->lastError().text());
        } else if (m_rows != m_chunk && !tail.prepare(sql)) {
            ThrowDatabaseError(tail.lastError().text());
        }
        QSqlQuery &q = m_rows == m_chunk ? *m_full : tail;
        for (int i = 0; i < int(m_values.size()); ++i)
            q.bindValue(i, m_values.at(i));
        if (!q.exec())
            ThrowDatabaseError(q.lastError().text());
        m_values.clear();
        m_rows = 0;
    }

    QString m_table;
    int m_columns;
    int m_chunk;
    int m_rows = 0;
    QVariantList m_values;
    std::unique_ptr<QSqlQuery> m_full;
};

} // namespace

TBillSave::TBillSave() = default;
TBillSave::~TBillSave() = default;

void SetHeldSumRowsForTests(size_t rows)
{
    g_heldRows = rows > 0 ? rows : kHeldRows;
}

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
    if (m_sums->Held() > g_heldRows)
        SpillSums(*m_sums);
}

void TBillSave::SpillSums(TSums &sums)
{
    if (!sums.tablesMade) {
        const QString text = SqlDialect::ColumnType(QStringLiteral("varchar(20)"));
        const QString figure = SqlDialect::ColumnType(QStringLiteral("float"));
        ExecSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (f_no integer PRIMARY KEY, f_period %2, "
                               "f_table integer, f_rq %2, f_ckbm %2, f_cwbm %2, f_clbm %2, f_pc %2, f_pair %2, "
                               "f_sl %3, f_je %3, f_info integer, f_rkrq %2, f_scrq %2, f_bzq integer)")
                    .arg(kSumsTable, text, figure));
        // The key of a payables row (date and supplier, or supplier and
        // department), the department of the line that would create it and
        // whether that line posts in.
        ExecSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (f_no integer PRIMARY KEY, f_period %2, "
                               "f_table integer, f_k1 %2, f_k2 %2, f_bmbm %2, f_adds integer, f_je %3)")
                    .arg(kPayablesSumsTable, text, figure));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(kSumsTable));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(kPayablesSumsTable));
        sums.tablesMade = true;
    }
    TRowWriter stock(kSumsTable, 15);
    for (auto &[period, tables] : sums.stock) {
        for (auto &[table, byRow] : tables) {
            TSums::TSpilled &spilled = sums.spilled[period][table];
            for (const auto &[row, figures] : byRow) {
                auto add = [&](const QString &pair, double qty, double amount, const TBatchInfo *info) {
                    spilled.pairs.insert(pair);
                    stock.Add({++sums.numbered, period, int(table), Text(std::get<0>(row)),
                               Text(std::get<1>(row)), Text(std::get<2>(row)), Text(std::get<3>(row)),
                               Text(std::get<4>(row)), pair, qty, amount, info ? 1 : 0,
                               Text(info ? info->stockInDate : QString()),
                               Text(info ? info->productionDate : QString()), info ? info->shelfLife : 0});
                };
                (figures.infoPair.isEmpty() ? spilled.undescribed : spilled.described) = true;
                // A row only taken is posted 0 on a pair every stock table holds.
                if (figures.pairs.empty())
                    add(QStringLiteral("ck"), 0, 0, nullptr);
                for (const auto &[pair, sum] : figures.pairs)
                    add(pair, sum.first, sum.second, pair == figures.infoPair ? &figures.info : nullptr);
            }
        }
    }
    stock.Finish();
    sums.stock.clear();
    TRowWriter payables(kPayablesSumsTable, 8);
    for (const auto &[period, tables] : sums.payables)
        for (const auto &[table, rows] : tables) {
            sums.payablesSpilled[period].insert(table);
            for (const auto &[key, row] : rows)
                payables.Add({++sums.numbered, period, int(table), Text(key.first), Text(key.second),
                              Text(row.first.department), row.firstAdds ? 1 : 0, row.amount});
        }
    payables.Finish();
    sums.payables.clear();
}

void TBillSave::FlushSums()
{
    if (!m_sums)
        return;
    // Posted by this very save, which must not sum them again.
    const std::unique_ptr<TSums> sums = std::move(m_sums);
    SpillSums(*sums);
    std::set<QString> periods;
    for (const auto &p : sums->spilled)
        periods.insert(p.first);
    for (const auto &p : sums->payablesSpilled)
        periods.insert(p.first);
    const QString collate = SqlDialect::IsServer() ? QStringLiteral(" COLLATE \"C\"") : QString();
    for (const QString &period : periods) {
        for (TStockTotals table : kStockTotalsOrder) {
            const TSums::TSpilled &spilled = sums->spilled[period][table];
            if (spilled.pairs.empty())
                continue;
            // Each row's net figures summed in the database and posted in
            // one statement, the rows taken in the saves' key order
            // (PostingOrder compares the texts by their characters, as the
            // "C" collation does). A missing row takes the batch info of the
            // last line that described its batch, else none ('', '', 0).
            const QString name = PeriodTable(period, StockTotalsSuffix(table));
            const QStringList keys = StockTotalsKeys(table);
            const bool batchInfo = StockTotalsHaveBatchInfo(table);
            QStringList columns = keys, grouped, selected, sets, order;
            for (const QString &k : keys) {
                selected << QStringLiteral("g.") + k;
                order << QStringLiteral("g.") + k + collate;
            }
            for (const QString &pair : spilled.pairs)
                for (const QString &figure : {QStringLiteral("sl"), QStringLiteral("je")}) {
                    const QString c = QStringLiteral("f_%1%2").arg(pair, figure);
                    columns << c;
                    grouped << QStringLiteral("SUM(CASE WHEN f_pair = '%1' THEN f_%2 ELSE 0 END) AS %3")
                                   .arg(pair, figure, c);
                    selected << QStringLiteral("g.") + c;
                    sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, name);
                }
            // Every row described: an existing one takes the info right here.
            // Some not: an existing row keeps its info, and those described
            // take theirs below.
            const bool allDescribed = spilled.described && !spilled.undescribed;
            if (batchInfo) {
                columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
                selected << QStringLiteral("COALESCE(i.f_rkrq, '')") << QStringLiteral("COALESCE(i.f_scrq, '')")
                         << QStringLiteral("COALESCE(i.f_bzq, 0)");
                if (allDescribed)
                    for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                        sets << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(c));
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
            // The described rows of a table where some were not: all of them
            // are this transaction's already (taken just above), so the
            // order of this statement takes no lock.
            if (batchInfo && spilled.described && !allDescribed) {
                QStringList same;
                for (const QString &k : keys)
                    same << QStringLiteral("t.%1 = s.%1").arg(k);
                ExecSql(QStringLiteral("UPDATE %1 AS t SET f_rkrq = s.f_rkrq, f_scrq = s.f_scrq, f_bzq = s.f_bzq "
                                       "FROM (SELECT i.* FROM %2 i JOIN (SELECT MAX(f_no) AS f_no FROM %2 WHERE "
                                       "f_period = ? AND f_table = ? AND f_info = 1 GROUP BY %3) m ON m.f_no = "
                                       "i.f_no) s WHERE %4 AND (t.f_rkrq <> s.f_rkrq OR t.f_scrq <> s.f_scrq OR "
                                       "t.f_bzq <> s.f_bzq)")
                            .arg(name, kSumsTable, keys.join(u','), same.join(QStringLiteral(" AND "))),
                        {period, int(table)});
            }
        }
        for (TPayablesTotals table : {TPayablesTotals::Daily, TPayablesTotals::Period}) {
            if (!sums->payablesSpilled[period].count(table))
                continue;
            // Each row's net amount posted in one statement, the rows in the
            // order PostPayables posts a save's: by date and supplier, by
            // supplier and department.
            const QString name = PeriodTable(period, PayablesTotalsSuffix(table));
            const QString order = QStringLiteral("g.f_k1%1, g.f_k2%1").arg(collate);
            if (table == TPayablesTotals::Daily)
                ExecSql(QStringLiteral("INSERT INTO %1 (f_rq, f_gysbm, f_brrkje, f_bmbm) SELECT g.f_k1, g.f_k2, "
                                       "g.f_je, d.f_bmbm FROM (SELECT f_k1, f_k2, SUM(f_je) AS f_je, "
                                       "COALESCE(MIN(CASE WHEN f_adds = 1 THEN f_no END), MIN(f_no)) AS f_first "
                                       "FROM %2 WHERE f_period = ? AND f_table = ? GROUP BY f_k1, f_k2) g JOIN %2 "
                                       "d ON d.f_no = g.f_first WHERE 1 = 1 ORDER BY %3 ON CONFLICT (f_rq, "
                                       "f_gysbm) DO UPDATE SET f_brrkje = %1.f_brrkje + excluded.f_brrkje")
                            .arg(name, kPayablesSumsTable, order),
                        {period, int(table)});
            else
                ExecSql(QStringLiteral("INSERT INTO %1 (f_gysbm, f_bmbm, f_rkje) SELECT g.f_k1, g.f_k2, g.f_je "
                                       "FROM (SELECT f_k1, f_k2, SUM(f_je) AS f_je FROM %2 WHERE f_period = ? AND "
                                       "f_table = ? GROUP BY f_k1, f_k2) g WHERE 1 = 1 ORDER BY %3 ON CONFLICT "
                                       "(f_gysbm, f_bmbm) DO UPDATE SET f_rkje = %1.f_rkje + excluded.f_rkje")
                            .arg(name, kPayablesSumsTable, order),
                        {period, int(table)});
        }
    }
    if (sums->tablesMade) {
        ExecSql(QStringLiteral("DROP TABLE %1").arg(kSumsTable));
        ExecSql(QStringLiteral("DROP TABLE %1").arg(kPayablesSumsTable));
    }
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
    // A row whose batch the bill does not describe keeps its info (a new one
    // gets none: '', '', 0). Every row described: an existing one takes the
    // info in the statement; some not (the existing rows of a stock check
    // beside lines that describe theirs): the described ones take it after.
    const bool allDescribed =
        infoMode && std::all_of(rows.begin(), rows.end(), [](const TStockRow &r) { return r.hasInfo; });
    if (batchInfo) {
        columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
        if (allDescribed)
            for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                sets << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(c));
    }
    const int perRow = int(columns.size());
    const int chunk = RowsPerStatement(perRow);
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
                BindText(q, pos++, row.hasInfo ? row.info.stockInDate : QString());
                BindText(q, pos++, row.hasInfo ? row.info.productionDate : QString());
                q.bindValue(pos++, row.hasInfo ? row.info.shelfLife : 0);
            }
        }
        ExecPrepared(q);
    }
    // The rows are this transaction's now: these updates take no lock.
    if (infoMode && !allDescribed) {
        QStringList where;
        for (const QString &k : keyColumns)
            where << k + QStringLiteral(" = ?");
        QSqlQuery &q = PrepareSql(QStringLiteral("UPDATE %1 SET f_rkrq = ?, f_scrq = ?, f_bzq = ? WHERE %2")
                                      .arg(name, where.join(QStringLiteral(" AND "))));
        for (const TStockRow &row : rows) {
            if (!row.hasInfo)
                continue;
            BindText(q, 0, row.info.stockInDate);
            BindText(q, 1, row.info.productionDate);
            q.bindValue(2, row.info.shelfLife);
            BindStockKey(q, 3, table, row.key);
            ExecPrepared(q);
        }
    }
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
        SpillWhenFull();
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
