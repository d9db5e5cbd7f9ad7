/*
 * Runs the change of business period against a real database: closing one period into the next,
 * going back to the previous one, and the refusals on the way. A test starts from period 200312 as
 * opened by init, usually writes a ledger of dated lines, calls CarryOver or
 * ReturnToPreviousPeriod and reads the period tables with SQL. Expected balances come from
 * Closings, which is given the same lines, while ClosingsIn and OpeningsIn read what the tables
 * hold. Refusals are checked by dumping the database before and after. The global g_sCurPeriod is
 * shared with the code under test, so its value matters at each call.
 */
#include "PeriodFixture.h"
#include "TestRegistry.h"

#include "fun_CarryOver.h"
#include "fun_CurrentPeriod.h"
#include "fun_PeriodCode.h"
#include "fun_Prompt.h"
#include "fun_ReturnPeriod.h"
#include "fun_Schema.h"
#include "fun_SysParam.h"

#include <QtTest>

using namespace PeriodFixture;

namespace {

// The last two digits are a running number and not a month: 13 follows 12 while the carry date
// stays in the same year. Many queries below spell out tb200312_ and tb200313_, so changing these
// constants alone would break them.
const QString kCur = QStringLiteral("200312");
const QString kNext = QStringLiteral("200313");
// This is the last day that stays in the closed period. R2 is dated on it and R3 one day later, so
// a boundary that is off by one in either direction puts a line on the wrong side.
const QString kCarryDate = QStringLiteral("20031220");

// Lines before, on and after the carry date, of every kind.
const std::vector<TLine> &Ledger()
{
    // Built on the first call and kept, so the returned reference stays valid. The two opening
    // lines must stay first, because returnMergesTheCurrentPeriod picks them by index.
    static const std::vector<TLine> lines = {
        {TKind::Opening, "C1", "20031201", "A", "", "M1", "", 10, 100},
        {TKind::Opening, "C2", "20031201", "A", "P", "M2", "B1", 4, 20},
        {TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
        {TKind::In, "R2", "20031220", "A", "P", "M2", "B1", 2, 10},
        {TKind::In, "R3", "20031221", "A", "", "M1", "", 3, 15},
        {TKind::Out, "O1", "20031215", "A", "", "M1", "", 4, 40},
        {TKind::Out, "O2", "20031222", "A", "P", "M2", "B1", 1, 5},
        {TKind::Move, "Y1", "20031212", "A", "", "M1", "", 5, 50, "B", "Q"},
        {TKind::Move, "Y2", "20031225", "A", "", "M1", "", 1, 10, "B", "Q"},
        {TKind::ProfitLoss, "S1", "20031213", "A", "P", "M2", "B1", -1, -5},
        {TKind::ProfitLoss, "S3", "20031214", "A", "", "M1", "", 2, 20},
        {TKind::ProfitLoss, "S2", "20031223", "B", "Q", "M1", "", 0.5, 5},
        {TKind::OtherIn, "Q1", "20031211", "A", "", "M1", "", 3, 21},
        {TKind::OtherOut, "Q2", "20031216", "A", "P", "M2", "B1", 1, 6},
        {TKind::OtherIn, "Q3", "20031226", "A", "P", "M2", "B1", 2, 9},
        {TKind::OtherOut, "Q4", "20031227", "B", "Q", "M1", "", 0.25, 2},
        // A material whose only movement lies after the carry date.
        {TKind::In, "R4", "20031224", "C", "", "M3", "", 8, 16},
    };
    return lines;
}

// The closing of every row of a period's goods or batch totals.
TBalances ClosingsIn(const QString &period, bool byBatch)
{
    const QString table = PeriodTable(period, byBatch ? "clypc" : "clyhj");
    // Goods totals add the f_qtsr columns and subtract the f_qtzc ones; the batch query leaves
    // both out. The suffix is filled in below: sl gives + f_qtsrsl - f_qtzcsl for the quantity,
    // and je the same pair for the amount.
    const QString qt = byBatch ? QString() : QStringLiteral(" + f_qtsr%1 - f_qtzc%1");
    // The fourth column is the batch or a constant empty text, which keeps quantity and amount at
    // positions 4 and 5 in both forms.
    QSqlQuery q = ExecSql(
        QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, %1, "
                       "f_qcsl + f_rksl + f_yrsl + f_sysl - f_cksl - f_ycsl - f_shsl%2, "
                       "f_qcje + f_rkje + f_yrje + f_syje - f_ckje - f_ycje - f_shje%3 FROM %4")
            .arg(byBatch ? QStringLiteral("f_pc") : QStringLiteral("''"), qt.arg("sl"),
                 qt.arg("je"), table));
    TBalances out;
    while (q.next()) {
        // A key looks like A||M1 for a line without a location, with the batch added for batch
        // totals. It must be spelled as Closings spells it, or Differences would report one
        // balance twice, once from either side.
        QString key = QStringList{q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString()}
                          .join(u'|');
        if (byBatch)
            key += u'|' + q.value(3).toString();
        out[key] = {q.value(4).toDouble(), q.value(5).toDouble()};
    }
    return out;
}

// Differences between two sets of balances; a key missing on one side counts as 0.
QStringList Differences(const TBalances &got, const TBalances &want)
{
    QStringList diffs;
    // The map serves as a sorted set of the keys of both sides, so a balance found on one side
    // alone is compared too. Since a missing key counts as 0/0, a row of zeros equals having no
    // row.
    std::map<QString, bool> keys;
    for (const auto &[k, v] : got)
        keys[k] = true;
    for (const auto &[k, v] : want)
        keys[k] = true;
    for (const auto &[k, unused] : keys) {
        const auto g = got.count(k) ? got.at(k) : std::pair<double, double>{0, 0};
        const auto w = want.count(k) ? want.at(k) : std::pair<double, double>{0, 0};
        // Sums of doubles can differ in their last digits with the order of adding, hence a
        // tolerance instead of equality.
        if (qAbs(g.first - w.first) > 1e-9 || qAbs(g.second - w.second) > 1e-9)
            diffs << QStringLiteral("%1: %2/%3, expected %4/%5")
                         .arg(k)
                         .arg(g.first)
                         .arg(g.second)
                         .arg(w.first)
                         .arg(w.second);
    }
    return diffs;
}

// The openings of a period's totals, as balances.
TBalances OpeningsIn(const QString &period, bool byBatch)
{
    // Reads the stored opening columns without movements, under the same keys as ClosingsIn, so
    // both can be held against one set of expected balances.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, %1, f_qcsl, f_qcje FROM %2")
                              .arg(byBatch ? QStringLiteral("f_pc") : QStringLiteral("''"),
                                   PeriodTable(period, byBatch ? "clypc" : "clyhj")));
    TBalances out;
    while (q.next()) {
        QString key = QStringList{q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString()}
                          .join(u'|');
        if (byBatch)
            key += u'|' + q.value(3).toString();
        out[key] = {q.value(4).toDouble(), q.value(5).toDouble()};
    }
    return out;
}

