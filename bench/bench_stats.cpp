// The statistics over a year: twelve periods of bill lines (a million by
// default), their totals built by the ledger rebuild period after period
// (each period opening with the one before), then each report timed beside
// a hand-written statement that gives the same rows, on a SQLite file and,
// when PELLAM_TEST_PG_* name a server, on PostgreSQL.
//
// With "cancel" the reports are not timed: instead the in/out/balance report
// runs through the query runner as the window runs it, is cancelled early
// and late in its run, and the time from the cancel to the end of the run's
// work is measured: until the program's threads stop using the processor
// and, on PostgreSQL, the server no longer runs the statement.
//
//     bench_stats [lines [folder [cancel]]]
#include "BenchCommon.h"

#include "cls_QueryRunner.h"
#include "cls_ResultTable.h"
#include "fun_AfreshAccount.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_StatDepart.h"
#include "fun_StatLedger.h"
#include "fun_StatStock.h"
#include "var_GlobeUnit.h"

#include <QEventLoop>
#include <QThread>

#include <ctime>
#include <sys/resource.h>

namespace {

using Bench::Fail;
using Bench::Numbers;
using Bench::Run;

// The same 20000 is written out in the SQL of kMaterial, so the two must change together. The
// factor 7919 there shares no divisor with 20000, so 20,000 consecutive values of i reach each
// leaf code once, in scattered order: i = 1 gives 7919, hence 10 + 7 and 1000 + 919, the code
// "171919".
constexpr int kMaterials = 20000; // 20 groups of 1,000
// Filled by main before anything else uses it, oldest first. The order carries meaning: the first
// entry holds the opening stock, each later one opens with the one before, and the last becomes
// the current period.
QStringList g_periods;

// A leaf "GGNNNN": group 10..29, number 1000..1999.
const QString kMaterial = QStringLiteral("'' || (10 + ((i % 20000) * 7919 % 20000) / 1000) || "
                                         "(1000 + ((i % 20000) * 7919 % 20000) % 1000)");
// Yields '01' to '03', the three store rooms Generate inserts into ckda. As 3 does not divide
// 20000, a material changes rooms from one round of i to the next: i = 0 falls in '01', i = 20000
// in '03'.
const QString kStore = QStringLiteral("'0' || (i % 3 + 1)");
// 20000 is even, so all values of i that share a material also share this result: a material keeps
// one position on every line built with this expression.
const QString kPosition = QStringLiteral("CASE WHEN i % 2 = 0 THEN 'A1' ELSE '' END");
// Goes into f_scbz. One line in a hundred (i = 7, 107, 207) gets '1', and the hand-written
// statements that read bill tables leave those out by asking for f_scbz = '0'.
const QString kLive = QStringLiteral("CASE WHEN i % 100 = 7 THEN '1' ELSE '0' END");

// Gives an SQL expression, not a date: the period followed by a two-digit day from 01 to 28, which
// exists in every month. With "200302", i = 8 gives 20030209 and i = 9 gives 20030210. The blank
// after each % of the SQL matters, since QString::arg would take %28 as a place marker.
QString DateOf(const QString &period)
{
    return QStringLiteral("'%1' || CASE WHEN i % 28 < 9 THEN '0' || (i % 28 + 1) ELSE "
                          "'' || (i % 28 + 1) END")
        .arg(period);
}

// Works through the periods in order, because a period's rebuild needs the closing state of the
// one before. Integer division drops the remainder: 1,000,000 lines over 12 periods make 83,333 in
// each, 999,996 in all.
void Generate(int lines)
{
    Bench::CreateContent(g_periods.first());
    const int perPeriod = lines / int(g_periods.size());
    for (int pi = 0; pi < g_periods.size(); ++pi) {
        const QString p = g_periods.at(pi);
        auto T = [&](const char *s) { return PeriodTable(p, QLatin1String(s)); };
        TTransaction t;
        // CreateContent has already made the first period, so it only needs an end date; the
        // others are added with both dates. The last one stays open with 99999999, and the
        // generated days stop at 28, inside the end given to the ones between.
        if (pi == 0)
            Bench::EndPeriod(p, p + QStringLiteral("31"));
        else
            Bench::AddPeriod(p, p + QStringLiteral("01"),
                             pi + 1 == g_periods.size() ? QStringLiteral("99999999")
                                                        : p + QStringLiteral("28"));
        Run(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) %2 "
                           "SELECT '' || (10 + i), '组' || i, '', 1, 0 FROM n")
                .arg(T("clda"), Numbers(20)));
        Run(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) %2 "
                           "SELECT '' || (10 + i / 1000) || (1000 + i % 1000), '料' || i, '', 2, 1 FROM n")
                .arg(T("clda"), Numbers(kMaterials)));
        Run(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES ('01', '一'), ('02', '二'), "
                           "('03', '三')")
                .arg(T("ckda")));
        Run(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb) %2 SELECT 'D' || i, '部' || i, 1 "
                           "FROM n")
                .arg(T("bmda"), Numbers(10)));
        // Opening stock is entered for the first period alone; the later openings come out of the
        // rebuild. 100 pieces for 250 set a price of 2.5, which the bill lines below keep, so
        // amounts stay in step with quantities.
        if (pi == 0)
            Run(QStringLiteral("INSERT INTO %1 (f_djh, f_dnxh, f_cshrq, f_ckbm, f_cwbm, f_clbm, f_pc, "
                               "f_sl, f_bzsl, f_je) %2 SELECT 'C' || (i / 10), i % 10, '20030101', "
                               "%3, %4, %5, '', 100, 100, 250 FROM n")
                    .arg(T("clkccsh"), Numbers(kMaterials), kStore, kPosition, kMaterial));
        // 40% receipts, 30% issues, 15% transfers, and the rest, with whatever rounding left over,
        // as profit and loss. For 83,333 lines that is 33,333, 24,999, 12,499 and 12,502.
        const int in = perPeriod * 4 / 10, out = perPeriod * 3 / 10, move = perPeriod * 15 / 100;
        const int pl = perPeriod - in - out - move;
        const QString head = QStringLiteral("'%1' || (i / 10), i % 10");
        const QString date = DateOf(p);
        Run(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
                           "f_cwbm, f_pc, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, 'D' || (i % 10), "
                           "%4, 'G', %5, %6, %7, '', i % 7 + 1, i % 7 + 1, (i % 7 + 1) * 2.5, %8 "
                           "FROM n")
                .arg(T("clrk"), Numbers(in), date, kMaterial, head.arg("R"), kStore, kPosition, kLive));
        Run(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, f_ckbm, "
                           "f_cwbm, f_pc, f_sl, f_bzsl, f_dj, f_cb, f_scbz) %2 SELECT %3, "
                           "'D' || (i % 10), %4, 0, %5, %6, %7, '', i % 3 + 1, i % 3 + 1, 2.5, "
                           "(i % 3 + 1) * 2.5, %8 FROM n")
                .arg(T("clck"), Numbers(out), date, kMaterial, head.arg("O"), kStore, kPosition, kLive));
        // The receiving room is the one after the issuing room, wrapping round, so a transfer
        // never stays in its room: i = 2 goes from '03' to '01'.
        Run(QStringLiteral("INSERT INTO %1 (f_ykrq, f_clbm, f_djh, f_dnxh, f_ycck, f_yccw, f_yrck, "
                           "f_yrcw, f_pc, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, %4, %5, %6, "
                           "'A1', '0' || ((i + 1) % 3 + 1), '', '', 2, 2, 5, %7 FROM n")
                .arg(T("clyk"), Numbers(move), date, kMaterial, head.arg("Y"), kStore, kLive));
        // Quantities run from -2 to 2, so both losses and gains occur, and zero as well;
        // BareLedger splits this table by that sign.
        Run(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, f_cwbm, "
                           "f_pc, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, %4, %5, 0, %6, %7, '', "
                           "i % 5 - 2, i % 5 - 2, (i % 5 - 2) * 2.5, %8 FROM n")
                .arg(T("clsy"), Numbers(pl), date, kMaterial, head.arg("S"), kStore, kPosition, kLive));
        // The bill lines are committed before RebuildPeriod derives the period's totals from them.
        t.Commit();
        TRebuildChoice all;
        all.stockIn = all.transfer = all.profitLoss = all.stockOut = all.openings = true;
        QString error;
        if (!RebuildPeriod(p, all, {}, &error))
            Fail(error);
    }
    // CurTable follows this variable, so the hand-written statements take their names from the
    // last period.
    g_sCurPeriod = g_periods.last();
    // Gives the planner of either database fresh statistics on the tables just filled, so that
    // plans are not chosen blind.
    Run(QStringLiteral("ANALYZE"));
}

