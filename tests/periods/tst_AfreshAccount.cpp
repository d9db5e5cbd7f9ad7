/*
 * Checks that RebuildPeriod, working from the stored bill lines, arrives at the stock totals the
 * posting wrote. Each test starts on a database opened by init, writes lines through
 * PeriodFixture, and then spoils, empties or zeroes totals or marks bills deleted. It rebuilds the
 * kinds set in a TRebuildChoice and compares the result, either with a snapshot from StockTotals
 * or with figures worked out by hand and read through Pair or Rows. Further tests cover a rebuild
 * with nothing chosen, one that fails halfway, and openings across a carry-over.
 */
#include "PeriodFixture.h"
#include "TestRegistry.h"

#include "fun_AfreshAccount.h"
#include "fun_CarryOver.h"
#include "fun_indecrease.h"

#include <QtTest>

using namespace PeriodFixture;

namespace {

const QString kCur = QStringLiteral("200312");

// Chooses the four kinds of movement. The openings flag is left alone, as openings have a test of
// their own.
TRebuildChoice AllKinds()
{
    TRebuildChoice c;
    c.stockIn = c.transfer = c.profitLoss = c.stockOut = true;
    return c;
}

// Bills of every kind, a deleted stock-in bill and a profit/loss line of 0.
const std::vector<TLine> &Bills()
{
    // R1 and R2 share day and key, so a rebuild has to add them up to 8 and 42. Y1 and S2 are the
    // only lines that reach store B, and S3 is the only one for store C.
    static const std::vector<TLine> lines = {
        {TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
        {TKind::In, "R2", "20031210", "A", "", "M1", "", 2, 12},
        {TKind::In, "R3", "20031211", "A", "P", "M2", "B1", 4, 20},
        {TKind::In, "RX", "20031212", "A", "P", "M3", "B2", 9, 90},
        {TKind::Out, "O1", "20031215", "A", "", "M1", "", 3, 15},
        {TKind::Out, "O2", "20031215", "A", "P", "M2", "B1", 1, 5.5},
        {TKind::Move, "Y1", "20031212", "A", "", "M1", "", 2, 10, "B", "Q"},
        {TKind::ProfitLoss, "S1", "20031213", "A", "P", "M2", "B1", -1, -5},
        {TKind::ProfitLoss, "S2", "20031213", "B", "Q", "M1", "", 0.5, 2.5},
        {TKind::ProfitLoss, "S3", "20031214", "C", "", "M4", "", 0, 0},
    };
    return lines;
}

// The four stock totals, every column, sorted.
QString StockTotals()
{
    QStringList out;
    for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"}) {
        const QString table = CurTable(QString::fromLatin1(t));
        // The third letter tells the daily tables (clr...) from the period ones (cly...), and only
        // the daily ones are sorted by f_rq. The batch is not a sort column, so lines compared
        // this way should keep to one batch per store, position and material.
        out << QString::fromLatin1(t) + u'=' +
                   Rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                            .arg(table, t[2] == 'r' ? "f_rq, f_ckbm, f_cwbm, f_clbm"
                                                    : "f_ckbm, f_cwbm, f_clbm"));
    }
    return out.join(u'\n');
}

// Gives "quantity|amount" of one column pair, such as "5|50". Several matching rows would be
// joined by ";" and none would give an empty text, so comparing with a single pair also proves
// that exactly one row matches.
QString Pair(const char *table, const char *pair, const QString &where)
{
    return Rows(QStringLiteral("SELECT f_%1sl, f_%1je FROM %2 WHERE %3")
                    .arg(QLatin1String(pair), CurTable(QString::fromLatin1(table)), where));
}

} // namespace

