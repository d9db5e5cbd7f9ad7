// The comparison of counted with book stock: the merge rules, the prefix,
// the refusal after an opening-stock conversion, a failure in the middle, and
// the input checks.
#include "StockCheckFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_Public.h"
#include "fun_StockCheck.h"
#include "var_GlobeUnit.h"

#include <QtTest>

using namespace StockCheckFixture;

// Feeds sheet lines and book rows into a database opened anew for each test, runs
// BuildStocktakingDifferences over them and compares the stored result as text. Differences()
// shows the rows of the pdsy table, while Everything() serves the tests in which nothing at all
// may change. The last test calls CheckStocktakingInput on its own, without a comparison run. The
// operator store, the batch switch and the test clock are globals that the code under test reads,
// so a test sets them before the call.
class tst_StockCheck : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so the rows of a table never see each other's
    // stock.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Open(9);
        g_sOperatorStore.clear();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // An expected row reads position, material, batch, book quantity, price, book amount, counted
    // quantity, counted amount and two marks, the first being f_jzbz. For M001 the book gives 10 x
    // 5 = 50 and the sheets give (5 + 7) x 5 = 60.
    void mergesCountedAndBookRows_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::addColumn<QString>("expected");
        const QString common =
            // two sheets count 5 and 7 against a book 10
            QStringLiteral("|M001||10|5|50|12|60|0|0;"
                           // only in the snapshot: the book price
                           "|M002||4|3|12|0|0|0|0;"
                           // only on a sheet: the counted price
                           "|M003||0|8|0|2|16|0|0;"
                           // its sheet line is deleted
                           "|M004||1|1|1|0|0|0|0;"
                           // counted at a position, booked without one
                           "|M005||3|2|6|0|0|0|0;"
                           "A01|M005||0|2|0|3|6|0|0;");
        // counted at 6 and booked at 5: the counted price
        const QString otherPrices = QStringLiteral(";|M007||4|6|20|3|18|0|0");
        // With batch accounting on, M006 stays split: A has 1 x 4 = 4 and B has 2 x 4 = 8.
        QTest::newRow("batches") << true
                                 << common + QStringLiteral("|M006|A|0|4|0|1|4|0|0;"
                                                            "|M006|B|0|4|0|2|8|0|0") +
                                        otherPrices;
        // With it off, the two batches fall into one row of 1 + 2 = 3 pieces worth 12, which still
        // carries batch B.
        QTest::newRow("no batches") << false
                                    << common + QStringLiteral("|M006|B|0|4|0|3|12|0|0") +
                                           otherPrices;
    }
    void mergesCountedAndBookRows()
    {
        QFETCH(bool, batches);
        QFETCH(QString, expected);
        g_bBatchAccounting = batches;
        AddSheetLine("P1", 1, "M006", 2, 4, QString(), "B");
        AddSheetLine("P1", 2, "M001", 5, 5);
        AddSheetLine("P1", 3, "M003", 2, 8);
        // The "1" marks this line deleted, so its 9 pieces must not count. The M004 row comes from
        // the book alone and shows 0 counted.
        AddSheetLine("P1", 4, "M004", 9, 1, QString(), QString(), "1");
        AddSheetLine("P2", 1, "M001", 7, 5);
        AddSheetLine("P2", 2, "M005", 3, 2, "A01");
        AddSheetLine("P2", 3, "M006", 1, 4, QString(), "A");
        AddSheetLine("P2", 4, "M007", 3, 6);
        // Differs from the other lines by its last argument, "02". Its 100 pieces must stay out of
        // M001, which remains at 12, and out of the progress total.
        AddSheetLine("P3", 1, "M001", 100, 5, QString(), QString(), "0", "02");
        AddBook("M001", 10, 5);
        AddBook("M002", 4, 3);
        AddBook("M004", 1, 1);
        AddBook("M005", 3, 2);
        // Booked 4 at 5 and counted 3 at 6. The row shows the price 6 and the counted amount 18,
        // but the book amount stays 4 x 5 = 20, so here quantity times price does not give the
        // book amount.
        AddBook("M007", 4, 5);
        QList<qint64> done;
        qint64 total = 0;
        const TStockCheckResult r =
            BuildStocktakingDifferences(kDate, kStore, QString(), [&](qint64 d, qint64 t) {
                done << d;
                total = t;
            });
        QCOMPARE(r.status, TStockCheckResult::Done);
        QCOMPARE(Differences(), expected);
        // Progress counts the source rows: seven live sheet lines and five book rows.
        QCOMPARE(total, 12);
        // The last report must reach the total, or a progress bar fed from it would stop short of
        // its end.
        QCOMPARE(done.last(), 12);
        // Run again: the same rows, not doubled.
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        QCOMPARE(Differences(), expected);
    }

    // A run limited to a prefix must replace the rows of that prefix and leave the others as they
    // are, marks included.
    void prefixRebuildsOnlyItsMaterialsAndFlagsAreReset()
    {
        AddSheetLine("P1", 1, "M001", 12, 5);
        AddSheetLine("P1", 2, "M002", 3, 1);
        AddBook("M001", 10, 5);
        AddBook("M002", 4, 1);
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        // Marks both rows, so that a mark back at 0 shows which row was rebuilt.
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1").arg(CurTable("pdsy")));
        // Both materials get one more piece, but only M002 may pick it up: 3 + 1 = 4, while M001
        // keeps its 12.
        AddSheetLine("P1", 3, "M002", 1, 1);
        AddSheetLine("P1", 4, "M001", 1, 5);
        // The prefix is given in lower case on purpose; it has to find M002 all the same.
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QStringLiteral("m002")).status,
                 TStockCheckResult::Done);
        QCOMPARE(Differences(), QStringLiteral("|M001||10|5|50|12|60|1|0;|M002||4|1|4|4|4|0|0"));
    }

    void refusedAfterOpeningStockConversion()
    {
        AddSheetLine("P1", 1, "M001", 12, 5);
        AddBook("M001", 10, 5);
        AddDifference("M001", 10, 50, 12, 60);
        // Both columns are set to 1 here. The prefix test sets f_jzbz alone, and there the next
        // run is not refused.
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1, f_jzfa = 1").arg(CurTable("pdsy")));
        const QStringList before = Everything();
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::AlreadyOpening);
        QCOMPARE(Everything(), before);
        // Another prefix holds no such row.
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QStringLiteral("M002")).status,
                 TStockCheckResult::Done);
    }

    void failureInTheMiddleChangesNothing()
    {
        for (const QString &m : Materials(9)) {
            // The last digit of the material serves as the line number, which keeps the numbers
            // distinct only up to nine materials.
            AddSheetLine("P1", m.right(1).toInt(), m, 2, 1);
            AddBook(m, 1, 1);
        }
        AddDifference("M009", 5, 5, 0, 0, QStringLiteral("X"));
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        // Without this new count a second run would produce the same rows, and a half-finished
        // write could go unnoticed.
        AddSheetLine("P2", 1, "M001", 3, 1);
        // M005 lies in the middle of the nine materials, so rows can already be replaced when its
        // insert fails. The comparison with the earlier state then proves that these were rolled
        // back as well.
        FailOnMaterial("pdsy", "INSERT", "M005");
        const QStringList before = Everything();
        const TStockCheckResult r = BuildStocktakingDifferences(kDate, kStore, QString());
        QCOMPARE(r.status, TStockCheckResult::Failed);
        QVERIFY(r.error.contains("refused"));
        QCOMPARE(Everything(), before);
        StopFailing("pdsy");
    }

    void checksTheInputs_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("operatorStore");
        QTest::addColumn<int>("check");
        using C = TStocktakingInput;
        // Blanks around the store are ignored, and 0101 is accepted for operator store 01 because
        // it begins with it. The date equals the test's today, the latest day allowed.
        QTest::newRow("ok") << "2003.01.15" << " 0101 " << "01" << int(C::Ok);
        QTest::newRow("empty date") << " " << "01" << "" << int(C::EmptyDate);
        QTest::newRow("empty store") << "2003.01.15" << "" << "" << int(C::EmptyStore);
        QTest::newRow("other store") << "2003.01.15" << "02" << "01" << int(C::StoreScope);
        QTest::newRow("no such day") << "2003.02.30" << "01" << "" << int(C::BadDate);
        QTest::newRow("no date") << "20030115" << "01" << "" << int(C::BadDate);
        QTest::newRow("before the period") << "2002.12.31" << "01" << "" << int(C::BadDate);
        QTest::newRow("after today") << "2003.01.16" << "01" << "" << int(C::BadDate);
    }
    void checksTheInputs()
    {
        QFETCH(QString, date);
        QFETCH(QString, store);
        QFETCH(QString, operatorStore);
        QFETCH(int, check);
        g_sOperatorStore = operatorStore;
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20030101'"));
        SetTestNow(QDateTime(QDate(2003, 1, 15), QTime(12, 0)));
        QString countDate;
        const TStocktakingInput r = CheckStocktakingInput(date, store, &countDate);
        // Clock and operator store are put back before the first QCOMPARE, since a failing
        // QCOMPARE leaves the function at once. init() would not reset the clock for the next
        // test.
        SetTestNow(QDateTime());
        g_sOperatorStore.clear();
        QCOMPARE(int(r), check);
        if (r == TStocktakingInput::Ok)
            QCOMPARE(countDate, QStringLiteral("20030115"));
        else
            QVERIFY(!StocktakingInputMessage(r).isEmpty());
    }
};

PELLAM_DB_TEST(tst_StockCheck)
#include "tst_StockCheck.moc"
