/*
 * Checks the statements built from query descriptions over the period tables, and the runner that
 * executes them on another thread. Range and With put together the values a condition dialog would
 * supply, Run builds the statement and fetches it directly, and Column reduces the result to one
 * sorted column that the tests compare. The expected lists rest on the rows QueryFixture::Build
 * puts into a new database before each test: for InStoreQuery over 2003 these are eight lines, of
 * which bill 5 is deleted and bill 4 is reversing.
 */
#include "QueryFixture.h"
#include "TestRegistry.h"

#include "GbText.h"
#include "cls_QueryRunner.h"
#include "dmd_DataModule.h"
#include "fun_QueryBuilder.h"
#include "fun_QueryDescriptions.h"
#include "fun_SearchPublic.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Dates are eight digits, year first. No condition is ticked and the status text stays empty, so
// on its own such a value lets deleted lines through too.
TQueryValues Range(const char *begin, const char *end)
{
    TQueryValues v;
    v.begin = QLatin1String(begin);
    v.end = QLatin1String(end);
    return v;
}

// Works on a copy and returns it, so the caller must assign the result; repeated calls add up
// conditions. The text and the tick are set together.
TQueryValues With(TQueryValues v, const QString &key, const QString &text)
{
    v.texts.insert(key, text);
    v.ticked.insert(key);
    return v;
}

// GetPeriodList joins the codes with semicolons. Skipping empty parts matters when no period fits:
// splitting an empty string would otherwise give one empty code instead of an empty list.
TResultTable Run(const TQueryDescription &q, const TQueryValues &v)
{
    const QStringList periods = GetPeriodList(v.begin, v.end).split(u';', Qt::SkipEmptyParts);
    const TBuiltQuery built = BuildPeriodQuery(q, v, periods);
    return TQueryRunner::Fetch(DM.g_conn.connectionName(), built.sql, built.params);
}

// The values of a column, sorted.
QStringList Column(const TResultTable &t, const char *field)
{
    // The field must be in the result, as indexOf gives -1 for an unknown name. Equal values are
    // kept, so the number of lines is compared as well.
    const int c = t.Fields().indexOf(QLatin1String(field));
    QStringList out;
    for (qsizetype r = 0; r < t.RowCount(); ++r)
        out << t.Text(r, c);
    out.sort();
    return out;
}

} // namespace

