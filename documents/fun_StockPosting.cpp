/*
 * Builds and runs the statements that add line values to the stock and payables totals or take
 * them out again. A constructor picks the SQL form from the table and the mode, and Post binds
 * values by position, so the placeholder order in the builders and the binding order in Post must
 * change together. The shape of each stock table drives its key columns, the allowed pairs and the
 * batch info. Nothing here opens a transaction. PostingOrder is separate: callers use it to
 * arrange their lines before posting.
 */
#include "fun_StockPosting.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QHashFunctions>
#include <QSqlError>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace {

// The key columns serve as the conflict target of the insert, as the WHERE of the subtraction and
// as the binding order. ON CONFLICT needs a unique index or key over exactly these columns in the
// database.
struct TTableShape
{
    const char *suffix;
    QStringList keys;  // column order of the statements and of BindKey
    QStringList pairs; // the movement pairs the table holds
    bool hasBatchInfo;
};

const TTableShape &Shape(TStockTotals table)
{
    // Built once on first use, so the returned references stay valid. The pair lists differ on
    // purpose: "qc" exists only in the two period tables, "qtsr" and "qtzc" only in the two tables
    // without batch.
    static const TTableShape daily{"clrhj",
                                   {"f_rq", "f_ckbm", "f_cwbm", "f_clbm"},
                                   {"rk", "ck", "qtsr", "qtzc", "sy", "yr", "sh", "yc"},
                                   false};
    static const TTableShape period{"clyhj",
                                    {"f_ckbm", "f_cwbm", "f_clbm"},
                                    {"ck", "rk", "qc", "yr", "yc", "sy", "sh", "qtsr", "qtzc"},
                                    false};
    static const TTableShape dailyBatch{"clrpc",
                                        {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc"},
                                        {"rk", "ck", "yr", "yc", "sy", "sh"},
                                        false};
    static const TTableShape periodBatch{"clypc",
                                         {"f_ckbm", "f_cwbm", "f_clbm", "f_pc"},
                                         {"rk", "qc", "ck", "yr", "yc", "sy", "sh"},
                                         true};
    switch (table) {
    case TStockTotals::Daily:
        return daily;
    case TStockTotals::Period:
        return period;
    case TStockTotals::DailyBatch:
        return dailyBatch;
    case TStockTotals::PeriodBatch:
        break;
    }
    return periodBatch;
}

bool HasDate(TStockTotals t)
{
    return t == TStockTotals::Daily || t == TStockTotals::DailyBatch;
}

bool HasBatch(TStockTotals t)
{
    return t == TStockTotals::DailyBatch || t == TStockTotals::PeriodBatch;
}

} // namespace

// Binds in the order of the shape's key list, so HasDate and HasBatch must agree with that list.
// For DailyBatch from position 0 it fills 0 to 4 and returns 5; for Period from position 2 it
// fills 2 to 4 and also returns 5.
int BindStockKey(QSqlQuery &q, int pos, TStockTotals table, const TStockKey &key)
{
    if (HasDate(table))
        BindText(q, pos++, key.date);
    BindText(q, pos++, key.store);
    BindText(q, pos++, key.position);
    BindText(q, pos++, key.material);
    if (HasBatch(table))
        BindText(q, pos++, key.batch);
    return pos;
}

namespace {

QString Placeholders(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QStringLiteral(", "));
}

