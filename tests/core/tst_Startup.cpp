/*
 * Takes the program through its start and exit without showing a window. RunFirstActivation() gets
 * its steps as function objects, so the tests put in lambdas that note their names in a list and
 * then compare which steps ran and in what order. Questions and warnings go to the recording
 * prompter, which answers from a queue; the global prompt list has to stay empty wherever that
 * prompter is passed in. The request to end the program is only counted. Other tests cover the
 * status bar texts and the repair of older tables.
 */
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "fun_Bootstrap.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_Startup.h"
#include "var_GlobeUnit.h"

#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

    int m_endRequests = 0;
    // Hands out the queued answers in turn and OK once the queue is empty.
    TRecordingPrompter m_prompter;

private Q_SLOTS:
    void initTestCase()
    {
        // Counting replaces the real end of the program, which would take the test run with it.
        // The handler refers to this object and is therefore removed in cleanupTestCase().
        SetProgramEndHandler([this] { ++m_endRequests; });
    }
    void init()
    {
        m_endRequests = 0;
        Prompt::ClearShown();
        // Drops unused answers along with the recorded prompts, so one test cannot answer a
        // question of the next.
        m_prompter = {};
    }
    void cleanupTestCase()
    {
        SetProgramEndHandler({});
        TestDatabase::CloseAndDrop();
    }

    void statusBarTexts_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("companyText");
        QTest::addColumn<QString>("periodText");
        QTest::addColumn<QString>("operatorText");
        const QString twenty = QString(20, QChar(0x5E93)); // 20 Chinese characters
        QTest::newRow("start") << ""
                               << ""
                               << ""
                               << "单位名称：" + QString(24, ' ') << "当前期：年期 "
                               << "操作员：" + QString(10, ' ');
        // Widths count a Chinese character as two. The company text is filled to 34: 10 for the
        // label, 8 for the name, 16 spaces. The operator text is filled to 18: 8 + 6 + 4. With an
        // empty name, as in the first row, the padding is 24 and 10.
        QTest::newRow("signed on")
            << "测试单位"
            << "200301"
            << "管理员"
            << "单位名称：测试单位" + QString(16, ' ') << "当前期：2003年01期 "
            << "操作员：管理员" + QString(4, ' ');
        // 10 + 40 bytes is more than 34: the whole name, unpadded.
        QTest::newRow("long name") << twenty << "200313"
                                   << "ABCDEFGHIJKL"
                                   << "单位名称：" + twenty << "当前期：2003年13期 "
                                   << "操作员：ABCDEFGHIJKL";
    }
    void statusBarTexts()
    {
        QFETCH(QString, company);
        QFETCH(QString, period);
        QFETCH(QString, operatorName);
        // The texts are built from these three globals alone, so no database is opened here. The
        // period is cut as text into four and two digits: 200313 shows month 13 without complaint,
        // and an empty period leaves both places blank.
        g_sCompanyName = company;
        g_sCurPeriod = period;
        g_sOperatorName = operatorName;
        const TStatusTexts t = StatusBarTexts();
        QCOMPARE(t.ready, QString("就绪"));
        QTEST(t.company, "companyText");
        QTEST(t.period, "periodText");
        QTEST(t.operatorName, "operatorText");
    }

    void fixSchemaBringsOldTablesIntoLine()
    {
        PELLAM_OPEN_NEW_DB();
        ExecSql("INSERT INTO tbczyqx (f_czybm, f_qxbm) VALUES ('101', '0401')");
        // Makes the new database look like an older one: one column is missing and another is
        // narrower than it should be.
        ExecSql("ALTER TABLE tb200301_clda DROP COLUMN f_ssck");
        SqlDialect::AlterColumn("tbczyqx", "f_CzyBm", "varchar(8)", true);
        // Confirms that the narrowing took hold. Without this, the later check for 12 would also
        // pass if nothing had been changed.
        QCOMPARE(SqlDialect::ColumnLength("tbczyqx", "f_czybm"), 8);

        FixSchema();
        QVERIFY(SqlDialect::ColumnNames("tb200301_clda").contains("f_ssck", Qt::CaseInsensitive));
        QCOMPARE(SqlDialect::ColumnLength("tbczyqx", "f_czybm"), 12);
        // The row written before the repair has to survive the widening of its column.
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '101'").toInt(), 1);

        // A second start changes nothing, wherever the column stands.
        const QStringList before = SqlDialect::ColumnNames("tb200301_clda");
        // The comparison covers the order of the columns too, so a second run may neither add a
        // column nor move one.
        FixSchema();
        QCOMPARE(SqlDialect::ColumnNames("tb200301_clda"), before);
    }

    void firstActivationRunsItsStepsInOrder()
    {
        PELLAM_OPEN_NEW_DB();
        QStringList ran;
        TStartupSteps steps;
        steps.createNavigation = [&] { ran << "navigation"; };
        steps.openOrCreateDatabase = [&] {
            ran << "database";
            return TBootstrapResult::Opened;
        };
        steps.checkDataVersion = [&] {
            ran << "version";
            return true;
        };
        steps.signOnIfNeeded = [&] {
            ran << "sign-on";
            return true;
        };
        // Cleared so that the name found afterwards can only have been loaded by the activation
        // itself.
        g_sDBName.clear();
        const TStartupResult r = RunFirstActivation(steps, m_prompter.Prompter());
        QCOMPARE(int(r.outcome), int(TStartupOutcome::Ready));
        QCOMPARE(ran, QStringList({"navigation", "database", "version", "sign-on"}));
        // The parameters were loaded: the account set is there.
        QCOMPARE(g_sDBName, QString("OrvaneCK"));
        // An account set exists now, so creating one is barred and deleting it is allowed.
        QVERIFY(!CanCreateAccountSet());
        QVERIFY(CanDeleteAccountSet());
    }

    void firstActivationStopsAtTheFailingStep()
    {
        QStringList ran;
        TStartupSteps steps;
        // createNavigation is left unset in this test; the activation must get past an empty step.
        // The exception thrown here must come back as Stopped with its text in the result, and
        // must not leave RunFirstActivation().
        steps.openOrCreateDatabase = [&]() -> TBootstrapResult {
            throw EDatabaseError("unable to open database file");
        };
        steps.checkDataVersion = [&] {
            ran << "version";
            return true;
        };
        steps.signOnIfNeeded = [&] {
            ran << "sign-on";
            return true;
        };
        TStartupResult r = RunFirstActivation(steps, m_prompter.Prompter());
        QCOMPARE(int(r.outcome), int(TStartupOutcome::Stopped));
        QCOMPARE(r.error, QString("unable to open database file"));
        QVERIFY(ran.isEmpty());
        QCOMPARE(m_endRequests, 0); // the program stays open

        steps.openOrCreateDatabase = [] { return TBootstrapResult::Opened; };
        steps.checkDataVersion = [&] {
            ran << "version";
            // A false from the version check is no error but a wish to leave: the outcome is
            // EndProgram, the end is requested once, and sign-on is not reached.
            return false;
        };
        r = RunFirstActivation(steps, m_prompter.Prompter());
        QCOMPARE(int(r.outcome), int(TStartupOutcome::EndProgram));
        QCOMPARE(ran, QStringList({"version"}));
        QCOMPARE(m_endRequests, 1);
    }

    void exitAsksFirst()
    {
        m_prompter.answers << Prompt::Answer::Cancel;
        QVERIFY(!ConfirmExitSystem(m_prompter.Prompter()));
        QCOMPARE(m_prompter.shown.last().text, QString("请确认是否退出系统？"));
        QCOMPARE(m_prompter.shown.last().title, QString("提示"));
        QCOMPARE(int(m_prompter.shown.last().icon), int(Prompt::Icon::Question));
        QVERIFY(ConfirmExitSystem(m_prompter.Prompter())); // OK is the default
        // The question went to the prompter that was passed in and not to the global message box.
        QVERIFY(Prompt::Shown().isEmpty());
    }

    // A settings file that cannot be written, or that holds garbage, is told
    // once at the start, before the database (whose settings it holds) opens.
    void settingsFileProblemIsToldOncePerStart_data()
    {
        QTest::addColumn<bool>("garbage");
        QTest::newRow("cannot be written") << false;
        QTest::newRow("holds garbage") << true;
    }
    void settingsFileProblemIsToldOncePerStart()
    {
        QFETCH(bool, garbage);
        const QString settings = Registry::File();
        QTemporaryDir dir;
        QString file = dir.filePath("registry.ini");
        const QByteArray damaged("[DBConfig]\nDBName=OrvaneCK\n\x01\x02 not a setting\n");
        if (garbage) {
            // f is closed at the end of this block, which writes its buffer out before the
            // settings are read from the file.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        } else {
            // Below a plain file nothing can be written, whoever runs the test.
            QFile blocker(dir.filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            file = dir.filePath("blocker/registry.ini");
        }
        Registry::SetFile(file);
        QStringList ran;
        TStartupSteps steps;
        steps.openOrCreateDatabase = [&] {
            // Notes how many prompts had been shown when the database step began. "1" in the first
            // run means that the warning came before it; "1" again in the second run means that no
            // other was added.
            ran << QString::number(m_prompter.shown.size());
            return TBootstrapResult::EndProgram;
        };
        RunFirstActivation(steps, m_prompter.Prompter());
        RunFirstActivation(steps, m_prompter.Prompter());
        // The settings file is shared by the whole process, so it is put back before the
        // comparisons, any of which may return early.
        Registry::SetFile(settings);

        QCOMPARE(ran, QStringList({"1", "1"})); // told before the database, and once
        QCOMPARE(m_prompter.shown.size(), 1);
        const Prompt::TShown box = m_prompter.shown.first();
        QCOMPARE(box.text, garbage ? "设置文件已损坏，已按默认设置启动：" + file +
                                         "\n原文件已另存为：" + file + ".bad"
                                   : "设置文件无法写入：" + file);
        QCOMPARE(box.title, kApplicationTitle);
        QVERIFY(box.icon == Prompt::Icon::Warning);
        if (garbage) {
            QFile kept(file + ".bad");
            // The damaged file is kept byte for byte, control characters included, so its readable
            // settings can still be recovered by hand.
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), damaged);
        }
        QVERIFY(Prompt::Shown().isEmpty());
    }
};

PELLAM_DB_TEST(tst_Startup)
#include "tst_Startup.moc"
