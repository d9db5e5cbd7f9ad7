/*
 * Tests the window for the system parameters and the level window opened from it, from the plain
 * functions up to clicks and keys. LoadSysMsg() reads the parameters into a value structure,
 * SysMsgWrites() turns that structure into an ordered list of names and texts, and OK or Apply
 * stores the list and hands the values to the program's globals. Modal windows are driven by
 * scripts, which have to be queued before the click that opens the window. The database comes
 * prepared from the base class, with 200301 as the current period.
 */
#include "SystemWindowsTest.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "frm_SetLevel.h"
#include "frm_SysMsg.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_Startup.h"
#include "fun_SysMsg.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_SystemWindowsI.h"
#include "var_GlobeUnit.h"

#include <QtTest>
#include <QtWidgets>

namespace {
// Adds one row per level, each code extending the one above: level 1 gets '111', level 2 '111111',
// in step with the default of three digits per level.
void AddLevels(const QString &suffix, const QString &codeColumn, int levels)
{
    for (int level = 1; level <= levels; ++level)
        InsertRow("200301", suffix, {{codeColumn, QString(level * 3, u'1')}, {"f_jb", level}});
}

// Makes every write of the parameter fail, as a full disk or a lost server would.
void FailWritesOf(const QString &name)
{
    // Only inserts are caught, on both kinds of database. SQLite takes the body inside the
    // trigger, while PostgreSQL needs a separate function. The name is put into the text because
    // such statements take no bound values.
    if (TestDatabase::Kind() == TDM::kDesktop) {
        ExecSql(QStringLiteral("CREATE TRIGGER fail_param BEFORE INSERT ON tbSysMsg WHEN "
                               "NEW.f_Csmc = '%1' BEGIN SELECT RAISE(ABORT, 'write failed'); END")
                    .arg(name));
    } else {
        ExecSql(QStringLiteral("CREATE FUNCTION fail_param() RETURNS trigger AS $$ BEGIN IF "
                               "NEW.f_Csmc = '%1' THEN RAISE EXCEPTION 'write failed'; END IF; "
                               "RETURN NEW; END $$ LANGUAGE plpgsql")
                    .arg(name));
        ExecSql("CREATE TRIGGER fail_param BEFORE INSERT ON tbSysMsg FOR EACH ROW EXECUTE "
                "FUNCTION fail_param()");
    }
}
} // namespace