class tst_PeriodQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        QueryFixture::Build();
        // The operator's store room is a global that narrows the queries. It is cleared before
        // each test and again in cleanup, which Qt Test runs even after a failed check, so a value
        // set by storeScope can't thin out later results.
        g_sOperatorStore.clear();
    }
    void cleanup() { g_sOperatorStore.clear(); }

    // A range over three periods: one statement of three SELECTs in period
    // order, rows of all three; a range inside one period: one SELECT.
    void rangeOverPeriods()
    {
        TQueryValues v = Range("20030101", "20031231");
        v.statusText = QStringLiteral("正常");
        // The codes are passed out of order on purpose: the builder has to sort them itself. Two
        // separators mean three SELECTs.
        const TBuiltQuery built = BuildPeriodQuery(InStoreQuery(), v,
                                                   {"200303", "200301", "200302"});
        QCOMPARE(built.sql.count(QStringLiteral(" UNION ALL ")), 2);
        QVERIFY(built.sql.indexOf("tb200301_") < built.sql.indexOf("tb200302_"));
        QVERIFY(built.sql.indexOf("tb200302_") < built.sql.indexOf("tb200303_"));
        // Bill 1 appears twice because the result holds lines, not distinct bills. Bill 5 is
        // missing since the status asks for live lines.
        QCOMPARE(Column(Run(InStoreQuery(), v), "f_djh"),
                 QStringList({"1", "1", "2", "3", "4", "6", "7"}));

        const TBuiltQuery one = BuildPeriodQuery(InStoreQuery(), Range("20030201", "20030228"),
                                                 {"200302"});
        QVERIFY(!one.sql.contains("UNION"));
        // With no periods there is no table to read, and the statement is empty rather than an
        // error.
        QVERIFY(BuildPeriodQuery(InStoreQuery(), v, {}).sql.isEmpty());
    }

    // Period codes reach table names only as six digits.
    void badPeriodCodeRefused()
    {
        // A table name can't be bound as a parameter, so the code becomes part of the SQL text.
        // "2003-1" has six characters but not six digits, so checking the length isn't enough; the
        // second code begins with a valid one, so checking the start isn't either.
        QVERIFY_THROWS_EXCEPTION(EInvalidPeriod,
                                 BuildPeriodQuery(InStoreQuery(), Range("20030101", "20030131"),
                                                  {"2003-1"}));
        QVERIFY_THROWS_EXCEPTION(EInvalidPeriod,
                                 BuildPeriodQuery(InStoreQuery(), Range("20030101", "20030131"),
                                                  {"200301; DROP TABLE tbxtjzq"}));
    }

    // In a condition text a comma separates alternatives and "|" joins the two ends of a range.
    // The upper end is compared with equally many leading characters: compared whole, a code such
    // as 0512 would sort after 05 and drop out.
    void conditions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("bills");
        // Codes starting 01, and codes whose first two characters lie in 03..05.
        QTest::newRow("list and range") << "bmbm" << "01,03|05" << ""
                                        << QStringList{"1", "1", "3", "4", "5", "7"};
        QTest::newRow("remark anywhere") << "bz" << "abc" << "" << QStringList{"1", "1"};
        // % and _ are plain characters, not patterns.
        QTest::newRow("literal percent") << "bz" << "50%_" << "" << QStringList{"3"};
        // As a pattern, "_" would match the first character of each bill number; taken literally,
        // it starts none of them.
        QTest::newRow("bill prefix") << "djh" << "_" << "" << QStringList{};
        QTest::newRow("live") << "" << "" << "正常" << QStringList{"1", "1", "2", "3", "4", "6", "7"};
        QTest::newRow("deleted") << "" << "" << "作废" << QStringList{"5"};
        // Reversing lines: live lines with a negative amount.
        QTest::newRow("reversing") << "" << "" << "红冲" << QStringList{"4"};
        // A status text other than the three known ones filters nothing, so all eight lines come
        // back, the deleted bill 5 included.
        QTest::newRow("typed status") << "" << "" << "其他"
                                      << QStringList{"1", "1", "2", "3", "4", "5", "6", "7"};
    }
    void conditions()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(QStringList, bills);
        TQueryValues v = Range("20030101", "20031231");
        // Rows with an empty key test the status alone.
        if (!key.isEmpty())
            v = With(v, key, text);
        v.statusText = status;
        QCOMPARE(Column(Run(InStoreQuery(), v), "f_djh"), bills);
    }

    // An operator bound to store room 01 never sees another, whatever he types.
    void storeScope_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stores");
        QTest::newRow("range") << "01" << "01|99" << QStringList{"01", "0101", "01", "0102"};
        QTest::newRow("list") << "01" << "01,02" << QStringList{"01", "0101", "01", "0102"};
        QTest::newRow("narrower") << "01" << "0101" << QStringList{"0101"};
        QTest::newRow("no filter") << "01" << "" << QStringList{"01", "0101", "01", "0102"};
        QTest::newRow("unbound range") << "" << "02|03" << QStringList{"02", "02"};
    }
    // The operator's own store and the typed text both have to hold. With 01 as his own, "01,02"
    // loses its 02 part and "0101" still narrows the result; with none, "02|03" applies as typed.
    void storeScope()
    {
        QFETCH(QString, own);
        QFETCH(QString, typed);
        QFETCH(QStringList, stores);
        g_sOperatorStore = own;
        TQueryValues v = Range("20030101", "20031231");
        if (!typed.isEmpty())
            v = With(v, "ckbm", typed);
        v.statusText = QStringLiteral("正常");
        QStringList expected = stores;
        expected.sort();
        QCOMPARE(Column(Run(InStoreQuery(), v), "f_ckbm"), expected);
        // The memo names the store room used.
        const TBuiltQuery built = BuildPeriodQuery(InStoreQuery(), v, {"200301"});
        // The memo repeats what was typed, even where the own store cuts it down, as with "01|99".
        // The own store is named only when nothing was typed.
        const QString shown = typed.isEmpty() ? own : typed;
        QVERIFY2(built.memo.join('\n').contains(QStringLiteral("仓库编码：") + shown),
                 qPrintable(built.memo.join('\n')));
    }

    // Two entries to a line, the second from byte column 76 of the GB text
    // however many Chinese characters the first holds.
    void memoAlignedByGbWidth()
    {
        // The first entry takes 5 spaces and 9 Chinese characters, 5 + 18 = 23 bytes, so 52 spaces
        // follow. The second then begins at character index 66 but byte 75, which is why the check
        // measures GB bytes and not the index.
        const QStringList lines =
            PairMemoEntries({QStringLiteral("部门名称：机修车间"), QStringLiteral("备注：x"),
                             QStringLiteral("单据号：12")});
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("     部门名称：机修车间")));
        const qsizetype second = lines[0].indexOf(QStringLiteral("备注"));
        QCOMPARE(GbByteLength(lines[0].left(second)), 75);
        // An odd last entry gets a line to itself, with the indent but no padding behind it.
        QCOMPARE(lines[1], QStringLiteral("     单据号：12"));
    }

    // Every description builds a statement that runs on this database kind.
    void everyQueryRuns_data()
    {
        QTest::addColumn<int>("index");
        // The row is named after the window class, so a failure tells which description broke.
        for (int i = 0; i < AllPeriodQueries().size(); ++i)
            QTest::newRow(qPrintable(AllPeriodQueries()[i]->windowClass)) << i;
    }
    void everyQueryRuns()
    {
        QFETCH(int, index);
        const TQueryDescription &q = *AllPeriodQueries()[index];
        TQueryValues v = Range("20030101", "20031231");
        // All the conditions are ticked at once so that each contributes to the statement. "0|9"
        // is a range text; conditions matched by TMatch::Type get an empty one.
        for (const TQueryCondition &c : q.conditions)
            v = With(v, c.key, c.match == TMatch::Type ? QString() : QStringLiteral("0|9"));
        v.statusText = QStringLiteral("红冲");
        const TResultTable t = Run(q, v);
        // Only the field names are checked, so a description whose query finds no rows passes too.
        for (const TQueryColumn &c : q.columns)
            QVERIFY2(t.Fields().indexOf(c.field) >= 0, qPrintable(c.field));
    }

    // The runner reads on a connection of its own off this thread; a
    // cancelled run delivers nothing.
    void runnerOffThread()
    {
        const TQueryValues v = Range("20030101", "20031231");
        const TBuiltQuery built = BuildPeriodQuery(InStoreQuery(), v,
                                                   {"200301", "200302", "200303"});
        TQueryRunner runner;
        QSignalSpy done(&runner, &TQueryRunner::finished);
        runner.Start(built.sql, built.params);
        QVERIFY(runner.IsRunning());
        QVERIFY(done.wait(10000));
        // The first argument of finished is the error text; empty means success.
        QCOMPARE(done.first().first().toString(), QString());
        QCOMPARE(runner.TakeResult().RowCount(), qsizetype(8));

        runner.Start(built.sql, built.params);
        runner.Cancel();
        QVERIFY(!runner.IsRunning());
        // The wait gives a late signal of the cancelled run half a second to show up.
        QVERIFY(!done.wait(500));

        // A larger result: the first screen ahead of the rest.
        QueryFixture::AddMany(500);
        QSignalSpy first(&runner, &TQueryRunner::firstRows);
        qsizetype early = 0;
        // TakeResult hands over the rows gathered so far and removes them. The slot takes the
        // first kFirstRows, so after finished only the remainder of the 8 + 500 lines is left.
        connect(&runner, &TQueryRunner::firstRows, this,
                [&] { early = runner.TakeResult().RowCount(); });
        runner.Start(built.sql, built.params);
        QVERIFY(done.wait(10000));
        QCOMPARE(first.size(), 1);
        QCOMPARE(early, qsizetype(TQueryRunner::kFirstRows));
        QCOMPARE(runner.TakeResult().RowCount(), qsizetype(508 - TQueryRunner::kFirstRows));

        // Values stay values whatever they hold; a "?" inside quotes is no placeholder.
        const TResultTable values = TQueryRunner::Fetch(
            DM.g_conn.connectionName(),
            QStringLiteral("SELECT '?' AS a, ? AS b, 'x''?' AS c, ? AS d, ? AS e"),
            {QStringLiteral("it's ? \\ '--"), 42, QStringLiteral("x' OR '1' = '1")});
        // The three values go to b, d and e in order. Were the "?" inside the quotes of a or c
        // counted as placeholders, the values would shift to the wrong columns.
        QCOMPARE(values.RowCount(), qsizetype(1));
        QCOMPARE(values.Text(0, 0), QStringLiteral("?"));
        QCOMPARE(values.Text(0, 1), QStringLiteral("it's ? \\ '--"));
        QCOMPARE(values.Text(0, 2), QStringLiteral("x'?"));
        QCOMPARE(values.Text(0, 3).toInt(), 42);
        QCOMPARE(values.Text(0, 4), QStringLiteral("x' OR '1' = '1"));
        const TQueryValues quoted = With(Range("20030101", "20031231"), QStringLiteral("bz"),
                                         QStringLiteral("' OR ''='"));
        // The quotes are searched for as plain text, which no remark contains. Pasted into the
        // statement, they could make the condition true for each line.
        QCOMPARE(Run(InStoreQuery(), quoted).RowCount(), qsizetype(0));

        // A failing statement still ends with finished, this time with an error text, so a waiting
        // window learns of it.
        runner.Start(QStringLiteral("SELECT * FROM no_such_table"), {});
        QVERIFY(done.wait(10000));
        QVERIFY(!done.last().first().toString().isEmpty());
    }
};

PELLAM_DB_TEST(tst_PeriodQueries)
#include "tst_PeriodQueries.moc"
