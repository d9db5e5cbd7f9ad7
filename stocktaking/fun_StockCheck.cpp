/*
 * Checks the inputs of a stocktaking run and rebuilds the differences by merging two result sets
 * in memory. BuildStocktakingDifferences reads the counted sheet lines first and the book snapshot
 * second into one vector of TDifference, found again through a hash of row indexes, and
 * InsertDifferences writes that vector in blocks. The refusal test, the delete, both reads and the
 * inserts share one transaction. Counted and book figures are stored side by side; no subtraction
 * happens here.
 */
#include "fun_StockCheck.h"

#include "dmd_DataModule.h"
#include "fun_CurrentPeriod.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_SqlDialect.h"
#include "fun_SqlMatch.h"
#include "fun_StockPosting.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include <vector>

// The first failing test decides the answer, and countDate is written on Ok alone, so it keeps its
// old value after a refusal. A null countDate asks for the verdict without the date.
TStocktakingInput CheckStocktakingInput(const QString &dateText, const QString &storeCode,
                                        QString *countDate)
{
    const QString date = dateText.trimmed();
    const QString store = storeCode.trimmed();
    if (date.isEmpty())
        return TStocktakingInput::EmptyDate;
    if (store.isEmpty())
        return TStocktakingInput::EmptyStore;
    if (!InOperatorStoreScope(store))
        return TStocktakingInput::StoreScope;
    // The pattern refuses dates that do not exist, such as 2024.02.30. Both ends of the range are
    // allowed, and today is the server's day, not the workstation's. 2024.03.05 leaves as
    // 20240305.
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy.MM.dd"));
    if (!d.isValid() || d < GetPeriodStartDate() || d > GetServerNow().date())
        return TStocktakingInput::BadDate;
    if (countDate)
        *countDate = d.toString(QStringLiteral("yyyyMMdd"));
    return TStocktakingInput::Ok;
}

QString StocktakingInputMessage(TStocktakingInput check)
{
    switch (check) {
    case TStocktakingInput::EmptyDate: return QStringLiteral("盘点日期不能为空");
    case TStocktakingInput::EmptyStore: return QStringLiteral("仓库不能为空");
    case TStocktakingInput::StoreScope: return kStoreScopeMessage;
    case TStocktakingInput::BadDate: return QStringLiteral("盘点日期输入错误,请重新输入");
    case TStocktakingInput::Ok: break;
    }
    return QString();
}

// The text begins with AND, so it has to follow an existing WHERE condition. Its value goes to the
// end of params, so its placeholder must come after those already filled there.
QString MaterialPrefixSql(const QString &column, const QString &prefix, QVariantList &params)
{
    if (prefix.isEmpty())
        return QString();
    params << LikePrefix(prefix);
    return QStringLiteral(" AND ") + LikeCI(column);
}

namespace {

// One row in the making. A key met on one side alone keeps zeros for the other: goods counted but
// absent from the snapshot have bookQty 0.
struct TDifference
{
    QString position;
    QString material;
    QString batch;
    double bookQty = 0;
    double price = 0;
    double bookAmount = 0;
    double countQty = 0;
    double countAmount = 0;
    qint64 sources = 0; // source rows added up here
};

// Writes the rows with multi-row INSERTs, so a large count costs few statements.
void InsertDifferences(const QString &table, const QString &countDate, const QString &store,
                       const std::vector<TDifference> &rows, const TStocktakingProgress &progress,
                       qint64 total)
{
    // 250 rows go out as 100, 100 and 50. Each row binds 11 values, so a full statement carries
    // 1100 parameters.
    constexpr size_t kChunk = 100;
    const QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");
    qint64 done = 0;
    for (size_t first = 0; first < rows.size(); first += kChunk) {
        const size_t count = std::min(kChunk, rows.size() - first);
        QStringList values;
        for (size_t i = 0; i < count; ++i)
            values << one;
        QSqlQuery &q = PrepareSql(
            QStringLiteral("INSERT INTO %1 (f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_czy, f_zmsl, "
                           "f_dj, f_zmje, f_spsl, f_spje, f_jzbz, f_jzfa) VALUES %2")
                .arg(table, values.join(QStringLiteral(", "))));
        // p runs on across the rows of the block, so the texts and then the numbers must be bound
        // in the order of the column list.
        int p = 0;
        for (size_t i = first; i < first + count; ++i) {
            const TDifference &r = rows[i];
            for (const QString *text : std::initializer_list<const QString *>
                 {&countDate, &store, &r.position, &r.material, &r.batch, &g_sOperatorCode})
                BindText(q, p++, *text);
            for (double v : {r.bookQty, r.price, r.bookAmount, r.countQty, r.countAmount})
                q.bindValue(p++, v);
            // Progress counts source rows, not written ones: a row merged from three sheet lines
            // and one snapshot row moves it by 4.
            done += r.sources;
        }
        ExecPrepared(q);
        if (progress)
            progress(done, total);
    }
}

} // namespace

