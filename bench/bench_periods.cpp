// Period operations at size: a period of 1,000,000 bill lines over 20,000
// materials (stock-in, stock-out, transfer, profit/loss, with opening stock),
// rebuilt and carried over, each beside the bare SQL that does the same
// aggregation and moves (one INSERT ... SELECT ... GROUP BY per target).
//
//   bench_periods [lines [folder]]   (1,000,000 lines; a temporary folder)
//
// Runs on a SQLite file in the folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server.
#include "BenchCommon.h"
#include "fun_AfreshAccount.h"
#include "fun_CarryOver.h"
#include "fun_PeriodTotals.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "var_GlobeUnit.h"

namespace {

// The number 20000 is written out again in kMaterial and in the opening-stock insert of Generate,
// so a change here has to be made there too, or bills name materials that were not created.
constexpr int kMaterials = 20000;
const QString kCur = QStringLiteral("200312");
const QString kNext = QStringLiteral("200313");
// Generated dates run from the 1st to the 30th, so the ten days from the 21st on, about a third of
// the lines, lie after this date. BareCarryOver writes the following day as the literal
// '20031221', which has to stay one day later than this.
const QString kCarryDate = QStringLiteral("20031220");

using Bench::Fail;
using Bench::Numbers;
using Bench::Run;
using Bench::Seconds;

// Bound to kCur; code that needs a table of the next period calls PeriodTable with kNext itself.
QString T(const char *suffix)
{
    return PeriodTable(kCur, QString::fromLatin1(suffix));
}

// Rows numbered i spread over 30 days, three store rooms, two positions,
// three batches and the materials.
const QString kDate = QStringLiteral("CASE WHEN i % 30 < 9 THEN '2003120' || (i % 30 + 1) ELSE "
                                     "'200312' || (i % 30 + 1) END");
// Store room and batch both come from i % 3, so a line's store fixes its batch: i = 4 gives store
// 02 and batch P1. Grouping by batch therefore splits a store's own lines no further; lines
// transferred in bring the batch of the store they left.
const QString kStore = QStringLiteral("'0' || (i % 3 + 1)");
const QString kPosition = QStringLiteral("CASE WHEN i % 2 = 0 THEN 'A1' ELSE '' END");
// 7919 shares no factor with 20000, so each run of 20,000 lines reaches every material once, in
// scattered order: i = 1, 2, 3 give M7919, M15838, M3757. Taking i % 20000 first keeps the product
// at 158,372,081 or less; i * 7919 itself would leave the 32-bit range from i = 271,182.
const QString kMaterial = QStringLiteral("'M' || ((i % 20000) * 7919 % 20000)");
const QString kBatch = QStringLiteral("'P' || (i % 3)");
// One line in a hundred gets '1' and must stay out of the totals, which the sums here ensure by
// filtering on f_scbz = '0'.
const QString kLive = QStringLiteral("CASE WHEN i % 100 = 7 THEN '1' ELSE '0' END");

// Fills kCur with materials, opening stock, the four kinds of bill lines and the payables totals.
// The stock totals stay empty until BareRebuild runs. The payables come last because they are
// summed from the stock-in lines.
void Generate(int lines)
{
    Bench::CreateContent(kCur);
    TTransaction t;
    Run(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) %2 "
                       "SELECT 'M' || i, 'M' || i, '', 1, 1 FROM n")
            .arg(T("clda"), Numbers(kMaterials)));
    // One opening line per material, 100 pieces for 250, the same price of 2.5 that the bills use.
    // f_scbz is not set here, so the column's default decides whether BareRebuild counts these
    // lines.
    Run(QStringLiteral("INSERT INTO %1 (f_djh, f_dnxh, f_cshrq, f_ckbm, f_cwbm, f_clbm, f_pc, "
                       "f_sl, f_bzsl, f_je) %2 SELECT 'C' || (i / 10), i % 10, '20031201', %3, "
                       "%4, 'M' || (i % 20000), %5, 100, 100, 250 FROM n")
            .arg(T("clkccsh"), Numbers(kMaterials), kStore, kPosition, kBatch));
    // Profit/loss takes what the truncating divisions leave, so the four kinds add up to lines
    // exactly: 1,000,000 gives 400,000, 300,000, 150,000 and 150,000, and 7 gives 2, 2, 1 and 2.
    const int in = lines * 4 / 10, out = lines * 3 / 10, move = lines * 15 / 100;
    const int pl = lines - in - out - move;
    const QString head = QStringLiteral("'%1' || (i / 10), i % 10");
    Run(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
                       "f_cwbm, f_pc, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, 'D' || (i % 10), "
                       "%4, 'G' || (i % 50), %5, %6, %7, %8, i % 7 + 1, i % 7 + 1, "
                       "(i % 7 + 1) * 2.5, %9 FROM n")
            .arg(T("clrk"), Numbers(in), kDate, kMaterial, head.arg("R"), kStore, kPosition,
                 kBatch, kLive));
    Run(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, f_ckbm, "
                       "f_cwbm, f_pc, f_sl, f_bzsl, f_dj, f_cb, f_scbz) %2 SELECT %3, "
                       "'D' || (i % 10), %4, 0, %5, %6, %7, %8, i % 3 + 1, i % 3 + 1, 2.5, "
                       "(i % 3 + 1) * 2.5, %9 FROM n")
            .arg(T("clck"), Numbers(out), kDate, kMaterial, head.arg("O"), kStore, kPosition,
                 kBatch, kLive));
    // Goods leave position A1 of one store and enter the next store without a position; store 03
    // wraps round to 01, since (2 + 1) % 3 + 1 is 1.
    Run(QStringLiteral("INSERT INTO %1 (f_ykrq, f_clbm, f_djh, f_dnxh, f_ycck, f_yccw, f_yrck, "
                       "f_yrcw, f_pc, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, %4, %5, %6, "
                       "'A1', '0' || ((i + 1) % 3 + 1), '', %7, 2, 2, 5, %8 FROM n")
            .arg(T("clyk"), Numbers(move), kDate, kMaterial, head.arg("Y"), kStore, kBatch,
                 kLive));
    // Quantities run from -2 to 2 and the amount takes the same sign. Lines with i % 5 = 2 have
    // quantity zero, which AllLines filters out.
    Run(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, f_cwbm, "
                       "f_pc, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, %4, %5, 0, %6, %7, %8, "
                       "i % 5 - 2, i % 5 - 2, (i % 5 - 2) * 2.5, %9 FROM n")
            .arg(T("clsy"), Numbers(pl), kDate, kMaterial, head.arg("S"), kStore, kPosition,
                 kBatch, kLive));
    // MIN(f_bmbm) has a single department to choose from: the supplier is i % 50 and the
    // department i % 10, so G23 occurs with D3 alone.
    Run(QStringLiteral("INSERT INTO %1 (f_rq, f_bmbm, f_gysbm, f_brrkje) SELECT f_rkrq, "
                       "MIN(f_bmbm), f_gysbm, SUM(f_je) FROM %2 WHERE f_scbz = '0' GROUP BY "
                       "f_rkrq, f_gysbm")
            .arg(T("yfrhj"), T("clrk")));
    // Sums the daily payables just written, so it has to follow them. BareRebuild does not touch
    // either payables table.
    Run(QStringLiteral("INSERT INTO %1 (f_bmbm, f_gysbm, f_rkje) SELECT f_bmbm, f_gysbm, "
                       "SUM(f_brrkje) FROM %2 GROUP BY f_bmbm, f_gysbm")
            .arg(T("yfyhj"), T("yfrhj")));
    t.Commit();
}

