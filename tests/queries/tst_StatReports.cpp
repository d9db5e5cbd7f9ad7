/*
 * Checks the stock, department, ledger and warning reports against one fixed list of lines. Before
 * a test runs, init() opens a database and writes Lines() to it, and cleanup() drops it, so a test
 * may post more data without touching the next one. Expected figures are either literals worked
 * out by hand or sums recomputed in C++ from the same Lines(), with Movements() and ByStore()
 * reducing them to keys the report rows can be matched with. Changing a line in Lines() therefore
 * moves the computed expectations along, but the literal ones have to be worked out again.
 */
#include "StatFixture.h"
#include "TestRegistry.h"

#include "fun_StatDepart.h"
#include "fun_StatLedger.h"
#include "fun_StatStock.h"
#include "fun_StatWarnings.h"

#include <QtTest>
#include <cmath>
#include <set>

using namespace StatFixture;

namespace {

// Fills only the leading members of TLine; receiving store, department, batch and deletion flag
// keep their defaults until Lines() sets them by index. Text goes through fromUtf8, so plain
// literals can be passed.
TLine L(TKind k, const char *bill, const char *date, const char *store, const char *pos,
        const char *mat, double qty, double amount)
{
    return {k, QString::fromUtf8(bill), QString::fromUtf8(date), QString::fromUtf8(store),
            QString::fromUtf8(pos), QString::fromUtf8(mat), qty, amount};
}

// The worked example on 0101 in store 01 (period 200301), then lines of every
// kind over the three periods.
std::vector<TLine> Lines()
{
    // The order matters, because the statements after the list address lines by position: index 0
    // is the first opening, 8 is C2, 9 is Y1, 14 is C4, 17 is C6, 19 is Y2 and 21 to 25 are R6 to
    // C7. A line put in the middle would shift the transfers, departments and batches onto other
    // lines, so new ones belong at the end.
    std::vector<TLine> v = {
        L(TKind::Opening, "", "20030101", "01", "P1", "0101", 10, 100),
        L(TKind::In, "R1", "20030105", "01", "P1", "0101", 5, 50),
        L(TKind::In, "R2", "20030115", "01", "P1", "0101", 3, 30),
        L(TKind::Out, "C1", "20030120", "01", "P1", "0101", 2, 20),
        L(TKind::OtherIn, "", "20030125", "01", "P1", "0101", 1, 10),

        L(TKind::Opening, "", "20030101", "02", "", "0102", 20, 200),
        L(TKind::Opening, "", "20030101", "0102", "A", "02", 5, 60),
        L(TKind::In, "R3", "20030110", "02", "", "0102", 4, 44),
        L(TKind::Out, "C2", "20030112", "02", "", "0102", 6, 60),
        L(TKind::Move, "Y1", "20030118", "02", "", "0102", 2, 20),
        L(TKind::ProfitLoss, "S1", "20030119", "0102", "A", "02", -1, -12),
        L(TKind::ProfitLoss, "S2", "20030121", "02", "", "0102", 0.5, 5),
        L(TKind::In, "R4", "20030108", "01", "P2", "09", 7, 70),
        L(TKind::Out, "C3", "20030122", "01", "P2", "09", 1, 10),
        L(TKind::Out, "C4", "20030123", "02", "", "0102", 100, 1000),

        L(TKind::In, "R5", "20030203", "01", "P1", "0101", 4, 44),
        L(TKind::Out, "C5", "20030205", "01", "P1", "0101", 1, 10),
        L(TKind::Out, "C6", "20030206", "02", "", "0102", 3, 30),
        L(TKind::OtherOut, "", "20030207", "0102", "A", "02", 1, 12),
        L(TKind::Move, "Y2", "20030210", "01", "P1", "0101", 1, 11),
        L(TKind::ProfitLoss, "S3", "20030211", "01", "P1", "0101", -1, -10),

        L(TKind::In, "R6", "20030302", "01", "P1", "0101", 10, 100),
        L(TKind::In, "R7", "20030303", "02", "", "0102", 2, 20),
        L(TKind::In, "R8", "20030304", "02", "", "02", 1, 10),
        L(TKind::In, "R9", "20030305", "02", "", "02", 3, 30),
        L(TKind::Out, "C7", "20030306", "01", "P1", "0101", 1, 10),
    };
    v[9].toStore = QStringLiteral("0102"); // Y1 into store 0102, position A
    v[9].toPosition = QStringLiteral("A");
    // C4 would take 100 out of store 02. It is marked deleted so that a report which counts
    // deleted lines misses its expected figure by a wide margin.
    v[14].deleted = true; // C4
    v[14].dept = QStringLiteral("D2");
    // C2 (6 for 60, January) and C6 (3 for 30, February) give department D2 its 9 of material 0102
    // across two periods.
    v[8].dept = v[17].dept = QStringLiteral("D2");
    v[19].toStore = QStringLiteral("01"); // Y2 between positions of store 01
    v[19].toPosition = QStringLiteral("P2");
    // Sets batch, production date and shelf life together; the expiry date is the production date
    // plus the days.
    auto batch = [&](int i, const char *b, const char *made, int days) {
        v[i].batch = QString::fromLatin1(b);
        v[i].made = QString::fromLatin1(made);
        v[i].shelfDays = days;
    };
    // 1 January plus 70 days: 30 days reach 31 January, 28 more reach 28 February, and the last 12
    // reach 12 March. The days left are counted from 10 March 2003, the day shelfLife() passes in.
    batch(21, "B9", "20030101", 70); // expires 2003-03-12: 2 days left
    batch(22, "B8", "20030230", 10); // no calendar date
    // 30 February cannot be parsed as a date, which gives shelfLife() its one invalid date.
    batch(23, "B7", "20020101", 30); // expired
    // Runs until 4 March 2004, since the span includes 29 February 2004. That is far outside a
    // 10-day warning but inside one of 1000 days.
    batch(24, "B6", "20030305", 365);
    // C7 issues 1 from the batch R6 received, so B9 has 10 - 1 = 9 left. The issue line itself
    // carries no production date or shelf life.
    batch(25, "B9", "", 0);
    // A department the archive does not know.
    v.push_back(L(TKind::Out, "C8", "20030207", "02", "", "0102", 1, 10));
    v.back().dept = QStringLiteral("D9");
    return v;
}

// Movement sums of the lines dated from..to per "store|material" and pair.
using TSums = std::map<QString, std::map<QString, std::pair<double, double>>>;
// Gives the expected movement columns of the in/out/balance report without using the database.
// Both ends of the range are included, and the dates compare correctly as text because they are
// all written yyyyMMdd. A key is the store, one space and the material, the same form ByStore()
// builds, so the two maps can be looked up with one key.
TSums Movements(const std::vector<TLine> &lines, const QString &from, const QString &to)
{
    TSums out;
    // The sign applies to quantity and amount alike, so a loss of -1 for -12 is stored as 1 for
    // 12.
    auto add = [&](const QString &store, const TLine &l, const char *pair, double sign) {
        auto &s = out[store + u' ' + l.material][QString::fromLatin1(pair)];
        s.first += sign * l.qty;
        s.second += sign * l.amount;
    };
    for (const TLine &l : lines) {
        // Opening lines are stock and not a movement; they reach the expected figures through
        // Balances(). Deleted lines count nowhere.
        if (l.deleted || l.kind == TKind::Opening || l.date < from || l.date > to)
            continue;
        switch (l.kind) {
        case TKind::In: add(l.store, l, "rk", 1); break;
        case TKind::Out: add(l.store, l, "ck", 1); break;
        // One transfer line yields two movements: out of its own store and into the receiving one.
        // Y1 gives 2 for 20 as "yc" in store 02 and as "yr" in store 0102. Y2 stays inside store
        // 01, so both sides land on the same key and cancel in the balance.
        case TKind::Move:
            add(l.store, l, "yc", 1);
            add(l.toStore, l, "yr", 1);
            break;
        // The sign of the quantity picks the column, and quantity 0 counts as a gain. S2 with 0.5
        // goes to "sy"; S1 with -1 goes to "sh" as a positive 1.
        case TKind::ProfitLoss: add(l.store, l, l.qty >= 0 ? "sy" : "sh", l.qty >= 0 ? 1 : -1); break;
        case TKind::OtherIn: add(l.store, l, "qtsr", 1); break;
        case TKind::OtherOut: add(l.store, l, "qtzc", 1); break;
        default: break;
        }
    }
    return out;
}

// Balances summed over positions and batches, per "store|material".
std::map<QString, std::pair<double, double>> ByStore(const TBalances &b)
{
    std::map<QString, std::pair<double, double>> out;
    for (const auto &[k, v] : b) {
        // The key of a balance is split at "|": field 0 is the store, 1 the position and 2 the
        // material. Leaving out the position and what follows the material is what merges
        // positions and batches into one sum.
        const QStringList f = k.split(u'|');
        auto &o = out[f.at(0) + u' ' + f.at(2)];
        o.first += v.first;
        o.second += v.second;
    }
    return out;
}

// The tolerance is absolute, so it also works where the expected value is 0, a case in which the
// relative comparison QCOMPARE makes for doubles accepts only an exact 0.
bool Near(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

// Turns the first day of a range into the last day of its opening balance, for example 20030110
// into 20030109. Going through QDate takes care of month ends: 20030301 would give 20030228.
QString DayBefore(const QString &d)
{
    return QDate::fromString(d, QStringLiteral("yyyyMMdd")).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. init() and cleanup() surround each data row, so rows do not share a
// database.
class tst_StatReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Open() reports through its text: "skip" when there is no server to test with, empty on
        // success, anything else is an error message. The skip has to be tested first, or a
        // machine without a server would show a failure.
        const QString e = Open();
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        Write(Lines());
    }
    void cleanup()
    {
        // Both settings are globals that tests change. Qt Test calls cleanup() after a failed
        // check too, so restoring them here and not at the end of a test keeps a failure from
        // spreading to later tests.
        g_sOperatorStore.clear();
        g_bPositionManagement = false;
        TestDatabase::CloseAndDrop();
    }

    // The range begins inside period 200301, so the opening cannot be just the period's opening.
    // Opening 10 plus R1 of 5 January gives 15 for 150. Then R2 adds 3, C1 takes 2 and the
    // other-in adds 1: 15 + 3 - 2 + 1 = 17 for 170, at a unit cost of 170 / 17 = 10.
    void workedFigures()
    {
        TStockStatCriteria c;
        c.beginDate = QStringLiteral("20030110");
        c.endDate = QStringLiteral("20030131");
        c.materialCode = {true, QStringLiteral("0101")};
        // Store code 01 also covers store 0102, but that store has no 0101, so one row is still
        // right.
        c.storeCode = {true, QStringLiteral("01")};
        TRows ds;
        RunStockStat(TStockReport::InOutBalance, c, ds);
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.Number("f_qcsl"), 15.0);
        QCOMPARE(ds.Number("f_qcje"), 150.0);
        QCOMPARE(ds.Number("f_rksl"), 3.0);
        QCOMPARE(ds.Number("f_cksl"), 2.0);
        QCOMPARE(ds.Number("f_qtsrsl"), 1.0);
        QCOMPARE(ds.Number("f_qmsl"), 17.0);
        QCOMPARE(ds.Number("f_qmje"), 170.0);
        QCOMPARE(ds.Number("f_cbdj"), 10.0);
        QCOMPARE(ds.Text("f_clmc"), QString("大米"));

        // The same criteria must give the same closing figures from the stock report as from the
        // balance report.
        RunStockStat(TStockReport::CurrentStock, c, ds);
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.Number("f_qmsl"), 17.0);
        QCOMPARE(ds.Number("f_qmje"), 170.0);
        QCOMPARE(ds.Number("f_cbdj"), 10.0);
    }

    // The ranges differ in where they cut the periods: both ends inside one, both ends inside
    // different ones with a whole period between, from inside the second to the end of the third,
    // and a single day.
    void inOutBalanceAgreesWithLines_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::newRow("inside one period") << "20030110" << "20030120";
        QTest::newRow("over three periods") << "20030115" << "20030305";
        QTest::newRow("second period on") << "20030204" << "20030331";
        QTest::newRow("one day") << "20030206" << "20030206";
    }
    void inOutBalanceAgreesWithLines()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        const std::vector<TLine> lines = Lines();
        // The expected opening is the balance of the lines up to the day before the range, so
        // nothing dated on the first day is counted twice, once as opening and once as movement.
        const auto openings = ByStore(Balances(lines, DayBefore(begin)));
        const TSums moves = Movements(lines, begin, end);
        // Collects keys from the openings, the movements and the report itself. A key the report
        // lacks makes the texts differ, and a key only the report has is expected with zeros, so
        // an extra row passes only if its figures are 0. The set is sorted, which means the report
        // must also deliver its rows by store and then material, one per pair.
        std::set<QString> keys;
        for (const auto &[k, v] : openings)
            keys.insert(k);
        for (const auto &[k, v] : moves)
            keys.insert(k);

        TStockStatCriteria c;
        c.beginDate = begin;
        c.endDate = end;
        TRows ds;
        RunStockStat(TStockReport::InOutBalance, c, ds);
        QStringList got, want;
        for (ds.First(); !ds.Eof(); ds.Next())
            keys.insert(ds.Text("f_ckbm") + u' ' + ds.Text("f_clbm"));
        for (const QString &k : keys) {
            const auto o = openings.count(k) ? openings.at(k) : std::pair{0.0, 0.0};
            // A copy, because looking up a pair that had no movement inserts zeros into the map.
            auto m = moves.count(k) ? moves.at(k) : std::map<QString, std::pair<double, double>>{};
            double q = o.first, a = o.second;
            QStringList w{k, QString::number(o.first), QString::number(o.second)};
            for (const char *p : kStatMoves) {
                const auto s = m[QString::fromLatin1(p)];
                // Receipts, transfers in, gains and other-in add to the balance; the remaining
                // pairs of kStatMoves are subtracted.
                const double sign = QByteArray("rk yr sy qtsr").contains(p) ? 1 : -1;
                q += sign * s.first;
                a += sign * s.second;
                w << QString::number(s.first) << QString::number(s.second);
            }
            w << QString::number(q) << QString::number(a);
            want << w.join(u' ');
        }
        // Writes the report rows in exactly the layout of the expected ones: key, opening, the
        // pairs in the order of kStatMoves, closing. A column added on one side has to be added on
        // the other.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList g{ds.Text("f_ckbm") + u' ' + ds.Text("f_clbm"),
                          QString::number(ds.Number("f_qcsl")), QString::number(ds.Number("f_qcje"))};
            for (const char *p : kStatMoves)
                g << QString::number(ds.Number(QStringLiteral("f_%1sl").arg(p)))
                  << QString::number(ds.Number(QStringLiteral("f_%1je").arg(p)));
            g << QString::number(ds.Number("f_qmsl")) << QString::number(ds.Number("f_qmje"));
            got << g.join(u' ');
        }
        QCOMPARE(got.join(u'\n'), want.join(u'\n'));
    }

    // Material 09 has lines but no archive row: its own row, empty name.
    void missingMasterDataKeepsItsCode()
    {
        TStockStatCriteria c;
        c.beginDate = QStringLiteral("20030101");
        c.endDate = QStringLiteral("20030310");
        c.materialCode = {true, QStringLiteral("09")};
        TRows ds;
        RunStockStat(TStockReport::CurrentStock, c, ds);
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.Text("f_clbm"), QString("09"));
        QCOMPARE(ds.Text("f_clmc"), QString());
        // R4 brings 7 and C3 takes 1, both in January, which leaves 6.
        QCOMPARE(ds.Number("f_qmsl"), 6.0);
    }

    void currentStockByPositionAndScope()
    {
        TStockStatCriteria c;
        c.beginDate = QStringLiteral("20030101");
        c.endDate = QStringLiteral("20030331");
        // With position management on, the stock report gives a row per store, position and
        // material; with it off, the position no longer separates rows.
        g_bPositionManagement = true;
        TRows ds;
        RunStockStat(TStockReport::CurrentStock, c, ds);
        QStringList rows;
        for (ds.First(); !ds.Eof(); ds.Next())
            rows << QStringList{ds.Text("f_ckbm"), ds.Text("f_cwbm"), ds.Text("f_clbm"),
                                QString::number(ds.Number("f_qmsl"))}
                        .join(u' ');
        const auto closing = Balances(Lines(), QStringLiteral("20030331"));
        QStringList want;
        std::map<QString, double> byPos;
        for (const auto &[k, v] : closing) {
            const QStringList f = k.split(u'|');
            // Sums over batches only, since the position stays in the key here. The map sorts the
            // joined text, so the report is expected in the order store, position, material.
            byPos[QStringList{f.at(0), f.at(1), f.at(2)}.join(u' ')] += v.first;
        }
        for (const auto &[k, v] : byPos)
            want << k + u' ' + QString::number(v);
        QCOMPARE(rows.join(u'\n'), want.join(u'\n'));

        // An operator bound to 01 sees 01 and 0102 only; a ticked code inside
        // his store narrows further; a store-name filter stays inside 01.
        g_sOperatorStore = QStringLiteral("01");
        g_bPositionManagement = false;
        // Captures the criteria by reference, so each call runs with the filters set just before
        // it. A store has a row for each material it holds, hence the removal of duplicates; the
        // order of the report is kept.
        auto stores = [&] {
            RunStockStat(TStockReport::CurrentStock, c, ds);
            QStringList s;
            for (ds.First(); !ds.Eof(); ds.Next())
                s << ds.Text("f_ckbm");
            s.removeDuplicates();
            return s.join(u',');
        };
        QCOMPARE(stores(), QString("01,0102"));
        c.storeCode = {true, QStringLiteral("0102")};
        QCOMPARE(stores(), QString("0102"));
        // The code filter is cleared first, otherwise the name filter would be combined with 0102
        // and the empty result would prove nothing about the name.
        c.storeCode = {};
        c.storeName = {true, QStringLiteral("二号")};
        QCOMPARE(stores(), QString());
        c.storeName = {true, QStringLiteral("一号分")};
        QCOMPARE(stores(), QString("0102"));
    }

    // The unit cost is the amount over the unrounded closing quantity; 0 when
    // that quantity shows as 0 at the quantity decimals (two here).
    void unitCost_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("cost");
        QTest::newRow("shows as zero") << 0.004 << 5.0 << 0.0;
        // 2.004 shows as 2.00: 10.02 / 2.00 would give 5.01.
        QTest::newRow("more decimals than shown") << 2.004 << 10.02 << 5.0;
    }
    void unitCost()
    {
        QFETCH(double, qty);
        QFETCH(double, amount);
        QFETCH(double, cost);
        TTransaction t;
        // Store 03 and department D3 occur in no line of Lines(), so each report run here returns
        // just the row made by this test.
        const TStockKey key{"20030301", "03", "", "0102", ""};
        // The receipt is posted to the daily and the period totals alike, so that both levels hold
        // the same quantity and amount for the reports.
        TStockPosting("200303", TStockTotals::Daily, "rk").Post(key, qty, amount);
        TStockPosting("200303", TStockTotals::Period, "rk").Post(key, qty, amount);
        // The department report needs an issue line, so the same quantity and amount are stored as
        // one: qty in f_sl and f_bzsl, amount as its cost in f_cb. For the second data row 10.02 /
        // 2.004 gives 5.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_pc, f_sl, f_bzsl, f_dj, f_cb, f_scbz) VALUES "
                               "('20030301', 'D3', '0102', 0, 'C99', 99, '03', '', '', ?, ?, 0, ?, '0')")
                    .arg(CurTable("clck")),
                {qty, qty, amount});
        t.Commit();
        TStockStatCriteria c;
        c.beginDate = QStringLiteral("20030301");
        c.endDate = QStringLiteral("20030331");
        c.storeCode = {true, QStringLiteral("03")};
        TRows ds;
        for (TStockReport r : {TStockReport::CurrentStock, TStockReport::InOutBalance}) {
            RunStockStat(r, c, ds);
            QCOMPARE(ds.RecordCount(), 1);
            QVERIFY2(Near(ds.Number("f_cbdj"), cost), qPrintable(QString::number(ds.Number("f_cbdj"))));
            // The amount stays as posted even when the quantity shows as zero; only the unit cost
            // becomes 0.
            QCOMPARE(ds.Number("f_qmje"), amount);
        }
        TDepartStatCriteria d;
        d.beginDate = c.beginDate;
        d.endDate = c.endDate;
        d.departCode = {true, QStringLiteral("D3")};
        RunDepartStat(d, ds);
        QCOMPARE(ds.RecordCount(), 1);
        QVERIFY2(Near(ds.Number("f_cbdj"), cost), qPrintable(QString::number(ds.Number("f_cbdj"))));
    }

    // An opening-stock bill saved in a later period of the range (36 of 02 in
    // store 02, 108.00, period 200303) counts in the opening of the
    // in/out/balance report: both reports close alike for every key.
    void laterOpeningStockClosesAlike_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::newRow("first period on") << "20030110" << "20030320";
        QTest::newRow("whole periods") << "20030101" << "20030331";
        QTest::newRow("last period only") << "20030302" << "20030320";
    }
    void laterOpeningStockClosesAlike()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        {
            TTransaction t;
            // The date is left empty because the bill goes into totals of the period and its
            // batches, not of a day.
            const TStockKey key{QString(), "02", "", "02", ""};
            TStockPosting("200303", TStockTotals::Period, "qc").Post(key, 36, 108);
            TStockPosting("200303", TStockTotals::PeriodBatch, "qc").Post(key, 36, 108);
            t.Commit();
        }
        TStockStatCriteria c;
        c.beginDate = begin;
        c.endDate = end;
        TRows ds;
        auto closings = [&](TStockReport r) {
            RunStockStat(r, c, ds);
            std::map<QString, QString> out;
            // Four fixed decimals let the two reports be compared as text without tiny
            // floating-point differences counting.
            for (ds.First(); !ds.Eof(); ds.Next())
                out[ds.Text("f_ckbm") + u' ' + ds.Text("f_clbm")] =
                    QString::number(ds.Number("f_qmsl"), 'f', 4) + u' ' +
                    QString::number(ds.Number("f_qmje"), 'f', 4);
            return out;
        };
        const auto current = closings(TStockReport::CurrentStock);
        const auto balance = closings(TStockReport::InOutBalance);
        QStringList got, want;
        for (const auto &[k, v] : balance)
            got << k + u' ' + v;
        for (const auto &[k, v] : current)
            want << k + u' ' + v;
        // Agreement alone would also hold if both reports left the bill out, so the closing of
        // this one key is checked against the lines as well. Up to 20 March, R8 and R9 give 1 + 3
        // = 4 for 40, and with the bill 40 for 148.
        QCOMPARE(got.join(u'\n'), want.join(u'\n'));
        // The lines alone up to the end date, and the bill.
        auto lines = ByStore(Balances(Lines(), end));
        lines["02 02"].first += 36;
        lines["02 02"].second += 108;
        QCOMPARE(current.at("02 02"), QString::number(lines["02 02"].first, 'f', 4) + u' ' +
                                          QString::number(lines["02 02"].second, 'f', 4));
    }

    // A range that meets no period issues nothing, whatever the current
    // period holds.
    void departmentOutsideEveryPeriod()
    {
        TDepartStatCriteria c;
        c.beginDate = QStringLiteral("20020101");
        c.endDate = QStringLiteral("20021231");
        TRows ds;
        RunDepartStat(c, ds);
        QCOMPARE(ds.RecordCount(), 0);
        // Moving only the end date brings the range over the three periods again and must give
        // rows, which shows that the empty result came from the range and not from the other
        // criteria.
        c.endDate = QStringLiteral("20030331");
        RunDepartStat(c, ds);
        QVERIFY(ds.RecordCount() > 0);
    }

    // "%" and "_" in a store-room code are the characters themselves.
    void storePrefixIsLiteral_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("stores");
        QTest::newRow("code") << "01" << "01,0102";
        // Read as patterns, "0%" and "0_" would match codes such as 01, and "01_2" would match
        // 0102. No store has these characters in its code, so the right answer is no row at all.
        QTest::newRow("percent") << "0%" << "";
        QTest::newRow("underscore") << "0_" << "";
        QTest::newRow("underscore inside") << "01_2" << "";
    }
    void storePrefixIsLiteral()
    {
        QFETCH(QString, store);
        QFETCH(QString, stores);
        TRows ds;
        // Sorted here because only the set of stores matters, not the order in which a report
        // lists them.
        auto codes = [&] {
            QStringList s;
            for (ds.First(); !ds.Eof(); ds.Next())
                s << ds.Text("f_ckbm");
            s.removeDuplicates();
            s.sort();
            return s.join(u',');
        };
        TStockStatCriteria c;
        c.beginDate = QStringLiteral("20030101");
        c.endDate = QStringLiteral("20030331");
        c.storeCode = {true, store};
        for (TStockReport r : {TStockReport::CurrentStock, TStockReport::InOutBalance}) {
            RunStockStat(r, c, ds);
            QCOMPARE(codes(), stores);
        }
        // Department rows carry no store: stores or none.
        TDepartStatCriteria d;
        d.beginDate = c.beginDate;
        d.endDate = c.endDate;
        d.storeCode = c.storeCode;
        RunDepartStat(d, ds);
        QCOMPARE(ds.RecordCount() > 0, !stores.isEmpty());
        TWarningCriteria w;
        w.storeCode = c.storeCode;
        RunStockLimitStat(TStockLimit::Maximum, w, ds);
        // The warning lists only stores with a material over its maximum, so its stores must be
        // among the allowed ones but need not be all of them. SkipEmptyParts matters for an empty
        // result: a plain split of an empty text gives one empty entry, and the loop would check
        // it as a code.
        const QStringList limited = codes().split(u',', Qt::SkipEmptyParts);
        for (const QString &code : limited)
            QVERIFY2(stores.split(u',').contains(code), qPrintable(code));
    }

    void departmentOneRowPerPairOverPeriods()
    {
        TDepartStatCriteria c;
        c.beginDate = QStringLiteral("20030101");
        c.endDate = QStringLiteral("20030228");
        TRows ds;
        RunDepartStat(c, ds);
        std::map<QString, std::pair<double, double>> want;
        // Only the end date is tested because no line is dated before the first day of the range.
        for (const TLine &l : Lines())
            if (l.kind == TKind::Out && !l.deleted && l.date <= c.endDate) {
                want[l.dept + u' ' + l.material].first += l.qty;
                want[l.dept + u' ' + l.material].second += l.amount;
            }
        QStringList got, w;
        for (ds.First(); !ds.Eof(); ds.Next())
            got << QStringList{ds.Text("f_bmbm"), ds.Text("f_clbm"), QString::number(ds.Number("f_cksl")),
                               QString::number(ds.Number("f_ckcb")), QString::number(ds.Number("f_cbdj"))}
                       .join(u' ');
        for (const auto &[k, v] : want)
            w << k + u' ' + QString::number(v.first) + u' ' + QString::number(v.second) + u' ' +
                     QString::number(v.second / v.first);
        // The map sorts by department and then material, so the report must come in that order.
        // The unit cost expected is the summed amount over the summed quantity, not an average of
        // the periods' costs.
        QCOMPARE(got.join(u'\n'), w.join(u'\n'));
        // D1 and 0101 issued in both periods: one row, 2 + 1.
        QVERIFY(got.contains("D1 0101 3 30 10"));
        ds.First();
        QCOMPARE(ds.Text("f_bmmc"), QString("厨房"));
        // Moves straight to the last row, where D9 sorts. A department without an archive row
        // keeps its code and its issue and has an empty name.
        ds.pos = ds.RecordCount() - 1;
        QCOMPARE(ds.Text("f_bmbm"), QString("D9"));
        QCOMPARE(ds.Text("f_bmmc"), QString());
        ds.First();

        c.unitName = {true, QStringLiteral("箱")}; // the second unit
        c.departCode = {true, QStringLiteral("D2")};
        RunDepartStat(c, ds);
        QCOMPARE(ds.RecordCount(), 1);
        // 6 from C2 and 3 from C6; C4 also belongs to D2 but is deleted.
        QCOMPARE(ds.Number("f_cksl"), 9.0);
        // D2 drew only from store 02, so a filter for the first store's name leaves nothing.
        c.storeName = {true, QStringLiteral("一号")};
        RunDepartStat(c, ds);
        QCOMPARE(ds.RecordCount(), 0);
        // Clears the earlier filters before the name filters are tried. Each gives only part of a
        // name, and the total stays 9 although the range now reaches into March, as D2 has no
        // issue there.
        c = {};
        c.beginDate = QStringLiteral("20030101");
        c.endDate = QStringLiteral("20030331");
        c.departName = {true, QStringLiteral("餐")};
        c.materialName = {true, QStringLiteral("面")};
        RunDepartStat(c, ds);
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.Text("f_bmmc"), QString("餐厅"));
        QCOMPARE(ds.Number("f_cksl"), 9.0);
    }

    void ledgerOfOneMaterial()
    {
        TLedgerCriteria c;
        c.goodsCode = QStringLiteral("0101");
        c.periods = QStringList{"200301", "200302"};
        const TLedger l = RunLedger(c);
        QStringList rows;
        // Puts date, bill, summary, signed change and running balance into one text per row.
        // Blanks count in the comparison: some summaries end in one, which is why two blanks
        // precede the change in those rows.
        for (const TLedgerRow &r : l.rows)
            rows << QStringLiteral("%1 %2 %3 %4/%5 %6").arg(r.date, r.billNo, r.summary)
                        .arg(r.incQty - r.decQty).arg(r.incAmount - r.decAmount).arg(r.balanceQty);
        QCOMPARE(rows, QStringList({
                           "20030101 第200301期 期初余额 0/0 10",
                           "20030105 R1 入库 备R1 5/50 15",
                           "20030115 R2 入库 备R2 3/30 18",
                           "20030120 C1 出库  -2/-20 16",
                           // other-in has no bill: the next period's opening holds it
                           "20030201 第200302期 期初余额 0/0 17",
                           "20030203 R5 入库 备R5 4/44 21",
                           "20030205 C5 出库  -1/-10 20",
                           "20030210 Y2 移库(移入)  1/11 21",
                           "20030210 Y2 移库(移出)  -1/-11 20",
                           "20030211 S3 损溢(损耗) -1/-10 19",
                       }));
        QCOMPARE(l.year, QString("2003"));
        QCOMPARE(l.total.summary, QString("总发生额"));
        // In: 5 + 3 + 4 + 1 = 13; out: 2 + 1 + 1 + 1 = 5. Opening 10 + 13 - 5 makes 18, yet the
        // last balance is 19, because the other-in of 1 enters through the February opening and
        // not as a movement.
        QCOMPARE(l.total.incQty, 13.0);
        QCOMPARE(l.total.incAmount, 135.0);
        QCOMPARE(l.total.decQty, 5.0);
        QCOMPARE(l.total.decAmount, 51.0);
        QCOMPARE(l.total.balanceQty, 19.0);
        QCOMPARE(l.total.balanceAmount, 194.0);
        // An opening row shows its period in the bill number column, so a filled billNo does not
        // mean that there is a bill to open; HasBill() decides that.
        QVERIFY(!l.rows.at(0).HasBill());
        QVERIFY(l.rows.at(1).HasBill());
        QCOMPARE(l.rows.at(1).browserTitle, QString("入库单查询"));
        QCOMPARE(l.rows.at(3).browserTitle, QString("领料单查询"));
        QCOMPARE(l.rows.at(9).browserTitle, QString("损溢单查询"));

        // The position filter keeps the transfer's receiving side only.
        c.storeCode = QStringLiteral("01");
        c.position = QStringLiteral("P2");
        QStringList kinds;
        for (const TLedgerRow &r : RunLedger(c).rows)
            kinds << QString::number(r.kind);
        // Two opening rows, one per period, then Y2 arriving at P2. The side leaving P1 has kind 4
        // or another value and must not appear.
        QCOMPARE(kinds.join(u','), QString("0,0,5"));
    }

    // A profit/loss line of quantity 0 with an amount is a gain, as the save
    // posts it: the month closes at what the next month opens with.
    void ledgerTakesAQuantity0ProfitLossLineAsAGain()
    {
        // Starts again on an empty database, since init() has already written Lines() and its
        // other stock of material 02 would change the balances.
        TestDatabase::CloseAndDrop();
        QVERIFY(Open().isEmpty());
        Write({{TKind::In, "R1", "20030105", "01", "", "02", 10, 30},
               {TKind::ProfitLoss, "S1", "20030110", "01", "", "02", 0, 4}});
        // Runs once for the single material and once for the root. With only material 02 in the
        // database, both must give the same rows: 30 + 4 = 34 closes January and opens February.
        for (const QString &goods : {QStringLiteral("02"), QString()}) {
            TLedgerCriteria c;
            c.goodsCode = goods;
            c.periods = QStringList{"200301", "200302"};
            const TLedger l = RunLedger(c);
            QStringList rows;
            for (const TLedgerRow &r : l.rows)
                rows << QStringLiteral("%1 %2 %3/%4 %5/%6")
                            .arg(r.date)
                            .arg(r.kind)
                            .arg(r.incQty - r.decQty)
                            .arg(r.incAmount - r.decAmount)
                            .arg(r.balanceQty)
                            .arg(r.balanceAmount);
            QCOMPARE(rows, QStringList({"20030101 0 0/0 0/0", "20030105 1 10/30 10/30",
                                        "20030110 3 0/4 10/34", "20030201 0 0/0 10/34"}));
            QCOMPARE(l.total.incAmount, 34.0);
            QCOMPARE(l.total.balanceAmount, 34.0);
        }
    }

    // The root: every material, movements summed per day and kind, no bills;
    // the totals are those of every live bill line.
    void ledgerOfEverything()
    {
        TLedgerCriteria c;
        c.periods = kPeriods;
        const TLedger l = RunLedger(c);
        double inc = 0, dec = 0;
        for (const TLine &x : Lines()) {
            if (x.deleted)
                continue;
            switch (x.kind) {
            case TKind::In: inc += x.qty; break;
            case TKind::Out: dec += x.qty; break;
            // A transfer counts on both sides, so it raises both totals and leaves the balance
            // alone. Over the live lines this gives 42.5 in and 20 out.
            case TKind::Move: inc += x.qty; dec += x.qty; break;
            case TKind::ProfitLoss: (x.qty > 0 ? inc : dec) += std::fabs(x.qty); break;
            default: break;
            }
        }
        QCOMPARE(l.total.incQty, inc);
        QCOMPARE(l.total.decQty, dec);
        int openings = 0;
        for (const TLedgerRow &r : l.rows) {
            QVERIFY(!r.HasBill());
            QVERIFY(r.kind == lkOpening || r.billNo.isEmpty());
            openings += r.kind == lkOpening;
        }
        // One opening row for each of the three periods, even with the materials summed together.
        QCOMPARE(openings, 3);

        // The group 01 holds 0101 and 0102 only.
        c.goodsCode = QStringLiteral("01");
        double groupInc = 0;
        for (const TLedgerRow &r : RunLedger(c).rows)
            groupInc += r.incQty;
        double wantInc = 0;
        // Repeats the receiving side of the sum above for codes beginning with 01: 23 of 0101 and
        // 8.5 of 0102, together 31.5.
        for (const TLine &x : Lines())
            if (!x.deleted && x.material.startsWith("01") &&
                (x.kind == TKind::In || x.kind == TKind::Move ||
                 (x.kind == TKind::ProfitLoss && x.qty > 0)))
                wantInc += x.qty;
        QCOMPARE(groupInc, wantInc);
        // The last balance: period 200303's opening and its bill movements.
        const auto closing = ByStore(Balances(Lines(), "20030331"));
        double stock = 0;
        for (const auto &[k, v] : closing)
            stock += v.first;
        // other-in/out have no bill, but the last period's opening holds the
        // earlier ones: only none fall into 200303.
        QVERIFY(Near(l.total.balanceQty, stock));
    }

    void shelfLife()
    {
        TWarningCriteria c;
        c.warningDays = 10;
        TRows ds;
        // The reference day is passed in, so the days left do not depend on when the test runs. B9
        // with 2 days left is inside the 10-day limit and B7 is long expired, while B6 is too far
        // off and B8 is only counted as invalid.
        const TShelfLifeResult r = RunShelfLifeStat(c, QDate(2003, 3, 10), ds);
        QCOMPARE(r.invalidDates, 1);
        QStringList rows;
        for (ds.First(); !ds.Eof(); ds.Next())
            rows << QStringList{ds.Text("f_clbm"), ds.Text("f_pc"), QString::number(ds.Number("f_dqkc")),
                                ds.Text("f_scrq"), ds.Text("f_dqrq"), ds.Text("f_jdqts")}
                        .join(u' ');
        QCOMPARE(rows, QStringList({"0101 B9 9 2003-01-01 2003-03-12 2",
                                    "02 B7 1 2002-01-01 2002-01-31 -403"}));
        // With a limit of 0 days B9 drops out and only the expired B7 remains.
        c.warningDays = 0;
        RunShelfLifeStat(c, QDate(2003, 3, 10), ds);
        QCOMPARE(ds.RecordCount(), 1);
        c.warningDays = 1000;
        c.articleNo = {true, QStringLiteral("HH3")};
        RunShelfLifeStat(c, QDate(2003, 3, 10), ds);
        // At 1000 days B9, B7 and B6 are all inside the limit. The article number must leave the
        // two batches of material 02, B7 and B6.
        QCOMPARE(ds.RecordCount(), 2);
    }

    void stockLimits()
    {
        // Current stock per store and material against the archive's limits.
        const auto stock = ByStore(Balances(Lines(), "99999999"));
        QStringList wantTop, wantBottom;
        for (const auto &[k, v] : stock) {
            // Takes the part after the space in the "store material" key. Material 09 has no
            // archive row, so no limit applies to it.
            const QString material = k.section(u' ', 1);
            for (const TMaterial &m : Materials()) {
                if (material != QLatin1String(m.code))
                    continue;
                // Both limits are exclusive: stock equal to the maximum or the minimum gives no
                // warning.
                if (v.first > m.maximum)
                    wantTop << k + u' ' + QString::number(v.first - m.maximum);
                if (v.first < m.minimum)
                    wantBottom << k + u' ' + QString::number(m.minimum - v.first);
            }
        }
        TWarningCriteria c;
        TRows ds;
        auto run = [&](TStockLimit limit) {
            RunStockLimitStat(limit, c, ds);
            QStringList rows;
            // The two reports name their difference column differently: the excess is f_ccsl and
            // the shortage f_qssl.
            const char *diff = limit == TStockLimit::Maximum ? "f_ccsl" : "f_qssl";
            for (ds.First(); !ds.Eof(); ds.Next())
                rows << ds.Text("f_ckbm") + u' ' + ds.Text("f_clbm") + u' ' +
                            QString::number(ds.Number(diff));
            return rows;
        };
        QCOMPARE(run(TStockLimit::Maximum), wantTop);
        QCOMPARE(run(TStockLimit::Minimum), wantBottom);
        // If the fixture produced no excess or no shortage, an empty report would match an empty
        // expectation; this keeps both comparisons meaningful.
        QVERIFY(!wantTop.isEmpty() && !wantBottom.isEmpty());
    }

    void stockLimitEdges()
    {
        // 0103 with maximum 0 and stock 1; 0104 with stock equal to its maximum.
        for (const auto &m : {std::pair{"0103", 1.0}, std::pair{"0104", 7.0}}) {
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj, f_zgkc, f_zdkc) "
                                   "VALUES (?, 'x', '', 2, 1, ?, 0)")
                        .arg(CurTable("clda")),
                    {QString::fromLatin1(m.first), m.first == QLatin1String("0104") ? 7.0 : 0.0});
            Post("200303", "rk", {"20030301", "05", "", QString::fromLatin1(m.first), ""}, m.second, 1);
        }
        TWarningCriteria c;
        c.storeCode = {true, QStringLiteral("05")};
        TRows ds;
        RunStockLimitStat(TStockLimit::Maximum, c, ds);
        // A maximum of 0 is a real limit, so 0103 is over by 1 - 0 = 1. 0104 holds exactly its 7
        // and is not listed.
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.Text("f_clbm"), QString("0103"));
        QCOMPARE(ds.Number("f_ccsl"), 1.0);
        RunStockLimitStat(TStockLimit::Minimum, c, ds);
        QCOMPARE(ds.RecordCount(), 0);
    }
};

// The class has Q_OBJECT and is defined in a source file, so the moc output has to be included
// after it for its slots to be found.
PELLAM_DB_TEST(tst_StatReports)
#include "tst_StatReports.moc"
