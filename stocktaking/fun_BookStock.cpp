/*
 * Writes the book-stock snapshot of a count date: for each store room and material, and batch if
 * batches are in use, the opening plus the net movements up to that date. CheckBookStockInput
 * validates the input and yields the date in the form the SQL compares. ExtractBookStock then
 * deletes the matching snapshot rows and inserts new ones in a single transaction, with the
 * statement from BookStockInsertSql. The SQL text and its parameters are built separately, so
 * their filters must agree in presence and order.
 */
#include "fun_BookStock.h"

#include "fun_CurrentPeriod.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_SqlMatch.h"
#include "var_GlobeUnit.h"

#include <QVariantList>

namespace {

// The filters of one derived table: " AND ..." over its store and material.
QString FilterSql(bool storeFilter, bool materialFilter)
{
    // Store first, then material, one marker each. FilterParams must supply its values in the same
    // order.
    QString sql;
    if (storeFilter)
        sql += QStringLiteral(" AND ") + LikeCI(QStringLiteral("f_ckbm"));
    if (materialFilter)
        sql += QStringLiteral(" AND ") + LikeCI(QStringLiteral("f_clbm"));
    return sql;
}

QVariantList FilterParams(const QString &storeFilter, const QString &materialFilter)
{
    // An empty filter adds no value. ExtractBookStock derives the flags for FilterSql from the
    // same emptiness test, which keeps markers and values equal in number.
    QVariantList params;
    if (!storeFilter.isEmpty())
        params << LikePrefix(storeFilter);
    if (!materialFilter.isEmpty())
        params << LikePrefix(materialFilter);
    return params;
}

} // namespace

TBookStockCheck CheckBookStockInput(bool storeTicked, const QString &storeCode,
                                    const QString &dateText, QString *countDate)
{
    if (!CheckStoreScope(storeTicked, storeCode.trimmed()))
        return TBookStockCheck::StoreScope;
    const QString date = NormalizeDate(dateText.trimmed(), QStringLiteral("."));
    // A usable date is eight characters long, yyyymmdd. With that fixed width and the year first,
    // comparing as text below gives date order: "20240229" sorts before "20240301".
    if (date.size() != 8)
        return TBookStockCheck::BadDate;
    if (date < GetPeriodStartDate().toString(QStringLiteral("yyyyMMdd")))
        return TBookStockCheck::BeforePeriod;
    // Today as the clock says now: the dialog may have been open over midnight.
    if (date > GetServerNow().date().toString(QStringLiteral("yyyyMMdd")))
        return TBookStockCheck::AfterToday;
    // Written on success only; a caller interested just in the verdict may pass null.
    if (countDate)
        *countDate = date;
    return TBookStockCheck::Ok;
}