// Median of three runs in milliseconds, with the row count of the last.
std::pair<double, int> Time(const std::function<int()> &body)
{
    // Sorting three times and taking the middle one drops a slow first run on a cold cache: 900,
    // 400 and 420 give 420.
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < 3; ++i)
        ms.push_back(Bench::Nanoseconds([&] { rows = body(); }) / 1e6);
    std::sort(ms.begin(), ms.end());
    return {ms[1], rows};
}

// Reads the whole result into a TResultTable, as the stock and department reports do, so the time
// of fetching the rows counts on both sides.
int Count(const QString &sql, const QVariantList &params = {})
{
    TResultTable rows;
    try {
        OpenStatTable({sql, params}, rows);
    } catch (const EDatabaseError &e) {
        Fail(e.Text());
    }
    return int(rows.RowCount());
}

void Report(const char *what, const std::pair<double, int> &ours, const std::pair<double, int> &bare)
{
    // A ratio above 1 means the report is slower than the hand-written SQL: 300 ms against 200 ms
    // prints 1.50. The line is printed before the check below, so the figures are there even when
    // the counts differ.
    std::printf("  %-44s %8.1f ms  hand-written %8.1f ms  ratio %.2f  (%d / %d rows)\n", what,
                ours.first, bare.first, ours.first / bare.first, ours.second, bare.second);
    if (ours.second != bare.second)
        Fail(QStringLiteral("%1: the report and the hand-written SQL differ").arg(QString::fromUtf8(what)));
    std::fflush(stdout);
}

