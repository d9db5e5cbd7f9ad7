// Detail queries at size: 12 periods holding 1,000,000 stock-in lines over
// 20,000 materials. Times, through the query runner that the windows use
// (its own connection, compact rows) and into the result model:
//   - the stock-in detail query of one month,
//   - the whole year filtered by one supplier,
// each beside the same hand-written statement fetched with a bare QSqlQuery
// in this program; then the whole year unfiltered into the result model,
// the peak resident size while it is held, and a sort by a text and a number
// column.
//
//   bench_queries [lines [folder]]   (1,000,000 lines; a temporary folder)
//
// Runs on a SQLite file in the folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server.
#include "BenchCommon.h"
#include "cls_QueryRunner.h"
#include "cls_ResultModel.h"
#include "fun_QueryBuilder.h"
#include "fun_QueryDescriptions.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QEventLoop>
#include <QFile>

namespace {

// The line generator in Generate has 20000 written into its SQL as the modulus for material codes.
// Change both together, or lines will name missing materials or leave some unused.
constexpr int kMaterials = 20000;
// One period per month of 2003. The requested number of lines is divided among them.
constexpr int kPeriods = 12;

using Bench::Fail;

// Adds the start of the failing statement to the message, cut at 900 characters because the
// generated statements are long.
void Run(const QString &sql, const QVariantList &params = {})
{
    try {
        ExecSql(sql, params);
    } catch (const EDatabaseError &e) {
        Fail(e.Text() + QStringLiteral("\n") + sql.left(900));
    }
}

// Month 3 gives 200303, the name of the period and also the start of its dates.
QString Period(int m)
{
    return QStringLiteral("2003%1").arg(m, 2, 10, QLatin1Char('0'));
}

// A WITH clause that yields i from 0 to n - 1, to be put in front of a SELECT. For n = 3 the
// condition is i < 2, which gives 0, 1 and 2. The first row does not depend on the condition, so
// even n = 0 yields one row.
QString Numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) ")
        .arg(n - 1);
}

void Generate(int lines)
{
    Bench::CreateContent(Period(1));
    // One transaction holds the generated rows of the twelve periods, so they cost a single
    // commit.
    TTransaction t;
    for (int m = 1; m <= kPeriods; ++m) {
        const QString p = Period(m);
        // Each period ends on the 28th, which matches the days that the generated lines use.
        const QString first = p + QStringLiteral("01"), last = p + QStringLiteral("28");
        // CreateContent has already made the first period, so it only needs its end date; the
        // others are added here. The last one ends at 99999999, which as text sorts after any real
        // date.
        if (m == 1)
            Bench::EndPeriod(p, last);
        else
            Bench::AddPeriod(p, first, m == kPeriods ? QStringLiteral("99999999") : last);
        // Names a table of the current period. The master tables exist per period too, which is
        // why they are filled again in each round.
        auto T = [&p](const char *s) { return PeriodTable(p, QString::fromLatin1(s)); };
        Run(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_jb, f_mj) %2 "
                           "SELECT 'M' || i, '材料' || i, '69' || i, '规格' || (i % 100), 1, 1 "
                           "FROM n")
                .arg(T("clda"), Numbers(kMaterials)));
        // Gives the codes 01 to 03. The stock-in lines build their store codes as i % 3 + 1, and
        // departments and suppliers match their counts of 10 and 50 in the same way.
        Run(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) %2 SELECT '0' || (i + 1), "
                           "'仓库' || (i + 1) FROM n")
                .arg(T("ckda"), Numbers(3)));
        Run(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb) %2 SELECT 'D' || i, "
                           "'部门' || i, 1 FROM n")
                .arg(T("bmda"), Numbers(10)));
        Run(QStringLiteral("INSERT INTO %1 (f_gysbm, f_gysmc, f_jb) %2 SELECT 'G' || i, "
                           "'供应商' || i, 1 FROM n")
                .arg(T("gysda"), Numbers(50)));
        // Integer division drops the remainder: 1,000,000 lines give 83,333 per period and 999,996
        // in total.
        const int n = lines / kPeriods;
        Run(QStringLiteral(
                "INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, "
                "f_pc, f_sl, f_bzsl, f_dj, f_je, f_clsl, f_zdrbm, f_scbz) %2 SELECT "
                "'%3' || CASE WHEN i % 28 < 9 THEN '0' ELSE '' END || (i % 28 + 1), "
                "'D' || (i % 10), 'M' || ((i * 7919) % 20000), 'G' || (i % 50), "
                "'R%4' || (i / 10), i % 10, '0' || (i % 3 + 1), '', '', i % 7 + 1, i % 7 + 1, "
                "2.5, (i % 7 + 1) * 2.5, 17, '000', "
                "CASE WHEN i % 100 = 7 THEN '1' ELSE '0' END FROM n")
                .arg(T("clrk"), Numbers(n), p, QString::number(m)));
    }
    t.Commit();
    // Makes the last generated period the current one, in line with its open end date.
    g_sCurPeriod = Period(kPeriods);
}