// The live lines of every kind with one quantity/amount column per pair.
QString AllLines(bool daily, bool batch)
{
    struct TSource
    {
        // The filter is appended to a WHERE clause that already has a condition, so it is either
        // empty or starts with " AND".
        const char *table, *date, *store, *position, *filter;
        const char *values; // rk, yr, yc, sy, sh, ck: quantity and amount
    };
    // Each source fills its own pairs and puts zeros in the others, so one grouped SUM over the
    // union yields all six. A transfer appears twice, as a receipt at f_yrck and as an issue at
    // f_ycck. Profit/loss is split by sign: quantity -2 with amount -5 becomes 2 and 5 in the
    // fifth pair.
    const TSource sources[] = {
        {"clrk", "f_rkrq", "f_ckbm", "f_cwbm", "", "f_bzsl, f_je, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"},
        {"clyk", "f_ykrq", "f_yrck", "f_yrcw", "", "0, 0, f_bzsl, f_je, 0, 0, 0, 0, 0, 0, 0, 0"},
        {"clyk", "f_ykrq", "f_ycck", "f_yccw", "", "0, 0, 0, 0, f_bzsl, f_je, 0, 0, 0, 0, 0, 0"},
        {"clsy", "f_syrq", "f_ckbm", "f_cwbm", " AND f_sl <> 0",
         "0, 0, 0, 0, 0, 0, CASE WHEN f_sl > 0 THEN f_bzsl ELSE 0 END, CASE WHEN f_sl > 0 THEN "
         "f_je ELSE 0 END, CASE WHEN f_sl < 0 THEN -f_bzsl ELSE 0 END, CASE WHEN f_sl < 0 THEN "
         "-f_je ELSE 0 END, 0, 0"},
        {"clck", "f_ckrq", "f_ckbm", "f_cwbm", "", "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, f_bzsl, f_cb"},
    };
    QStringList parts;
    for (const TSource &s : sources) {
        // Named q1, a1, ... q6, a6 in pair order.
        QStringList values = QString::fromLatin1(s.values).split(QStringLiteral(", "));
        // Splitting at comma and space works because no expression in the list contains that pair
        // of characters. Index 7, for example, is odd and becomes a4.
        for (int i = 0; i < values.size(); ++i)
            values[i] += QStringLiteral(" AS %1%2").arg(QChar(i % 2 ? u'a' : u'q')).arg(i / 2 + 1);
        parts << QStringLiteral("SELECT %1%2 AS ck, %3 AS cw, f_clbm%4, %5 FROM %6 WHERE "
                                "f_scbz = '0'%7")
                     .arg(daily ? QLatin1String(s.date) + QStringLiteral(" AS rq, ") : QString(),
                          QLatin1String(s.store), QLatin1String(s.position),
                          batch ? QStringLiteral(", f_pc") : QString(),
                          values.join(QStringLiteral(", ")), T(s.table), QLatin1String(s.filter));
    }
    // UNION ALL keeps lines that are equal in every selected column; UNION would merge two equal
    // receipts of 3 into one and lose 3 from the total.
    return parts.join(QStringLiteral(" UNION ALL "));
}