// What a person would write for the same rows: per store room and material
// the first period's opening, the daily totals of the year, the names of the
// current period. The current stock sums the net movement alone; the
// in/out/balance report every movement pair.
QString BareStock(bool inOut)
{
    const QString in = QStringLiteral("f_rksl + f_yrsl + f_sysl + f_qtsrsl - f_cksl - f_ycsl - f_shsl - f_qtzcsl");
    const QString ina = QStringLiteral("f_rkje + f_yrje + f_syje + f_qtsrje - f_ckje - f_ycje - f_shje - f_qtzcje");
    const QStringList pairs{"rk", "yr", "sy", "qtsr", "ck", "yc", "sh", "qtzc"};
    QStringList moves, zeros, sums, outer;
    // The eight movement kinds, each with quantity and amount, make sixteen columns. UNION ALL
    // matches columns by position, so moves, zeros and sums are filled in the same loop and must
    // keep one order; the aliases in zeros name the columns for the whole union.
    if (inOut) {
        for (const QString &p : pairs)
            for (const char *k : {"sl", "je"}) {
                const QString c = QStringLiteral("f_") + p + QLatin1String(k);
                moves << c;
                zeros << QStringLiteral("0.0 AS ") + c;
                sums << QStringLiteral("SUM(%1) AS %1").arg(c);
            }
    } else {
        moves << in << ina;
        zeros << QStringLiteral("0.0") << QStringLiteral("0.0");
        sums << QStringLiteral("SUM(m1) AS m1") << QStringLiteral("SUM(m2) AS m2");
    }
    const QString names = inOut ? QString() : QStringLiteral(" AS m1, %1 AS m2").arg(ina);
    QStringList parts;
    // Only the first period's opening is read. A later opening already contains the movements
    // before it, so adding it would count them twice.
    parts << QStringLiteral("SELECT f_ckbm, f_clbm, f_qcsl AS q, f_qcje AS a, %1 FROM %2")
                 .arg(inOut ? zeros.join(", ") : QStringLiteral("0.0 AS m1, 0.0 AS m2"),
                      PeriodTable(g_periods.first(), "clyhj"));
    // Movement rows carry 0.0 for the opening and the opening row carries 0.0 for the movements,
    // so one SUM per column in the outer statement joins both without a join.
    for (const QString &p : g_periods)
        parts << QStringLiteral("SELECT f_ckbm, f_clbm, 0.0, 0.0, %1 FROM %2 WHERE f_rq >= '20030101' "
                                "AND f_rq <= '20031231'")
                     .arg(inOut ? moves.join(", ") : in + names, PeriodTable(p, "clrhj"));
    // The names are joined after grouping, once per result row, and by LEFT JOIN, so a total whose
    // code has no name still appears.
    return QStringLiteral("SELECT s.*, c.f_ckmc, m.f_clmc, m.f_clhh, m.f_ggxh%1 FROM (SELECT f_ckbm, f_clbm, "
                          "SUM(q) AS q, SUM(a) AS a, %2 FROM (%3) u GROUP BY f_ckbm, f_clbm) s "
                          "LEFT JOIN %4 c ON c.f_ckbm = s.f_ckbm LEFT JOIN %5 m ON m.f_clbm = s.f_clbm "
                          "ORDER BY s.f_ckbm, s.f_clbm")
        .arg(inOut ? QStringLiteral(", m.f_cltm, m.f_clcd, m.f_jldw1, m.f_clsl") : QString(),
             sums.join(", "), parts.join(QStringLiteral(" UNION ALL ")), CurTable("ckda"),
             CurTable("clda"));
}