QString BookStockInsertSql(const QString &period, bool batches, bool storeFilter,
                           bool materialFilter)
{
    // Without batch accounting the period totals carry the other-in and
    // other-out pairs too; the batch totals have none.
    const QString in = batches ? QStringLiteral("rk yr sy") : QStringLiteral("rk yr sy qtsr");
    const QString out = batches ? QStringLiteral("ck yc sh") : QStringLiteral("ck yc sh qtzc");
    // Joins the incoming columns with plus and the outgoing ones with minus. With batches,
    // net("sl") gives f_rksl + f_yrsl + f_sysl - f_cksl - f_ycsl - f_shsl.
    auto net = [&](const char *kind) {
        QString e;
        for (const QString &p : in.split(u' '))
            e += (e.isEmpty() ? QString() : QStringLiteral(" + ")) + QStringLiteral("f_") + p +
                 QLatin1String(kind);
        for (const QString &p : out.split(u' '))
            e += QStringLiteral(" - f_") + p + QLatin1String(kind);
        return e;
    };
    const QString keys =
        batches ? QStringLiteral("f_ckbm, f_clbm, f_pc") : QStringLiteral("f_ckbm, f_clbm");
    // The outer query reads f_pc in both modes, so without batches a constant column takes its
    // place. It is not among the grouping keys, and the join on f_pc is then left out as well.
    const QString pc = batches ? QStringLiteral("f_pc") : QStringLiteral("'' AS f_pc");
    // The same filter text goes into both derived tables, so its values are bound twice. An
    // opening of 10 with net movements of -3 gives a quantity of 7; a zero or nearly zero quantity
    // gets the unit price 0 instead of a division. The first arg call fills %1 to %9, the second
    // %10 and %11.
    const QString filters = FilterSql(storeFilter, materialFilter);
    // The openings drive: a material without a totals row in the period gets
    // no row, one without movements up to the date its opening. Both sides
    // are summed over all positions first, so each opening counts once.
    return QStringLiteral(
               "INSERT INTO %1 (f_pdrq, f_ckbm, f_cwbm, f_clbm, f_czy, f_zmsl, f_zmje, f_zmdj, "
               "f_zhjj, f_pc) "
               "SELECT ?, s.f_ckbm, '', s.f_clbm, ?, s.sl, s.je, "
               "CASE WHEN ABS(s.sl) < 0.0000005 THEN 0.0 ELSE s.je / s.sl END, "
               "COALESCE(d.f_zhjj, 0), s.f_pc FROM ("
               "SELECT o.f_ckbm, o.f_clbm, o.f_pc, o.qcsl + COALESCE(m.sl, 0) AS sl, "
               "o.qcje + COALESCE(m.je, 0) AS je FROM ("
               "SELECT %2, %3, SUM(f_qcsl) AS qcsl, SUM(f_qcje) AS qcje FROM %4 "
               "WHERE 1 = 1%5 GROUP BY %6) o LEFT JOIN ("
               "SELECT %2, %3, SUM(%7) AS sl, SUM(%8) AS je FROM %9 "
               "WHERE f_rq <= ?%5 GROUP BY %6) m "
               "ON m.f_ckbm = o.f_ckbm AND m.f_clbm = o.f_clbm%10) s "
               "LEFT JOIN %11 d ON d.f_clbm = s.f_clbm")
        .arg(PeriodTable(period, QStringLiteral("pdxz")), QStringLiteral("f_ckbm, f_clbm"), pc,
             PeriodTable(period, batches ? QStringLiteral("clypc") : QStringLiteral("clyhj")),
             filters, keys, net("sl"), net("je"),
             PeriodTable(period, batches ? QStringLiteral("clrpc") : QStringLiteral("clrhj")))
        .arg(batches ? QStringLiteral(" AND m.f_pc = o.f_pc") : QString(),
             PeriodTable(period, QStringLiteral("clda")));
}

TBookStockResult ExtractBookStock(const QString &period, const QString &countDate,
                                  const QString &storeFilter, const QString &materialFilter,
                                  QString *error)
{
    const QVariantList filterParams = FilterParams(storeFilter, materialFilter);
    const bool storeGiven = !storeFilter.isEmpty(), materialGiven = !materialFilter.isEmpty();
    bool deleted = false;
    try {
        TTransaction t;
        try {
            // Checked inside the transaction and before the delete, so a stale period leaves the
            // snapshot untouched. The program then adopts the current period and the caller gets a
            // message to show.
            RequireCurrentPeriod(period, TPeriodLock::Shared);
        } catch (const EPeriodChanged &e) {
            t.Rollback();
            AdoptCurrentPeriod(e.Current());
            if (error)
                *error = StalePeriodOperationMessage(e.Current());
            return TBookStockResult::PeriodChanged;
        }
        // Removes the rows of this date under the same filters as the insert, so a repeated
        // extraction replaces its rows, while those outside the filters stay.
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_pdrq = ?%2")
                    .arg(PeriodTable(period, QStringLiteral("pdxz")),
                         FilterSql(storeGiven, materialGiven)),
                QVariantList{countDate} + filterParams);
        // Tells the handler below which step failed. An error before this point, even in the
        // period check, reports DeleteFailed; one in the insert or the commit reports
        // InsertFailed.
        deleted = true;
        // The values follow the markers in the statement: date and operator for the select list,
        // the filters of the openings, the date limit of the movements, and the filters again.
        // With both filters that makes seven values, with none three.
        ExecSql(BookStockInsertSql(period, g_bBatchAccounting, storeGiven, materialGiven),
                QVariantList{countDate, g_sOperatorCode} + filterParams + QVariantList{countDate} +
                    filterParams);
        t.Commit();
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Text();
        return deleted ? TBookStockResult::InsertFailed : TBookStockResult::DeleteFailed;
    }
    return TBookStockResult::Done;
}
