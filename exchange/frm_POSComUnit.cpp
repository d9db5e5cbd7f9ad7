/*
 * Runs exchanges from one window: it gathers the settings into a TExchangeConfig, starts a TCP/IP
 * or modem dialogue with it and shows the dialogue's signals in the log and the status panels. A
 * call waits in a nested event loop until the dialogue ends, while an answer returns at once and
 * ends by a signal. The flags closing_ and waiting_ carry a close of the window into a waiting
 * call. Packages carried by hand use the same working folders without a dialogue, so these folders
 * are deleted only after the dialogues have been stopped.
 */
#include "frm_POSComUnit.h"

#include "DataTransferUnit.h"
#include "cls_Com.h"
#include "gui_WaitCursor.h"
#include "LoadLibUnit.h"
#include "fun_ExchangeDialogue.h"
#include "fun_ModemDialogue.h"
#include "fun_Prompt.h"
#include "frm_HandSetup.h"
#include "frm_Setup.h"
#include "gui_DialogRunner.h"
#include "gui_Lamp.h"
#include "gui_Launcher.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStatusBar>
#include <QToolBar>

namespace {
const QString kMark = QStringLiteral("============== ");

// The folder a package for carrying by hand goes to; empty when cancelled.
// Qt's own dialog, so that it can be answered by keys like every other one.
QString ChoosePackageFolder(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("选择压缩文件存放路径"));
    dialog.setObjectName(QStringLiteral("dlgPackageFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
} // namespace

TfrmPOSCom::TfrmPOSCom(const QString &root, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPOSCom"));
    setWindowTitle(QStringLiteral("数据通讯处理"));
    // Set before anything else uses folders_, since each of its paths is derived from the root.
    folders_.root = root;
    auto *tools = addToolBar(QStringLiteral("通讯"));
    tools->setMovable(false);
    auto action = [&](const QString &text, const QString &hint, const QKeySequence &key) {
        QAction *a = tools->addAction(text);
        a->setToolTip(hint.isEmpty() ? text : hint);
        if (!key.isEmpty()) {
            // The keys belong to this window, not to the whole program: an
            // entry window beside it keeps its own Ctrl+S.
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    actSend = action(QStringLiteral("发送"), QStringLiteral("Ctrl+I"), QKeySequence(QStringLiteral("Ctrl+I")));
    actAnswer = action(QStringLiteral("应答"), QStringLiteral("Ctrl+S"), QKeySequence(QStringLiteral("Ctrl+S")));
    actSetup = action(QStringLiteral("设置"), QStringLiteral("Ctrl+D"), QKeySequence(QStringLiteral("Ctrl+D")));
    actDownload = action(QStringLiteral("下载"), QString(), {});
    actLoad = action(QStringLiteral("加载"), QString(), {});
    actExit = action(QStringLiteral("退出"), QStringLiteral("Ctrl+X"), QKeySequence(QStringLiteral("Ctrl+X")));
    // Esc closes it as it closes every other window.
    actExit->setShortcuts({QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(Qt::Key_Escape)});
    memLog = new QPlainTextEdit(this);
    memLog->setReadOnly(true);
    setCentralWidget(memLog);

    pnlTransport = new QLabel(this);
    pnlTransport->setFixedWidth(100);
    pnlTransfer = new QLabel(this);
    pnlTransfer->setFixedWidth(250);
    lampConnection = new TLamp(this, Qt::red);
    lampConnection->setEnabled(false);
    pnlState = new QLabel(QStringLiteral("  状态"), this);
    // Each text in a sunken panel of its own, as wide as its longest text.
    for (QLabel *panel : {pnlTransport, pnlTransfer, pnlState})
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lampConnection->setFixedSize(20, 20);
    statusBar()->addWidget(pnlTransport);
    statusBar()->addWidget(pnlTransfer);
    statusBar()->addWidget(lampConnection);
    statusBar()->addWidget(pnlState, 1);
    pnlState->setMinimumWidth(pnlState->fontMetrics().horizontalAdvance(QStringLiteral(" 连接成功")) + 8);

    connect(actSend, &QAction::triggered, this, &TfrmPOSCom::SendClick);
    connect(actAnswer, &QAction::triggered, this, &TfrmPOSCom::AnswerClick);
    connect(actSetup, &QAction::triggered, this, &TfrmPOSCom::SetupClick);
    connect(actDownload, &QAction::triggered, this, &TfrmPOSCom::DownloadClick);
    connect(actLoad, &QAction::triggered, this, &TfrmPOSCom::LoadClick);
    connect(actExit, &QAction::triggered, this, &QWidget::close);

    // A failure is only logged and the window still opens. The log widget must exist by now, which
    // is why this comes after the controls are built.
    if (!folders_.Create())
        Log(kMark + QStringLiteral("不能建立通讯文件夹：") + root);
    state_.headOffice = g_bHeadOffice;
    if (state_.headOffice) {
        // The own code is the exclusion, so this store room does not appear among its own
        // partners.
        GuardSlot([&] { state_.partners = LoadPartners(g_sUnitCode); });
        state_.headItems = ReadCommItems(folders_.CommIni(), kHeadItems);
        state_.branchItems = ReadCommItems(folders_.CommIni(), kBranchItems);
        // LoadPartners sorts by code, so the lowest code is the partner chosen until the settings
        // say otherwise.
        if (!state_.partners.empty()) {
            state_.partnerIp = state_.partners.front().ip;
            state_.partnerCode = state_.partners.front().code;
            state_.partnerTel = state_.partners.front().telephone;
        }
    } else {
        // A branch has just one counterpart, whose address comes from the registry; SetupClick
        // writes it back there.
        state_.headIp = ReadCommValue(QStringLiteral("IP"));
        state_.headTel = ReadCommValue(QStringLiteral("TEL"));
    }
    // Eight digits with the year first, the form that fits the 8-byte date fields of Setup.Cfg and
    // that IsDateRange expects.
    state_.startDate = state_.endDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Without a modem the line can only be TCP/IP.
    state_.transport = ModemDevice().isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
    ShowTransport();
}

TfrmPOSCom::~TfrmPOSCom()
{
    // The dialogues work in the folders deleted below, so they are stopped first. After a normal
    // close this repeats what closeEvent did.
    if (dialogue_)
        dialogue_->Stop();
    if (modem_)
        modem_->Stop();
    // A window ended with the program ("退出本系统") sees no close event:
    // what a hand load unpacked or a download left goes here.
    folders_.RemoveTemporary();
}

bool TfrmPOSCom::DialogueRunning() const
{
    // A dialogue object is kept after it has ended, so a pointer that is set does not yet mean a
    // running exchange.
    return (dialogue_ && dialogue_->Running()) || (modem_ && modem_->Running());
}

// A line stays one line whatever a package or a partner put in it (a hand
// load logs the names a package lists).
void TfrmPOSCom::Log(const QString &line)
{
    memLog->appendPlainText(PrintableLine(line));
}

// A dialogue builds its package on this thread, so the panel is painted
// now rather than when the build has ended.
void TfrmPOSCom::ShowPacking(const QString &text)
{
    pnlTransfer->setText(text);
    pnlTransfer->repaint();
}

void TfrmPOSCom::ShowTransport()
{
    // Only "0" means the modem; any other value is treated as TCP/IP, here and where a call or an
    // answer is started.
    pnlTransport->setText(state_.transport == QLatin1String("0") ? QStringLiteral(" 通讯方式:MODEM")
                                                                  : QStringLiteral(" 通讯方式:TCP/IP"));
}

void TfrmPOSCom::SetupClick()
{
    TfrmSetup setup(state_, folders_.CommIni(), g_sUnitCode, this);
    if (ExecDialog(&setup) != QDialog::Accepted)
        return;
    actSend->setEnabled(true);
    ShowTransport();
    // Only a branch stores an address here; the head office takes its partners' addresses from the
    // database.
    if (!state_.headOffice) {
        WriteCommValue(QStringLiteral("IP"), state_.headIp);
        WriteCommValue(QStringLiteral("TEL"), state_.headTel);
    }
}

// A null partner means a branch calling its head office, or either side waiting for a call. The
// registry settings are read each time, so a new port or time limit applies from the next
// dialogue.
TExchangeConfig TfrmPOSCom::MakeConfig(const TLsdRecord *partner)
{
    TExchangeConfig c;
    c.headOffice = state_.headOffice;
    c.unitCode = g_sUnitCode;
    c.folders = folders_;
    c.controlPort = ControlPort();
    c.filePort = FilePort();
    c.slowestRate = SlowestRate();
    QString why;
    // Widened before it is multiplied: the longest limit, 43200 minutes, is 2592000000 ms and
    // would overflow a 32-bit int. The default of 360 minutes gives 21600000.
    c.dialogueMs = qint64(DialogueMinutes(&why)) * 60000;
    if (!why.isEmpty())
        Log(kMark + why);
    // The head office calling uses the partner's data, and a branch uses its stored head office
    // address. A head office that answers sets no partner, because it does not know yet who will
    // call.
    if (partner) {
        c.partnerCode = partner->code;
        c.partnerName = partner->name;
        c.partnerIp = partner->ip;
    } else if (!state_.headOffice) {
        c.partnerIp = state_.headIp;
    }
    c.partners = state_.partners;
    c.startDate = state_.startDate;
    c.endDate = state_.endDate;
    c.headItems = state_.headItems;
    c.branchItems = state_.branchItems;
    // The partner pointer is part of the condition, so a head office that merely answers does not
    // count as calling all partners, even with multiPartner set.
    c.allPartners = state_.headOffice && state_.multiPartner && partner;
    return c;
}

TModemDialogue *TfrmPOSCom::NewModemDialogue(const TLsdRecord *partner)
{
    // The assignment below builds the new dialogue before it destroys the old one, so without this
    // stop both would be at work for a moment.
    if (modem_)
        modem_->Stop();
    const QString telephone = partner ? partner->telephone : state_.headTel;
    modem_ = std::make_unique<TModemDialogue>(MakeConfig(partner), ModemDevice(), telephone);
    connect(modem_.get(), &TModemDialogue::Log, this, &TfrmPOSCom::Log);
    connect(modem_.get(), &TModemDialogue::TransferText, pnlTransfer, &QLabel::setText);
    connect(modem_.get(), &TModemDialogue::PackingText, this, &TfrmPOSCom::ShowPacking);
    // One signal sets both the text and the lamp, so they cannot show different states.
    connect(modem_.get(), &TModemDialogue::ConnectionText, this, [this](const QString &text, bool on) {
        pnlState->setText(text);
        lampConnection->SetOn(on);
    });
    // modem_ keeps ownership; the pointer is good only until the next dialogue of this kind is
    // made.
    return modem_.get();
}

TExchangeDialogue *TfrmPOSCom::NewDialogue(const TLsdRecord *partner)
{
    // Stopped first for the same reason as in NewModemDialogue, and the returned pointer has the
    // same limited life.
    if (dialogue_)
        dialogue_->Stop();
    dialogue_ = std::make_unique<TExchangeDialogue>(MakeConfig(partner));
    connect(dialogue_.get(), &TExchangeDialogue::Log, this, &TfrmPOSCom::Log);
    connect(dialogue_.get(), &TExchangeDialogue::TransferText, pnlTransfer, &QLabel::setText);
    connect(dialogue_.get(), &TExchangeDialogue::PackingText, this, &TfrmPOSCom::ShowPacking);
    connect(dialogue_.get(), &TExchangeDialogue::ConnectionText, this, [this](const QString &text, bool on) {
        pnlState->setText(text);
        lampConnection->SetOn(on);
    });
    return dialogue_.get();
}

void TfrmPOSCom::ShowPartnerInfo(const TLsdRecord &p)
{
    for (const QString &line :
         {QString(), QStringLiteral("***************对方仓库信息****************"),
          QStringLiteral("** 仓库名称：") + p.name, QStringLiteral("** 仓库编码：") + p.code,
          QStringLiteral("** 仓库IP地址：") + p.ip, QStringLiteral("** 仓库电话：") + p.telephone,
          QStringLiteral("** 仓库负责人：") + p.manager,
          QStringLiteral("*********************************************"), QString()})
        Log(line);
}

void TfrmPOSCom::ShowHeadOfficeInfo()
{
    for (const QString &line : {QString(), QStringLiteral("***************总部基本信息****************"),
                                QStringLiteral("** 总部IP地址：") + state_.headIp,
                                QStringLiteral("** 总 部 电话：") + state_.headTel,
                                QStringLiteral("*******************************************"), QString()})
        Log(line);
}

void TfrmPOSCom::PreparePartner(const TLsdRecord &partner)
{
    // The values follow the order of the members of TSetupCfg, with the branch's items before the
    // head office's. All are texts, so the compiler would not notice a swap.
    const TSetupCfg cfg{state_.startDate, state_.endDate, partner.code, partner.name,
                        state_.branchItems, state_.headItems};
    // There is one Setup.Cfg for all partners, overwritten each time, so this method must run
    // right before the call to that partner.
    WriteSetupCfg(folders_.SetupCfg(), cfg);
    ShowPartnerInfo(partner);
    state_.partnerTel = partner.telephone;
    state_.partnerIp = partner.ip;
}

// Calls one partner (the head office) or the head office (a branch) and
// waits, handling the window's events, until the dialogue ended; true when
// it ended with a load.
bool TfrmPOSCom::RunCall(const TLsdRecord *partner)
{
    QEventLoop loop;
    bool finished = false;
    // Refers to locals of this call, while the dialogue outlives it. The connections below
    // therefore use the loop as their context and vanish with it.
    auto ended = [&](bool f) {
        finished = f;
        loop.quit();
    };
    bool running = false;
    if (state_.transport == QLatin1String("0")) {
        TModemDialogue *m = NewModemDialogue(partner);
        connect(m, &TModemDialogue::Ended, &loop, ended);
        m->Call();
        // Asked after Call, because a dialogue that failed to start or has already ended sends no
        // further Ended: quit on a loop not yet running has no effect, and exec would then wait
        // without end.
        running = m->Running();
    } else {
        TExchangeDialogue *d = NewDialogue(partner);
        connect(d, &TExchangeDialogue::Ended, &loop, ended);
        d->Call();
        running = d->Running();
    }
    // While this is set, SendClick refuses a second call and closeEvent can end the wait.
    waiting_ = &loop;
    if (running && !closing_)
        loop.exec();
    waiting_ = nullptr;
    // Stays false when the wait was broken off by closing the window, so that partner is not
    // marked as done.
    return finished;
}

void TfrmPOSCom::SendClick()
{
    // The toolbar stays alive during the nested loop of RunCall, so another click can arrive here
    // in the middle of a call.
    if (waiting_)
        return;
    if (state_.transport == QLatin1String("0") && ModemDevice().isEmpty()) {
        Log(kMark + kNoModemText);
        return;
    }
    if (!state_.headOffice) {
        ShowHeadOfficeInfo();
        RunCall(nullptr);
        return;
    }
    if (!state_.multiPartner) {
        for (const TLsdRecord &p : state_.partners)
            if (p.code == state_.partnerCode && !p.done) {
                // A copy, because events handled during the call may change the partner list and
                // leave a reference into it dangling.
                const TLsdRecord partner = p;
                PreparePartner(partner);
                RunCall(&partner);
                return;
            }
        return;
    }
    for (std::size_t i = 0; i < state_.partners.size() && !closing_; ++i) {
        if (state_.partners[i].done)
            continue;
        const TLsdRecord partner = state_.partners[i];
        PreparePartner(partner);
        // Only a call that ended with a load is marked. If the second of three partners fails, the
        // third is still called, and the next press of the button calls the second alone.
        if (RunCall(&partner) && !closing_)
            state_.partners[i].done = true;
    }
}

void TfrmPOSCom::AnswerClick()
{
    if (state_.transport == QLatin1String("0")) {
        if (ModemDevice().isEmpty()) {
            Log(kMark + kNoModemText);
            return;
        }
        actAnswer->setEnabled(false);
        TModemDialogue *m = NewModemDialogue(nullptr);
        // The window is the context here, not a loop, since an answer goes on after this method
        // has returned.
        connect(m, &TModemDialogue::Ended, this, [this] { actAnswer->setEnabled(true); });
        if (!m->Answer())
            actAnswer->setEnabled(true);
        return;
    }
    // Disabled before Answer starts: should Ended come during that call, it enables the button
    // again, and disabling it afterwards would leave it dead.
    actAnswer->setEnabled(false);
    TExchangeDialogue *d = NewDialogue(nullptr);
    connect(d, &TExchangeDialogue::Ended, this, [this] { actAnswer->setEnabled(true); });
    // When nothing was started, the button is enabled here rather than left to wait for an Ended.
    if (!d->Answer())
        actAnswer->setEnabled(true);
}

// Builds a package for carrying by hand. A large one takes a while: the
// progress box comes up when it lasts, and the program is drawn between steps.
void TfrmPOSCom::BuildByHand(const std::function<TFileResult(const TPackageProgress &)> &build)
{
    // Starts as false, so a build that breaks off inside GuardSlot is reported as failed.
    bool ok = false;
    GuardSlot([&] {
        // The wait cursor and the progress box live only inside this block, so both are gone
        // before the message below appears.
        TWaitCursor wait;
        // A null button text leaves the box without a cancel button, since a build cannot be
        // broken off.
        QProgressDialog progress(QStringLiteral("正在打包..."), QString(), 0, 100, this);
        progress.setObjectName(QStringLiteral("BuildProgress"));
        progress.setWindowTitle(QStringLiteral("下载"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.reset();
        QElapsedTimer clock;
        clock.start();
        ok = build([&](const QString &step, int percent) {
                 // The first step reported after 400 ms brings up the box if it is still hidden.
                 if (!progress.isVisible() && clock.elapsed() >= 400)
                     progress.show();
                 progress.setLabelText(step);
                 progress.setValue(percent);
                 // User input is held back, so no click can start a second build or close the
                 // window while this one is under way; painting and timers go on.
                 QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
             }).ok;
    });
    Prompt::Message(ok ? QStringLiteral("数据下载成功") : QStringLiteral("数据下载失败"), QStringLiteral("提示"),
                    Prompt::Icon::Information);
}

void TfrmPOSCom::DownloadClick()
{
    if (state_.headOffice) {
        const QString folder = ChoosePackageFolder(this);
        if (folder.isEmpty())
            return;
        // The lambda captures locals by reference, which works because BuildByHand runs it before
        // it returns.
        BuildByHand([&](const TPackageProgress &progress) {
            return BuildPackage(state_.startDate, state_.endDate, state_.headItems, kHeadItems,
                                folders_.SendTables(), folder, progress);
        });
        return;
    }
    TfrmHandSetup setup(this);
    if (ExecDialog(&setup) != QDialog::Accepted)
        return;
    // The tables and dates come from this dialog alone, not from the item lists and dates in
    // state_ that the head office uses above.
    const THandDownload choice = setup.Choice();
    const QString folder = ChoosePackageFolder(this);
    if (folder.isEmpty())
        return;
    BuildByHand([&](const TPackageProgress &progress) {
        return RunHandDownload(choice, folders_.SendTables(), folder, progress);
    });
}

void TfrmPOSCom::LoadClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("加载"), QString(),
                                                      QStringLiteral("SendDataFile.Vrx"));
    if (file.isEmpty())
        return;
    bool ok = false;
    TFileResult merged;
    GuardSlot([&] {
        // The wait cursor ends with this block, before the result is shown.
        TWaitCursor wait;
        // A package brought by hand is the partner's: a branch takes the head
        // office's data under its own code, the head office the chosen partner's lines.
        const QString code = state_.headOffice ? state_.partnerCode : g_sUnitCode;
        // The kind is that of the sender, so each side accepts only what its counterpart may send.
        const int kind = state_.headOffice ? kBranchItems : kHeadItems;
        // The name is checked because Unpack is given only the folder and looks for this name
        // there; with another file chosen it would load a different one. A head office without a
        // chosen partner has an empty code and stops here too, with no error text.
        if (QFileInfo(file).fileName() != QLatin1String("SendDataFile.Vrx") || code.isEmpty())
            return;
        // A refused package says why, as a merge that refused it would.
        merged = folders_.Unpack(QFileInfo(file).absolutePath(), kind);
        // Leaves with the reason kept in merged, which the message after the block shows.
        if (!merged)
            return;
        // The head office takes a branch's lines of its own range only;
        // a branch takes the master data of the periods the package covers.
        merged = MergePackage(code, folders_.RecvTables(), kind,
                              state_.headOffice ? state_.startDate : QString(),
                              state_.headOffice ? state_.endDate : QString(), [this](const QString &l) { Log(l); });
        ok = merged.ok;
    });
    Prompt::Message(ok ? QStringLiteral("加载成功") : ManualLoadFailedText(merged.error), QStringLiteral("提示"),
                    Prompt::Icon::Information);
}

// Wide enough for the status panels side by side and for the log's lines,
// which name folders and partners, without wrapping.
QSize TfrmPOSCom::sizeHint() const
{
    return {640, 420};
}

void TfrmPOSCom::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window is shown again after it was hidden, so it is centred only the first time and later
    // stays where the user put it.
    if (placed_)
        return;
    placed_ = true;
    CentreInMdiClient(this);
}

void TfrmPOSCom::closeEvent(QCloseEvent *event)
{
    // Set before anything is stopped: ending a dialogue can bring SendClick back to its loop over
    // the partners, and this flag keeps it from calling the next one.
    closing_ = true;
    if (dialogue_) {
        if (dialogue_->Running())
            Log(kMark + QStringLiteral("正在关闭相关程序，请稍候......"));
        dialogue_->Stop();
    }
    if (modem_)
        modem_->Stop();
    // Ends the wait in RunCall even if the stopped dialogue sent no Ended; otherwise SendClick
    // would stay in its nested loop after the window has closed.
    if (waiting_)
        waiting_->quit();
    // Called whichever transport was used. Without the library both calls just answer
    // kTcpLibraryMissing, which does not matter here.
    CloseServer();
    CloseClient();
    Log(kMark + QStringLiteral("删除临时文件......"));
    // Comes after the stops and the closing of the file channel, so that nothing is still writing
    // into the folders being deleted.
    folders_.RemoveTemporary();
    QMainWindow::closeEvent(event);
}
