/*
 * Tests which periods count as old, how their check marks hang together and what clearing them
 * removes from the database. Each test starts on a new database with five periods, 200301 to
 * 200305, and a clock pinned to 2004-07-01, so the expected cut-off is a constant. The first tests
 * call the selection functions and ClearOldPeriods directly; the last two drive the same work
 * through TfrmClearOldData and its Button1Click. Results are read back from the table catalogue
 * and from tbxtjzq, which holds a row for each period.
 */
#include "BusyHold.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "frm_ClearOldData.h"
#include "fun_ClearOldData.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Periods 200301 to 200304 closed one after another, 200305 open.
void AddPeriods()
{
    // Code, first day, last day. The ends sit around the cut-off of 20031231: 200302 ends exactly
    // on it, 200303 two days later on 20040102. 99999999 stands for the end of the period still
    // open.
    const char *rows[][3] = {{"200302", "20030201", "20031231"},
                             {"200303", "20040101", "20040102"},
                             {"200304", "20040103", "20040630"},
                             {"200305", "20040701", "99999999"}};
    TTransaction t;
    // A new database already has the row of 200301, so it is updated, not inserted. The end date
    // closes it and makes it the oldest period.
    ExecSql("UPDATE tbxtjzq SET f_jsrq = '20030131' WHERE f_jzq = '200301'");
    for (const auto &r : rows) {
        CreatePeriodTables(r[0]);
        ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES (?, ?, ?)", {r[0], r[1], r[2]});
    }
    t.Commit();
}

// Folds case and sorts, so that two lists of table names compare equal whatever case and order the
// catalogue returns.
QStringList Lower(QStringList names)
{
    for (QString &n : names)
        n = n.toLower();
    names.sort();
    return names;
}

QStringList Codes(const QList<TOldPeriod> &periods)
{
    QStringList codes;
    for (const TOldPeriod &p : periods)
        codes << p.code;
    return codes;
}

QStringList ListCodes(const TfrmClearOldData &w)
{
    QStringList codes;
    for (int i = 0; i < w.lv->topLevelItemCount(); ++i)
        codes << w.lv->topLevelItem(i)->text(0);
    return codes;
}

QList<bool> Checks(const TfrmClearOldData &w)
{
    QList<bool> checks;
    for (int i = 0; i < w.lv->topLevelItemCount(); ++i)
        checks << (w.lv->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checks;
}

} // namespace

