// The exchange window: opened by its launcher with the texts of its side, the
// settings dialog's refusals, and closing it in the middle of a dialogue.
#include "ExchangeFixture.h"
#include "ExchangePeer.h"
#include "LoadLibUnit.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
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
        QVERIFY(setup.lampTcp->IsOn() && !setup.lampModem->IsOn());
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