// The order has to match q1, a1 to q6, a6 of AllLines, because the inserts pair columns with sums
// by position.
const QString kPairCols = QStringLiteral("f_rksl, f_rkje, f_yrsl, f_yrje, f_ycsl, f_ycje, f_sysl, "
                                         "f_syje, f_shsl, f_shje, f_cksl, f_ckje");

// The bare rebuild: each totals table emptied and filled by one grouped insert.
void BareRebuild()
{
    const QString sums = QStringLiteral("SUM(q1), SUM(a1), SUM(q2), SUM(a2), SUM(q3), SUM(a3), "
                                        "SUM(q4), SUM(a4), SUM(q5), SUM(a5), SUM(q6), SUM(a6)");
    const QString named = QStringLiteral("q1, a1, q2, a2, q3, a3, q4, a4, q5, a5, q6, a6");
    // Opening-stock lines are no movement, so they add zero to all twelve movement columns.
    const QString zeros = QStringLiteral("0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"})
        Run(QStringLiteral("DELETE FROM %1").arg(T(t)));
    Run(QStringLiteral("INSERT INTO %1 (f_rq, f_ckbm, f_cwbm, f_clbm, %2) SELECT rq, ck, cw, "
                       "f_clbm, %3 FROM (%4) u GROUP BY rq, ck, cw, f_clbm")
            .arg(T("clrhj"), kPairCols, sums, AllLines(true, false)));
    Run(QStringLiteral("INSERT INTO %1 (f_rq, f_ckbm, f_cwbm, f_clbm, f_pc, %2) SELECT rq, ck, cw, "
                       "f_clbm, f_pc, %3 FROM (%4) u GROUP BY rq, ck, cw, f_clbm, f_pc")
            .arg(T("clrpc"), kPairCols, sums, AllLines(true, true)));
    // The period totals open with the opening-stock lines.
    const QString opening = QStringLiteral(" UNION ALL SELECT f_ckbm, f_cwbm, f_clbm%1, %2, f_bzsl, "
                                           "f_je FROM %3 WHERE f_scbz = '0'");
    // This is the first branch of the union, so its aliases qq and qa name the last two columns.
    // The opening branch puts its quantity and amount there by position, and movements add 0.0.
    const QString lines = QStringLiteral("SELECT ck, cw, f_clbm%1, %2, 0.0 AS qq, 0.0 AS qa "
                                         "FROM (%3) l");
    // The union also gives a row to a key that has opening stock and no movement. An opening of
    // 100 and a receipt of 3 stay apart, as f_qcsl 100 and f_rksl 3.
    Run(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, %2, f_qcsl, f_qcje) SELECT ck, cw, "
                       "f_clbm, %3, SUM(qq), SUM(qa) FROM (%4%5) u GROUP BY ck, cw, f_clbm")
            .arg(T("clyhj"), kPairCols, sums, lines.arg(QString(), named, AllLines(false, false)),
                 opening.arg(QString(), zeros, T("clkccsh"))));
    Run(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_pc, %2, f_qcsl, f_qcje, f_rkrq, "
                       "f_scrq, f_bzq) SELECT ck, cw, f_clbm, f_pc, %3, SUM(qq), SUM(qa), '', '', 0 "
                       "FROM (%4%5) u GROUP BY ck, cw, f_clbm, f_pc")
            .arg(T("clypc"), kPairCols, sums,
                 lines.arg(QStringLiteral(", f_pc"), named, AllLines(false, true)),
                 opening.arg(QStringLiteral(", f_pc"), zeros, T("clkccsh"))));
}