TStockCheckResult BuildStocktakingDifferences(const QString &countDate, const QString &storeCode,
                                              const QString &prefix,
                                              const TStocktakingProgress &progress)
{
    TStockCheckResult result;
    // A transaction still open on the connection is rolled back first, so that this rebuild does
    // not commit its changes.
    if (SqlDialect::TransactionPending())
        DM.g_conn.rollback();
    try {
        TTransaction transaction;
        RequireCurrentPeriod(g_sCurPeriod, TPeriodLock::Shared);
        const QString differences = CurTable(QStringLiteral("pdsy"));
        // Two workstations rebuilding one date would otherwise interleave
        // their deletes and inserts; the desktop file has one writer anyway.
        if (SqlDialect::IsServer())
            ExecSql(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(differences));

        QVariantList params{countDate, storeCode};
        const QString where = QStringLiteral(" WHERE f_pdrq = ? AND f_ckbm = ?") +
                              MaterialPrefixSql(QStringLiteral("f_clbm"), prefix, params);
        // Must run before the delete, which would remove the very flags it looks for.
        if (SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1%2 AND f_jzbz = 1 AND f_jzfa = 1")
                            .arg(differences, where),
                        params)
                .toLongLong() > 0) {
            result.status = TStockCheckResult::AlreadyOpening;
            return result;
        }
        ExecSql(QStringLiteral("DELETE FROM %1%2").arg(differences, where), params);

        // Both sides are read whole and merged here: the merge keeps the
        // first batch and price met, which a grouped statement cannot say.
        const bool batches = g_bBatchAccounting;
        std::vector<TDifference> rows;
        // Holds indexes because emplace_back may move the rows; for the same reason a reference
        // from rowOf is good only until the next call.
        QHash<QString, size_t> byKey;
        auto rowOf = [&](const QString &position, const QString &material, const QString &batch,
                         double price, bool &created) -> TDifference & {
            // The separator keeps keys apart: position A1 with material 2 and position A with
            // material 12 would both read A12 without it.
            QString key = position + QChar(1) + material;
            if (batches)
                key += QChar(1) + batch;
            const auto it = byKey.constFind(key);
            created = it == byKey.constEnd();
            if (!created)
                return rows[*it];
            byKey.insert(key, rows.size());
            TDifference &r = rows.emplace_back();
            r.position = position;
            r.material = material;
            r.batch = batch;
            // Set at creation and not touched later, so the first source wins: sheet prices 5 and
            // 6 with a book price of 4 give 5.
            r.price = price;
            return r;
        };
        bool created = false;
        QSqlQuery counted = ExecSql(
            QStringLiteral("SELECT f_cwbm, f_clbm, f_pc, f_sl, f_dj, f_je FROM %1%2 AND f_scbz = '0' "
                           "ORDER BY f_djh, f_dnxh")
                .arg(CurTable(QStringLiteral("clpd")), where),
            params);
        qint64 sources = 0;
        while (counted.next()) {
            TDifference &r = rowOf(counted.value(0).toString(), counted.value(1).toString(),
                                   counted.value(2).toString(), counted.value(4).toDouble(), created);
            r.countQty += counted.value(3).toDouble();
            r.countAmount += counted.value(5).toDouble();
            ++r.sources;
            ++sources;
        }
        counted.finish();
        QSqlQuery book = ExecSql(
            QStringLiteral("SELECT f_cwbm, f_clbm, f_pc, f_zmsl, f_zmdj, f_zmje FROM %1%2 "
                           "ORDER BY f_clbm, f_pc, f_cwbm")
                .arg(CurTable(QStringLiteral("pdxz")), where),
            params);
        while (book.next()) {
            TDifference &r = rowOf(book.value(0).toString(), book.value(1).toString(),
                                   book.value(2).toString(), book.value(4).toDouble(), created);
            r.bookQty += book.value(3).toDouble();
            r.bookAmount += book.value(5).toDouble();
            ++r.sources;
            ++sources;
        }
        book.finish();
        if (progress)
            progress(0, sources);
        InsertDifferences(differences, countDate, storeCode, rows, progress, sources);
        // With no source rows nothing is inserted, yet the delete is committed and the result is
        // Done with 0 rows. Done is set after Commit, so a commit that throws EDatabaseError ends
        // as Failed.
        transaction.Commit();
        result.status = TStockCheckResult::Done;
        result.rows = static_cast<qint64>(rows.size());
    } catch (const EDatabaseError &e) {
        result.status = TStockCheckResult::Failed;
        result.error = e.Text();
    }
    return result;
}