// Adds up the issue lines themselves, not the daily totals, so it must filter f_scbz on its own.
QString BareDepart()
{
    QStringList parts;
    for (const QString &p : g_periods)
        parts << QStringLiteral("SELECT f_bmbm, f_clbm, f_bzsl, f_cb FROM %1 WHERE f_ckrq >= '20030101' "
                                "AND f_ckrq <= '20031231' AND f_scbz = '0'")
                     .arg(PeriodTable(p, "clck"));
    return QStringLiteral("SELECT s.*, b.f_bmmc, m.f_clmc FROM (SELECT f_bmbm, f_clbm, SUM(f_bzsl) AS q, "
                          "SUM(f_cb) AS a FROM (%1) u GROUP BY f_bmbm, f_clbm) s LEFT JOIN %2 b ON "
                          "b.f_bmbm = s.f_bmbm LEFT JOIN %3 m ON m.f_clbm = s.f_clbm ORDER BY "
                          "s.f_bmbm, s.f_clbm")
        .arg(parts.join(QStringLiteral(" UNION ALL ")), CurTable("bmda"), CurTable("clda"));
}

// The ledger's lines: the openings and every live line of the material (or
// of the group, summed per day and kind), in period and date order.
QString BareLedger(const QString &code, bool single, QVariantList &params)
{
    QStringList parts;
    // A group is matched by its prefix: "15" becomes "15%". An empty code becomes "%" and so takes
    // in every material.
    const QString cond = single ? QStringLiteral("f_clbm = ?") : QStringLiteral("f_clbm LIKE ?");
    const QString value = single ? code : code + u'%';
    struct TSrc
    {
        const char *table, *date, *qty, *amount, *filter;
    };
    // Transfers are listed twice because each is both an issue and a receipt. Profit and loss is
    // split by sign, and losses are negated so that both parts show positive figures; a zero
    // quantity goes with the gains.
    const TSrc sources[] = {{"clrk", "f_rkrq", "f_bzsl", "f_je", ""},
                            {"clck", "f_ckrq", "f_bzsl", "f_cb", ""},
                            {"clsy", "f_syrq", "f_bzsl", "f_je", " AND f_sl >= 0"},
                            {"clsy", "f_syrq", "-f_bzsl", "-f_je", " AND f_sl < 0"},
                            {"clyk", "f_ykrq", "f_bzsl", "f_je", ""},
                            {"clyk", "f_ykrq", "f_bzsl", "f_je", ""}};
    for (const QString &p : g_periods) {
        // SUM without GROUP BY returns one row even when nothing matches, so each period has its
        // opening line. Its empty date and k = 0 sort it ahead of that period's movements.
        parts << QStringLiteral("SELECT '%1' AS p, '' AS d, '' AS b, 0 AS k, SUM(f_qcsl) AS q, "
                                "SUM(f_qcje) AS a FROM %2 WHERE %3")
                     .arg(p, PeriodTable(p, "clyhj"), cond);
        // Each SELECT holds one placeholder and needs its value appended in the same order: seven
        // per period, 84 for twelve. The caller must pass an empty list, as nothing is cleared
        // here.
        params << value;
        int k = 1;
        for (const TSrc &s : sources) {
            parts << (single ? QStringLiteral("SELECT '%1', %2, f_djh, %3, %4, %5 FROM %6 WHERE "
                                              "f_scbz = '0' AND %7%8")
                             : QStringLiteral("SELECT '%1', %2, '', %3, SUM(%4), SUM(%5) FROM %6 "
                                              "WHERE f_scbz = '0' AND %7%8 GROUP BY %2"))
                         .arg(p, QLatin1String(s.date), QString::number(k++), QLatin1String(s.qty),
                              QLatin1String(s.amount), PeriodTable(p, QLatin1String(s.table)), cond,
                              QLatin1String(s.filter));
            params << value;
        }
    }
    return QStringLiteral("SELECT * FROM (%1) u ORDER BY p, d, k, b").arg(parts.join(QStringLiteral(" UNION ALL ")));
}

