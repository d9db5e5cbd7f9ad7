/*
 * Checks the rules for dates and codes that period changes rest on, without opening a database:
 * the successor of a period for a given carry date, the form of a code, its caption and the day on
 * which the next period starts.
 */
#include "TestRegistry.h"

#include "fun_PeriodCode.h"

#include <QtTest>

class tst_PeriodCode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A date in a later year restarts at 01, so 200305 with 2005 gives 200501; the same or an
    // earlier year adds one to the number. Where there is no successor, the result is empty.
    void nextPeriod_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("next");
        QTest::newRow("within the year") << "200312" << "20031220" << "200313";
        QTest::newRow("period 13 is ordinary") << "200313" << "20031231" << "200314";
        QTest::newRow("later year starts at 01") << "200312" << "20040103" << "200401";
        QTest::newRow("two years on") << "200305" << "20050101" << "200501";
        QTest::newRow("99 has no successor in its year") << "200399" << "20031220" << "";
        QTest::newRow("99 into the next year") << "200399" << "20040101" << "200401";
        QTest::newRow("earlier year counts as the same") << "200402" << "20031231" << "200403";
        QTest::newRow("period 00 is no period") << "200300" << "20031220" << "";
        QTest::newRow("not a code") << "20031" << "20031220" << "";
    }
    void nextPeriod()
    {
        QFETCH(QString, period);
        QFETCH(QString, date);
        QFETCH(QString, next);
        QCOMPARE(NextPeriod(period, date), next);
    }

    void captionsAndDates()
    {
        QCOMPARE(PeriodCaption(QStringLiteral("200313")), QStringLiteral("2003年第13期"));
        QCOMPARE(NextStartDate(QStringLiteral("20031220")), QStringLiteral("20031221"));
        QCOMPARE(NextStartDate(QStringLiteral("20031231")), QStringLiteral("20040101"));
        // 2004 is a leap year, so the 29th follows.
        QCOMPARE(NextStartDate(QStringLiteral("20040228")), QStringLiteral("20040229"));
        QCOMPARE(NextStartDate(QStringLiteral("20030230")), QString());
        QCOMPARE(NextStartDate(QStringLiteral("2003122")), QString());
        QVERIFY(IsPeriodCode(QStringLiteral("200399")));
        QVERIFY(!IsPeriodCode(QStringLiteral("200300")));
        QVERIFY(!IsPeriodCode(QStringLiteral("2003a1")));
    }
};

PELLAM_TEST(tst_PeriodCode)
#include "tst_PeriodCode.moc"