// INSERT of a new row with the key, the added columns, the replaced columns and
// the columns set only on creation (their values given as SQL: a constant or
// "?" bound after the others); on a key conflict the added columns accumulate
// and the replaced columns take the new values. Both dialects accept this form.
QString UpsertSql(const QString &table, const QStringList &keys, const QStringList &added,
                  const QStringList &replaced, const QStringList &insertOnlyColumns,
                  const QStringList &insertOnlyValues)
{
    // Bound columns come as keys, added, replaced. The creation-only columns follow them, so a "?"
    // among their values is the last one to bind.
    const QStringList boundCols = keys + added + replaced;
    QString values = Placeholders(boundCols.size());
    if (!insertOnlyValues.isEmpty())
        values += QStringLiteral(", ") + insertOnlyValues.join(QStringLiteral(", "));
    QStringList sets;
    // The table name marks the stored value and excluded the value offered by the insert: a stored
    // 10 and a new 5 give 15.
    for (const QString &c : added)
        sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, table);
    for (const QString &c : replaced)
        sets << QStringLiteral("%1 = excluded.%1").arg(c);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5")
        .arg(table, (boundCols + insertOnlyColumns).join(QStringLiteral(", ")), values,
             keys.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

QString SubtractSql(const QString &table, const QStringList &keys, const QStringList &added)
{
    // The SET placeholders stand before those of the WHERE, so quantity and amount are bound ahead
    // of the key, the reverse of the insert form.
    QStringList sets, where;
    for (const QString &c : added)
        sets << QStringLiteral("%1 = %1 - ?").arg(c);
    for (const QString &c : keys)
        where << QStringLiteral("%1 = ?").arg(c);
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

} // namespace

QString StockTotalsSuffix(TStockTotals table)
{
    return QString::fromLatin1(Shape(table).suffix);
}

TStockPosting::TStockPosting(const QString &period, TStockTotals table, const QString &pair,
                             TPostingMode mode)
    : m_table(table), m_mode(mode)
{
    const TTableShape &shape = Shape(table);
    const QString name = PeriodTable(period, StockTotalsSuffix(table));
    // The pair becomes part of the statement: only the table's own pairs pass.
    if (!shape.pairs.contains(pair))
        throw EDatabaseError(QStringLiteral("%1 has no movement pair \"%2\"").arg(name, pair));
    // The pair "qc" gives f_qcsl for the quantity and f_qcje for the amount, in the order in which
    // Post binds them.
    const QStringList added{QStringLiteral("f_%1sl").arg(pair), QStringLiteral("f_%1je").arg(pair)};
    if (mode == TPostingMode::Subtract) {
        // Only the address of the prepared query is kept; this class never frees it.
        m_query = &PrepareSql(SubtractSql(name, shape.keys, added));
        return;
    }
    const QStringList info{QStringLiteral("f_rkrq"), QStringLiteral("f_scrq"),
                           QStringLiteral("f_bzq")};
    // A table without batch info gets the plain form, so AddWithBatchInfo acts there like Add. For
    // the batch table of the period, AddWithBatchInfo overwrites the three info columns on a
    // conflict, while Add writes them as constants on a new row only and needs no extra binding.
    if (!shape.hasBatchInfo)
        m_query = &PrepareSql(UpsertSql(name, shape.keys, added, {}, {}, {}));
    else if (mode == TPostingMode::AddWithBatchInfo)
        m_query = &PrepareSql(UpsertSql(name, shape.keys, added, info, {}, {}));
    else
        m_query = &PrepareSql(
            UpsertSql(name, shape.keys, added, {}, info,
                      {QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("0")}));
}

void TStockPosting::Post(const TStockKey &key, double qty, double amount, const TBatchInfo &info)
{
    // On Period, quantity and amount take positions 0 and 1 and the key 2 to 4.
    if (m_mode == TPostingMode::Subtract) {
        m_query->bindValue(0, qty);
        m_query->bindValue(1, amount);
        BindStockKey(*m_query, 2, m_table, key);
    } else {
        int pos = BindStockKey(*m_query, 0, m_table, key);
        m_query->bindValue(pos++, qty);
        m_query->bindValue(pos++, amount);
        // The same condition under which the constructor chose the form with three more
        // placeholders. On PeriodBatch the key takes 0 to 3, the pair 4 and 5, the info 6 to 8.
        if (m_mode == TPostingMode::AddWithBatchInfo && Shape(m_table).hasBatchInfo) {
            BindText(*m_query, pos++, info.stockInDate);
            BindText(*m_query, pos++, info.productionDate);
            m_query->bindValue(pos++, info.shelfLife);
        }
    }
    ExecPrepared(*m_query);
}

QString PayablesTotalsSuffix(TPayablesTotals table)
{
    return table == TPayablesTotals::Daily ? QStringLiteral("yfrhj") : QStringLiteral("yfyhj");
}

TPayablesPosting::TPayablesPosting(const QString &period, TPayablesTotals table, TPostingMode mode)
    : m_table(table), m_subtract(mode == TPostingMode::Subtract)
{
    const QString name = PeriodTable(period, PayablesTotalsSuffix(table));
    if (table == TPayablesTotals::Daily) {
        const QStringList keys{QStringLiteral("f_rq"), QStringLiteral("f_gysbm")};
        const QStringList added{QStringLiteral("f_brrkje")};
        // The department is written once, by the line that creates the row.
        m_query =
            &PrepareSql(m_subtract ? SubtractSql(name, keys, added)
                                   : UpsertSql(name, keys, added, {}, {QStringLiteral("f_bmbm")},
                                               {QStringLiteral("?")}));
    } else {
        // Here the department belongs to the key, so one supplier has a separate row for each
        // department, unlike in the daily table.
        const QStringList keys{QStringLiteral("f_gysbm"), QStringLiteral("f_bmbm")};
        const QStringList added{QStringLiteral("f_rkje")};
        m_query = &PrepareSql(m_subtract ? SubtractSql(name, keys, added)
                                         : UpsertSql(name, keys, added, {}, {}, {}));
    }
}

void TPayablesPosting::Post(const QString &date, const QString &supplier, const QString &department,
                            double amount)
{
    // The position moves with the form. A daily add binds date 0, supplier 1, amount 2, department
    // 3; a daily subtraction binds amount 0, date 1, supplier 2 and leaves the department out.
    int pos = 0;
    if (m_subtract)
        m_query->bindValue(pos++, amount);
    if (m_table == TPayablesTotals::Daily) {
        BindText(*m_query, pos++, date);
        BindText(*m_query, pos++, supplier);
    } else {
        BindText(*m_query, pos++, supplier);
        BindText(*m_query, pos++, department);
    }
    if (!m_subtract) {
        m_query->bindValue(pos++, amount);
        if (m_table == TPayablesTotals::Daily)
            BindText(*m_query, pos++, department);
    }
    ExecPrepared(*m_query);
}

QStringList StockTotalsKeys(TStockTotals table)
{
    return Shape(table).keys;
}

bool StockTotalsHaveBatchInfo(TStockTotals table)
{
    return Shape(table).hasBatchInfo;
}

bool SameStockRow(const TStockKey &a, const TStockKey &b, TStockTotals table)
{
    // Only the parts that the table is keyed by count: two lines that differ just in batch are one
    // row of Period but two rows of PeriodBatch.
    return a.store == b.store && a.position == b.position && a.material == b.material &&
           (!HasDate(table) || a.date == b.date) && (!HasBatch(table) || a.batch == b.batch);
}

// Returns indexes into keys, not the keys themselves. Lines are first grouped into rows, the
// distinct rows are sorted, and the lines are then dealt out row by row. Keys B, A, B give the
// order 1, 0, 2.
std::vector<int> PostingOrder(const std::vector<TStockKey> &keys, TStockTotals table)
{
    const bool date = HasDate(table);
    const bool batch = HasBatch(table);
    static const QString none;
    auto tie = [&](const TStockKey &k) {
        return std::tie(date ? k.date : none, k.store, k.position, k.material,
                        batch ? k.batch : none);
    };
    // The lines of one row are found by hash and only the rows are sorted: a
    // merge posts thousands of lines to a few hundred rows, and comparing
    // their texts line by line took longer than the statements.
    struct TRowKey
    {
        // Points into the caller's vector, which stays unchanged while the map exists.
        const TStockKey *key;
        size_t hash;
    };
    struct THash
    {
        size_t operator()(const TRowKey &k) const { return k.hash; }
    };
    auto same = [&](const TRowKey &a, const TRowKey &b) { return tie(*a.key) == tie(*b.key); };
    // There cannot be more rows than lines, so this bucket count avoids rehashing.
    std::unordered_map<TRowKey, int, THash, decltype(same)> rowOf(keys.size(), THash{}, same);
    std::vector<int> rowOfLine(keys.size());
    std::vector<const TStockKey *> rows;
    for (size_t i = 0; i < keys.size(); ++i) {
        const TStockKey &k = keys[i];
        // The hash must cover the same parts as tie. If it took in a part that the table ignores,
        // lines of one row could land in different groups.
        const size_t h = qHashMulti(0, date ? k.date : none, k.store, k.position, k.material,
                                    batch ? k.batch : none);
        // A new key gets the next row number; a repeated one keeps the number of its first line.
        const auto [it, added] = rowOf.try_emplace(TRowKey{&k, h}, int(rows.size()));
        if (added)
            rows.push_back(&k);
        rowOfLine[i] = it->second;
    }
    std::vector<int> rowOrder(rows.size());
    for (size_t r = 0; r < rowOrder.size(); ++r)
        rowOrder[r] = int(r);
    // The rows are distinct, so an unstable sort is enough. QString compares by character code,
    // not by locale, so the order is the same on every workstation.
    std::sort(rowOrder.begin(), rowOrder.end(),
              [&](int a, int b) { return tie(*rows[size_t(a)]) < tie(*rows[size_t(b)]); });
    // Each row's lines in line order, the rows in key order.
    std::vector<int> lines(rows.size(), 0);
    for (int r : rowOfLine)
        ++lines[size_t(r)];
    // Running sum over the sorted rows: for B, A, B row A starts at 0 and row B at 1.
    std::vector<int> start(rows.size());
    int at = 0;
    for (int r : rowOrder) {
        start[size_t(r)] = at;
        at += lines[size_t(r)];
    }
    std::vector<int> order(keys.size());
    // Each start entry doubles as the next free slot of its row. Going through the lines in their
    // own order keeps equal keys in line order.
    for (size_t i = 0; i < keys.size(); ++i)
        order[size_t(start[size_t(rowOfLine[i])]++)] = int(i);
    return order;
}
