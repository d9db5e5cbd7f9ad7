/*
 * Checks how the stock-in and stock-out classes step through bill numbers: first, last, prior and
 * next within a period, a date range and a store room filter. One database is filled at the start
 * and shared by the tests, which add to it or change it as they go. Their order therefore matters:
 * the seeks over the basic rows come first, the numbering and filter cases add stock-in rows, and
 * the last test marks the stock-in bills deleted.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_instore.h"
#include "cls_output.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {

// A template, so that one data table can drive both bill classes through their equally named
// methods. The current number is used by prior and next alone; a seek word other than first, last
// or prior ends up as next.
template <class TBill>
QString Seek(const TBill &bill, const QString &seek, const QString &current, const QString &filter)
{
    const QString p = QStringLiteral("200301");
    const QString lo = QStringLiteral("20030101");
    // The range stops before the month does, so a bill of 25 January lies in the period but
    // outside the range.
    const QString hi = QStringLiteral("20030120");
    if (seek == u"first")
        return bill.FirstBillNo(p, lo, hi, filter);
    if (seek == u"last")
        return bill.LastBillNo(p, lo, hi, filter);
    if (seek == u"prior")
        return bill.PriorBillNo(p, current, lo, hi, filter);
    return bill.NextBillNo(p, current, lo, hi, filter);
}

} // namespace

class tst_BillNavigation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        // number, date, store room, deletion flag
        const char *rows[][4] = {{"0001", "20030105", "01", "0"},
                                 {"0002", "20030110", "101", "0"},
                                 {"0003", "20030125", "02", "0"},
                                 {"0004", "20030112", "01", "1"},
                                 {"0005", "20030115", "02", "0"}};
        // Both tables get the same five bills, so one expected number serves both classes. The
        // values are bound date first, then number, which is not the order they have in the array.
        for (const auto &r : rows) {
            ExecSql(
                QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_scbz) VALUES (?, 'D', 'M', 'G', ?, 0, ?, '', ?)")
                    .arg(CurTable("clrk")),
                {r[1], r[0], r[2], r[3]});
            ExecSql(
                QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_dj, f_scbz) VALUES (?, 'D', 'M', 1, ?, 0, ?, "
                               "'', 0, ?)")
                    .arg(CurTable("clck")),
                {r[1], r[0], r[2], r[3]});
        }
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void seeksLiveBillsInRange_data()
    {
        QTest::addColumn<QString>("seek");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "first"
                               << ""
                               << ""
                               << "0001";
        QTest::newRow("last skips a bill dated after the range") << "last"
                                                                 << ""
                                                                 << ""
                                                                 << "0005";
        // Going down from 0005, 0004 is marked deleted and 0003 is dated 20030125, after the
        // range, so 0002 is the nearest bill left.
        QTest::newRow("prior skips deleted and out-of-range bills") << "prior"
                                                                    << "0005"
                                                                    << ""
                                                                    << "0002";
        // The same two bills are passed over on the way up, from 0002 to 0005.
        QTest::newRow("next") << "next"
                              << "0002"
                              << ""
                              << "0005";
        QTest::newRow("next from the greatest") << "next"
                                                << "0005"
                                                << ""
                                                << "";
        QTest::newRow("prior from the smallest") << "prior"
                                                 << "0001"
                                                 << ""
                                                 << "";
        // Store room 101 contains 01 but does not begin with it, so 0002 drops out. 0004 is in
        // room 01 but deleted, which leaves 0001.
        QTest::newRow("filter 01 is a prefix: not 101") << "last"
                                                        << ""
                                                        << "01"
                                                        << "0001";
        // 0003 is in room 02 as well, but its date is after the range.
        QTest::newRow("filter 02") << "first"
                                   << ""
                                   << "02"
                                   << "0005";
        QTest::newRow("filter matching nothing") << "first"
                                                 << ""
                                                 << "9"
                                                 << "";
    }

    void seeksLiveBillsInRange()
    {
        QFETCH(QString, seek);
        QFETCH(QString, current);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        TInStoreClass in;
        ToutStoreClass out;
        QCOMPARE(Seek(in, seek, current, filter), expected);
        QCOMPARE(Seek(out, seek, current, filter), expected);
    }

    // Numbers in the order of GetMaxBillNo, "%" and "_" of the filter taken
    // as they are: store rooms "7%1", "7x1" and "7_1".
    void numbersAsNumbersAndFilterLiterally_data()
    {
        QTest::addColumn<QString>("seek");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // Taken as a wildcard, the filter would also let in room 7x1, and its bill 98 would come
        // first.
        QTest::newRow("first") << "first" << "" << "7%" << "99";
        // In plain text order 0100 would stand before 99, and the next after 99 would be A1.
        QTest::newRow("0100 after 99") << "next" << "99" << "7%" << "0100";
        QTest::newRow("100 after 0100, the same number written longer") << "next" << "0100" << "7%" << "100";
        QTest::newRow("letters after digits") << "next" << "100" << "7%" << "A1";
        QTest::newRow("last") << "last" << "" << "7%" << "A1";
        QTest::newRow("prior") << "prior" << "A1" << "7%" << "100";
        QTest::newRow("0100 before 100") << "prior" << "100" << "7%" << "0100";
        QTest::newRow("99 before 0100") << "prior" << "0100" << "7%" << "99";
        QTest::newRow("none before the first") << "prior" << "99" << "7%" << "";
        QTest::newRow("none after the last") << "next" << "A1" << "7%" << "";
        // Only room 7_1 matches. With the underscore standing for any character, bill 98 of room
        // 7x1 would be the first.
        QTest::newRow("underscore literally") << "first" << "" << "7_" << "0101";
        QTest::newRow("no lower case difference") << "last" << "" << "7X" << "98";
    }

    void numbersAsNumbersAndFilterLiterally()
    {
        // This function runs once per data row while the database stays, so the flag limits the
        // insert to the first run. The rows are not added in initTestCase because A1 would then be
        // the last stock-in bill in the unfiltered seek above, where 0005 is expected.
        static bool inserted = false;
        if (!inserted) {
            inserted = true;
            // Number and store room. The rows go into the stock-in table alone, so only
            // TInStoreClass is tried below; their common date, 20030106, lies inside the range
            // Seek uses.
            const char *rows[][2] = {
                {"99", "7%1"}, {"100", "7%1"}, {"0100", "7%1"}, {"A1", "7%1"}, {"98", "7x1"},
                {"0101", "7_1"}};
            for (const auto &r : rows)
                ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, "
                                       "f_dnxh, f_ckbm, f_cwbm, f_scbz) VALUES ('20030106', 'D', "
                                       "'M', 'G', ?, 0, ?, '', '0')")
                            .arg(CurTable("clrk")),
                        {r[0], r[1]});
        }
        QFETCH(QString, seek);
        QFETCH(QString, current);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(Seek(TInStoreClass(), seek, current, filter), expected);
    }

    void periodWithoutLiveBillsGivesNothing()
    {
        // Marks the live stock-in bills deleted and does not undo it, so a test that needs live
        // stock-in bills has to run before this one.
        ExecSql(
            QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE f_scbz = '0'").arg(CurTable("clrk")));
        TInStoreClass in;
        // The range runs to the end of the year, so no bill is left out for its date and the
        // deletion flag alone must empty the result. A null QString equals an empty one, so the
        // comparison accepts either.
        QCOMPARE(in.FirstBillNo("200301", "20030101", "20031231", ""), QString());
        QCOMPARE(in.LastBillNo("200301", "20030101", "20031231", ""), QString());
    }
};

PELLAM_DB_TEST(tst_BillNavigation)
#include "tst_BillNavigation.moc"