// Dumps the database without the lines of the 200313 tables, unless that period is the one asked
// for. A test can then compare 200312 before and after a round trip, whether or not tables of
// 200313 are left behind.
QStringList PeriodDump(const QString &period)
{
    QStringList out;
    for (const QString &line : DumpDatabase())
        if (!line.startsWith(QStringLiteral("tb") + kNext) || period == kNext)
            out << line;
    return out;
}

} // namespace

// QTest runs init and cleanup around each test function and data row. Several tests end in a later
// period, so init has to bring 200312 back for the next one.
class tst_CarryOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // OpenPeriod returns an empty text on success, the word skip when there is no server, and
        // an error otherwise. The skip case must be tested first, because the check for an empty
        // text would turn it into a failure.
        const QString e = OpenPeriod(kCur);
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        Prompt::ClearShown();
    }
    void cleanup() { SetTestNow(QDateTime()); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void carryDateValid_data()
    {
        // The rows assume a period that starts on 20031201 and a clock that stands at 5 January
        // 2004; both of these days are still allowed.
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("valid");
        QTest::newRow("in the period") << "20031220" << true;
        QTest::newRow("the start date") << "20031201" << true;
        QTest::newRow("today") << "20040105" << true;
        QTest::newRow("before the start") << "20031130" << false;
        QTest::newRow("after today") << "20040106" << false;
        // As text this lies between the start and today, so a range check alone would accept it;
        // it has to be refused as a day that does not exist.
        QTest::newRow("month 13") << "20031301" << false;
        QTest::newRow("30 February") << "20040230" << false;
        // As text 2003122 also sorts after 20031201 and before 20040105, so the length matters
        // too.
        QTest::newRow("seven digits") << "2003122" << false;
        QTest::newRow("empty") << "" << false;
    }
    void carryDateValid()
    {
        QFETCH(QString, date);
        QFETCH(bool, valid);
        QCOMPARE(CarryDateValid(date), valid);
    }

    // The carry-over itself refuses a carry date before the period's start
    // (the day before it; the start day itself carries everything after it
    // over), so no caller leaves a period that ends before it starts; a
    // carry date that belongs to no period is refused as well.
    void carryDateBeforeTheStartIsRefused()
    {
        Write(Ledger());
        const QStringList before = DumpDatabase();
        const TPeriodResult r = CarryOver(kCur, QStringLiteral("200313"), QStringLiteral("20031130"));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("结转日期无效！"));
        QCOMPARE(g_sCurPeriod, kCur);
        QCOMPARE(DumpDatabase(), before);

        // The refused call must have left 200312 current for this one to work. Carrying over on
        // the start day closes a period of one day, and the next begins on 20031202; 99999999
        // marks the period that is still open.
        const TPeriodResult onStart = CarryOver(kCur, kNext, QStringLiteral("20031201"));
        QVERIFY2(onStart.ok, qPrintable(onStart.error));
        QCOMPARE(Rows(QStringLiteral("SELECT f_jzq, f_qsrq, f_jsrq FROM tbxtjzq ORDER BY f_jzq")),
                 QStringLiteral("200312|20031201|20031201;200313|20031202|99999999"));
    }

    void carryOverMovesWhatLiesAfterTheCarryDate()
    {
        Write(Ledger());
        // LogEntry writes to the table of the current period, so it must come before CarryOver to
        // land in 200312. As text, 200312201530 sorts after 20031220, which fits the move expected
        // below.
        LogEntry(QStringLiteral("200312201530"));
        QStringList statuses;
        QList<int> positions;
        TPeriodProgress progress;
        progress.status = [&](const QString &s) { statuses << s; };
        progress.position = [&](int p) { positions << p; };
        const TPeriodResult r = CarryOver(kCur, kNext, kCarryDate, progress);
        QVERIFY2(r.ok, qPrintable(r.error));

        // The current period is kept both in this global and in the database parameter DQYWQ, and
        // a carry-over has to move the two together.
        QCOMPARE(g_sCurPeriod, kNext);
        QCOMPARE(GetSysParam(QStringLiteral("DQYWQ")), kNext);
        QCOMPARE(Rows(QStringLiteral("SELECT f_jzq, f_qsrq, f_jsrq FROM tbxtjzq ORDER BY f_jzq")),
                 QStringLiteral("200312|20031201|20031220;200313|20031221|99999999"));
        QCOMPARE(statuses.first(), QStringLiteral("正在建立月表..."));
        QVERIFY(statuses.contains(QStringLiteral("正在初始化应收月批次表...")));
        QCOMPARE(statuses.last(), QStringLiteral("正在修改系统参数..."));
        QCOMPARE(positions.last(), 100);

        // The line on the carry date stays, the one of the next day moves.
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200312_clrk ORDER BY f_djh")),
                 QStringLiteral("R1;R2"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200313_clrk ORDER BY f_djh")),
                 QStringLiteral("R3;R4"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200313_clyk")), QStringLiteral("Y2"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200313_clsy")), QStringLiteral("S2"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200313_clck")), QStringLiteral("O2"));
        // Openings go over as figures in the totals, which are compared further down, and this
        // table starts empty.
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM tb200313_clkccsh")), QStringLiteral("0"));
        // The daily totals are split at the same boundary. The ledger has lines on both the 20th
        // and the 21st, so the two limits checked here are exact.
        QCOMPARE(Rows(QStringLiteral("SELECT MIN(f_rq) FROM tb200313_clrhj")),
                 QStringLiteral("20031221"));
        QCOMPARE(Rows(QStringLiteral("SELECT MAX(f_rq) FROM tb200312_clrpc")), kCarryDate);
        // A log entry made on the carry date itself moves.
        QCOMPARE(Rows(QStringLiteral("SELECT f_jrsj FROM tb200313_czrz")),
                 QStringLiteral("200312201530"));
        // Master data, extra barcodes included, are copied.
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM tb200313_clda")), QStringLiteral("4"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_cltm FROM tb200313_cltm")), QStringLiteral("6900001"));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM tb200313_czyda")),
                 Rows(QStringLiteral("SELECT COUNT(*) FROM tb200312_czyda")));

        // Openings of the next period are the closings at the carry date, for
        // every key; the closings of both periods follow their own lines.
        for (bool byBatch : {false, true}) {
            // Traced for A||M1 in the goods totals: opening 10, R1 +6, O1 -4, Y1 -5, S3 +2 and Q1
            // +3 give 12, and the amounts 100 + 30 - 40 - 50 + 20 + 21 give 81. That pair must
            // appear both as the opening of 200313 and as the closing of 200312.
            const TBalances atCarry = Closings(Ledger(), byBatch, QString(), kCarryDate);
            QStringList d = Differences(OpeningsIn(kNext, byBatch), atCarry);
            QVERIFY2(d.isEmpty(), qPrintable(d.join(u'\n')));
            d = Differences(ClosingsIn(kCur, byBatch), atCarry);
            QVERIFY2(d.isEmpty(), qPrintable(d.join(u'\n')));
            // The bound 99999999 takes in the whole ledger. For A||M1 the goods closing is 12 plus
            // R3's 3 less Y2's 1, so 14, with an amount of 81 + 15 - 10 = 86.
            d = Differences(ClosingsIn(kNext, byBatch),
                            Closings(Ledger(), byBatch, QString(), QStringLiteral("99999999")));
            QVERIFY2(d.isEmpty(), qPrintable(d.join(u'\n')));
        }
        // Differences cannot notice a missing row of zeros, but this comparison does: the goods
        // rows of both periods must list the same materials, M3 included.
        QCOMPARE(Rows(QStringLiteral("SELECT f_clbm FROM tb200313_clyhj ORDER BY f_ckbm, f_cwbm, "
                                     "f_clbm")),
                 Rows(QStringLiteral("SELECT f_clbm FROM tb200312_clyhj ORDER BY f_ckbm, f_cwbm, "
                                     "f_clbm")));
        // The material that moved only after the carry date.
        QCOMPARE(Rows(QStringLiteral("SELECT f_qcsl, f_rksl FROM tb200312_clyhj WHERE f_clbm = 'M3'")),
                 QStringLiteral("0|0"));
        // R4 was first counted in 200312. Its 8 must leave that total and show up here as a
        // receipt, not as part of the opening.
        QCOMPARE(Rows(QStringLiteral("SELECT f_qcsl, f_rksl FROM tb200313_clyhj WHERE f_clbm = 'M3'")),
                 QStringLiteral("0|8"));
        // Payables: purchases up to the carry date open the next period.
        QCOMPARE(Rows(QStringLiteral("SELECT f_rkje FROM tb200312_yfyhj")), QStringLiteral("40"));
        // R1 and R2, 30 + 10, become the opening of 40, while R3 and R4, 15 + 16, stay receipts of
        // the new period. The other receipt Q1 does not enter the payables.
        QCOMPARE(Rows(QStringLiteral("SELECT f_qcswje, f_qcjsje, f_rkje FROM tb200313_yfyhj")),
                 QStringLiteral("40|0|31"));
    }

    // The year of the carry date decides the code: 2004 is later than 2003, so numbering restarts
    // at 200401 instead of going on to 200313. The closed period then runs past the turn of the
    // year, and R2 is the line that moves.
    void carryDateInALaterYearStartsItAtPeriod01()
    {
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
               {TKind::In, "R2", "20040104", "A", "", "M1", "", 1, 5}});
        const QString next = NextPeriod(kCur, QStringLiteral("20040103"));
        QCOMPARE(next, QStringLiteral("200401"));
        const TPeriodResult r = CarryOver(kCur, next, QStringLiteral("20040103"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(Rows(QStringLiteral("SELECT f_jzq, f_qsrq, f_jsrq FROM tbxtjzq ORDER BY f_jzq")),
                 QStringLiteral("200312|20031201|20040103;200401|20040104|99999999"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_qcsl, f_rksl FROM tb200401_clyhj")),
                 QStringLiteral("6|1"));
    }

    void failedCarryOverChangesNothing()
    {
        Write(Ledger());
        // The insert into the period list is made to fail, so whatever the carry-over did before
        // it has to be undone. The dump follows this preparation, so that the carry-over alone
        // could cause a difference.
        FailWritesTo(QStringLiteral("tbxtjzq"), QStringLiteral("INSERT"));
        const QStringList before = DumpDatabase();
        const TPeriodResult r = CarryOver(kCur, kNext, kCarryDate);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("refused")));
        QCOMPARE(DumpDatabase(), before);
        // No rollback covers this global, so it must not have been moved on. On PostgreSQL a
        // failed statement blocks its transaction until a rollback, so the query below would fail
        // if that transaction were still open.
        QCOMPARE(g_sCurPeriod, kCur);
        // The connection is usable at once.
        QCOMPARE(GetSysParam(QStringLiteral("DQYWQ")), kCur);
    }

    void refusedWithoutAValidNextPeriod()
    {
        const QStringList before = DumpDatabase();
        // NextPeriod returns an empty code when there is no successor, so CarryOver has to refuse
        // one that is passed on.
        QVERIFY(!CarryOver(kCur, QString(), kCarryDate).ok);
        // 200401 is a valid code, but the carry date lies in 2003, where 200313 follows 200312.
        QVERIFY(!CarryOver(kCur, QStringLiteral("200401"), kCarryDate).ok);
        // Number 99 has no successor within its year, and 00 is no period.
        QVERIFY(!CarryOver(QStringLiteral("200399"), QStringLiteral("200400"), kCarryDate).ok);
        QCOMPARE(DumpDatabase(), before);
    }

    void nextPeriodTablesAreMadeAnew()
    {
        // Left by a carry-over that was returned, and a table of another name.
        CreatePeriodTables(kNext);
        // If the tables of 200313 were reused instead of made anew, this row would turn up beside
        // R3.
        ExecSql(QStringLiteral("INSERT INTO tb200313_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, "
                               "f_dnxh, f_ckbm, f_cwbm) VALUES ('20031230', '', 'M9', '', 'OLD', "
                               "0, 'A', '')"));
        // This name has the prefix of the period's tables without being one of them, so dropping
        // tables by prefix would lose it.
        ExecSql(QStringLiteral("CREATE TABLE tb200313_notes (x integer)"));
        ExecSql(QStringLiteral("CREATE TABLE notes_200313 (x integer)"));
        Write({{TKind::In, "R3", "20031221", "A", "", "M1", "", 3, 15}});
        QVERIFY(CarryOver(kCur, kNext, kCarryDate).ok);
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200313_clrk")), QStringLiteral("R3"));
        // The count matters less than the query itself, which would fail on a dropped table.
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM tb200313_notes")), QStringLiteral("0"));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM notes_200313")), QStringLiteral("0"));
    }

    // With no work in between, going back must be the exact inverse of the carry-over for
    // everything in the dump outside the 200313 tables.
    void returnRightAfterCarryOverRestoresThePeriod()
    {
        Write(Ledger());
        const QStringList before = PeriodDump(kCur);
        QVERIFY(CarryOver(kCur, kNext, kCarryDate).ok);
        QCOMPARE(PreviousPeriod(g_sCurPeriod), kCur);
        QStringList statuses;
        TPeriodProgress progress;
        progress.status = [&](const QString &s) { statuses << s; };
        const TPeriodResult r = ReturnToPreviousPeriod(kNext, kCur, progress);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(g_sCurPeriod, kCur);
        QCOMPARE(statuses, QStringList({QStringLiteral("正在结转回上期..."),
                                        QStringLiteral("正在修改系统参数...")}));
        QCOMPARE(PeriodDump(kCur), before);
    }

    void returnMergesTheCurrentPeriod()
    {
        Write(Ledger());
        QVERIFY(CarryOver(kCur, kNext, kCarryDate).ok);
        // Work in the new period: a bill, a new material, a renamed one.
        const std::vector<TLine> more = {
            {TKind::In, "R9", "20031228", "A", "P", "M2", "B1", 5, 25},
            {TKind::In, "R10", "20031229", "D", "", "M4", "", 2, 2}};
        // Write puts these lines into the current period, now 200313, which gives the return
        // something to merge.
        Write(more);
        // M1 now has a different name in the two periods, and the later one is expected to win.
        // The return therefore has to update master rows as well as insert new ones such as M5,
        // which has no movements.
        ExecSql(QStringLiteral("UPDATE tb200313_clda SET f_clmc = '新名' WHERE f_clbm = 'M1'"));
        ExecSql(QStringLiteral("UPDATE tb200313_cltm SET f_cltm = '6900009' WHERE f_clbm = 'M1'"));
        ExecSql(QStringLiteral("INSERT INTO tb200313_cltm (f_clbm, f_cltm, f_bzl, f_lsdj, f_clcd) "
                               "VALUES ('M2', '6900002', 1, 3, '')"));
        ExecSql(QStringLiteral("INSERT INTO tb200313_clda (f_clbm, f_clmc, f_cltm, f_jb, f_mj) "
                               "VALUES ('M5', 'M5名', '', 1, 1)"));

        QVERIFY(ReturnToPreviousPeriod(kNext, kCur).ok);
        // The merged period must look as if no carry-over had happened. The first two entries are
        // the opening lines that the opening check picks; its bound 00000000 lies before the dated
        // movements.
        std::vector<TLine> all = Ledger();
        all.insert(all.end(), more.begin(), more.end());
        for (bool byBatch : {false, true}) {
            // For A|P|M2 the ledger alone closes the goods at 5 worth 23; R9 adds 5 worth 25, so
            // the merged closing is 10 worth 48.
            const QStringList d = Differences(ClosingsIn(kCur, byBatch),
                                              Closings(all, byBatch, QString(), "99999999"));
            QVERIFY2(d.isEmpty(), qPrintable(d.join(u'\n')));
            // The opening is the earlier period's own.
            const QStringList o = Differences(
                OpeningsIn(kCur, byBatch),
                Closings({all[0], all[1]}, byBatch, QString(), QStringLiteral("00000000")));
            QVERIFY2(o.isEmpty(), qPrintable(o.join(u'\n')));
        }
        // The order is that of text, so R10 comes before R2.
        QCOMPARE(Rows(QStringLiteral("SELECT f_djh FROM tb200312_clrk ORDER BY f_djh")),
                 QStringLiteral("R1;R10;R2;R3;R4;R9"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_clmc FROM tb200312_clda WHERE f_clbm IN ('M1', "
                                     "'M5') ORDER BY f_clbm")),
                 QStringLiteral("新名;M5名"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_clbm, f_cltm FROM tb200312_cltm ORDER BY f_clbm")),
                 QStringLiteral("M1|6900009;M2|6900002"));
        // The row of 200313 is gone, and 200312 is open again with its end date back at 99999999.
        QCOMPARE(Rows(QStringLiteral("SELECT f_jzq, f_jsrq FROM tbxtjzq")),
                 QStringLiteral("200312|99999999"));
        QCOMPARE(GetSysParam(QStringLiteral("DQYWQ")), kCur);
    }

    // The stock-ins of one day from one supplier for two departments: the
    // daily payables row holds only the department of its first line, so the
    // period payables must move by the lines' own departments.
    void payablesMoveByTheLinesDepartments()
    {
        // The payables include the tax of 13 percent, so an amount of 100 counts as 113. A failed
        // QCOMPARE in here leaves just the lambda: the test is marked as failed but runs on.
        auto bill = [](const char *no, const char *date, const char *department, double amount) {
            TInStoreRecords in;
            TInStoreRecord &r = in.Add();
            r.BillNo = S(no);
            r.BillDate = S(date);
            r.StoreCode = QStringLiteral("A");
            r.MaterialCode = QStringLiteral("M1");
            r.SupplierCode = QStringLiteral("G1");
            r.DepartmentCode = S(department);
            r.StandardQty = r.Qty = 1;
            r.Amount = amount;
            r.TaxRate = 13;
            QCOMPARE(SaveInStoreBill(in, false, QString()), -1);
        };
        bill("R1", "20031210", "D1", 100);
        bill("R2", "20031210", "D2", 50);
        // D2 comes first on the 21st, D1 on the 10th. Moving a whole day under its first
        // department would give D2 the full 41.81, instead of 33.9 for D2 and 7.91 for D1.
        bill("R3", "20031221", "D2", 30);
        bill("R4", "20031221", "D1", 7);
        const QString payables = QStringLiteral("SELECT f_bmbm, f_gysbm, f_qcswje, f_qcjsje, "
                                                "f_rkje, f_fkje FROM %1 ORDER BY f_bmbm");
        const QString before = Rows(payables.arg(QStringLiteral("tb200312_yfyhj")));
        // D1 is 113 + 7.91 and D2 is 56.5 + 33.9. The carry-over leaves the first terms here and
        // moves the second ones; the first terms also become the openings of 200313.
        QCOMPARE(before, QStringLiteral("D1|G1|0|0|120.91|0;D2|G1|0|0|90.4|0"));
        QVERIFY(CarryOver(kCur, kNext, kCarryDate).ok);
        QCOMPARE(Rows(payables.arg(QStringLiteral("tb200312_yfyhj"))),
                 QStringLiteral("D1|G1|0|0|113|0;D2|G1|0|0|56.5|0"));
        QCOMPARE(Rows(payables.arg(QStringLiteral("tb200313_yfyhj"))),
                 QStringLiteral("D1|G1|113|0|7.91|0;D2|G1|56.5|0|33.9|0"));
        QVERIFY(ReturnToPreviousPeriod(kNext, kCur).ok);
        QCOMPARE(Rows(payables.arg(QStringLiteral("tb200312_yfyhj"))), before);
    }

    // A workstation whose period is out of date: its save and deletion are
    // refused, as are its carry-over and return, all changing nothing, and
    // it takes the period the database has.
    void staleWorkstationIsRefused()
    {
        Write(Ledger());
        QVERIFY(CarryOver(kCur, kNext, kCarryDate).ok);
        const QStringList before = DumpDatabase();

        // Setting the global back plays a workstation that did not notice the carry-over. A
        // refusal brings it up to date, so it must be set back before a further attempt.
        g_sCurPeriod = kCur;
        TInStoreRecords in;
        TInStoreRecord &r = in.Add();
        r.BillNo = QStringLiteral("R8");
        r.BillDate = QStringLiteral("20031219");
        r.StoreCode = QStringLiteral("A");
        r.MaterialCode = QStringLiteral("M1");
        r.StandardQty = r.Qty = 1;
        const int step = SaveInStoreBill(in, false, QString());
        // The save reports the refusal by a step code, the deletion by an exception, and the two
        // period runs by ok and message.
        QCOMPARE(step, kStepPeriodChanged);
        QCOMPARE(g_sCurPeriod, kNext);
        QCOMPARE(InStoreSaveMessage(step),
                 QStringLiteral("当前业务期已变更为2003年13期，单据未保存，请重新打开窗口"));

        g_sCurPeriod = kCur;
        QVERIFY_THROWS_EXCEPTION(EPeriodChanged, DeleteInStoreBill(kCur, QStringLiteral("R1")));
        QCOMPARE(g_sCurPeriod, kNext);

        // A second carry-over from the old period would drop the next
        // period's tables and their bills.
        g_sCurPeriod = kCur;
        TPeriodResult result = CarryOver(kCur, kNext, kCarryDate);
        QVERIFY(!result.ok);
        QCOMPARE(result.message,
                 QStringLiteral("当前业务期已变更为2003年13期，本次操作未执行，请重新打开窗口"));
        QCOMPARE(g_sCurPeriod, kNext);
        QCOMPARE(DumpDatabase(), before);

        QVERIFY(ReturnToPreviousPeriod(kNext, kCur).ok);
        const QStringList returned = DumpDatabase();
        // The same the other way round: the return is already done, but this workstation still
        // believes in 200313.
        g_sCurPeriod = kNext;
        result = ReturnToPreviousPeriod(kNext, kCur);
        QVERIFY(!result.ok);
        QCOMPARE(result.message,
                 QStringLiteral("当前业务期已变更为2003年12期，本次操作未执行，请重新打开窗口"));
        QCOMPARE(g_sCurPeriod, kCur);
        QCOMPARE(DumpDatabase(), returned);
    }

    void returnWithADuplicateBillChangesNothing()
    {
        Write(Ledger());
        QVERIFY(CarryOver(kCur, kNext, kCarryDate).ok);
        // A bill number of the earlier period used again with the same line.
        Write({{TKind::In, "R1", "20031228", "A", "", "M1", "", 1, 1}});
        // The line number is made equal to that of R1 in 200312, so the merge meets the same bill
        // line twice. The dump must follow this change.
        ExecSql(QStringLiteral("UPDATE tb200313_clrk SET f_dnxh = 0 WHERE f_djh = 'R1'"));
        const QStringList before = DumpDatabase();
        const TPeriodResult r = ReturnToPreviousPeriod(kNext, kCur);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("结转表tb200313_clrk返回上期时出错！\n可能是表中有重复数据。"));
        QCOMPARE(DumpDatabase(), before);
        QCOMPARE(g_sCurPeriod, kNext);
    }

    void firstPeriodHasNoPrevious()
    {
        QCOMPARE(PreviousPeriod(kCur), QString());
        QCOMPARE(FirstPeriodMessage(), QStringLiteral("  当前期已经是第一期!  "));
    }

    void otherHostsAreTheOtherSessions()
    {
        // With no other session there is nothing to ask, so the check passes without a box.
        QVERIFY(CheckOtherHosts(BoxPrompter()));
        QVERIFY(Prompt::Shown().isEmpty());
        if (DM.Kind() != TDM::kServer) {
            QCOMPARE(OtherHosts(), QStringList());
            return;
        }
        // PostgreSQL cuts application_name to 63 bytes, so a longer computer name has to be cut
        // before comparing.
        QCOMPARE(Rows(QStringLiteral("SELECT current_setting('application_name')")),
                 GetLocalComputerName().left(63));
        {
            // The enclosing block ends the life of the connection object and its query before
            // removeDatabase, because Qt requires that none is still in use by then.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(DM.g_conn, QStringLiteral("other"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            // The argument false makes the name last for the session and not just for the
            // transaction, so OtherHosts can still see it.
            QVERIFY(q.exec(QStringLiteral("SELECT set_config('application_name', 'LAGER-2', false)")));
            QCOMPARE(OtherHosts(), QStringList{QStringLiteral("LAGER-2")});
            Prompt::QueueAnswer(Prompt::Answer::No);
            QVERIFY(!CheckOtherHosts(BoxPrompter()));
            QCOMPARE(Prompt::Shown().last().text,
                     QStringLiteral("发现来自主机：\n\tLAGER-2\n正对系统进行操作，\n请先断开它们的连接！\n"
                                    "确认要继续结转到下期？"));
            QCOMPARE(Prompt::Shown().last().title, QStringLiteral("信息"));
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            QVERIFY(CheckOtherHosts(BoxPrompter()));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

private:
    static void LogEntry(const QString &time)
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_qxbm, f_jrsj, f_tcsj, f_bz) "
                               "VALUES ('000', '0607', ?, '', '')")
                    .arg(CurTable("czrz")),
                {time});
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated .moc included after the class, as
// done below.
PELLAM_DB_TEST(tst_CarryOver)
#include "tst_CarryOver.moc"
