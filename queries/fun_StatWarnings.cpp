/*
 * Works out two kinds of warning from the current period's tables: batches past or near the end of
 * their shelf life, and store-room stock above a maximum or below a minimum. In both, stock is the
 * opening quantity plus the daily columns that raise it, less those that lower it. The shelf-life
 * path first selects dated batches, then ShelfLifeRows does the date arithmetic and fills the
 * result. The stock-limit path is decided wholly in SQL. The two share the filters for codes and
 * material.
 */
#include "fun_StatWarnings.h"

#include "cls_ResultTable.h"
#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"
#include "var_GlobeUnit.h"

#include <QSqlField>
#include <cmath>

namespace {

// The material fields every warning shows, of the current archive.
const QString kMaterialFields = QStringLiteral(
    "COALESCE(clda.f_clhh, '') AS f_clhh, COALESCE(clda.f_cltm, '') AS f_cltm, "
    "COALESCE(clda.f_ggxh, '') AS f_ggxh, COALESCE(clda.f_clcd, '') AS f_clcd, "
    "COALESCE(clda.f_jldw1, '') AS f_jldw, clda.f_clsl AS f_clsl");

// The code conditions of the warnings on a totals table aliased a.
TStatFilter KeyFilter(const TWarningCriteria &c, const QString &alias)
{
    TStatFilter f;
    f.StoreScope(alias + QStringLiteral(".f_ckbm"), c.storeCode);
    if (c.storeName.Active()) {
        // The name is looked up in a subquery, not a join, so it works the same for either totals
        // table under its own alias.
        f.Add(QStringLiteral("%1.f_ckbm IN (SELECT f_ckbm FROM %2 WHERE %3)")
                  .arg(alias, CurTable(QStringLiteral("ckda")), LikeCI(QStringLiteral("f_ckmc"))),
              {LikePrefix(c.storeName.text)});
        // A name can match several store rooms. For an operator bound to one, the code must also
        // begin with that room's code, so the name cannot reach beyond it.
        if (!g_sOperatorStore.isEmpty())
            f.StartsWith(alias + QStringLiteral(".f_ckbm"), g_sOperatorStore);
    }
    f.StartsWith(alias + QStringLiteral(".f_clbm"), c.materialCode);
    f.StartsWith(alias + QStringLiteral(".f_cwbm"), c.position);
    return f;
}

// Material name and article number, on the archive aliased clda.
void MaterialFilter(TStatFilter &f, const TWarningCriteria &c)
{
    f.StartsWith(QStringLiteral("clda.f_clmc"), c.materialName);
    f.StartsWith(QStringLiteral("clda.f_clhh"), c.articleNo);
}

} // namespace

TStatQuery BuildShelfLifeSql(const TWarningCriteria &c)
{
    TStatFilter f = KeyFilter(c, QStringLiteral("ypc"));
    MaterialFilter(f, c);
    // Daily rows are summed per store room, position, material and batch before the join, so each
    // opening meets at most one of them. Joined day by day, f_qcsl would be counted once for every
    // day. A batch without daily rows gets NULLs, which COALESCE turns into 0. Production dates
    // that are empty, 99999999 or not eight characters long are dropped here and so never reach
    // the count of invalid dates.
    const QString sql =
        QStringLiteral(
            "SELECT ypc.f_clbm AS f_clbm, COALESCE(clda.f_clmc, '') AS f_clmc, %1, "
            "SUM(COALESCE(ypc.f_qcsl, 0) + COALESCE(rpc.rk, 0) + COALESCE(rpc.yr, 0) + "
            "COALESCE(rpc.sy, 0) - COALESCE(rpc.ck, 0) - COALESCE(rpc.yc, 0) - "
            "COALESCE(rpc.sh, 0)) AS f_dqkc, "
            "ypc.f_rkrq AS f_rkrq, ypc.f_scrq AS f_scrq, ypc.f_bzq AS f_bzq, ypc.f_pc AS f_pc "
            "FROM %2 ypc LEFT JOIN (SELECT f_ckbm, f_cwbm, f_clbm, f_pc, SUM(f_rksl) AS rk, "
            "SUM(f_yrsl) AS yr, SUM(f_sysl) AS sy, SUM(f_cksl) AS ck, SUM(f_ycsl) AS yc, "
            "SUM(f_shsl) AS sh FROM %3 GROUP BY f_ckbm, f_cwbm, f_clbm, f_pc) rpc "
            "ON rpc.f_ckbm = ypc.f_ckbm AND rpc.f_cwbm = ypc.f_cwbm AND rpc.f_clbm = ypc.f_clbm "
            "AND rpc.f_pc = ypc.f_pc "
            "LEFT JOIN %4 clda ON clda.f_clbm = ypc.f_clbm "
            "WHERE ypc.f_scrq <> '' AND ypc.f_scrq <> '99999999' AND LENGTH(ypc.f_scrq) = 8%5 "
            "GROUP BY ypc.f_clbm, clda.f_clmc, clda.f_clhh, clda.f_cltm, clda.f_ggxh, "
            "clda.f_clcd, clda.f_jldw1, clda.f_clsl, ypc.f_ckbm, ypc.f_cwbm, ypc.f_pc, "
            "ypc.f_rkrq, ypc.f_scrq, ypc.f_bzq "
            "ORDER BY ypc.f_clbm, ypc.f_ckbm, ypc.f_cwbm, ypc.f_pc")
            .arg(kMaterialFields, CurTable(QStringLiteral("clypc")),
                 CurTable(QStringLiteral("clrpc")), CurTable(QStringLiteral("clda")), f.Sql());
    return {sql, f.Params()};
}

