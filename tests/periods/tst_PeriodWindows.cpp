/*
 * Drives the carry-over window and the rebuild dialog as a user would: it fills in fields, clicks
 * buttons and checks captions, message boxes and the database afterwards. Answers to questions are
 * queued in Prompt before the click that asks them, and dialogs opened through launchers are
 * handled by scripts queued in DialogRunner. Both queues and the operator are global state, which
 * init sets up for each test. The expected dates rely on a clock that stands at 5 January 2004 and
 * on period 200312, except where a test opens another one.
 */
#include "PeriodFixture.h"
#include "TestRegistry.h"
#include "BusyHold.h"

#include "frm_AfreshAccount.h"
#include "frm_CarryOver.h"
#include "fun_CarryOver.h"
#include "fun_DatabaseFailure.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_PeriodWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace PeriodFixture;

namespace {

// Gives an empty text when no box was shown, so a comparison fails with a readable difference
// instead of reading the last element of an empty list.
QString LastText()
{
    return Prompt::Shown().isEmpty() ? QString() : Prompt::Shown().last().text;
}

} // namespace

class tst_PeriodWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        const QString e = OpenPeriod();
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        g_sOperatorCode = QStringLiteral("ADMIN");
        g_sOperatorName = QStringLiteral("管理员");
        Prompt::ClearShown();
        // Scripts left by an earlier test must go before scripted mode starts, or a dialog could
        // meet the wrong one.
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
    }
    void cleanup()
    {
        SetTestNow(QDateTime());
        DialogRunner::SetScripted(false);
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void commandsOpenTheDialogs()
    {
        RegisterPeriodWindows();
        RegisterCoreLaunchers();
        QVERIFY(IsLauncherLive(QStringLiteral("OpenCarryOver")));
        QVERIFY(IsLauncherLive(QStringLiteral("OpenDataReAccount")));
        QStringList titles;
        // One script is queued per dialog, and they are used in the order of queueing, so the
        // titles can be compared as a list.
        DialogRunner::QueueScript([&](QDialog &d) { titles << d.windowTitle(); });
        DialogRunner::QueueScript([&](QDialog &d) { titles << d.windowTitle(); });
        QVERIFY(RunLauncher(QStringLiteral("OpenCarryOver"), QStringLiteral("0607")));
        QVERIFY(RunLauncher(QStringLiteral("OpenDataReAccount"), QStringLiteral("0611")));
        QCOMPARE(titles, QStringList({QStringLiteral("系统结转"), QStringLiteral("数据重新登帐")}));
        // The carry-over is logged with its exit time, the rebuild not at all.
        QCOMPARE(Rows(QStringLiteral("SELECT f_qxbm FROM %1 WHERE f_tcsj <> ''").arg(CurTable("czrz"))),
                 QStringLiteral("0607"));
        // The query above looks at rows with an exit time; this count of the whole log shows that
        // the rebuild left no row without one either.
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("czrz"))),
                 QStringLiteral("1"));
    }

    void carryOverAndBack()
    {
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
               {TKind::In, "R2", "20031221", "A", "", "M1", "", 3, 15}});
        QPointer<TFrmCarry> w = new TFrmCarry;
        w->show();
        QCOMPARE(w->edtCurPhase->text(), QStringLiteral("2003年第12期"));
        // Shown in a later year: that year's period 01 is proposed.
        QCOMPARE(w->edtNextPhase->text(), QStringLiteral("2004年第01期"));
        QCOMPARE(w->edtCarryDate->text(), QStringLiteral("2004.01.05"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("准备就绪"));

        const QStringList before = DumpDatabase();
        // There is no 30 February, so the date is refused before the question is asked, and no
        // answer is queued.
        w->edtCarryDate->setText(QStringLiteral("2003.02.30"));
        w->BitBtn1->click();
        QCOMPARE(LastText(), QStringLiteral("结转日期无效！"));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("提示"));
        // Hyphens are accepted as well as dots. This date lies in 2003, so the target changes from
        // the proposed 200401 to 200313.
        w->edtCarryDate->setText(QStringLiteral("2003-12-20"));
        Prompt::QueueAnswer(Prompt::Answer::No);
        w->BitBtn1->click();
        QCOMPARE(LastText(), QStringLiteral("结转期从2003年第12期结转到2003年第13期，确定要结转到下期吗?"));
        QCOMPARE(DumpDatabase(), before);
        QCOMPARE(w->BitBtn1->text(), QStringLiteral("开始"));

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->BitBtn1->click();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("成功结转到200313期"));
        QCOMPARE(w->pb->value(), 100);
        // After a run the start button turns into one that closes the window, so a second click
        // cannot start another carry-over.
        QCOMPARE(w->BitBtn1->text(), QStringLiteral("确认"));
        QCOMPARE(w->BitBtn2->text(), QStringLiteral("关闭"));
        QVERIFY(w->BitBtn1->isEnabled() && w->BitBtn2->isEnabled());
        QCOMPARE(w->edtCurPhase->text(), QStringLiteral("2003年第13期"));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200313"));

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->BitBtn3->click();
        QCOMPARE(LastText(), QStringLiteral("该操作将结转回2003年第12期,\n本期数据将插入上期,是否继续? "));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("成功结转到200312期"));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200312"));
        QCOMPARE(w->edtCurPhase->text(), QStringLiteral("2003年第12期"));

        // Back in 200312 there is no earlier period, so the click ends in a notice and needs no
        // queued answer.
        w->BitBtn3->click();
        QCOMPARE(LastText(), QStringLiteral("  当前期已经是第一期!  "));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("信息"));

        // "确认" only closes.
        w->BitBtn1->click();
        // The QPointer becomes null once the window is deleted. Deletion may wait for the event
        // loop, so the check is repeated while events are processed.
        QTRY_VERIFY(!w);
    }

    void failedRunIsShownInRed()
    {
        FailWritesTo(QStringLiteral("tbxtjzq"), QStringLiteral("INSERT"));
        QPointer<TFrmCarry> w = new TFrmCarry;
        w->show();
        w->edtCarryDate->setText(QStringLiteral("2003.12.20"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->BitBtn1->click();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("结转失败,请稍侯重试!"));
        QCOMPARE(w->BitBtn1->text(), QStringLiteral("确认"));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200312"));
        // This test does not close the window, so it deletes it itself.
        delete w.data();
    }

    // Behind another workstation's hold (the server: the period list locked
    // whole, which the carry-over's date check reads under the bound; the
    // desktop file: its write lock, which every writer meets) an action is
    // told in the one busy box, never in the driver's words nor as an
    // invalid date, and the window keeps what was typed.
    void actionsBehindAHoldAreToldBusy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("carry-over") << "carry";
        if (TestDatabase::Kind() == TDM::kDesktop) {
            // On the server these wait as long as it takes, by design.
            QTest::newRow("return") << "return";
            QTest::newRow("rebuild") << "rebuild";
        }
    }
    void actionsBehindAHoldAreToldBusy()
    {
        QFETCH(QString, action);
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30}});
        // A return needs a later period to come back from, and the carry-over that makes it has to
        // run before the hold is taken.
        if (action == u"return")
            QVERIFY(CarryOver(QStringLiteral("200312"), QStringLiteral("200313"), QStringLiteral("20031220")).ok);
        // Read after the preparation above, which has moved the current period to 200313 in the
        // case of the return.
        const QString period = g_sCurPeriod;
        BusyHold::THold hold(QStringLiteral("tbxtjzq"));
        QVERIFY(hold.Held());
        Prompt::ClearShown();
        QPointer<TFrmCarry> carry;
        std::unique_ptr<TfrmAfreshAccount> rebuild;
        if (action == u"rebuild") {
            rebuild = std::make_unique<TfrmAfreshAccount>();
            rebuild->cbxrk->setChecked(true);
            rebuild->BitBtn1->click();
        } else {
            carry = new TFrmCarry;
            carry->show();
            carry->edtCarryDate->setText(QStringLiteral("2003.12.21"));
            Prompt::QueueAnswer(Prompt::Answer::Yes);
            (action == u"carry" ? carry->BitBtn1 : carry->BitBtn3)->click();
        }
        QVERIFY(hold.Release());
        QVERIFY(!Prompt::Shown().isEmpty());
        const Prompt::TShown busy = DatabaseBusyNotice();
        QCOMPARE(Prompt::Shown().last().text, busy.text);
        QCOMPARE(Prompt::Shown().last().title, busy.title);
        QCOMPARE(int(Prompt::Shown().last().icon), int(busy.icon));
        // The confirmation box is searched too, not just the last one. One of the words is
        // Chinese, hence fromUtf8.
        for (const Prompt::TShown &box : Prompt::Shown())
            for (const char *driver : {"ERROR", "QPSQL", "QSQLITE", "database", "结转日期无效"})
                QVERIFY2(!box.text.contains(QString::fromUtf8(driver)), qPrintable(box.text));
        QCOMPARE(g_sCurPeriod, period);
        if (carry) {
            QCOMPARE(carry->edtCarryDate->text(), QStringLiteral("2003.12.21"));
            // A failed run would have turned this caption into 确认. A busy database counts as not
            // having run, so the same click can be tried again. In the rebuild case there is no
            // carry window and these checks are skipped.
            QCOMPARE(carry->BitBtn1->text(), QStringLiteral("开始"));
            QVERIFY(carry->BitBtn1->isEnabled());
            delete carry.data();
        }
    }

    void period99IsTheLastOfItsYear()
    {
        // Replaces the period opened by init with the last number of its year.
        const QString e = OpenPeriod(QStringLiteral("200399"));
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QPointer<TFrmCarry> w = new TFrmCarry;
        w->show();
        QCOMPARE(w->edtNextPhase->text(), QStringLiteral("2004年第01期"));
        w->edtCarryDate->setText(QStringLiteral("2003.12.20"));
        // No answer is queued, because the refusal has to come before the confirmation.
        w->BitBtn1->click();
        QCOMPARE(LastText(), QStringLiteral("第99期是一年的最后一期，不能在本年内结转到下期！"));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200399"));
        // Into the next year it goes on.
        w->edtCarryDate->setText(QStringLiteral("2004.01.02"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->BitBtn1->click();
        QCOMPARE(g_sCurPeriod, QStringLiteral("200401"));
        delete w.data();
    }

    void rebuildDialog()
    {
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30}});
        // Spoils the stored total but leaves the bill line alone, so the 6 expected below has to
        // come from adding up the lines again.
        ExecSql(QStringLiteral("UPDATE %1 SET f_rksl = 0").arg(CurTable("clyhj")));
        TfrmAfreshAccount w;
        QCOMPARE(w.cbxPhaseNo->count(), 1);
        QCOMPARE(w.cbxPhaseNo->currentText(), QStringLiteral("200312"));
        QVERIFY(!w.cbxPhaseNo->isEditable());
        // This button ticks the boxes checked below, and the run started by BitBtn1 follows with
        // that selection.
        w.BitBtn3->click();
        for (QCheckBox *b : {w.cbxrk, w.cbxll, w.cbxyk, w.cbxsy, w.cbokcclcsh})
            QVERIFY(b->isChecked());
        w.BitBtn1->click();
        QCOMPARE(LastText(), QStringLiteral("更新数据成功！!"));
        QCOMPARE(w.ggProgress->value(), 0);
        QCOMPARE(Rows(QStringLiteral("SELECT f_rksl FROM %1").arg(CurTable("clyhj"))),
                 QStringLiteral("6"));

        // The wrong value must be written before updates of this table are made to fail, or this
        // statement would be refused itself. The rebuild then has a difference to correct and runs
        // into the failure.
        ExecSql(QStringLiteral("UPDATE %1 SET f_cksl = 1").arg(CurTable("clrhj")));
        FailWritesTo(CurTable("clrhj"), QStringLiteral("UPDATE"));
        w.BitBtn1->click();
        QCOMPARE(LastText(), QStringLiteral("更新数据失败！!"));
    }
};

PELLAM_DB_TEST(tst_PeriodWindows)
#include "tst_PeriodWindows.moc"