// The bare carry-over: the same tables made, copied and moved, and the totals
// of both periods from one grouped statement each.
void BareCarryOver()
{
    // The new tables have to exist before the copies and moves below fill them.
    DropPeriodTables(kNext);
    CreatePeriodTables(kNext);
    for (const char *s : {"czyda", "gysda", "clda", "bmda", "ckda", "rklxda", "cklxda", "clyda",
                          "cwda", "cltm", "tcda", "tcnr"})
        CopyPeriodTable(QLatin1String(s), kCur, kNext);
    // Each table comes with the date column that decides which rows move. The daily totals are
    // among them, so afterwards the next period's daily tables hold the days that the loop below
    // has to take out of the old period.
    const std::pair<const char *, const char *> moved[] = {
        {"clrhj", "f_rq"},  {"clrpc", "f_rq"},   {"yfrhj", "f_rq"},   {"clck", "f_ckrq"},
        {"clpd", "f_lrrq"}, {"clrk", "f_rkrq"},  {"clsy", "f_syrq"},  {"clyk", "f_ykrq"},
        {"czrz", "f_jrsj"}, {"pdsy", "f_pdrq"},  {"pdxz", "f_pdrq"},  {"clkccsh", "f_cshrq"}};
    for (const auto &[suffix, date] : moved)
        MoveRowsAfterCarryDate(QLatin1String(suffix), kCur, kNext, QLatin1String(date), kCarryDate);
    // For each kind, the insert has to run before the update. It derives the closing from old
    // totals that still contain the moved movements and subtracts those itself. With opening 100
    // and 10 received, 3 of them after the carry date, the next period opens with 107 and receives
    // 3, and the old one keeps 7.
    for (TTotalsKind kind : kTotalsKinds) {
        const TPeriodTotalsDef &d = TotalsDef(kind);
        QStringList sums, reduce, moved, closing, keys;
        for (const TTotalsColumn &c : d.movements) {
            // The sum is named after the period column because the daily one may be called
            // something else, as f_brrkje and f_rkje in the payables.
            sums << QStringLiteral("SUM(%1) AS %2").arg(c.daily, c.period);
            // The right side needs the table name, since the updated table and m both have a
            // column of this name.
            reduce << QStringLiteral("%1 = %2.%1 - m.%1").arg(c.period, PeriodTable(kCur, d.periodSuffix));
            // The LEFT JOIN leaves m null for a key without moved movements; without COALESCE its
            // movements and closing would become null as well.
            moved << QStringLiteral("COALESCE(m.%1, 0)").arg(c.period);
        }
        // The closing after the moved movements have left the period.
        for (const TOpeningColumn &o : d.openings) {
            QString s = ClosingSql(o, QStringLiteral("c"));
            for (const QString &c : o.plus)
                s += QStringLiteral(" - COALESCE(m.%1, 0)").arg(c);
            for (const QString &c : o.minus)
                s += QStringLiteral(" + COALESCE(m.%1, 0)").arg(c);
            closing << s;
        }
        for (const QString &k : d.keys + d.extraColumns)
            keys << QStringLiteral("c.") + k;
        const QString grouped = QStringLiteral("(SELECT %1, %2 FROM %3 GROUP BY %1) m")
                                    .arg(d.keys.join(QStringLiteral(", ")),
                                         sums.join(QStringLiteral(", ")),
                                         PeriodTable(kNext, d.dailySuffix));
        // LEFT JOIN carries stock forward even where nothing moved after the carry date. The
        // column list and the select list follow the same order: keys and extra columns, openings,
        // movements.
        Run(QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT %5, %6, %7 FROM %8 c LEFT JOIN %9 "
                           "ON %10")
                .arg(PeriodTable(kNext, d.periodSuffix),
                     (d.keys + d.extraColumns).join(QStringLiteral(", ")),
                     d.OpeningColumns().join(QStringLiteral(", ")),
                     d.MovementColumns().join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")),
                     closing.join(QStringLiteral(", ")),
                     moved.join(QStringLiteral(", ")), PeriodTable(kCur, d.periodSuffix), grouped,
                     KeysEqualSql(d.keys, QStringLiteral("c"), QStringLiteral("m"))));
        // Rows without a match in m are left as they are, so the subtraction needs no COALESCE.
        Run(QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4")
                .arg(PeriodTable(kCur, d.periodSuffix), reduce.join(QStringLiteral(", ")), grouped,
                     KeysEqualSql(d.keys, PeriodTable(kCur, d.periodSuffix), QStringLiteral("m"))));
    }
    SetSysParam(QStringLiteral("DQYWQ"), kNext);
    Run(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = ? WHERE f_jzq = ?"), {kCarryDate, kCur});
    Run(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) VALUES (?, '20031221', "
                       "'99999999', '')"),
        {kNext});
}