double ProcessCpuMs()
{
    // The clock adds up the processor time of all threads of the process, so it can run faster
    // than real time: two threads busy for 10 ms add 20 ms.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// True while the server runs a statement of this database for another
// session (its autovacuum aside).
bool ServerBusy()
{
    // SQLite works inside this process, where ProcessCpuMs already sees it.
    if (!SqlDialect::IsServer())
        return false;
    // The query runs on this thread's own connection, which pg_backend_pid() leaves out. Any other
    // client active in the same database counts as busy and would lengthen the measured time.
    QSqlQuery q(DM.g_conn);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                               "AND pid <> pg_backend_pid() AND datname = current_database() "
                               "AND backend_type IN ('client backend', 'parallel worker')")) ||
        !q.next())
        Fail(q.lastError().text());
    const bool busy = q.value(0).toInt() > 0;
    return busy;
}

// Milliseconds from now until the run's work has ended: the last moment the
// program's processor time still grew (more than this thread's own polling
// takes) and the last the server still ran the statement, seen over a quiet
// 300 ms.
std::pair<double, double> MsUntilQuiet()
{
    QElapsedTimer clock;
    clock.start();
    double lastCpu = 0, lastServer = 0, cpu = ProcessCpuMs();
    // Gives up after 15 seconds and returns the last activity seen until then. A result of 0 means
    // that no activity was seen at all.
    while (clock.elapsed() < 15000) {
        QThread::msleep(10);
        const double now = ProcessCpuMs();
        const double at = clock.nsecsElapsed() / 1e6;
        if (now - cpu > 2.0)
            lastCpu = at;
        if (ServerBusy())
            lastServer = at;
        // The processor time is read again after the server query, so its cost does not count as
        // growth in the next round.
        cpu = ProcessCpuMs();
        // With the program last active at 120 ms and the server at 90 ms, the loop ends at the
        // first look past 420 ms and returns 120 and 90; the quiet wait itself is not part of the
        // result.
        if (at - std::max(lastCpu, lastServer) > 300)
            break;
    }
    return {lastCpu, lastServer};
}

// The in/out/balance report through the query runner: its whole time, then
// cancelled at a tenth and at nine tenths of it, twice each.
void MeasureCancel(const TStockStatCriteria &c)
{
    const TStatQuery q = BuildStockStatSql(TStockReport::InOutBalance, c);
    TQueryRunner runner;
    QEventLoop loop;
    // quit() only ends a loop that is already running, so this relies on the signal arriving once
    // exec() has begun.
    QObject::connect(&runner, &TQueryRunner::finished, &loop, [&](const QString &error) {
        if (!error.isEmpty())
            Fail(error);
        loop.quit();
    });
    double whole = 0;
    // The second run's time replaces the first, so the cancel points below are set from a run on a
    // warm cache.
    for (int i = 0; i < 2; ++i) {
        whole = Bench::Nanoseconds([&] {
                    runner.Start(q.sql, q.params, TQueryRunner::WholeResult);
                    loop.exec();
                }) / 1e6;
        std::printf("  in/out/balance through the runner: %.0f ms, %lld rows\n", whole,
                    qlonglong(runner.TakeResult().RowCount()));
    }
    // Lets the work left over from the full runs die down; the returned times are not needed.
    MsUntilQuiet();
    for (const double at : {0.1, 0.9}) {
        for (int i = 0; i < 2; ++i) {
            runner.Start(q.sql, q.params, TQueryRunner::WholeResult);
            // For a whole run of 2,000 ms the cancel comes after 200 ms and after 1,800 ms.
            QThread::msleep(ulong(whole * at));
            runner.Cancel();
            // Also keeps the runs apart: the next Start waits until this one's work has gone quiet
            // or the time limit is reached.
            const auto [program, server] = MsUntilQuiet();
            std::printf("  cancelled at %3.0f%% of the run: its work ended %.0f ms after "
                        "(the program's %.0f ms, the server's %.0f ms)\n",
                        at * 100, std::max(program, server), program, server);
            std::fflush(stdout);
        }
    }
}

