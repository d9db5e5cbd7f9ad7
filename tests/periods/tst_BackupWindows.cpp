/*
 * Drives the backup, restore, print-scheme export and print-scheme import dialogs by setting their
 * widgets and sending clicks and keys, then checks the recorded prompts, the files on disk, the
 * registry values and the database rows. init() prepares each run with an open period 200312, an
 * empty prompt log, scripted dialogs and a fresh temporary directory. Within a test the steps
 * build on each other: a backup or export made early is the input of a later restore or import.
 * The prompt log is shared state, so steps clear it before the action whose messages they compare.
 */
#include "BusyHold.h"
#include "PeriodFixture.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "frm_DataBackup.h"
#include "frm_DataRestore.h"
#include "frm_ExportPrintScheme.h"
#include "frm_InportPrintScheme.h"
#include "fun_PeriodBackup.h"
#include "fun_PrintSchemeExchange.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_PeriodWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace PeriodFixture;

namespace {

// The period init() opens. It is also the base name of the archive, 200312.Vrx, that the restore
// tests read back.
const QString kCur = QStringLiteral("200312");

// Reduces the prompt log to its texts, in the order shown and without titles. Comparing the whole
// list also proves that no further prompt appeared since the last ClearShown().
QStringList Texts()
{
    QStringList out;
    for (const Prompt::TShown &s : Prompt::Shown())
        out << s.text;
    return out;
}

} // namespace