class tst_AfreshAccount : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        const QString e = OpenPeriod(kCur);
        // "skip" is not an error: it says that there is no server to test on, so the test is
        // skipped and not failed.
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        QVERIFY2(e.isEmpty(), qPrintable(e));
    }
    // Clears the date that OpenPeriod fixed, so that it does not outlast the test.
    void cleanup() { SetTestNow(QDateTime()); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void rebuildGivesWhatThePostingWrote()
    {
        Write(Bills());
        DeleteInStoreBill(QStringLiteral("RX"));
        // Columns the rebuild leaves alone.
        ExecSql(QStringLiteral("UPDATE %1 SET f_qtsrsl = 3, f_qtsrje = 4").arg(CurTable("clyhj")));
        // Taken after the 3 and 4 are set, so the comparison below also proves that the rebuild
        // kept them.
        const QString posted = StockTotals();
        const QString payables = Rows(QStringLiteral("SELECT * FROM %1").arg(CurTable("yfyhj")));

        // Spoil the totals: wrong pairs everywhere and missing rows.
        for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"})
            ExecSql(QStringLiteral("UPDATE %1 SET f_rksl = 7, f_cksl = 7, f_yrje = 7, f_ycje = 7, "
                                   "f_sysl = 7, f_shje = 7")
                        .arg(CurTable(QString::fromLatin1(t))));
        // With its rows gone, store B can come back only if the rebuild inserts rows as well as
        // updating them. The rows in clyhj are spared because no bill could restore their 3 and 4.
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_ckbm = 'B'").arg(CurTable("clrhj")));
        // (A stock-in's batch row keeps dates the bills do not hold: spare it.)
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_ckbm = 'B'").arg(CurTable("clypc")));
        // A table of the old work-table name is no obstacle.
        ExecSql(QStringLiteral("CREATE TABLE tbtemp (f_sl integer)"));

        QList<int> positions;
        TPeriodProgress progress;
        progress.position = [&](int p) { positions << p; };
        QString error;
        QVERIFY2(RebuildPeriod(kCur, AllKinds(), progress, &error), qPrintable(error));
        // Compared row by row, so that a failure points at the first row that differs.
        QCOMPARE(StockTotals().split(u';'), posted.split(u';'));
        // Stock-in bills feed the payables too, but a rebuild of stock must leave those as they
        // were.
        QCOMPARE(Rows(QStringLiteral("SELECT * FROM %1").arg(CurTable("yfyhj"))), payables);
        // Progress is reported from 5 up to a final 100.
        QCOMPARE(positions.first(), 5);
        QCOMPARE(positions.last(), 100);
        // No work table is left behind.
        QCOMPARE(SqlDialect::TableNames().filter(QStringLiteral("tmp"), Qt::CaseInsensitive),
                 QStringList());
        // A second run over correct totals must change nothing, and it also shows that the
        // progress callback may be left unset.
        QVERIFY2(RebuildPeriod(kCur, AllKinds(), {}, &error), qPrintable(error));
        QCOMPARE(StockTotals(), posted);
    }

    void transferCountsForBothSides()
    {
        Write({{TKind::Move, "Y1", "20031212", "A", "", "M1", "L1", 5, 50, "B", ""}});
        // All four tables are emptied, so every row checked below was made by the rebuild.
        for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QString::fromLatin1(t))));
        TRebuildChoice c;
        c.transfer = true;
        QVERIFY(RebuildPeriod(kCur, c));
        for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"}) {
            // The rebuild has to make one row for each side from a single line. The pair a side
            // has no part in must read 0 and not be empty, hence "0|0" for yc at B and for yr at
            // A.
            QCOMPARE(Pair(t, "yr", "f_ckbm = 'B'"), QStringLiteral("5|50"));
            QCOMPARE(Pair(t, "yc", "f_ckbm = 'B'"), QStringLiteral("0|0"));
            QCOMPARE(Pair(t, "yc", "f_ckbm = 'A'"), QStringLiteral("5|50"));
            QCOMPARE(Pair(t, "yr", "f_ckbm = 'A'"), QStringLiteral("0|0"));
        }
        QCOMPARE(Rows(QStringLiteral("SELECT f_rq, f_pc FROM %1 WHERE f_ckbm = 'B'")
                          .arg(CurTable("clrpc"))),
                 QStringLiteral("20031212|L1"));
        // A transfer line brings no such dates, so a batch row made from it has both empty and
        // f_bzq at 0.
        QCOMPARE(Rows(QStringLiteral("SELECT f_rkrq, f_scrq, f_bzq FROM %1 WHERE f_ckbm = 'B'")
                          .arg(CurTable("clypc"))),
                 QStringLiteral("||0"));
    }

    void profitLossByTheSignOfItsQuantity()
    {
        Write({{TKind::ProfitLoss, "S1", "20031213", "A", "", "M1", "", -3, -6},
               {TKind::ProfitLoss, "S2", "20031213", "A", "", "M2", "", 2, 8},
               {TKind::ProfitLoss, "S3", "20031213", "A", "", "M3", "", 0, 0}});
        // Clears what the save posted in clyhj, so the figures found there afterwards come from
        // the rebuild.
        ExecSql(QStringLiteral("UPDATE %1 SET f_shsl = 0, f_shje = 0, f_sysl = 0, f_syje = 0")
                    .arg(CurTable("clyhj")));
        TRebuildChoice c;
        c.profitLoss = true;
        QVERIFY(RebuildPeriod(kCur, c));
        // The line of -3 and -6 shows up as a positive loss of 3 and 6, and its gain pair stays 0.
        QCOMPARE(Pair("clyhj", "sh", "f_clbm = 'M1'"), QStringLiteral("3|6"));
        QCOMPARE(Pair("clyhj", "sy", "f_clbm = 'M1'"), QStringLiteral("0|0"));
        QCOMPARE(Pair("clyhj", "sy", "f_clbm = 'M2'"), QStringLiteral("2|8"));
        QCOMPARE(Pair("clrhj", "sy", "f_clbm = 'M3'"), QStringLiteral("0|0"));
    }

    // A profit/loss line of quantity 0 with an amount (the entry window
    // refuses 0; a stored or received line may hold it) is a gain for the
    // save and for the rebuild alike: the rebuild keeps what the save posted.
    void zeroQuantityLineIsAGainForSaveAndRebuild()
    {
        TsyStoreRecords bill;
        // Both lines have the same key. The first has an amount but no quantity, so a wrong choice
        // of side would show as an amount of 4 under sh.
        for (const auto &[qty, amount] : {std::pair{0.0, 4.0}, std::pair{1.0, 3.0}}) {
            TsyStoreRecord &r = bill.Add();
            r.BillNo = QStringLiteral("S1");
            r.BillDate = QStringLiteral("20031213");
            r.StoreCode = QStringLiteral("A");
            r.MaterialCode = QStringLiteral("M1");
            r.Qty = r.StandardQty = qty;
            r.Amount = amount;
        }
        QCOMPARE(SaveInDecreaseBill(bill, false, QString()), -1);
        for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"}) {
            // The quantities give 0 + 1 = 1 and the amounts 4 + 3 = 7, all on the gain side.
            QCOMPARE(Pair(t, "sy", "f_clbm = 'M1'"), QStringLiteral("1|7"));
            QCOMPARE(Pair(t, "sh", "f_clbm = 'M1'"), QStringLiteral("0|0"));
        }
        const QString posted = StockTotals();
        TRebuildChoice c;
        c.profitLoss = true;
        QVERIFY(RebuildPeriod(kCur, c));
        QCOMPARE(StockTotals(), posted);
    }

    void onlyLiveLinesCount()
    {
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
               {TKind::In, "R2", "20031210", "A", "", "M1", "", 2, 12},
               {TKind::Out, "O1", "20031211", "A", "", "M2", "", 1, 4}});
        // Marked deleted, its posting left in the totals.
        ExecSql(QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE f_djh = 'R1'").arg(CurTable("clrk")));
        // Without a WHERE this marks every stock-out line, here just O1, so M2 has no live line
        // left.
        ExecSql(QStringLiteral("UPDATE %1 SET f_scbz = '1'").arg(CurTable("clck")));
        TRebuildChoice c;
        c.stockIn = c.stockOut = true;
        QVERIFY(RebuildPeriod(kCur, c));
        for (const char *t : {"clrhj", "clrpc", "clyhj", "clypc"}) {
            // The totals held 8 and 42 before the rebuild. Without R1, only the 2 and 12 of R2
            // remain.
            QCOMPARE(Pair(t, "rk", "f_clbm = 'M1'"), QStringLiteral("2|12"));
            // A row with no live line of the kind keeps its place, with 0.
            QCOMPARE(Pair(t, "ck", "f_clbm = 'M2'"), QStringLiteral("0|0"));
        }
    }

    void nothingChosenChangesNothing()
    {
        Write(Bills());
        // No bill supports the 99, so a rebuild that touched stock-in would replace it.
        ExecSql(QStringLiteral("UPDATE %1 SET f_rksl = 99").arg(CurTable("clyhj")));
        const QString before = StockTotals();
        QVERIFY(RebuildPeriod(kCur, TRebuildChoice()));
        QCOMPARE(StockTotals(), before);
    }

    void failedRebuildChangesNothing()
    {
        Write(Bills());
        // The empty table forces the rebuild to insert rows here, and that is the write the
        // trigger refuses.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clypc")));
        FailWritesTo(CurTable("clypc"), QStringLiteral("INSERT"));
        // Dumped after the trigger is in place, so that the state compared is the one the rebuild
        // starts from.
        const QStringList withTrigger = DumpDatabase();
        QString error;
        QVERIFY(!RebuildPeriod(kCur, AllKinds(), {}, &error));
        // The trigger's own text has to reach the caller, which proves that the rebuild failed for
        // the intended reason.
        QVERIFY(error.contains(QStringLiteral("refused")));
        // The dump covers table names as well as rows, so a half-written total or a work table
        // left behind would both show.
        QCOMPARE(DumpDatabase(), withTrigger);
    }

    void openingsFromOpeningStockAndThePreviousClosing()
    {
        // First period: openings are the live opening-stock lines alone.
        Write({{TKind::Opening, "C1", "20031201", "A", "", "M1", "", 10, 100},
               {TKind::Opening, "C2", "20031201", "A", "", "M1", "", 5, 40},
               {TKind::Opening, "C3", "20031201", "A", "P", "M2", "B1", 4, 20},
               {TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
               {TKind::Out, "O1", "20031211", "A", "P", "M2", "B1", 1, 5}});
        // C2 was posted before it was marked, so the opening of M1 stands at 15 and 140 until the
        // rebuild brings it to 10 and 100.
        ExecSql(QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE f_djh = 'C2'")
                    .arg(CurTable("clkccsh")));
        const QString clyhj = CurTable("clyhj");
        // A row that carries nothing goes; one that carries something stays.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm) VALUES ('Z', '', 'M3')")
                    .arg(clyhj));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_qtzcsl) "
                               "VALUES ('Z', '', 'M4', 1)")
                    .arg(clyhj));
        // An opening with no opening-stock line behind it becomes 0, and the row goes.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_qcsl) "
                               "VALUES ('Z', '', 'M1', 8)")
                    .arg(clyhj));
        TRebuildChoice c;
        c.openings = true;
        QVERIFY(RebuildPeriod(kCur, c));
        // Z|M4 stays for its f_qtzcsl of 1 although its opening is 0, while the rows Z|M3 and Z|M1
        // are gone.
        QCOMPARE(Rows(QStringLiteral("SELECT f_ckbm, f_clbm, f_qcsl, f_qcje FROM %1 "
                                     "ORDER BY f_ckbm, f_clbm")
                          .arg(clyhj)),
                 QStringLiteral("A|M1|10|100;A|M2|4|20;Z|M4|0|0"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_ckbm, f_clbm, f_pc, f_qcsl, f_qcje FROM %1 "
                                     "ORDER BY f_ckbm, f_clbm")
                          .arg(CurTable("clypc"))),
                 QStringLiteral("A|M1||10|100;A|M2|B1|4|20"));

        // Second period: the previous closing of every key of the previous
        // totals (from its opening and daily totals: Z|M4 closes at 0 and,
        // carrying nothing, goes), plus the period's own opening-stock lines.
        QVERIFY(CarryOver(kCur, QStringLiteral("200313"), QStringLiteral("20031220")).ok);
        // The carry-over has made 200313 the current period, so Write and CurTable now work on its
        // tables.
        Write({{TKind::Opening, "C9", "20031221", "A", "", "M1", "", 1, 1},
               {TKind::Opening, "C8", "20031221", "D", "", "M4", "", 2, 2}});
        ExecSql(QStringLiteral("UPDATE %1 SET f_qcsl = 0, f_qcje = 0").arg(CurTable("clyhj")));
        QVERIFY(RebuildPeriod(QStringLiteral("200313"), c));
        // M1 closed at 10 + 6 = 16 and 100 + 30 = 130, and C9 adds 1 and 1. M2 closed at 4 - 1 = 3
        // and 20 - 5 = 15. D|M4 comes from C8 alone.
        QCOMPARE(Rows(QStringLiteral("SELECT f_ckbm, f_clbm, f_qcsl, f_qcje FROM %1 "
                                     "ORDER BY f_ckbm, f_clbm")
                          .arg(CurTable("clyhj"))),
                 QStringLiteral("A|M1|17|131;A|M2|3|15;D|M4|2|2"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_ckbm, f_clbm, f_pc, f_qcsl FROM %1 "
                                     "ORDER BY f_ckbm, f_clbm")
                          .arg(CurTable("clypc"))),
                 QStringLiteral("A|M1||17;A|M2|B1|3;D|M4||2"));

        // Rebuilding the closed period leaves the later openings as they are.
        const QString later = Rows(QStringLiteral("SELECT * FROM %1 ORDER BY f_ckbm, f_clbm")
                                       .arg(CurTable("clyhj")));
        // The table is named in full because CurTable now points at the later period.
        ExecSql(QStringLiteral("UPDATE tb200312_clyhj SET f_qcsl = 0"));
        QVERIFY(RebuildPeriod(kCur, c));
        QCOMPARE(Rows(QStringLiteral("SELECT * FROM %1 ORDER BY f_ckbm, f_clbm")
                          .arg(CurTable("clyhj"))),
                 later);
    }
};

PELLAM_DB_TEST(tst_AfreshAccount)
#include "tst_AfreshAccount.moc"