// Dates are worked out here, one way for both databases: a production date
// that is no calendar date cannot fail the report.
TShelfLifeResult ShelfLifeRows(const TResultTable &raw, int warningDays, const QDate &today,
                               TResultTable &out)
{
    QSqlRecord fields;
    const QStringList names{"f_clbm", "f_clmc", "f_clhh", "f_cltm", "f_ggxh", "f_clcd",
                            "f_jldw", "f_clsl", "f_dqkc", "f_rkrq", "f_scrq", "f_bzq",
                            "f_dqrq", "f_jdqts", "f_pc"};
    // The order here is the column order of the result. f_dqrq and f_jdqts are not in the raw
    // rows; they are worked out below.
    for (const QString &n : names) {
        const bool number = n == u"f_clsl" || n == u"f_dqkc";
        const bool integer = n == u"f_bzq" || n == u"f_jdqts";
        fields.append(QSqlField(n, QMetaType(number    ? QMetaType::Double
                                             : integer ? QMetaType::Int
                                                       : QMetaType::QString)));
    }
    TShelfLifeResult result;
    // Done before the loop, so the columns are set even when no batch qualifies.
    out.Reset(fields);
    const QSqlRecord &in = raw.Fields();
    for (qsizetype row = 0; row < raw.RowCount(); ++row) {
        auto value = [&](const char *name) { return raw.Value(row, in.indexOf(QLatin1String(name))); };
        const double stock = value("f_dqkc").toDouble();
        // Batches with practically no stock go first, so an invalid date on one of them is not
        // counted. Negative stock beyond the tolerance stays in.
        if (std::fabs(stock) < StatZeroQuantity())
            continue;
        const QString made = value("f_scrq").toString();
        const QDate madeOn = QDate::fromString(made, QStringLiteral("yyyyMMdd"));
        // Eight characters can still be no date: 20240230 passes the SELECT and is counted here
        // instead of being listed.
        if (!madeOn.isValid()) {
            ++result.invalidDates;
            continue;
        }
        const int shelfDays = value("f_bzq").toInt();
        const QDate expiry = madeOn.addDays(shelfDays);
        const qint64 daysLeft = today.daysTo(expiry);
        // Made on 20240101 with 30 shelf days, a batch expires on 2024-01-31. On 2024-01-25 it has
        // 6 days left, so it is listed for a warning of 10 days and skipped for one of 5. Batches
        // already expired have negative days and are always listed.
        if (daysLeft > warningDays)
            continue;
        QSqlRecord r = fields;
        for (const char *n : {"f_clbm", "f_clmc", "f_clhh", "f_cltm", "f_ggxh", "f_clcd", "f_jldw",
                              "f_clsl", "f_pc"})
            r.setValue(QLatin1String(n), value(n));
        r.setValue(QStringLiteral("f_dqkc"), stock);
        r.setValue(QStringLiteral("f_rkrq"), StatDateText(value("f_rkrq").toString()));
        r.setValue(QStringLiteral("f_scrq"), StatDateText(made));
        r.setValue(QStringLiteral("f_bzq"), shelfDays);
        r.setValue(QStringLiteral("f_dqrq"), expiry.toString(QStringLiteral("yyyy-MM-dd")));
        r.setValue(QStringLiteral("f_jdqts"), int(daysLeft));
        out.AppendRow(r);
    }
    return result;
}