class tst_BackupWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function, and before each data row of a data-driven one,
    // so no row sees the files or prompts of another.
    void init()
    {
        const QString e = OpenPeriod(kCur);
        // OpenPeriod() answers with an empty string on success, "skip" when there is no server, or
        // an error text. "skip" has to be tested first, or the check below would report it as a
        // failure.
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        g_sOperatorCode = QStringLiteral("ADMIN");
        g_sOperatorName = QStringLiteral("管理员");
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
        // Replacing the pointer destroys the previous QTemporaryDir, which deletes its directory
        // with the files in it. Tests can therefore count on starting with an empty one.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    // Runs even when a failed check has returned early from the test, so the scripted mode is
    // switched off here and not at the end of each test.
    void cleanup()
    {
        SetTestNow(QDateTime());
        DialogRunner::SetScripted(false);
    }
    // Called once after the last test; until then the tests share the database.
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // The four commands open their dialogs; each opening is logged with its exit.
    void launchersOpenTheDialogs()
    {
        RegisterPeriodWindows();
        RegisterCoreLaunchers();
        const QStringList launchers = {"OpenDataBackup", "OpenDataRestore", "OpenExportPrintScheme",
                                       "OpenInportPrintScheme"};
        // Paired with launchers by index: "OpenDataBackup" runs under 060601, and so on. The same
        // codes select the log rows at the end.
        const QStringList codes = {"060601", "060602", "060502", "060503"};
        QStringList titles;
        // The second round shows that a launcher works again after its dialog was closed. It also
        // makes two log rows for each code.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < launchers.size(); ++i) {
                QVERIFY(IsLauncherLive(launchers[i]));
                // The script must be queued before RunLauncher(), which opens the dialog and lets
                // the script close it. The title is noted first, so titles also records the order
                // of opening.
                DialogRunner::QueueScript([&](QDialog &d) {
                    titles << d.windowTitle();
                    d.reject();
                });
                QVERIFY(RunLauncher(launchers[i], codes[i]));
            }
        QCOMPARE(titles, QStringList({"数据备份", "数据恢复", "打印方案导出", "打印方案导入",
                                      "数据备份", "数据恢复", "打印方案导出", "打印方案导入"}));
        // Only rows with a filled f_tcsj count. Two rounds must give exactly 2 for each code; an
        // opening logged without its exit would leave fewer.
        for (const QString &code : codes)
            QCOMPARE(
                Rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = ? AND f_tcsj <> ''")
                         .arg(CurTable("czrz")),
                     {code}),
                QStringLiteral("2"));
    }

    void backupDialog()
    {
        // Adds 200311 beside the fixture's period, so the range 200311 to 200312 used below covers
        // two periods and yields two archives.
        ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) VALUES "
                               "('200311', '20031101', '20031130', '')"));
        // A QPointer turns null when its widget is destroyed, which is how the end of the test
        // sees that the dialog has freed itself.
        QPointer<TfrmDataBackup> w = new TfrmDataBackup;
        w->show();
        // Focus checks need an active window: without one, QApplication::focusWidget() does not
        // report the field that was given focus.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->start.year->text(), QStringLiteral("2003"));
        QCOMPARE(w->start.period->currentText(), QStringLiteral("12"));
        QCOMPARE(w->end.Code(), kCur);
        QVERIFY(!w->edtPath->text().isEmpty());
        // The path value is in the registry once the dialog is open, before any backup has run.
        QVERIFY(Registry::ValueExists(kBackupPathKey, kBackupPathValue));
        QVERIFY(w->ProgressBar1->isHidden());

        // Enter walks the fields to "确定"; the spin buttons step the year.
        const QList<QWidget *> chain = {w->start.year, w->start.period, w->end.year,
                                        w->end.period, w->edtPath,      w->BitBtn1};
        // Six widgets make five steps. The last one is only a target here; Enter on it would start
        // the backup.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            chain[i]->setFocus();
            QTest::keyClick(chain[i], Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), chain[i + 1]);
        }
        // yearDown adds a year and yearUp takes one away: 2003 becomes 2004, then two clicks on
        // yearUp give 2002.
        w->start.yearDown->click();
        QCOMPARE(w->start.year->text(), QStringLiteral("2004"));
        w->start.yearUp->click();
        w->start.yearUp->click();
        QCOMPARE(w->start.year->text(), QStringLiteral("2002"));

        // A path of blanks counts as no path. The refusal also puts the focus on the field to be
        // filled in.
        w->edtPath->setText(QStringLiteral("  "));
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"请选择备份数据路径！"});
        QCOMPARE(QApplication::focusWidget(), w->edtPath);

        Prompt::ClearShown();
        w->edtPath->setText(m_dir->path());
        // A start after the end is refused before anything is written, hence the check that the
        // directory is still empty.
        w->start.SetCode("200312");
        w->end.SetCode("200311");
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"起始业务期大于终止业务期！\r\n请重新选择！"});
        QVERIFY(QDir(m_dir->path()).isEmpty());

        Prompt::ClearShown();
        w->start.SetCode("200311");
        w->end.SetCode("200312");
        // Enter on "确定", where the fields' Enter ends, runs it.
        w->BitBtn1->setFocus();
        QTest::keyClick(w->BitBtn1, Qt::Key_Return);
        QCOMPARE(Texts(), QStringList{"备份成功！"});
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("提示"));
        // One archive for each period in the range, named after the period code.
        QVERIFY(QFileInfo::exists(QDir(m_dir->path()).filePath("200311.Vrx")));
        QVERIFY(QFileInfo::exists(QDir(m_dir->path()).filePath("200312.Vrx")));
        // The path used for the backup replaces the registry value found at opening.
        QCOMPARE(Registry::ReadString(kBackupPathKey, kBackupPathValue), m_dir->path());

        // No to both questions: nothing saved, no success message.
        Prompt::ClearShown();
        // Both archives now exist, so the click asks once for each period, in ascending order. The
        // answers have to be queued beforehand because the questions come up inside click().
        Prompt::QueueAnswer(Prompt::Answer::No);
        Prompt::QueueAnswer(Prompt::Answer::No);
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList({"备份期200311的备份数据已存在，是否覆盖？",
                                       "备份期200312的备份数据已存在，是否覆盖？"}));
        w->BitBtn2->click();
        // The dialog is not necessarily gone when click() returns. QTRY_VERIFY keeps the event
        // loop running until the deletion has happened or the time runs out.
        QTRY_VERIFY(!w);
    }

    void restoreDialog()
    {
        // Makes the archive without the dialog. It leaves no prompt behind, so the list compared
        // below holds just the one from opening the restore dialog.
        QVERIFY(BackupPeriod(kCur, m_dir->path()));
        // Without the stored path the dialog does not find the archive in m_dir. It reports that
        // there is nothing to restore, yet stays open so that a path can be entered.
        Registry::DeleteKey(kBackupPathKey);
        QPointer<TfrmDataRestore> w = new TfrmDataRestore;
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(Texts(), QStringList{"没有备份的数据，无法恢复！"});
        QVERIFY(w->isVisible());
        QCOMPARE(w->start.Code(), kCur);
        QVERIFY(!w->edtFile->isEnabled() && !w->btnBrowseFile->isEnabled());
        // A failed restore leaves the dialog's size as it was.
        const QSize size = w->size();
        // Pending events are handled first, so that a resize still waiting in the queue takes
        // effect before the sizes are compared.
        const auto sizeKept = [&] {
            QCoreApplication::processEvents();
            return w->size() == size;
        };

        // Archives only swaps the fields that count.
        w->chkArchivesOnly->setChecked(true);
        QVERIFY(w->edtFile->isEnabled() && w->btnBrowseFile->isEnabled());
        QVERIFY(!w->start.year->isEnabled() && !w->end.period->isEnabled() &&
                !w->edtPath->isEnabled() && !w->chkEnvironment->isEnabled());
        // With the box checked the file field is the one validated: the prompt asks for a file,
        // and the path field is not complained about.
        Prompt::ClearShown();
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"请选择备份数！"});
        w->chkArchivesOnly->setChecked(false);
        QVERIFY(w->start.year->isEnabled() && !w->edtFile->isEnabled());

        // The arrows walk the range fields too.
        w->start.period->setFocus();
        QTest::keyClick(w->start.period, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w->end.year);
        QTest::keyClick(w->end.year, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w->start.period);

        Prompt::ClearShown();
        // This box stays checked for the remaining clicks of the test, including the restore that
        // succeeds.
        w->chkEnvironment->setChecked(true);
        w->edtPath->clear();
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"请选择备份数据路径！"});

        // A period without an archive: its message, then the failure.
        Prompt::ClearShown();
        w->edtPath->setText(m_dir->path());
        // m_dir holds only 200312.Vrx at this point, so a range starting at 200311 meets a missing
        // archive.
        w->start.SetCode("200311");
        w->BitBtn1->click();
        QCOMPARE(Texts(),
                 QStringList({"没有业务期200311的备份数据，无法恢复！", "恢复数据失败！"}));
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY2(sizeKept(), qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));

        // A file that is no backup of ours: its box has a title of its own.
        {
            // The inner block closes the file at its end, which flushes the bytes to disk before
            // the dialog reads them.
            QFile foreign(QDir(m_dir->path()).filePath(QStringLiteral("200311.Vrx")));
            QVERIFY(foreign.open(QIODevice::WriteOnly));
            foreign.write("no archive at all");
        }
        Prompt::ClearShown();
        w->BitBtn1->click();
        QCOMPARE(Texts().size(), 2);
        // Only the start of the text is compared; the rest is printed if the check fails.
        QVERIFY2(Texts().first().startsWith(QStringLiteral("备份数据不正确，请检查！")), qPrintable(Texts().first()));
        QCOMPARE(Texts().last(), QStringLiteral("恢复数据失败！"));
        // The trailing blank is the whole difference between the two titles, so it must not be
        // trimmed.
        QCOMPARE(Prompt::Shown().first().title, QStringLiteral("提示 "));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("提示"));
        QVERIFY2(sizeKept(), qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
        QVERIFY(QFile::remove(QDir(m_dir->path()).filePath(QStringLiteral("200311.Vrx"))));

        // Empties the table, so the 4 rows counted at the end can only have come from the archive.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clda")));
        Prompt::ClearShown();
        w->start.SetCode(kCur);
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"恢复数据成功！"});
        // A successful restore closes and frees the dialog, whereas the failures above left it
        // open for another try.
        QTRY_VERIFY(!w);
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clda"))),
                 QStringLiteral("4"));
    }

    void printSchemeDialogs()
    {
        QPointer<TfrmExportPrintScheme> e = new TfrmExportPrintScheme;
        e->show();
        QVERIFY(!e->edtPath->text().isEmpty());
        e->edtPath->setText(m_dir->path());
        // Neither box is checked yet, so the export refuses to start.
        e->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"请选择备份类型！"});
        Prompt::ClearShown();
        // With both boxes checked, one click exports two files and shows one message for each,
        // bill layouts before report layouts.
        e->CheckBox1->setChecked(true);
        e->CheckBox2->setChecked(true);
        e->BitBtn1->click();
        QCOMPARE(Texts(), QStringList({"导出单据打印方案成功！", "导出报表打印方案成功！"}));
        QCOMPARE(Registry::ReadString(kPrintSchemeKey, "BackupPath"), m_dir->path());
        const QString day = QDate::currentDate().toString("yyyy-MM-dd");
        // The file name is the kind followed by the day of the export. The import below uses this
        // file, and later a name with the same beginning.
        const QString bill = QDir(m_dir->path()).filePath("单据打印方案" + day + ".Vrx");
        QVERIFY(QFileInfo::exists(bill));
        QVERIFY(QFileInfo::exists(QDir(m_dir->path()).filePath("报表打印方案" + day + ".Vrx")));
        // Deleting a null pointer does nothing, so this line holds whether or not the dialog still
        // exists.
        delete e.data();

        QPointer<TfrmInportPrintScheme> w = new TfrmInportPrintScheme;
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->RadioButton1->isChecked());
        Prompt::ClearShown();
        // Two refusals are gathered before one comparison: first no file is chosen, then a bill
        // scheme file is offered while the report kind is selected.
        w->BitBtn1->click();
        w->Edit1->setText(bill);
        w->RadioButton2->setChecked(true);
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList({"请选择导入方案！", "请选择合适的报表导入方案！"}));
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
        Prompt::ClearShown();
        w->RadioButton1->setChecked(true);
        w->BitBtn1->click();
        QCOMPARE(Texts(), QStringList{"导入单据打印方案成功！"});
        Prompt::ClearShown();
        // No such file exists, though its name begins like a bill scheme. The failure is therefore
        // reported by the import itself and not by the check of the kind.
        w->Edit1->setText(QDir(m_dir->path()).filePath("单据打印方案-none.Vrx"));
        w->BitBtn1->click();
        QCOMPARE(Texts().size(), 1);
        QVERIFY(Texts().first().startsWith("导入单据打印方案失败！"));
        // Enter on a focused button presses it.
        w->BitBtn2->setFocus();
        QTest::keyClick(w->BitBtn2, Qt::Key_Return);
        QTRY_VERIFY(!w);
    }

    // Behind another workstation's hold (the server: the tables locked whole,
    // the period list for the backup, the bill layouts for their import; the
    // desktop file: its write lock, which the restore and the import meet)
    // the backup, the restore and the print-scheme import are told in the one
    // busy box, never in the driver's words; nothing is written, the dialog
    // keeps what was typed, and the hold gone, the same click goes through.
    void actionsBehindAHoldAreToldBusy_data()
    {
        // Each database kind gets two rows: backup and import on the server, restore and import on
        // the desktop file.
        QTest::addColumn<QString>("action");
        const bool server = TestDatabase::Kind() == TDM::kServer;
        // The desktop file is read beside its writer.
        if (server)
            QTest::newRow("backup") << "backup";
        // On the server the restore waits as long as it takes, by design.
        if (!server)
            QTest::newRow("restore") << "restore";
        QTest::newRow("print-scheme import") << "import";
    }
    // Each row prepares its input, opens the dialog, clicks under the hold, then clicks again
    // without it. The dialog is built before the hold is taken, so its own opening does not meet
    // the lock.
    void actionsBehindAHoldAreToldBusy()
    {
        QFETCH(QString, action);
        const QString dir = m_dir->path();
        const QString archive = QDir(dir).filePath(kCur + QStringLiteral(".Vrx"));
        // The fixed date has to match the one given to ExportScheme() below, or the import would
        // look for a different file.
        const QString scheme = QDir(dir).filePath(SchemeName(TSchemeKind::Bill, QDate(2003, 12, 20)) +
                                                  QStringLiteral(".Vrx"));
        // The tables to hold; the import row replaces this with the bill layout tables.
        QString tables = QStringLiteral("tbxtjzq");
        if (action == u"restore") {
            QVERIFY(BackupPeriod(kCur, dir));
            // The restore dialog takes its path from here: no step types it in, and it is compared
            // with dir after the refused click.
            Registry::WriteString(kBackupPathKey, kBackupPathValue, dir);
        } else if (action == u"import") {
            // A layout to import: an archive of empty tables leaves them alone.
            ExecSql(QStringLiteral("INSERT INTO tbPrnProject VALUES ('T9', 99, 0, '测试', 210, 297, "
                                   "9, 0, 0, 0, 0)"));
            QVERIFY(ExportScheme(TSchemeKind::Bill, dir, QDate(2003, 12, 20)));
            tables = SchemeTables(TSchemeKind::Bill).join(u',');
        }
        const QString materials = QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clda"));
        // Must come after the restore row's archive is made. Emptied earlier, the table would be
        // archived with no rows and the final count of 4 could not be reached.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clda")));
        // One of the three is filled for each row, and the later branches go by which one is not
        // null. They also free the dialog when a failed check returns early.
        std::unique_ptr<TfrmDataBackup> backup;
        std::unique_ptr<TfrmDataRestore> restore;
        std::unique_ptr<TfrmInportPrintScheme> import;
        QPushButton *run = nullptr;
        if (action == u"backup") {
            backup = std::make_unique<TfrmDataBackup>();
            backup->show();
            backup->edtPath->setText(dir);
            backup->start.SetCode(kCur);
            backup->end.SetCode(kCur);
            run = backup->BitBtn1;
        } else if (action == u"restore") {
            restore = std::make_unique<TfrmDataRestore>();
            restore->show();
            restore->start.SetCode(kCur);
            restore->end.SetCode(kCur);
            run = restore->BitBtn1;
        } else {
            import = std::make_unique<TfrmInportPrintScheme>();
            import->show();
            import->Edit1->setText(scheme);
            run = import->BitBtn1;
        }
        {
            BusyHold::THold hold(tables);
            // Without a lock in place the click would simply succeed, and the row would say
            // nothing about the busy case.
            QVERIFY(hold.Held());
            // Cleared right before the click, so prompts from opening the dialog are not mixed
            // with its outcome.
            Prompt::ClearShown();
            run->click();
            QVERIFY(hold.Release());
            // An empty string means that the busy box was as expected; otherwise the text becomes
            // the failure message.
            const QString fault = BusyHold::BusyBoxFault();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // The button must be usable again, since the second click goes to the same one.
        QVERIFY(run->isEnabled());
        QVERIFY(run->isVisible());
        // The table was emptied above, so 0 shows that the refused restore brought back no rows.
        QCOMPARE(Rows(materials), QStringLiteral("0"));
        if (backup) {
            QVERIFY(!QFileInfo::exists(archive));
            QCOMPARE(backup->edtPath->text(), dir);
            QCOMPARE(backup->start.Code(), kCur);
        } else if (restore) {
            QCOMPARE(restore->start.Code(), kCur);
            QCOMPARE(restore->edtPath->text(), dir);
        } else {
            QCOMPARE(import->Edit1->text(), scheme);
        }

        // No field is set again: the second click works with just what the dialog kept.
        Prompt::ClearShown();
        run->click();
        // Guards last(), which may not be called on an empty list.
        QVERIFY(!Prompt::Shown().isEmpty());
        QCOMPARE(Prompt::Shown().last().text,
                 backup    ? QStringLiteral("备份成功！")
                 : restore ? QStringLiteral("恢复数据成功！")
                           : QStringLiteral("导入单据打印方案成功！"));
        if (backup)
            QVERIFY(QFileInfo::exists(archive));
        // The rows deleted before the hold are back from the archive.
        if (restore)
            QCOMPARE(Rows(materials), QStringLiteral("4"));
    }

private:
    // Held by pointer because QTemporaryDir creates its directory on construction and removes it
    // on destruction; init() gets a new one by replacing the object.
    std::unique_ptr<QTemporaryDir> m_dir;
};

PELLAM_DB_TEST(tst_BackupWindows)
#include "tst_BackupWindows.moc"
