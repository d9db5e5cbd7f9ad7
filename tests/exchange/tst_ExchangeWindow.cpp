// The exchange window: opened by its launcher with the texts of its side, the
// settings dialog's refusals, and closing it in the middle of a dialogue.
#include "ExchangeFixture.h"
#include "ExchangePeer.h"
#include "LoadLibUnit.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "DataTransferUnit.h"
#include "RecordSetFile.h"
#include "frm_HandSetup.h"
#include "frm_POSComUnit.h"
#include "frm_Setup.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_ExchangeWindows.h"
#include "gui_Lamp.h"
#include "gui_Launcher.h"
#include "Registry.h"
#include "SimulatedModems.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace ExchangeFixture;

class tst_ExchangeWindow : public QObject
{
    Q_OBJECT

    QMdiArea area_;
    QTemporaryDir work_;

    TfrmPOSCom *Open(const char *launcher, const char *right)
    {
        if (!RunLauncher(QLatin1String(launcher), QLatin1String(right)))
            return nullptr;
        return qobject_cast<TfrmPOSCom *>(FormVariable(QStringLiteral("TfrmPOSCom")));
    }

private slots:
    void initTestCase()
    {
        SetTcpLibraryFolder(QStringLiteral(SORVAK_LIBRARY_DIR));
        SetMdiArea(&area_);
        RegisterExchangeWindows();
        RegisterCoreLaunchers();
        // The exchange's folders lie below the working folder.
        QDir::setCurrent(work_.path());
    }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        SeedHeadOffice(20);
        g_sOperatorCode = QStringLiteral("ADMIN");
        g_sOperatorName = QStringLiteral("管理员");
        g_sUnitCode = QStringLiteral("01");
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
    }
    void cleanup()
    {
        area_.closeAllSubWindows();
        DialogRunner::SetScripted(false);
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void opensAsEitherSide_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("head");
        QTest::newRow("head office") << "OpenComHead" << "0801" << "总部数据通讯" << true;
        QTest::newRow("branch") << "OpenComBranch" << "0802" << "分仓库数据通讯" << false;
    }
    void opensAsEitherSide()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, right);
        QFETCH(QString, caption);
        QFETCH(bool, head);
        TfrmPOSCom *w = Open(qPrintable(launcher), qPrintable(right));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->State().headOffice, head);
        QStringList texts;
        for (QAction *a : w->findChild<QToolBar *>()->actions())
            texts << a->text() + u'(' + a->toolTip() + u')';
        QCOMPARE(texts, (QStringList{"发送(Ctrl+I)", "应答(Ctrl+S)", "设置(Ctrl+D)", "下载(下载)", "加载(加载)",
                                     "退出(Ctrl+X)"}));
        QCOMPARE(w->pnlTransport->text(), QStringLiteral(" 通讯方式:TCP/IP"));
        QCOMPARE(w->pnlState->text(), QStringLiteral("  状态"));
        QVERIFY(QDir(w->Folders().RecvTables()).exists());
        if (head) {
            QCOMPARE(w->State().partnerCode, QStringLiteral("02"));
            QCOMPARE(w->State().partnerIp, QStringLiteral("127.0.0.1"));
        }
    }

    // A branch cannot leave the settings without the head office's address
    // and telephone; without a modem the modem cannot be chosen.
    void branchSettings()
    {
        TExchangeState state;
        Registry::DeleteKey(kCommKey);
        TfrmSetup setup(state, work_.filePath("Comm.ini"), "02");
        setup.show();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        QVERIFY(setup.lampTcp->IsOn() && !setup.lampModem->IsOn());
        // Enter moves on from the address to the telephone and on to "确 定"
        // without pressing it.
        setup.edtIp->setFocus();
        QTest::keyClick(setup.edtIp, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), setup.edtTel);
        QTest::keyClick(setup.edtTel, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), setup.btnOk);
        QVERIFY(Prompt::Shown().isEmpty());
        // The red dot runs along the connection line, a pixel every 50 ms.
        const int from = setup.pnlLine->DotOffset();
        QTest::qWait(500);
        const int moved = (setup.pnlLine->DotOffset() - from + setup.pnlLine->LineLength()) %
                          setup.pnlLine->LineLength();
        QVERIFY2(moved >= 3 && moved <= 11, qPrintable(QString::number(moved)));
        setup.ChooseModem();
        QCOMPARE(Prompt::Shown().last().text, kNoModemText);
        QVERIFY(!setup.lampModem->IsOn());
        setup.btnBack->click();
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("总部IP地址还没填写！"));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("错误"));
        QVERIFY(setup.isVisible());
        setup.edtIp->setText("127.0.0.1");
        setup.btnOk->click();
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("总部电话还没填写！"));
        setup.edtTel->setText("010-1");
        setup.btnOk->click();
        QVERIFY(!setup.isVisible());
        QCOMPARE(state.headIp, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.transport, QStringLiteral("1"));
    }

    // The head office's dates are typed whole where Tab lands, as in the
    // bill windows: "20260205" or "2026.02.07" is that day; a date that is
    // no date is refused with a text and the dialog stays.
    void headOfficeDatesTypedWhole()
    {
        TExchangeState state;
        state.headOffice = true;
        TfrmSetup setup(state, work_.filePath("Comm.ini"), "01");
        setup.show();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        auto *start = setup.findChild<QLineEdit *>(QStringLiteral("edtStart"));
        auto *end = setup.findChild<QLineEdit *>(QStringLiteral("edtEnd"));
        QVERIFY(start && end);
        setup.edtTel->setFocus();
        QTest::keyClick(setup.edtTel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClicks(start, QStringLiteral("20260205"));
        QTest::keyClick(start, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), end);
        QTest::keyClicks(end, QStringLiteral("2026.2.7"));
        setup.btnOk->click();
        QCOMPARE(Prompt::Shown().last().text,
                 QStringLiteral("日期格式不正确，请按“年.月.日”输入，如 2003.01.31！"));
        QVERIFY(setup.isVisible());
        QCOMPARE(QApplication::focusWidget(), end);
        QVERIFY(state.startDate.isEmpty());
        QTest::keyClicks(end, QStringLiteral("2026.02.07"));
        setup.btnOk->click();
        QVERIFY(!setup.isVisible());
        QCOMPARE(state.startDate, QStringLiteral("20260205"));
        QCOMPARE(state.endDate, QStringLiteral("20260207"));
    }

    // With a modem device set, the modem can be chosen.
    void modemChosenWhenDeviceExists()
    {
        TSimulatedModems modems;
        QVERIFY(modems.Ok());
        WriteCommValue("ModemDevice", modems.Device(0));
        TExchangeState state;
        state.headOffice = true;
        TfrmSetup setup(state, work_.filePath("Comm.ini"), "01");
        setup.ChooseModem();
        QVERIFY(setup.lampModem->IsOn() && !setup.lampTcp->IsOn());
        setup.Confirm();
        QCOMPARE(state.transport, QStringLiteral("0"));
        WriteCommValue("ModemDevice", QString());
        QVERIFY(ModemDevice().isEmpty());
    }

    // A branch's package for carrying by hand, chosen by keys: the ticked
    // items of the chosen days, in a folder of the operator's choice.
    void branchDownloadByKeys_data()
    {
        QTest::addColumn<QString>("ticks"); // 货物日合计, 货物期初, 出库, 入库, 损溢
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("stock-out lines and daily totals")
            << "10100" << "clck;clrhj;" << QStringList{"clck", "clrhj", "clrpc"};
        QTest::newRow("everything") << "11111" << "clck;clrk;clsy;clrhj;clyhj;"
                                    << QStringList{"clck", "clrhj", "clrk", "clrpc", "clsy", "clyhj", "clypc"};
    }
    void branchDownloadByKeys()
    {
        QFETCH(QString, ticks);
        QFETCH(QString, items);
        QFETCH(QStringList, tables);
        g_sUnitCode = QStringLiteral("02");
        SeedBranch("02", 40);
        TfrmPOSCom *w = Open("OpenComBranch", "0802");
        QVERIFY(w);
        QTemporaryDir out;
        QString chosen;
        DialogRunner::QueueScript([&](QDialog &d) {
            auto *setup = qobject_cast<TfrmHandSetup *>(&d);
            QVERIFY(setup);
            QCOMPARE(d.windowTitle(), QStringLiteral("分店下载数据项选择"));
            QCOMPARE(setup->dtpStart->date(), QDate::currentDate());
            QCOMPARE(setup->dtpEnd->date(), QDate::currentDate());
            const QList<QCheckBox *> boxes{setup->chkDayTotals, setup->chkPeriodTotals, setup->chkOutLines,
                                           setup->chkInLines, setup->chkProfitLoss};
            for (int i = 0; i < boxes.size(); ++i)
                if (ticks.at(i) == u'1')
                    QTest::keyClick(boxes.at(i), Qt::Key_Space);
            for (const auto &[edit, day] : {std::pair{setup->dtpStart, 1}, std::pair{setup->dtpEnd, 3}}) {
                // Section by section from the year on, each going on to the
                // next once full (the whole text selected takes no digit).
                edit->setSelectedSection(QDateTimeEdit::YearSection);
                QTest::keyClicks(edit, Day(day));
            }
            chosen = HandDownloadItems(setup->Choice());
            // Enter in a field presses nothing: the operator goes on to 确定.
            QTest::keyClick(setup->dtpEnd, Qt::Key_Return);
            QVERIFY(setup->isVisible());
            setup->btnOk->setFocus();
            QTest::keyClick(setup->btnOk, Qt::Key_Return);
        });
        DialogRunner::QueueScript([&](QDialog &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("选择压缩文件存放路径"));
            // The operator types the folder's name where the dialog shows its parent.
            static_cast<QFileDialog &>(d).setDirectory(QFileInfo(out.path()).absolutePath());
            auto *name = d.findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            QTest::keyClicks(name, QFileInfo(out.path()).fileName());
            QTest::keyClick(name, Qt::Key_Return);
        });
        w->actDownload->trigger();
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
        QCOMPARE(chosen, items);
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("数据下载成功"));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("提示"));
        QCOMPARE(Prompt::Shown().last().icon, Prompt::Icon::Information);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"SendDataFile.Vrx"});

        // The package holds exactly those tables, with exactly the rows of those days.
        QTemporaryDir in;
        QVERIFY(UnpackPackage(out.path(), in.path()).ok);
        QStringList expected{"ddd.txt"};
        for (const QString &t : tables)
            expected << CurTable(t);
        QCOMPARE(QDir(in.path()).entryList(QDir::Files, QDir::Name), expected);
        QString start, end;
        QVERIFY(ReadPackageDates(in.path(), start, end));
        QCOMPARE(start + u',' + end, Day(1) + u',' + Day(3));
        const std::map<QString, QString> dateColumns{{"clck", "f_ckrq"}, {"clrk", "f_rkrq"}, {"clsy", "f_syrq"},
                                                      {"clrhj", "f_rq"},   {"clrpc", "f_rq"},   {"clyhj", ""},
                                                      {"clypc", ""}};
        int dated = 0;
        for (const QString &t : tables) {
            RecordSetFile::TRecordSet set;
            QVERIFY(RecordSetFile::Read(in.filePath(CurTable(t)), set).ok);
            const QString column = dateColumns.at(t);
            if (column.isEmpty()) {
                QCOMPARE(int(set.rows.size()), Count(t));
                continue;
            }
            const QString where = QStringLiteral("WHERE %1 >= ? AND %1 <= ?").arg(column);
            QCOMPARE(int(set.rows.size()), Count(t, where, {Day(1), Day(3)}));
            for (const QVariantList &row : set.rows)
                QVERIFY(row.at(set.ColumnIndex(column)).toString() >= Day(1) &&
                        row.at(set.ColumnIndex(column)).toString() <= Day(3));
            dated += int(set.rows.size());
        }
        QVERIFY(dated > 0);
        QCOMPARE(QDir(w->Folders().SendTables()).entryList(QDir::Files), QStringList());
    }

    // Cancelling the items or the folder builds nothing and says nothing.
    void branchDownloadCancelled_data()
    {
        QTest::addColumn<bool>("atFolder");
        QTest::newRow("items") << false;
        QTest::newRow("folder") << true;
    }
    void branchDownloadCancelled()
    {
        QFETCH(bool, atFolder);
        g_sUnitCode = QStringLiteral("02");
        SeedBranch("02", 10);
        TfrmPOSCom *w = Open("OpenComBranch", "0802");
        QVERIFY(w);
        DialogRunner::QueueScript([&](QDialog &d) {
            auto *setup = qobject_cast<TfrmHandSetup *>(&d);
            QVERIFY(setup);
            QTest::keyClick(setup->chkOutLines, Qt::Key_Space);
            if (atFolder)
                setup->btnOk->setFocus();
            QTest::keyClick(atFolder ? static_cast<QWidget *>(setup->btnOk) : setup->chkOutLines,
                            atFolder ? Qt::Key_Return : Qt::Key_Escape);
        });
        DialogRunner::QueueScript([&](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
        w->actDownload->trigger();
        QCOMPARE(DialogRunner::Shown().contains("dlgPackageFolder"), atFolder);
        QCOMPARE(Prompt::Shown().size(), 0);
        QCOMPARE(QDir(w->Folders().SendTables()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(w->Folders().SendFile()).entryList(QDir::Files), QStringList());
    }

    // A bound of the dialogue out of range is taken as the nearer bound, and
    // the window's log says so when a dialogue starts.
    void dialogueBoundOutOfRangeIsLogged()
    {
        WriteCommValue("ControlPort", QString::number(FreePort()));
        WriteCommValue("FilePort", QString::number(FreePort()));
        WriteCommValue("DialogueMinutes", "0");
        const auto reset = qScopeGuard([] { WriteCommValue("DialogueMinutes", QString()); });
        TfrmPOSCom *w = Open("OpenComHead", "0801");
        QVERIFY(w);
        w->AnswerClick();
        QVERIFY(w->DialogueRunning());
        QVERIFY2(w->memLog->toPlainText().contains(
                     QStringLiteral("============== 通讯时限DialogueMinutes的设置“0”不在1到43200之间，按1分钟计")),
                 qPrintable(w->memLog->toPlainText()));
    }

    // A window ended with the program ("退出本系统") gets no close event: what
    // a hand load unpacked goes with the window all the same.
    void workingFilesGoWithTheWindow()
    {
        TfrmPOSCom *w = Open("OpenComBranch", "0802");
        QVERIFY(w);
        const QString root = w->Folders().root;
        QFile unpacked(QDir(w->Folders().RecvTables()).filePath(CurTable("clda")));
        QVERIFY(unpacked.open(QIODevice::WriteOnly));
        unpacked.close();
        delete w;
        QCOMPARE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // Closing the window while it talks to a branch stops the dialogue: no
    // thread is left, the working folders are gone, and the operation log
    // has the window's exit time.
    void closeDuringDialogue()
    {
        const int control = FreePort(), file = FreePort();
        WriteCommValue("ControlPort", QString::number(control));
        WriteCommValue("FilePort", QString::number(file));
        QTemporaryDir branch;
        TPeer peer("answer", branch.path(), control, file, "02", 100, {QStringLiteral("stall=正在解包")});
        QVERIFY(peer.WaitReady());
        const int threads = ThreadCount();
        TfrmPOSCom *w = Open("OpenComHead", "0801");
        QVERIFY(w);
        const QString root = w->Folders().root;
        w->State().startDate = Day(0);
        w->State().endDate = Day(9);
        w->State().headItems = kHeadItemList;
        w->State().branchItems = kBranchItemList;
        // "发送" waits for its dialogue handling events, so the window is closed
        // from inside that wait, once the head office sent its package and
        // waits for the branch's.
        bool running = false;
        QPointer<TfrmPOSCom> alive(w);
        connect(w->memLog, &QPlainTextEdit::textChanged, this, [&] {
            if (running || !alive || !alive->memLog->toPlainText().contains(QStringLiteral("============== 发送文件")))
                return;
            running = alive->DialogueRunning();
            QTimer::singleShot(100, &area_, &QMdiArea::closeAllSubWindows);
        });
        w->SendClick();
        QVERIFY(running);
        QVERIFY(w->memLog->toPlainText().contains(QStringLiteral("** 仓库编码：02")));
        QVERIFY(!w->memLog->toPlainText().contains(QStringLiteral("加载")));
        QTRY_VERIFY(alive.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), threads, 5000);
        QCOMPARE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = '0801' AND f_tcsj <> ''")
                                 .arg(CurTable("czrz")))
                     .toInt(),
                 1);
    }
};

PELLAM_DB_TEST(tst_ExchangeWindow)
#include "tst_ExchangeWindow.moc"
