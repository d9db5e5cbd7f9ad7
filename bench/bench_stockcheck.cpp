// The comparison of a count against its book-stock snapshot, and the
// conversion of the differences into automatic profit/loss bills, each beside
// the bare SQL of the same work in one transaction (a grouped INSERT ...
// SELECT for the comparison; the bill lines inserted by one INSERT ... SELECT
// and the four totals tables by grouped upserts for the conversion).
//
//   bench_stockcheck [rows]   (20,000 by default)
//
// Runs on a SQLite file in a temporary folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server. Medians of
// three runs.
#include "BenchCommon.h"
#include "fun_SQLPublic.h"
#include "fun_StockAdjust.h"
#include "fun_StockCheck.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>

namespace {

constexpr int kRuns = 3;
// The number of materials, set by main before the measuring starts; each gets one count line and
// one snapshot line.
int g_rows = 20000;
// Counts, snapshot and both ways of comparing and converting are tied together by this date; rows
// under another date would not be picked up.
const QString kDate = QStringLiteral("20030115");

QString T(const char *suffix)
{
    return CurTable(QString::fromLatin1(suffix));
}

// n materials, each counted 12 at 5 and booked 10 at 5.
void Prepare()
{
    Bench::CreateContent();
    // The same code as the '000' written into the snapshot and by the hand-written statements.
    g_sOperatorCode = QStringLiteral("000");
    g_bBatchAccounting = false;
    TTransaction t;
    const QString numbers = Bench::Numbers(g_rows);
    const QString code = QStringLiteral("'M' || (100000 + i)");
    Bench::Run(numbers + QStringLiteral("INSERT INTO %1 (f_clbm, f_cltm, f_jb, f_mj, f_jldw1) "
                                        "SELECT %2, '', 1, 1, '个' FROM n")
                             .arg(T("clda"), code));
    Bench::Run(numbers + QStringLiteral("INSERT INTO %1 (f_lrrq, f_pdrq, f_clbm, f_pc, f_djh, "
                                        "f_dnxh, f_ckbm, f_cwbm, f_sl, f_dj, f_je, f_scbz) SELECT "
                                        "'%3', '%3', %2, '', 'P' || (i / 100), i %% 100 + 1, '01', "
                                        "'', 12, 5, 60, '0' FROM n")
                             .arg(T("clpd"), code, kDate)
                             .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // 10 booked against 12 counted leaves every material with a gain of 2 pieces and 10 in amount,
    // so the conversion has to produce exactly g_rows lines.
    Bench::Run(numbers + QStringLiteral("INSERT INTO %1 (f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, "
                                        "f_czy, f_zmsl, f_zmdj, f_zmje, f_zhjj) SELECT '%3', '01', "
                                        "'', %2, '', '000', 10, 5, 50, 0 FROM n")
                             .arg(T("pdxz"), code, kDate));
    t.Commit();
}

void BareComparison()
{
    TTransaction t;
    // Removing the earlier result first lets each run insert the same rows again.
    Bench::Run(QStringLiteral("DELETE FROM %1 WHERE f_pdrq = ? AND f_ckbm = '01'").arg(T("pdsy")),
               {kDate});
    // Each side of the union carries zeros in the other side's columns, so grouping sets count and
    // book next to each other: 0 + 10 booked, 12 + 0 counted. An article found on one side only
    // still gets its row.
    Bench::Run(
        QStringLiteral(
            "INSERT INTO %1 (f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_czy, f_zmsl, f_dj, f_zmje, "
            "f_spsl, f_spje, f_jzbz, f_jzfa) SELECT f_pdrq, f_ckbm, f_cwbm, f_clbm, MIN(f_pc), "
            "'000', SUM(zmsl), MAX(dj), SUM(zmje), SUM(spsl), SUM(spje), 0, 0 FROM ("
            "SELECT f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, 0 AS zmsl, f_dj AS dj, 0 AS zmje, "
            "f_sl AS spsl, f_je AS spje FROM %2 WHERE f_pdrq = ? AND f_ckbm = '01' AND "
            "f_scbz = '0' UNION ALL SELECT f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_zmsl, f_zmdj, "
            "f_zmje, 0, 0 FROM %3 WHERE f_pdrq = ? AND f_ckbm = '01') s "
            "GROUP BY f_pdrq, f_ckbm, f_cwbm, f_clbm")
            .arg(T("pdsy"), T("clpd"), T("pdxz")),
        {kDate, kDate});
    t.Commit();
}

// Back to the state after the comparison: no bills, no totals, no flags.
void Unconvert()
{
    // Needed before every conversion, not just the first: the conversion takes only rows with
    // f_jzbz = 0, so without the reset a second run would find nothing to do.
    TTransaction t;
    for (const char *s : {"clsy", "clrhj", "clyhj", "clrpc", "clypc"})
        Bench::Run(QStringLiteral("DELETE FROM %1").arg(T(s)));
    Bench::Run(QStringLiteral("UPDATE %1 SET f_jzbz = 0, f_jzfa = 0").arg(T("pdsy")));
    t.Commit();
}

void BareConversion()
{
    TTransaction t;
    Bench::Run(
        QStringLiteral(
            "INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, f_cwbm, f_pc, f_sl, "
            "f_dj, f_je, f_zdrbm, f_bzsl, f_jldw, f_bz, f_scbz) SELECT f_pdrq, p.f_clbm, "
            "CAST(10000000 + (r - 1) / 20 AS VARCHAR(12)), (r - 1) % 20 + 1, 9, f_ckbm, f_cwbm, "
            "f_pc, d, ABS(a / d), a, '000', d, COALESCE(m.f_jldw1, ''), '由盘点损溢表转', '0' "
            "FROM (SELECT f_pdrq, f_clbm, f_ckbm, f_cwbm, f_pc, f_spsl - f_zmsl AS d, "
            "f_spje - f_zmje AS a, ROW_NUMBER() OVER (ORDER BY f_clbm, f_cwbm, f_pc) AS r "
            "FROM %2 WHERE f_pdrq = ? AND f_ckbm = '01' AND f_jzbz = 0 AND f_spsl <> f_zmsl) p "
            "LEFT JOIN %3 m ON m.f_clbm = p.f_clbm")
            .arg(T("clsy"), T("pdsy"), T("clda")),
        {kDate});
    // keys is both the grouping and the conflict target, so each list must match a unique key of
    // its table exactly.
    struct TTable
    {
        const char *suffix;
        const char *keys;
        const char *more = ""; // columns without a default
    };
    for (const TTable &table : {TTable{"clrhj", "f_rq, f_ckbm, f_cwbm, f_clbm"},
                                TTable{"clyhj", "f_ckbm, f_cwbm, f_clbm"},
                                TTable{"clrpc", "f_rq, f_ckbm, f_cwbm, f_clbm, f_pc"},
                                TTable{"clypc", "f_ckbm, f_cwbm, f_clbm, f_pc", ", f_rkrq, f_scrq, f_bzq"}}) {
        const QString keys = QString::fromLatin1(table.keys);
        QString select = keys;
        // The bill lines call the date f_syrq where the totals call it f_rq. Key lists without a
        // date pass unchanged.
        select.replace(QStringLiteral("f_rq"), QStringLiteral("f_syrq"));
        const QString t = T(table.suffix);
        const QString more = QString::fromLatin1(table.more);
        // One value for each of the three columns in more, in the same order.
        const QString moreValues = more.isEmpty() ? QString() : QStringLiteral(", '', '', 0");
        // Reads the bill lines inserted above, so it must come after them. A key already present
        // has the new sums added to it; after Unconvert the tables are empty and each group
        // becomes a new row.
        Bench::Run(QStringLiteral("INSERT INTO %1 (%2%5, f_sysl, f_syje) SELECT %3%6, SUM(f_sl), "
                                  "SUM(f_je) FROM %4 WHERE f_syrq = ? AND f_ckbm = '01' AND "
                                  "f_scbz = '0' AND f_sylx = 9 GROUP BY %3 ON CONFLICT (%2) DO "
                                  "UPDATE SET f_sysl = %1.f_sysl + excluded.f_sysl, "
                                  "f_syje = %1.f_syje + excluded.f_syje")
                       .arg(t, keys, select, T("clsy"), more, moreValues),
                   {kDate});
    }
    // Comes last because the bill insert picks its rows by f_jzbz = 0; setting the flag earlier
    // would leave it none.
    Bench::Run(QStringLiteral("UPDATE %1 SET f_jzbz = 1, f_jzfa = 0 WHERE f_pdrq = ? AND "
                              "f_ckbm = '01' AND f_jzbz = 0")
                   .arg(T("pdsy")),
               {kDate});
    t.Commit();
}

void Measure(const char *kind)
{
    // The order of the steps counts: the comparisons fill pdsy, and both conversions then work
    // from the rows the last comparison left there.
    Prepare();
    const double compare = Bench::MedianMs(kRuns, [] {}, [] {
        if (BuildStocktakingDifferences(kDate, QStringLiteral("01"), QString()).status !=
            TStockCheckResult::Done)
            Bench::Fail(QStringLiteral("comparison failed"));
    });
    const double bareCompare = Bench::MedianMs(kRuns, [] {}, &BareComparison);
    const double convert = Bench::MedianMs(kRuns, &Unconvert, [] {
        const TStockAdjustResult r =
            ConvertDifferencesToProfitLoss(20, kDate, QStringLiteral("01"), QString());
        if (r.status != TStockAdjustResult::Done || r.lines != g_rows)
            Bench::Fail(QStringLiteral("conversion failed: ") + r.error);
    });
    const double bareConvert = Bench::MedianMs(kRuns, &Unconvert, &BareConversion);
    std::printf("%-10s compare %8.0f ms  bare %8.0f ms  ratio %.2f\n", kind, compare, bareCompare,
                compare / bareCompare);
    std::printf("%-10s convert %8.0f ms  bare %8.0f ms  ratio %.2f\n", kind, convert, bareConvert,
                convert / bareConvert);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one row, so that the conversion has something to produce.
    g_rows = std::max(1, Bench::CountArg(argc, argv, 1, 20000));
    const auto dir = Bench::WorkFolder();
    std::printf("rows: %d; median of %d runs\n", g_rows, kRuns);
    Bench::OnBothKinds(*dir, QStringLiteral("stocktaking"),
                       [](const char *kind, const Bench::TOpen &open) {
                           // The database has to be open before Measure, whose first step creates
                           // the tables.
                           open(0);
                           Measure(kind);
                       });
    return 0;
}