class tst_ClearOldData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before each test function and each data row. The database must be open
    // before AddPeriods can fill it, and the prompt list is emptied so that a test counts its own
    // boxes.
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddPeriods();
        SetTestNow(QDateTime(QDate(2004, 7, 1), QTime(10, 0)));
        Prompt::ClearShown();
    }
    void cleanupTestCase() { SetTestNow(QDateTime()); }

    // 2004-07-01 less 183 days is 2003-12-31: a period ending then qualifies,
    // one ending a day later does not, nor the open one.
    void periodsThatEndedHalfAYearAgoQualify()
    {
        QCOMPARE(OldDataCutOff(), QString("20031231"));
        QCOMPARE(Codes(LoadOldPeriods()), QStringList({"200301", "200302"}));
        // 2004-07-03 less 183 days is 2004-01-02, the last day of 200303, so that period has now
        // just become old.
        SetTestNow(QDateTime(QDate(2004, 7, 3), QTime(10, 0)));
        QCOMPARE(Codes(LoadOldPeriods()), QStringList({"200301", "200302", "200303"}));
        // Even a cut-off decades later must leave out 200305, whose end is 99999999.
        SetTestNow(QDateTime(QDate(2030, 1, 1), QTime(10, 0)));
        QVERIFY(!Codes(LoadOldPeriods()).contains("200305"));
    }

    // The list before already holds the clicked mark in its new state. Checking index 2 sets 0 and
    // 1 as well; unchecking index 1 clears everything after it and leaves 0 alone. An index past
    // the end, 5 in a list of two, changes nothing.
    void checkMarksStayAPrefix_data()
    {
        QTest::addColumn<QList<bool>>("before");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<bool>>("after");
        QTest::newRow("check third") << QList<bool>{false, false, true, false} << 2
                                     << QList<bool>{true, true, true, false};
        QTest::newRow("uncheck first") << QList<bool>{false, true, true, true} << 0
                                       << QList<bool>{false, false, false, false};
        QTest::newRow("uncheck second") << QList<bool>{true, false, true, false} << 1
                                        << QList<bool>{true, false, false, false};
        QTest::newRow("out of range") << QList<bool>{true, false} << 5
                                      << QList<bool>{true, false};
    }
    void checkMarksStayAPrefix()
    {
        QFETCH(QList<bool>, before);
        QFETCH(int, clicked);
        QFETCH(QList<bool>, after);
        KeepChecksContiguous(before, clicked);
        QCOMPARE(before, after);
    }

    void periodTablesAreOnlyThoseOfThePrefix()
    {
        // Near misses beside two real hits: a longer code (tb2003011_x), the code inside another
        // name, another prefix (tbx), and tb200301_ with nothing after the underscore. The match
        // ignores case but returns the names as they were given.
        const QStringList tables{"tb200301_clrk", "TB200301_CZRZ", "tb2003011_x",
                                 "temp00020030115123000", "tbx200301_y", "tb200301_",
                                 "tb200302_clrk"};
        QCOMPARE(PeriodTablesOf(tables, "200301"), QStringList({"tb200301_clrk", "TB200301_CZRZ"}));
        // A code that is not six digits, through a quote or a missing digit, must match nothing at
        // all.
        QCOMPARE(PeriodTablesOf(tables, "2003'1"), QStringList());
        QCOMPARE(PeriodTablesOf(tables, "20030"), QStringList());
    }

    // Clearing 200301 drops its tables and its period row and nothing else,
    // not even tables that merely contain the period code.
    void clearingDropsExactlyThePeriod()
    {
        ExecSql("CREATE TABLE temp00020030115123000 (a int)");
        ExecSql("CREATE TABLE tbx200301_keep (a int)");
        // A row in the following period, counted again at the end to show that its data outlives
        // the clearing.
        ExecSql("INSERT INTO tb200302_czrz (f_czybm, f_qxbm, f_jrsj, f_tcsj, f_bz) "
                "VALUES ('000', '9', '200302011000', '', '')");
        const QStringList before = Lower(SqlDialect::TableNames());
        const QStringList own = Lower(PeriodTablesOf(before, "200301"));
        // Without this an empty list would let the comparison of dropped tables pass with nothing
        // dropped.
        QVERIFY(own.size() > 20);

        QList<int> steps;
        QStringList dropped;
        // The callback comes once for each table in the database, not just for the dropped ones,
        // so total equals before.size(). The name is empty at a step that drops nothing. A failed
        // QCOMPARE in here leaves the lambda, not the test.
        const QString error = ClearOldPeriods({"200301"}, [&](int step, int total, const QString &t) {
            steps << step;
            QCOMPARE(total, int(before.size()));
            if (!t.isEmpty())
                dropped << t.toLower();
        });
        QCOMPARE(error, QString());
        QCOMPARE(steps.size(), int(before.size()));
        QCOMPARE(steps.last(), int(before.size()));
        dropped.sort();
        QCOMPARE(dropped, own);

        const QStringList after = Lower(SqlDialect::TableNames());
        QStringList expected = before;
        for (const QString &t : own)
            expected.removeAll(t);
        QCOMPARE(after, expected);
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbxtjzq WHERE f_jzq = '200301'").toInt(), 0);
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbxtjzq").toInt(), 4);
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tb200302_czrz").toInt(), 1);
    }

    // The valid code comes first on purpose: the bad second one must leave even 200301 with its
    // tables and its row, so all five period rows remain.
    void invalidPeriodCodeChangesNothing()
    {
        const int tables = int(SqlDialect::TableNames().size());
        QVERIFY(!ClearOldPeriods({"200301", "2003x1"}).isEmpty());
        QCOMPARE(int(SqlDialect::TableNames().size()), tables);
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbxtjzq").toInt(), 5);
    }

    // The window: the list, the check marks, the refusal without marks and
    // a clearing of the first two periods, oldest first.
    void windowClearsTheCheckedPeriods()
    {
        TfrmClearOldData w;
        w.show();
        QCOMPARE(ListCodes(w), QStringList({"200301", "200302"}));
        QCOMPARE(w.lv->topLevelItem(1)->text(2), QString("2003年12月31日"));

        w.Button1Click();
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().last().text, QString("没有需要清理的数据!"));

        // Marking the second row must pull in the first, and unmarking the first must drop the
        // second: the window keeps the same prefix rule as KeepChecksContiguous.
        w.lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(Checks(w), QList<bool>({true, true}));
        w.lv->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(Checks(w), QList<bool>({false, false}));
        w.lv->topLevelItem(1)->setCheckState(0, Qt::Checked);

        w.Button1Click();
        // Still the one box from the refused click: success is told in Label1, not in a prompt.
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(w.Label1->text(), QString("数据清理完毕!"));
        QCOMPARE(w.pb->value(), w.pb->maximum());
        QCOMPARE(ListCodes(w), QStringList());
        // Five periods less the two checked ones leaves three.
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbxtjzq").toInt(), 3);
        QVERIFY(PeriodTablesOf(SqlDialect::TableNames(), "200302").isEmpty());
        QVERIFY(!PeriodTablesOf(SqlDialect::TableNames(), "200303").isEmpty());
    }

    // Behind another workstation's write lock on the desktop file the
    // clearing is told in the one busy box, never in the driver's words;
    // nothing is cleared and the periods stay checked, so that the same click
    // clears them once the hold is gone.
    void windowBehindAHoldIsToldBusy()
    {
        if (TestDatabase::Kind() == TDM::kServer)
            QSKIP("on the server the clearing waits as long as it takes, by design");
        TfrmClearOldData w;
        w.show();
        w.lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
        const int tables = int(SqlDialect::TableNames().size());
        {
            // The hold covers just this click. It is released before the checks below read the
            // database and before the second click.
            BusyHold::THold hold("tbxtjzq");
            QVERIFY(hold.Held());
            Prompt::ClearShown();
            w.Button1Click();
            QVERIFY(hold.Release());
            const QString fault = BusyHold::BusyBoxFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(int(SqlDialect::TableNames().size()), tables);
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbxtjzq").toInt(), 5);
        QCOMPARE(ListCodes(w), QStringList({"200301", "200302"}));
        QCOMPARE(Checks(w), QList<bool>({true, true}));
        QVERIFY(w.Button1->isEnabled());

        // The same window is clicked again without touching the marks, so this works only if the
        // refused click left them and the button as they were.
        w.Button1Click();
        QCOMPARE(w.Label1->text(), QString("数据清理完毕!"));
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbxtjzq").toInt(), 3);
    }
};

PELLAM_DB_TEST(tst_ClearOldData)
#include "tst_ClearOldData.moc"
