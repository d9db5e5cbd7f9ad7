/*
 * Checks shared helpers that split text, check dates, round numbers, count batch numbers and read
 * data from the server. The text and number helpers run without a database, mostly from rows of
 * input and expected result. The others open a database of their own at the start of the test.
 * Several results depend on globals such as the number of decimals, the current period and the
 * test clock, so these are set just before the call.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QtTest>

class tst_PublicServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once after the last test. The clock is reset here as well because a failed comparison
    // leaves a test before its own reset.
    void cleanupTestCase()
    {
        SetTestNow({});
        TestDatabase::CloseAndDrop();
    }

    // Fields count from 1. A number past the last field gives the whole text, so "a|b|c" with 4 is
    // not an empty result, while the field after a trailing separator exists and is empty.
    void getStrField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "a|b|c" << 1 << "a";
        QTest::newRow("middle") << "a|b|c" << 2 << "b";
        QTest::newRow("last") << "a|b|c" << 3 << "c";
        QTest::newRow("beyond: whole text") << "a|b|c" << 4 << "a|b|c";
        QTest::newRow("empty field") << "a||c" << 2 << "";
        QTest::newRow("no separator") << "abc" << 1 << "abc";
        QTest::newRow("trailing separator") << "a|" << 2 << "";
    }
    void getStrField()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(GetStrField(text, u'|', quint8(n)), expected);
    }

    void fieldCountAndPadding()
    {
        QCOMPARE(GetFieldCount("", "|"), 0);
        QCOMPARE(GetFieldCount("abc", "|"), 1);
        QCOMPARE(GetFieldCount("a|b|c", "|"), 3);
        // The separator counts as a whole: "||" does not occur in the text, so there is one field.
        QCOMPARE(GetFieldCount("a|b|c", "||"), 1);
        // Padding only lengthens: "123" stays whole at width 2, and an empty text stays empty
        // instead of becoming "00".
        QCOMPARE(PadZero(2, "1"), QString("01"));
        QCOMPARE(PadZero(2, "12"), QString("12"));
        QCOMPARE(PadZero(2, "123"), QString("123"));
        QCOMPARE(PadZero(2, ""), QString(""));
        QCOMPARE(ExtractDigits("No. 12-a3"), QString("123"));
    }

    // The row names count what is left without the separators: "2003.1.5" leaves 200315, six
    // characters. Exactly eight must remain and form a real day; anything else gives an empty text
    // and no error.
    void normalizeDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << "2003.01.05" << "20030105";
        QTest::newRow("six characters") << "2003.1.5" << "";
        QTest::newRow("seven characters") << "2003.12.5" << "";
        QTest::newRow("no such day") << "2003.02.30" << "";
        QTest::newRow("nine characters") << "2003.01.051" << "";
        QTest::newRow("leap day") << "2004.02.29" << "20040229";
        QTest::newRow("letters") << "2003.ab.05" << "";
    }
    void normalizeDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NormalizeDate(text, "."), expected);
    }

    void formatByPrecision_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount 2") << int(pkAmount) << 3.14159 << "3.14";
        QTest::newRow("amount integer") << int(pkAmount) << 2.0 << "2.00";
        QTest::newRow("price 4") << int(pkPrice) << 1.5 << "1.5000";
        // 2.675 is held in binary as slightly less than that, so plain formatting would give 2.67.
        // Rounding must go by the decimal value, and away from zero for negatives.
        QTest::newRow("half up") << int(pkAmount) << 2.675 << "2.68";
        QTest::newRow("negative half") << int(pkAmount) << -2.675 << "-2.68";
        // Rounds to zero, which must not keep the minus sign.
        QTest::newRow("tiny negative") << int(pkAmount) << -0.001 << "0.00";
        QTest::newRow("quantity 3") << int(pkQuantity) << 10.0 / 3 << "3.333";
        // A kind that is not known is formatted without decimals, so 3.7 becomes 4.
        QTest::newRow("unknown kind") << 7 << 3.7 << "4";
    }
    void formatByPrecision()
    {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The three settings differ, so using the wrong one for a kind shows up in the result.
        g_iAmountDecimals = 2;
        g_iPriceDecimals = 4;
        g_iQtyDecimals = 3;
        QCOMPARE(FormatByPrecision(kind, value), expected);
    }

    void batchNumbers()
    {
        PELLAM_OPEN_NEW_DB();
        // A batch number is the six-digit day followed by a count; with no batch yet the count is
        // 0000, so the day's first one is 0001.
        QCOMPARE(GetMaxBatchNo("030105"), QString("0301050000"));
        QCOMPARE(NextBatchNo("0301050000"), QString("0301050001"));
        // Past 9999 the count grows to five digits instead of starting again, which makes the
        // number eleven long.
        QCOMPARE(NextBatchNo("0301059999"), QString("03010510000"));
        const QString insert =
            "INSERT INTO tb200301_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
            "f_cwbm, f_pc, f_scbz) VALUES ('20030105', '', 'C', '', ?, 1, '', '', ?, ?)";
        ExecSql(insert, {"1", "0301050007", "0"});
        ExecSql(insert, {"2", "0301050009", "1"}); // deleted lines do not count
        ExecSql(insert, {"3", "0301060001", "0"}); // another day
        ExecSql(insert, {"4", "03010_0999", "0"}); // "_" in the prefix is no wildcard
        // Of the four lines only the first counts, so the next number is 0008 although 0009 was
        // once used.
        QCOMPARE(GetMaxBatchNo("030105"), QString("0301050007"));
        QCOMPARE(NextBatchNo(GetMaxBatchNo("030105")), QString("0301050008"));
        bool thrown = false;
        try {
            // A count that is not numeric must raise an error and not start a new sequence.
            NextBatchNo("030105AB12");
        } catch (const EConvertError &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    void periodStartDateAndOperatorStore()
    {
        PELLAM_OPEN_NEW_DB();
        // Fixes today's date, which is the expected answer whenever the period has no usable start
        // date, as with '2003' below.
        SetTestNow(QDateTime(QDate(2003, 3, 9), QTime(10, 11, 12)));
        ExecSql("UPDATE tbxtjzq SET f_qsrq = '20030102'");
        QCOMPARE(GetPeriodStartDate(), QDate(2003, 1, 2));
        ExecSql("UPDATE tbxtjzq SET f_qsrq = '2003'");
        QCOMPARE(GetPeriodStartDate(), QDate(2003, 3, 9));
        g_sCurPeriod = "200399"; // no row: falls back to now
        QCOMPARE(GetPeriodStartDate(), QDate(2003, 3, 9));
        // Puts the current period back before other lookups depend on it.
        g_sCurPeriod = "200301";
        ExecSql("UPDATE tb200301_czyda SET f_ckbm = '01' WHERE f_czybm = '000'");
        QCOMPARE(GetOperatorStore("000"), QString("01"));
        QCOMPARE(GetOperatorStore("nobody"), QString());
        SetTestNow({});
    }

    void serverNowHasWholeSeconds()
    {
        PELLAM_OPEN_EMPTY_DB();
        const QDateTime now = GetServerNow();
        QVERIFY(now.isValid());
        QCOMPARE(now.time().msec(), 0);
        // Database and test machine may disagree a little, so up to two minutes are allowed.
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);
    }
};

PELLAM_DB_TEST(tst_PublicServices)
#include "tst_PublicServices.moc"