// The stock-in detail statement of the periods as one would write it by hand:
// the same columns and joins, the conditions as literals.
QString HandWritten(const QStringList &periods, const QString &where)
{
    // One SELECT per period, each with two marks for the date range, so the caller must supply the
    // begin and end dates once per period.
    QStringList selects;
    for (const QString &p : periods) {
        auto T = [&p](const char *s) { return PeriodTable(p, QString::fromLatin1(s)); };
        // Left joins keep a line whose code has no master row. Dates are cut from text, so
        // 20030615 becomes 2003-06-15. Dividing by 100.0 and not by 100 avoids integer division: a
        // rate of 17 turns a price of 2.5 into 2.925.
        selects << QStringLiteral(
                       "SELECT a.f_djh, a.f_bmbm, b.f_bmmc, a.f_clbm, c.f_clhh, c.f_cltm, "
                       "a.f_gysbm, s.f_gysmc, c.f_clmc, c.f_ggxh, c.f_clcd, a.f_jldw, a.f_ckbm, "
                       "d.f_ckmc, a.f_cwbm, SUBSTR(a.f_rkrq, 1, 4) || '-' || SUBSTR(a.f_rkrq, 5, 2) || "
                       "'-' || SUBSTR(a.f_rkrq, 7, 2), a.f_pc, a.f_sl, a.f_dj, a.f_je, "
                       "a.f_dj * (1 + a.f_clsl / 100.0), a.f_je * (1 + a.f_clsl / 100.0), "
                       "SUBSTR(a.f_scrq, 1, 4) || '-' || SUBSTR(a.f_scrq, 5, 2) || '-' || "
                       "SUBSTR(a.f_scrq, 7, 2), a.f_bzq, a.f_bz, a.f_zdrbm, e.f_czymc, a.f_ywybm, "
                       "g.f_clymc, "
                       "a.f_clsl, a.f_bzsl, a.f_scbz FROM %1 a "
                       "LEFT JOIN %2 c ON a.f_clbm = c.f_clbm LEFT JOIN %3 b ON a.f_bmbm = b.f_bmbm "
                       "LEFT JOIN %4 d ON a.f_ckbm = d.f_ckbm LEFT JOIN %5 g ON a.f_ywybm = g.f_clybm "
                       "LEFT JOIN %6 e ON a.f_zdrbm = e.f_czybm LEFT JOIN %7 s ON a.f_gysbm = s.f_gysbm "
                       "WHERE a.f_rkrq >= ? AND a.f_rkrq <= ?%8")
                       .arg(T("clrk"), T("clda"), T("bmda"), T("ckda"), T("clyda"), T("czyda"),
                            T("gysda"), where);
    }
    // UNION ALL keeps equal rows and spares the database the search for duplicates, which a plain
    // UNION would do.
    return selects.join(QStringLiteral(" UNION ALL "));
}

