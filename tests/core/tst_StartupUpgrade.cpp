/*
 * Plays the database upgrade through its real window. A test sets the stored version SJKBBH back,
 * queues a script that will press the buttons, and only then calls CheckDataVersion(), which does
 * not return until the window is closed. The result says whether the program may go on, and SJKBBH
 * afterwards says whether the upgrade took hold.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "frm_Update.h"
#include "fun_DataVersion.h"
#include "fun_Prompt.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QtTest>

class tst_StartupUpgrade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        TfrmUpdate::Install();
    }
    void init()
    {
        // Drops scripts that a failed test left in the queue; they would otherwise run in the
        // window of the next one.
        DialogRunner::Clear();
        Prompt::ClearShown();
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        SetUpgradeWindow({});
        TestDatabase::CloseAndDrop();
    }

    void olderDatabaseIsUpgradedThroughTheWindow()
    {
        PELLAM_OPEN_NEW_DB();
        SetSysParam("SJKBBH", "8.1.10");
        // The label texts are copied out inside the script and compared after the call, when the
        // window is no longer there.
        QString offer, done;
        DialogRunner::QueueScript([&](QDialog &d) {
            auto &w = static_cast<TfrmUpdate &>(d);
            QCOMPARE(w.windowTitle(), QString("数据库升级"));
            offer = w.Label1->text();
            // The click returns only when the upgrade is finished, so the result can be read on
            // the next line. The same button then serves to close the window.
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
            done = w.Label3->text();
            QCOMPARE(w.BitBtn1->text(), QString("确定"));
            QCOMPARE(w.pb->value(), w.pb->maximum());
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton); // closes with OK
        });
        QVERIFY(CheckDataVersion(BoxPrompter()));
        QCOMPARE(offer, QString("当前程序的版本(8.1.11)与数据版本(8.1.10)不一致"));
        QCOMPARE(done, QString("完成升级！"));
        QCOMPARE(GetSysParam("SJKBBH"), QString("8.1.11"));
    }

    void failedUpgradeLeavesOnlyCancel()
    {
        PELLAM_OPEN_NEW_DB();
        // The opening-stock table exists already: step 8.1.3 fails.
        SetSysParam("SJKBBH", "8.1.1");
        DialogRunner::QueueScript([](QDialog &d) {
            auto &w = static_cast<TfrmUpdate &>(d);
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
            QCOMPARE(w.Label3->text(), QString("升级失败！"));
            // With OK disabled after the failure, the user cannot go on with a half-upgraded
            // database; the version has to stay at 8.1.1.
            QVERIFY(!w.BitBtn1->isEnabled());
            QVERIFY(w.BitBtn2->isEnabled());
            QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        });
        QVERIFY(!CheckDataVersion(BoxPrompter())); // the program ends
        QCOMPARE(GetSysParam("SJKBBH"), QString("8.1.1"));
    }

    void cancelEndsTheProgram()
    {
        PELLAM_OPEN_NEW_DB();
        SetSysParam("SJKBBH", "8.1.9");
        // Escape rejects the dialog before any step has run, so the version stays as it was.
        DialogRunner::QueueScript([](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
        QVERIFY(!CheckDataVersion(BoxPrompter()));
        QCOMPARE(GetSysParam("SJKBBH"), QString("8.1.9"));
    }
};

PELLAM_DB_TEST(tst_StartupUpgrade)
#include "tst_StartupUpgrade.moc"