// Sums over the stock totals, to see that both ways arrive at the same books.
QString Checksum()
{
    QStringList out;
    // The weights differ so that a quantity booked in the wrong column shows: 10 counts as 10 in
    // f_rksl but as 60 in f_cksl. The sum covers the six quantities and the stock-in and stock-out
    // amounts, and two decimals absorb small floating-point differences.
    for (const char *s : {"clrhj", "clrpc", "clyhj", "clypc"})
        out << QString::number(
            SelectValue(QStringLiteral("SELECT SUM(f_rksl + 2 * f_yrsl + 3 * f_ycsl + 4 * f_sysl + "
                                       "5 * f_shsl + 6 * f_cksl + 7 * f_rkje + 8 * f_ckje) FROM %1")
                            .arg(T(s)))
                .toDouble(),
            'f', 2);
    return out.join(u' ');
}

// Selects every kind and the openings, so that RebuildPeriod has the same totals to produce as
// BareRebuild.
TRebuildChoice Everything()
{
    TRebuildChoice c;
    c.stockIn = c.transfer = c.profitLoss = c.stockOut = c.openings = true;
    return c;
}

// The steps build on each other: the rebuild is timed first, on the full period, and the
// carry-over last, because it moves lines out of kCur for good.
void Measure(const char *kind, int lines, const Bench::TOpen &open)
{
    open(0);
    SetTestNow(QDateTime(QDate(2004, 1, 5), QTime(10, 0)));
    const double gen = Seconds([&] { Generate(lines); });
    std::printf("%s: %d lines generated in %.1f s\n", kind, lines, gen);
    // Totals as the bills make them, and statistics for the planner.
    {
        TTransaction t;
        BareRebuild();
        t.Commit();
        Run(QStringLiteral("ANALYZE"));
    }
    auto bareRebuild = [] {
        TTransaction t;
        BareRebuild();
        t.Commit();
    };
    auto rebuild = [] {
        QString error;
        if (!RebuildPeriod(kCur, Everything(), {}, &error))
            Fail(error);
    };
    // Puts wrong values into existing rows without removing any, so the next rebuild has to
    // correct them. f_qcsl is reset separately because the opening columns belong to the period
    // totals.
    auto stale = [] {
        TTransaction t;
        for (const char *s : {"clrhj", "clrpc"})
            Run(QStringLiteral("UPDATE %1 SET f_rksl = 0, f_ckje = 0").arg(T(s)));
        for (const char *s : {"clyhj", "clypc"})
            Run(QStringLiteral("UPDATE %1 SET f_rksl = 0, f_ckje = 0, f_qcsl = 0").arg(T(s)));
        t.Commit();
    };
    const double bare = Seconds(bareRebuild);
    // Runs over totals that the bare SQL has just written, so it times a rebuild that finds them
    // right already.
    const double right = Seconds(rebuild);
    stale();
    const double wrong = Seconds(rebuild);
    // Taken before the second bare run, which empties and refills the same four tables.
    const QString ours = Checksum();
    const double bare2 = Seconds(bareRebuild);
    if (Checksum() != ours)
        Fail(QStringLiteral("the rebuild and the bare SQL disagree: %1 / %2").arg(ours, Checksum()));
    std::printf("  rebuild (all kinds and openings): %.2f s over right totals, %.2f s over stale "
                "totals; bare SQL %.2f s / %.2f s; ratio %.2f (stale vs the faster bare)\n",
                right, wrong, bare, bare2, wrong / qMin(bare, bare2));

    // The carry-over beside the bare statements, which are rolled back.
    auto bareCarry = [] {
        TTransaction t;
        BareCarryOver();
        t.Rollback();
    };
    // Both bare runs come before the real carry-over and are rolled back, so all three start from
    // the same books.
    const double bc1 = Seconds(bareCarry);
    const double bc2 = Seconds(bareCarry);
    const double carry = Seconds([] {
        const TPeriodResult r = CarryOver(kCur, kNext, kCarryDate);
        if (!r.ok)
            Fail(r.error);
    });
    // Counts the bill lines that arrived in the new period, leaving out daily totals and other
    // moved rows. The table names are literal and have to follow kNext.
    const int moved = SelectValue(QStringLiteral("SELECT COUNT(*) FROM tb200313_clrk")).toInt() +
                      SelectValue(QStringLiteral("SELECT COUNT(*) FROM tb200313_clck")).toInt() +
                      SelectValue(QStringLiteral("SELECT COUNT(*) FROM tb200313_clyk")).toInt() +
                      SelectValue(QStringLiteral("SELECT COUNT(*) FROM tb200313_clsy")).toInt();
    std::printf("  carry-over (%d lines moved): %.2f s with its commit; bare SQL %.2f s / %.2f s "
                "(rolled back); ratio %.2f\n",
                moved, carry, bc1, bc2, carry / qMin(bc1, bc2));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = Bench::CountArg(argc, argv, 1, 1000000);
    // The SQLite file lies in this folder, so the object has to outlive the measurements.
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    Bench::OnBothKinds(
        *dir, QStringLiteral("periods"),
        [&](const char *kind, const Bench::TOpen &open) { Measure(kind, lines, open); });
    return 0;
}