// The bare fetch: every value of every row read once.
double g_bareFirstMs = 0;
// Returns the number of rows and leaves the time of the first one in g_bareFirstMs. Each call that
// finds rows overwrites that time, so the printed figure belongs to the last run and is not a
// median.
qint64 BareFetch(const QString &sql, const QVariantList &params)
{
    QElapsedTimer clock;
    clock.start();
    QSqlQuery q(DM.g_conn);
    // Has to be set before the statement runs; it lets the driver drop rows that were read instead
    // of keeping them for moving back.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        Fail(q.lastError().text());
    qint64 rows = 0, chars = 0;
    const int columns = q.record().count();
    while (q.next()) {
        if (rows == 0)
            g_bareFirstMs = clock.nsecsElapsed() / 1e6;
        // Converts each value to text, so the fetch includes the cost of getting the values out
        // and not just of stepping through rows.
        for (int c = 0; c < columns; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    // The character total is not negative, so the result is the row count; the test merely gives
    // the total a use.
    return rows + (chars < 0 ? 1 : 0);
}

// The window's path: the statement built from the description, run off this
// thread on a connection of its own, the rows into the result model.
qint64 QueryToModel(const TQueryValues &v, TResultModel &model, double *firstMs = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    // The period list is one text separated by semicolons; empty parts are dropped.
    const QStringList periods = GetPeriodList(v.begin, v.end).split(u';', Qt::SkipEmptyParts);
    const TBuiltQuery built = BuildPeriodQuery(InStoreQuery(), v, periods);
    TQueryRunner runner;
    QEventLoop loop;
    QString error;
    // Tells whether a first batch of rows reached the model before the query finished. It decides
    // below whether the remaining rows are appended or set.
    bool early = false;
    // The loop is the context object, so the handler runs in this thread, where the model may be
    // changed, even when the signal comes from another.
    QObject::connect(&runner, &TQueryRunner::firstRows, &loop, [&] {
        model.SetTable(runner.TakeResult());
        early = true;
        if (firstMs)
            *firstMs = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&runner, &TQueryRunner::finished, &loop, [&](const QString &e) {
        error = e;
        loop.quit();
    });
    // Both signals are connected before the start, so neither can be missed. The loop then waits
    // until the finished handler calls quit.
    runner.Start(built.sql, built.params);
    loop.exec();
    if (!error.isEmpty())
        Fail(error);
    // After an early batch the result taken here holds the rest, and SetTable would replace the
    // rows already shown. Without one, it is the complete result.
    if (early)
        model.AppendTable(runner.TakeResult());
    else
        model.SetTable(runner.TakeResult());
    // With no early batch, the first rows are visible only when everything is, so the total time
    // counts as the first.
    if (firstMs && !early)
        *firstMs = clock.nsecsElapsed() / 1e6;
    return model.rowCount();
}

// Reads one figure of Linux's process status: for VmRSS: the line "VmRSS:   123456 kB" gives
// 123456. The key must include the colon. Returns -1 when the file cannot be opened or has no such
// line.
long StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// On Linux, writing 5 to this file sets the peak resident size back to the current one. Where it
// cannot be opened, VmHWM stays the peak since the program started.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void Measure(const char *kind, const Bench::TOpen &open, int lines)
{
    open(0);
    std::printf("%s: generating %d lines in %d periods...\n", kind, lines, kPeriods);
    std::fflush(stdout);
    const double gen = Bench::Seconds([&] { Generate(lines); });
    std::printf("%s: generated in %.1f s\n", kind, gen);

    TQueryValues month;
    month.begin = QStringLiteral("20030601");
    // The generated days end at 28, so this covers the whole month. At the default size the
    // hand-written statement finds 82,499 of 83,333 lines, as 834 have i % 100 = 7 and are marked
    // '1'.
    month.end = QStringLiteral("20030628");
    month.statusText = QStringLiteral("正常");
    TQueryValues supplier;
    supplier.begin = QStringLiteral("20030101");
    supplier.end = QStringLiteral("20031231");
    supplier.statusText = QStringLiteral("正常");
    // The text and the tick are set under the same key. G7 covers i % 50 = 7, and half of those
    // lines are marked '1', which leaves 833 per period and 9,996 for the year in the hand-written
    // statement.
    supplier.texts.insert(QStringLiteral("gysbm"), QStringLiteral("G7"));
    supplier.ticked.insert(QStringLiteral("gysbm"));

    const QStringList monthPeriods = {QStringLiteral("200306")};
    QStringList yearPeriods;
    for (int m = 1; m <= kPeriods; ++m)
        yearPeriods << Period(m);
    const QString live = QStringLiteral(" AND a.f_scbz = '0'");

    // Pairs the values for the built query with the hand-written statement and its parameters.
    // Both sides must describe the same rows, or the ratio compares different work; the printed
    // row counts show whether they do.
    struct TCase
    {
        const char *name;
        TQueryValues values;
        QString bare;
        QVariantList bareParams;
    } cases[] = {
        {"one month", month, HandWritten(monthPeriods, live), {month.begin, month.end}},
        {"year, one supplier", supplier,
         HandWritten(yearPeriods, QStringLiteral(" AND a.f_gysbm = 'G7'") + live), {}},
    };
    // Twelve SELECTs with two marks each need 24 parameters, the same pair of dates repeated.
    for (int m = 0; m < kPeriods; ++m)
        cases[1].bareParams << supplier.begin << supplier.end;

    for (TCase &c : cases) {
        qint64 rows = 0, bareRows = 0;
        std::vector<double> firsts;
        const double ms = Bench::MedianMs(5, [] {}, [&] {
            // A new model for each run, so none starts with the rows of the one before.
            TResultModel model;
            double first = 0;
            rows = QueryToModel(c.values, model, &first);
            firsts.push_back(first);
        });
        // Sorted so that the middle element is the median; with five times that is index 2.
        std::sort(firsts.begin(), firsts.end());
        const double bare = Bench::MedianMs(5, [] {}, [&] { bareRows = BareFetch(c.bare, c.bareParams); });
        // The same built statement read into the compact table on this thread
        // and connection: what the rows cost apart from the thread hop.
        const QStringList periods =
            GetPeriodList(c.values.begin, c.values.end).split(u';', Qt::SkipEmptyParts);
        const TBuiltQuery built = BuildPeriodQuery(InStoreQuery(), c.values, periods);
        const double table = Bench::MedianMs(5, [] {}, [&] {
            TQueryRunner::Fetch(DM.g_conn.connectionName(), built.sql, built.params);
        });
        std::printf("%s: %-20s the built statement into the compact table on this thread "
                    "%8.1f ms\n",
                    kind, c.name, table);
        // The ratio is model time over bare fetch time: 300 ms against 200 ms prints 1.50.
        std::printf("%s: %-20s %8lld rows  first screen %7.1f ms  all rows in the model %8.1f ms"
                    "   bare fetch %8.1f ms (first row %.1f ms, %lld rows)  ratio %.2f\n",
                    kind, c.name, static_cast<long long>(rows), firsts[firsts.size() / 2], ms,
                    bare, g_bareFirstMs, static_cast<long long>(bareRows), ms / bare);
        std::fflush(stdout);
    }

    // The whole year into the model, held; the peak while it is read and held.
    TQueryValues year = supplier;
    year.texts.clear();
    year.ticked.clear();
    year.statusText.clear();
    // The size before is read first, then the peak is reset, so the peak covers this load and not
    // the runs above.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    // Declared outside the timed call, so the rows are still held when the resident size is read
    // and when they are sorted.
    TResultModel model;
    qint64 rows = 0;
    const double loadMs = Bench::Nanoseconds([&] { rows = QueryToModel(year, model); }) / 1e6;
    const long peak = StatusKb("VmHWM:");
    const long held = StatusKb("VmRSS:");
    std::printf("%s: whole year %lld rows into the model in %.0f ms; resident before %ld MB, "
                "peak %ld MB, holding %ld MB\n",
                kind, static_cast<long long>(rows), loadMs, before / 1024, peak / 1024,
                held / 1024);
    for (const char *field : {"f_clmc", "f_je", "f_djh"}) {
        const int column = model.FieldIndex(QLatin1String(field));
        // Called outside the clock, so its cost is in neither figure. The descending sort then
        // starts from the order that the ascending one left.
        model.sort(-1);
        const double ms = Bench::Nanoseconds([&] { model.sort(column, Qt::AscendingOrder); }) / 1e6;
        const double back = Bench::Nanoseconds([&] { model.sort(column, Qt::DescendingOrder); }) / 1e6;
        std::printf("%s: sort %lld rows by %-7s ascending %6.0f ms, descending %6.0f ms\n", kind,
                    static_cast<long long>(rows), field, ms, back);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = Bench::CountArg(argc, argv, 1, 1000000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    Bench::OnBothKinds(*dir, QStringLiteral("queries"),
                       [&](const char *kind, const Bench::TOpen &open) { Measure(kind, open, lines); });
    return 0;
}