void Measure(const char *kind, int lines, const Bench::TOpen &open, bool cancel)
{
    open(0);
    // The fixed time lies within the last generated period.
    SetTestNow(QDateTime(QDate(2003, 12, 20), QTime(10, 0)));
    const double gen = Bench::Seconds([&] { Generate(lines); });
    std::printf("%s: %d lines over %d periods generated and posted in %.1f s\n", kind, lines,
                int(g_periods.size()), gen);

    // The dates repeat the literals in BareStock and BareDepart; changing the range here alone
    // would make the two sides read different lines.
    TStockStatCriteria c;
    c.beginDate = QStringLiteral("20030101");
    c.endDate = QStringLiteral("20031231");
    if (cancel) {
        MeasureCancel(c);
        return;
    }
    Report("current stock, all store rooms, the year", Time([&] {
               TResultTable rows;
               RunStockStat(TStockReport::CurrentStock, c, rows);
               return int(rows.RowCount());
           }),
           Time([] { return Count(BareStock(false)); }));
    Report("in/out/balance, the year", Time([&] {
               TResultTable rows;
               RunStockStat(TStockReport::InOutBalance, c, rows);
               return int(rows.RowCount());
           }),
           Time([] { return Count(BareStock(true)); }));
    TDepartStatCriteria d;
    d.beginDate = c.beginDate;
    d.endDate = c.endDate;
    Report("stock-out by department, the year", Time([&] {
               TResultTable rows;
               RunDepartStat(d, rows);
               return int(rows.RowCount());
           }),
           Time([] { return Count(BareDepart()); }));
    auto ledger = [&](const QString &code) {
        TLedgerCriteria l;
        l.goodsCode = code;
        l.periods = g_periods;
        return Time([l] { return int(RunLedger(l).rows.size()); });
    };
    auto bareLedger = [&](const QString &code, bool single) {
        return Time([=] {
            // A new list for each of the three runs, since BareLedger appends to it.
            QVariantList params;
            const QString sql = BareLedger(code, single, params);
            return Count(sql, params);
        });
    };
    Report("ledger of one material, 12 periods", ledger(QStringLiteral("151234")),
           bareLedger(QStringLiteral("151234"), true));
    Report("ledger of a top-level group, 12 periods", ledger(QStringLiteral("15")),
           bareLedger(QStringLiteral("15"), false));
    Report("ledger of every material (所有货物), 12 periods", ledger(QString()),
           bareLedger(QString(), false));
    // On Linux ru_maxrss is in kilobytes. It is the highest value since the process began, so the
    // second database's figure includes the first one's peak.
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    std::printf("  peak memory so far: %.0f MB\n", u.ru_maxrss / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Pads the month to two digits, giving 200301 to 200312, so that the periods also sort
    // correctly as text.
    for (int m = 1; m <= 12; ++m)
        g_periods << QStringLiteral("2003%1").arg(m, 2, 10, QLatin1Char('0'));
    const int lines = Bench::CountArg(argc, argv, 1, 1000000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    // Recognised only as the third argument, so the number of lines and the folder must be given
    // before it.
    const bool cancel = argc > 3 && qstrcmp(argv[3], "cancel") == 0;
    Bench::OnBothKinds(*dir, QStringLiteral("stats"), [&](const char *kind, const Bench::TOpen &open) {
        Measure(kind, lines, open, cancel);
    });
    return 0;
}