class tst_SysMsg : public TSystemWindowsTest
{
    Q_OBJECT

private Q_SLOTS:
    void taxRateShownAsPercent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("0.17") << "0.17" << 17 << "0.17";
        // Guards the leading zero: 5 percent must go back as 0.05 and not as 0.5. The text always
        // has two decimals, so "0.1" comes back as "0.10".
        QTest::newRow("0.05") << "0.05" << 5 << "0.05";
        QTest::newRow("0") << "0" << 0 << "0.00";
        QTest::newRow("one digit") << "0.1" << 10 << "0.10";
    }
    void taxRateShownAsPercent()
    {
        QFETCH(QString, stored);
        SetSysParam("QSSL", stored);
        TSysMsgValues v = LoadSysMsg().values;
        QTEST(v.taxPercent, "shown");
        for (const auto &[name, value] : SysMsgWrites(v))
            if (name == u"QSSL")
                QTEST(value, "written");
    }

    // The order is part of the contract: a failed save stops at a known place, which
    // failedSaveWritesNothing() relies on. The current period DQYWQ is not in the list, so a save
    // cannot change it.
    void writeOrder()
    {
        QStringList names;
        for (const auto &w : SysMsgWrites(TSysMsgValues()))
            names << w.first;
        QCOMPARE(
            names.join(u','),
            QString("DWMC,DWBM,ZH,KHH,SH,DZ,DH,CZ,WZ,DZXX,SJKBBH,CLJB,GYSJB,BMJB,QSSL,SLJD,"
                    "DJJD,HSDJJD,YXJD,CBHSFF,PCHS,CWGL,g_bSaveBeforePrint,CLLX,RKLX,FKCXS,ZDPC"));
    }

    // "确认" without a touch writes every parameter back, upper-cased, and
    // the program runs with the values at once.
    void confirmWritesEverythingBack()
    {
        SetSysParam("PCHS", "0");
        // Written by plain SQL so that the lower case reaches the table unchanged and the upper
        // case found later can only come from the save.
        ExecSql("UPDATE tbSysMsg SET f_Csz = 'abc co' WHERE f_Csmc = 'DWMC'");
        SetSysParam("ZDPC", "1");
        // A parameter without a row is written back with the value shown, here "0".
        ExecSql("DELETE FROM tbSysMsg WHERE f_Csmc = 'CWGL'");
        // Emptied so that the name checked after the click must have been set by the save.
        g_sCompanyName.clear();
        TFrmSysMsg w;
        QCOMPARE(w.edtCompany[0]->text(), QString("abc co"));
        QVERIFY(w.btnApply->isEnabled());
        QVERIFY(!w.speDQQN->isEnabled() && !w.speQyn->isEnabled() && !w.edtSJKBBH->isEnabled());
        QCOMPARE(w.speDQQN->value(), 2003);
        QCOMPARE(w.speDQQ->value(), 1);
        // Batches are off (PCHS is "0"), which locks the panel, but the stored choice inside it
        // stays checked and is written back as "1".
        QVERIFY(!w.pnlZDPC->isEnabled());
        QVERIFY(w.rbnYes[swAutoBatch]->isChecked());
        QCOMPARE(w.spesljd->value(), 2);
        QCOMPARE(w.speYXJD->value(), 2); // never stored: the decimals the program uses
        int refreshes = 0;
        SetStatusBarRefresher([&] { ++refreshes; });
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        // The refresher refers to a local counter and has to go before the function ends.
        SetStatusBarRefresher({});
        QCOMPARE(refreshes, 1);
        QCOMPARE(GetSysParam("DWMC"), QString("ABC CO"));
        QCOMPARE(g_sCompanyName, QString("ABC CO"));
        QCOMPARE(GetSysParam("ZDPC"), QString("1"));
        QCOMPARE(GetSysParam("CWGL"), QString("0"));
        QCOMPARE(GetSysParam("YXJD"), QString("2"));
        QCOMPARE(GetSysParam("QSSL"), QString("0.17"));
        QCOMPARE(GetSysParam("DQYWQ"), QString("200301"));
        // The list of writes has this name in mixed case; the table must hold it in upper case,
        // and once only.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbSysMsg WHERE f_Csmc = 'G_BSAVEBEFOREPRINT'"), 1);
    }

    void editsEnableApply()
    {
        TFrmSysMsg w;
        // A new window starts with Apply enabled. Pressing it first switches it off, so that the
        // next edit can be seen to switch it on again.
        QTest::mouseClick(w.btnApply, Qt::LeftButton);
        QVERIFY(!w.btnApply->isEnabled());
        w.edtCompany[1]->setText("u01"); // the unit code counts like every other edit
        QVERIFY(w.btnApply->isEnabled());
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(GetSysParam("DWBM"), QString("U01"));
        QCOMPARE(g_sUnitCode, QString("U01"));

        TFrmSysMsg again;
        QTest::mouseClick(again.btnApply, Qt::LeftButton);
        // Choosing batches counts as an edit and also opens the panel for automatic batches.
        // Cancel then drops both, so PCHS stays "0".
        again.rbnYes[swBatch]->click();
        QVERIFY(again.btnApply->isEnabled());
        QVERIFY(again.pnlZDPC->isEnabled());
        QTest::mouseClick(again.btnCancel, Qt::LeftButton);
        QCOMPARE(GetSysParam("PCHS"), QString("0"));
    }

    // By keys alone, from the company name where the window opens: Enter
    // walks the company edits in their order, the unit code after the name,
    // to "确认", and Enter there saves and closes; Enter on "取消" closes
    // without saving.
    void enterWalksTheEditsAndPressesTheButtons()
    {
        // Created on the heap and watched by a QPointer because the window deletes itself when
        // closed. The deletion comes a little later, so QTRY_VERIFY waits for the pointer to
        // become null.
        QPointer<TFrmSysMsg> w = new TFrmSysMsg;
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), w->edtCompany[0]);
        QTest::keyClick(w->edtCompany[0], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->edtCompany[1]);
        QTest::keyClicks(w->edtCompany[1], "u02");
        for (int i = 1; i < kCompanyFieldCount; ++i) {
            QCOMPARE(QApplication::focusWidget(), w->edtCompany[i]);
            QTest::keyClick(w->edtCompany[i], Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), w->btnOK);
        // Walking through the edits has saved nothing so far; only Enter on the button does.
        QCOMPARE(GetSysParam("DWBM"), QString());
        QTest::keyClick(w->btnOK, Qt::Key_Return);
        QTRY_VERIFY(!w);
        QCOMPARE(GetSysParam("DWBM"), QString("U02"));

        QPointer<TFrmSysMsg> again = new TFrmSysMsg;
        again->show();
        QVERIFY(QTest::qWaitForWindowActive(again));
        // The edit is made but left unsaved, so the value of the first window, U02, must still be
        // there afterwards.
        again->edtCompany[1]->setText("u03");
        again->btnCancel->setFocus();
        QTest::keyClick(again->btnCancel, Qt::Key_Return);
        QTRY_VERIFY(!again);
        QCOMPARE(GetSysParam("DWBM"), QString("U02"));
    }

    void missingPeriodIsEditableButNotSaved()
    {
        // Without a stored period the year and period boxes are open for input, unlike in the
        // window above where it exists.
        ExecSql("DELETE FROM tbSysMsg WHERE f_Csmc = 'DQYWQ'");
        TFrmSysMsg w;
        QVERIFY(w.speDQQN->isEnabled() && w.speDQQ->isEnabled());
        w.speDQQN->setValue(2005);
        QVERIFY(w.SaveParams());
        // The save succeeds and still creates no period row, since the parameter is not among the
        // writes.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbSysMsg WHERE f_Csmc = 'DQYWQ'"), 0);
    }

    void unreadableParameterIsReported()
    {
        // "two" is no number: the box falls back to 2, a single message names the parameter, and
        // the parameters after it are still read, as the 4 in speDJJD shows.
        SetSysParam("SLJD", "two");
        TFrmSysMsg w;
        QCOMPARE(Prompt::Shown().size(), 1);
        QVERIFY(Prompt::Shown().at(0).text.contains("SLJD"));
        QCOMPARE(Prompt::Shown().at(0).title, QString("错误"));
        QCOMPARE(w.spesljd->value(), 2);
        QCOMPARE(w.speDJJD->value(), 4);
    }

    void failedSaveWritesNothing()
    {
        // CBHSFF is the twentieth parameter written and the company name the first. When the
        // trigger fires, the new name is already in the table, so finding the old one afterwards
        // proves that the whole save was rolled back.
        FailWritesOf("CBHSFF");
        TFrmSysMsg w;
        w.edtCompany[0]->setText("新单位");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().at(0).title, QString("错误"));
        QCOMPARE(GetSysParam("DWMC"), QString("测试单位"));
        QVERIFY(w.btnApply->isEnabled());
        // Rejected is also what a dialog reports before it has been closed, so this shows that OK
        // did not accept it. Apply stays enabled for another try.
        QCOMPARE(w.result(), int(QDialog::Rejected)); // still open
    }

    // A box is open when its level is not in use and every level before it has a length, so one
    // empty box behind the last length is open too. Levels count from 0. The digits fit as long as
    // their sum does not exceed the maximum.
    void levelRules_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("inUse");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("level"); // set to value, -1 for none
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("enabled"); // one 1/0 per box
        QTest::addColumn<QString>("result");  // Digits(), "-" when it does not fit
        QTest::newRow("fresh") << 12 << 0 << "333" << -1 << 0 << "1111000"
                               << "333";
        QTest::newRow("sum too large") << 12 << 0 << "44444" << -1 << 0 << "1111110"
                                       << "-";
        // 4 + 4 + 4 = 12 just fits. The fourth box opens although no length is left; only the sum
        // decides.
        QTest::newRow("sum equal") << 12 << 0 << "444" << -1 << 0 << "1111000"
                                   << "444";
        QTest::newRow("two in use") << 20 << 2 << "3333" << -1 << 0 << "0011100"
                                    << "3333";
        // Setting level 2 to 0 also clears level 3, because a level cannot follow a gap: "3333"
        // becomes "33", and just the box of level 2 stays open.
        QTest::newRow("gap clears behind") << 20 << 2 << "3333" << 2 << 0 << "0010000"
                                           << "33";
        // Level 1 is in use, so the 5 is ignored and "333" remains.
        QTest::newRow("locked level") << 20 << 2 << "333" << 1 << 5 << "0011000"
                                      << "333";
        QTest::newRow("next level opens") << 20 << 0 << "2" << 1 << 2 << "1110000"
                                          << "22";
        // The same rule holds for stored text: reading stops at the zero and "30" becomes "3".
        QTest::newRow("gap in the text") << 20 << 0 << "30" << -1 << 0 << "1100000"
                                         << "3";
    }
    void levelRules()
    {
        QFETCH(int, maximum);
        QFETCH(int, inUse);
        QFETCH(QString, digits);
        QFETCH(int, level);
        QFETCH(int, value);
        TLevelLayout layout(maximum, inUse, digits);
        // A level of -1 leaves the layout as read from the text, so those rows test the reading
        // alone.
        if (level >= 0)
            layout.SetValue(level, value);
        QString enabled;
        for (int i = 0; i < TLevelLayout::kLevels; ++i)
            enabled += layout.Enabled(i) ? u'1' : u'0';
        QTEST(enabled, "enabled");
        QTEST(layout.Fits() ? layout.Digits() : QString("-"), "result");
    }

    void departmentLevelsWindow()
    {
        TFrmSysMsg w;
        // Queued before the click on SpeedButton2, as the level window is modal and the click does
        // not return until it is closed.
        DialogRunner::QueueScript([&](QDialog &d) {
            auto &levels = static_cast<TFrmSetLevel &>(d);
            QCOMPARE(levels.windowTitle(), QString("设置部门级别"));
            QCOMPARE(levels.lblLimit->text(), QString("部门级别最大长度为: 12"));
            // Five levels of 4 make 20, and 12 - 20 leaves the -8 shown. Filling goes from the
            // left, as each length opens the next box.
            for (int i = 0; i < 5; ++i)
                levels.spe[i]->setValue(4);
            QCOMPARE(levels.lblRemaining->text(), QString("剩余长度：-8"));
            QTest::mouseClick(levels.BitBtn1, Qt::LeftButton);
            QCOMPARE(Prompt::Shown().last().text, QString("级别之和大于12"));
            QVERIFY(levels.isVisible());
            // Emptying the fourth level clears and locks the fifth, so 4 + 4 + 4 = 12 remains and
            // OK is accepted this time.
            levels.spe[3]->setValue(0);
            QVERIFY(!levels.spe[4]->isEnabled());
            QTest::mouseClick(levels.BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        // The level window only fills the edit; the parameter itself is stored by the OK of the
        // main window.
        QCOMPARE(w.edtBMJB->text(), QString("444"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(GetSysParam("BMJB"), QString("444"));
    }

    void materialLevelsInUseAreLocked()
    {
        // Two levels of material codes exist, so the lengths of the first two may no longer
        // change; the third is free.
        AddLevels("clda", "f_clbm", 2);
        TFrmSysMsg w;
        DialogRunner::QueueScript([&](QDialog &d) {
            auto &levels = static_cast<TFrmSetLevel &>(d);
            QCOMPARE(levels.windowTitle(), QString("设置材料级别"));
            QVERIFY(!levels.spe[0]->isEnabled() && !levels.spe[1]->isEnabled());
            QVERIFY(levels.spe[2]->isEnabled());
            // With the third level at 0, all boxes behind it are locked. None of this reaches the
            // edit, as the window is left by its close box.
            levels.spe[2]->setValue(0);
            for (int i = 3; i < TLevelLayout::kLevels; ++i)
                QVERIFY(!levels.spe[i]->isEnabled());
            d.close(); // the close box leaves the edit as it was
        });
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.edtCLJB->text(), QString("333"));
    }

    void launcherShowsAFreshWindowEachTime()
    {
        // The first script changes the company name without saving. The second window must show
        // the stored name, which a window kept and shown again would not.
        DialogRunner::QueueScript(
            [](QDialog &d) { static_cast<TFrmSysMsg &>(d).edtCompany[0]->setText("改过"); });
        DialogRunner::QueueScript([](QDialog &d) {
            QCOMPARE(static_cast<TFrmSysMsg &>(d).edtCompany[0]->text(), QString("测试单位"));
        });
        QVERIFY(RunLauncher("OpenSysMsg", "0603"));
        QVERIFY(RunLauncher("OpenSysMsg", "0603"));
        // Each launch leaves one log entry under right 0603, and the filled f_tcsj shows that
        // leaving the window closed it.
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_qxbm = '0603' AND f_tcsj <> ''"),
                 2);
    }
};

PELLAM_DB_TEST(tst_SysMsg)
#include "tst_SysMsg.moc"