// The caller passes in the current day, so the same rows and day give the same result.
TShelfLifeResult RunShelfLifeStat(const TWarningCriteria &criteria, const QDate &today,
                                  TResultTable &out)
{
    TResultTable raw;
    OpenStatTable(BuildShelfLifeSql(criteria), raw);
    return ShelfLifeRows(raw, criteria.warningDays, today, out);
}

TStatQuery BuildStockLimitSql(TStockLimit limit, const TWarningCriteria &c)
{
    const bool top = limit == TStockLimit::Maximum;
    const QString limitColumn = top ? QStringLiteral("f_zgkc") : QStringLiteral("f_zdkc");
    // The two filters stay apart because they land in different places: the keys narrow the totals
    // before they are summed, the material fields are tested outside, where clda is joined.
    TStatFilter keys = KeyFilter(c, QStringLiteral("yhj"));
    TStatFilter material;
    MaterialFilter(material, c);
    // Seventeen significant digits carry a double over exactly, so the SQL uses the same tolerance
    // that ShelfLifeRows applies.
    const QString bound = QString::number(StatZeroQuantity(), 'g', 17);
    TStatQuery q;
    // Positions are summed into one stock per store room and material, and that sum is held
    // against the limit. With a maximum of 100, a stock of 120 is listed with 20 over; with a
    // minimum of 50, a stock of 30 is listed with 20 short. Stock equal to the limit is not
    // listed, nor is a material without one. The first arg call fills %1 to %9 and leaves %10 to
    // %12 for the second.
    q.sql =
        QStringLiteral(
            "SELECT s.f_ckbm AS f_ckbm, COALESCE(ckda.f_ckmc, '') AS f_ckmc, s.f_clbm AS f_clbm, "
            "COALESCE(clda.f_clmc, '') AS f_clmc, %1, s.f_dqkc AS f_dqkc, clda.%2 AS %2, %3 AS %4 "
            "FROM (SELECT yhj.f_ckbm AS f_ckbm, yhj.f_clbm AS f_clbm, "
            "SUM(COALESCE(yhj.f_qcsl, 0) + COALESCE(rhj.rk, 0) + COALESCE(rhj.sy, 0) + "
            "COALESCE(rhj.yr, 0) + COALESCE(rhj.qtsr, 0) - COALESCE(rhj.ck, 0) - "
            "COALESCE(rhj.sh, 0) - COALESCE(rhj.yc, 0) - COALESCE(rhj.qtzc, 0)) AS f_dqkc "
            "FROM %5 yhj LEFT JOIN (SELECT f_ckbm, f_cwbm, f_clbm, SUM(f_rksl) AS rk, "
            "SUM(f_cksl) AS ck, SUM(f_sysl) AS sy, SUM(f_shsl) AS sh, SUM(f_yrsl) AS yr, "
            "SUM(f_ycsl) AS yc, SUM(f_qtsrsl) AS qtsr, SUM(f_qtzcsl) AS qtzc FROM %6 "
            "GROUP BY f_ckbm, f_cwbm, f_clbm) rhj ON rhj.f_ckbm = yhj.f_ckbm "
            "AND rhj.f_cwbm = yhj.f_cwbm AND rhj.f_clbm = yhj.f_clbm WHERE 1 = 1%7 "
            "GROUP BY yhj.f_ckbm, yhj.f_clbm) s "
            "LEFT JOIN %8 ckda ON ckda.f_ckbm = s.f_ckbm "
            "JOIN %9 clda ON clda.f_clbm = s.f_clbm "
            "WHERE clda.%2 IS NOT NULL AND %10 > %11%12 "
            "ORDER BY s.f_ckbm, s.f_clbm")
            .arg(kMaterialFields, limitColumn,
                 top ? QStringLiteral("s.f_dqkc - clda.f_zgkc") : QStringLiteral("clda.f_zdkc - s.f_dqkc"),
                 top ? QStringLiteral("f_ccsl") : QStringLiteral("f_qssl"),
                 CurTable(QStringLiteral("clyhj")), CurTable(QStringLiteral("clrhj")), keys.Sql(),
                 CurTable(QStringLiteral("ckda")), CurTable(QStringLiteral("clda")))
            .arg(top ? QStringLiteral("s.f_dqkc - clda.f_zgkc") : QStringLiteral("clda.f_zdkc - s.f_dqkc"),
                 bound, material.Sql());
    // Follows the text: the key conditions stand in the inner SELECT, ahead of the material
    // conditions in the outer WHERE.
    q.params = keys.Params() + material.Params();
    return q;
}

void RunStockLimitStat(TStockLimit limit, const TWarningCriteria &criteria, TResultTable &out)
{
    OpenStatTable(BuildStockLimitSql(limit, criteria), out);
}
