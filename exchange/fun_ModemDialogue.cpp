/*
 * Runs one dialogue as turns driven by the line's events: a received file makes this side pack and
 * send, or load, and a sent file makes an answering side load. What an event means depends on
 * config_.headOffice and answering_, while step_ and packageSent_ tell the files of one dialogue
 * apart. The calling side receives last, so it loads in OnReceived; the answering side sends last,
 * so it loads in OnSent. Either way the line is hung up before the merge. Call and Answer start
 * from Begin, and a dialogue that got the modem closes through End, unless Stop cuts it short.
 */
#include "fun_ModemDialogue.h"

#include "DataTransferUnit.h"
#include "fun_ModemLine.h"

#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <limits>

namespace {
QString ModemMarkLine(const QString &text)
{
    return QStringLiteral("============== ") + text;
}
} // namespace

TModemDialogue::TModemDialogue(const TExchangeConfig &config, const QString &device,
                               const QString &telephone, QObject *parent)
    : QObject(parent), config_(config), telephone_(telephone)
{
    config_.folders.Create();
    line_ = std::make_unique<TModemLine>(device, config_.folders.Receive());
    connect(line_.get(), &TModemLine::Status, this, &TModemDialogue::TransferText);
    // A receive that failed leaves the line idle.
    connect(line_.get(), &TModemLine::Status, this, &TModemDialogue::WaitForPartner);
    connect(line_.get(), &TModemLine::Connected, this, &TModemDialogue::OnConnected);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        if (running_)
            HangUp(ModemMarkLine(QStringLiteral("对方没有应答，通讯结束")));
    });
    whole_.setSingleShot(true);
    connect(&whole_, &QTimer::timeout, this, [this] {
        if (running_)
            HangUp(ModemMarkLine(DialogueTooLongText(config_.dialogueMs)));
    });
    // The line bounds a transfer itself, so the wait for the partner is suspended. The flag keeps
    // the log to one line per file: a receive that failed and starts again does not log a second
    // one.
    connect(line_.get(), &TModemLine::Transfer, this, [this] {
        quiet_.stop();
        if (!transferLogged_)
            Line(ModemMarkLine(QStringLiteral("数据通讯中......")));
        transferLogged_ = true;
    });
    connect(line_.get(), &TModemLine::FileReceived, this, &TModemDialogue::OnReceived);
    connect(line_.get(), &TModemLine::FileSent, this, &TModemDialogue::OnSent);
    connect(line_.get(), &TModemLine::SendFailed, this, [this](const QString &text) {
        HangUp(ModemMarkLine(text));
    });
    connect(line_.get(), &TModemLine::Disconnected, this, &TModemDialogue::OnDropped);
}

TModemDialogue::~TModemDialogue()
{
    Stop();
}

// A new dialogue starts clean, whatever ended the last one.
void TModemDialogue::Begin(bool answering)
{
    // The last dialogue ended with RemoveTemporary, so the folders are prepared again before
    // anything is written.
    config_.folders.Create();
    answering_ = answering;
    finished_ = false;
    packageSent_ = false;
    transferLogged_ = false;
    step_ = 1;
    branchCode_.clear();
    received_ = TSetupCfg();
}

void TModemDialogue::Call()
{
    Begin(false);
    // The modem is opened before packing, so a missing one is told at once. running_ is still
    // false here, hence Ended is emitted directly and not through End.
    if (!line_->Open()) {
        Line(ModemMarkLine(kNoModemText));
        emit Ended(false);
        return;
    }
    running_ = true;
    if (config_.headOffice) {
        Line(ModemMarkLine(config_.allPartners ? QStringLiteral("下载打包数据")
                                               : QStringLiteral("数据下载打包")));
        // Setup.Cfg must be in SendTables before BuildPackage packs that folder: the answering
        // branch reads its range and items from it, and compares the code with its own before
        // loading.
        const TSetupCfg cfg{config_.startDate, config_.endDate, config_.partnerCode,
                            config_.partnerName, config_.branchItems, config_.headItems};
        if (!WriteSetupCfg(config_.folders.SendTables() + QStringLiteral("/Setup.Cfg"), cfg) ||
            !BuildPackage(config_.startDate, config_.endDate, config_.headItems, kHeadItems,
                          config_.folders.SendTables(), config_.folders.SendFile(), Packing())
                 .ok) {
            Line(ModemMarkLine(QStringLiteral("数据打包失败")));
            return End();
        }
        Line(ModemMarkLine(QStringLiteral("开始拨号......")));
    }
    // A calling branch dials with nothing packed, since the range and items come from the head
    // office's record once connected.
    line_->Dial(telephone_);
}

bool TModemDialogue::Answer()
{
    Begin(true);
    if (!line_->Open()) {
        // Unlike Call, a failure here is told by the return value alone; Ended is not emitted.
        Line(ModemMarkLine(kNoModemText));
        return false;
    }
    running_ = true;
    if (config_.headOffice) {
        // The code and name stay empty because the caller is not known yet. A calling branch uses
        // the dates and items of this record and does not compare the code.
        const TSetupCfg cfg{config_.startDate, config_.endDate, QString(), QString(),
                            config_.branchItems, config_.headItems};
        WriteSetupCfg(config_.folders.SetupCfg(), cfg);
    }
    line_->Answer();
    Line(ModemMarkLine(QStringLiteral("应答成功，等待接收数据......")));
    return true;
}

void TModemDialogue::Stop()
{
    quiet_.stop();
    whole_.stop();
    if (!running_)
        return;
    // Cleared before hanging up, so the handlers that check it ignore whatever still arrives. Stop
    // emits no Ended.
    running_ = false;
    line_->Disconnect();
    config_.folders.RemoveTemporary();
}

void TModemDialogue::End()
{
    quiet_.stop();
    whole_.stop();
    running_ = false;
    // The packages, the unpacked tables and the identity file go with the
    // dialogue: they hold the partners' business data.
    config_.folders.RemoveTemporary();
    emit ConnectionText(QStringLiteral(" 连接断开"), false);
    emit Ended(finished_);
}

void TModemDialogue::Send(const QString &path)
{
    Line(ModemMarkLine(QStringLiteral("发送文件")));
    transferLogged_ = false;
    line_->SendFile(path);
}

void TModemDialogue::HangUp(const QString &line)
{
    if (!line.isEmpty())
        Line(line);
    // Disconnect emits no Disconnected signal, so OnDropped will not follow and End has to be
    // called here. Ended thus comes after the port is closed.
    line_->Disconnect();
    End();
}

bool TModemDialogue::ReadCfg(const QString &path)
{
    return ReadHeadRecord(path, received_);
}

bool TModemDialogue::Load(const QString &code, bool unpack)
{
    return LoadReceivedPackage(config_, received_, code, unpack, [this](const QString &l) { Line(l); }).ok;
}

// A partner that holds the line and sends nothing is not waited for long:
// the head office calling every partner goes on to the next one.
void TModemDialogue::WaitForPartner()
{
    // Starting a running timer restarts it, so the partner gets the whole waitMs again, 120000 ms
    // by default, after each file.
    if (running_ && line_->IsIdle())
        quiet_.start(config_.waitMs);
}

void TModemDialogue::OnConnected()
{
    // Runs on every return. If the send fails at once, HangUp has already cleared running_ and the
    // guard starts no timer.
    const auto wait = qScopeGuard([this] { WaitForPartner(); });
    // QTimer counts in an int: a longer bound is held at about 24 days.
    whole_.start(int(std::min<qint64>(config_.dialogueMs, std::numeric_limits<int>::max())));
    emit ConnectionText(QStringLiteral(" 连接成功"), true);
    // A branch sends nothing first, whichever side called: it needs the head office's record
    // before it can pack.
    if (!config_.headOffice)
        return;
    if (answering_) {
        Line(ModemMarkLine(QStringLiteral("发送CFG文件")));
        transferLogged_ = false;
        line_->SendFile(config_.folders.SetupCfg());
    } else {
        Send(config_.folders.Package());
    }
}

void TModemDialogue::OnReceived(const QString &name)
{
    Q_UNUSED(name);
    const auto wait = qScopeGuard([this] { WaitForPartner(); });
    Line(ModemMarkLine(QStringLiteral("数据接收完毕")));
    transferLogged_ = false;
    const TExchangeFolders &f = config_.folders;
    if (config_.headOffice && answering_) {
        Line(ModemMarkLine(QStringLiteral("数据下载打包")));
        // Over a line there is no address: the caller must be the partner
        // the settings name, and its code is that partner's.
        if (const TFileResult r = UnpackBranchPackage(f, config_.partnerCode, config_.startDate, config_.endDate);
            !r) {
            Line(r.error);
            return HangUp(ModemMarkLine(QStringLiteral("数据打包失败")));
        }
        // Set only once the package was accepted as this partner's; OnSent merges under it.
        branchCode_ = config_.partnerCode;
        if (!BuildPackage(config_.startDate, config_.endDate, config_.headItems, kHeadItems, f.SendTables(),
                          f.SendFile(), Packing())
                 .ok) {
            Line(ModemMarkLine(QStringLiteral("数据打包失败")));
            return HangUp(ModemMarkLine(QStringLiteral("断开连接重新通讯")));
        }
        // Tells OnSent that the next finished send is the package and not the Setup.Cfg sent on
        // connecting.
        packageSent_ = true;
        return Send(f.Package());
    }
    if (config_.headOffice) {
        finished_ = true;
        Line(ModemMarkLine(QStringLiteral("通讯完毕，拆除连接")));
        // The load runs on this thread, so the line is released first.
        line_->Disconnect();
        Line(ModemMarkLine(QStringLiteral("加载数据")));
        finished_ = Load(config_.partnerCode, true);
        Line(ModemMarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
        return End();
    }
    if (answering_) {
        Line(ModemMarkLine(QStringLiteral("正在解包")));
        const TFileResult unpacked = UnpackHeadPackage(f, received_);
        if (!unpacked && !unpacked.error.isEmpty())
            Line(unpacked.error);
        // The comma expression runs only after a good unpack, as received_ holds the dates and
        // items to pack only then.
        if (!unpacked ||
            (Line(ModemMarkLine(QStringLiteral("数据下载打包"))),
             !BuildPackage(received_.startDate, received_.endDate, received_.branchItems, kBranchItems,
                           f.SendTables(), f.SendFile(), Packing())
                  .ok)) {
            Line(ModemMarkLine(QStringLiteral("没有数据打包或打包失败，请检查")));
            return HangUp(ModemMarkLine(QStringLiteral("通讯完毕，拆除连接")));
        }
        packageSent_ = true;
        return Send(f.Package());
    }
    // A calling branch receives twice: Setup.Cfg in step 1, the head office's package in step 2.
    if (step_ == 1) {
        if (!ReadCfg(f.Receive() + QStringLiteral("/Setup.Cfg"))) {
            Line(ModemMarkLine(QStringLiteral("数据打包失败")));
            return HangUp(ModemMarkLine(QStringLiteral("断开连接重新通讯")));
        }
        Line(ModemMarkLine(QStringLiteral("数据下载打包")));
        // The identity file must be in the folder before the build, because the answering head
        // office refuses a package without it.
        const bool written =
            WriteIdentityFile(f.SendTables() + QStringLiteral("/qmr.txt"), config_.unitCode);
        if (!written || !BuildPackage(received_.startDate, received_.endDate, received_.branchItems,
                                      kBranchItems, f.SendTables(), f.SendFile(), Packing())
                             .ok) {
            Line(ModemMarkLine(QStringLiteral("数据打包失败")));
            return HangUp(ModemMarkLine(QStringLiteral("断开连接重新通讯")));
        }
        step_ = 2;
        return Send(f.Package());
    }
    Line(ModemMarkLine(QStringLiteral("通讯完毕，拆除连接")));
    line_->Disconnect();
    Line(ModemMarkLine(QStringLiteral("加载数据")));
    finished_ = Load(config_.unitCode, true);
    Line(ModemMarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
    End();
}

void TModemDialogue::OnSent()
{
    const auto wait = qScopeGuard([this] { WaitForPartner(); });
    Line(ModemMarkLine(QStringLiteral("发送完毕")));
    transferLogged_ = false;
    // A calling side has the partner's package still to come, and an answering head office that
    // sent only Setup.Cfg waits for the branch's.
    if (!packageSent_ || !answering_)
        return;
    Line(ModemMarkLine(QStringLiteral("通讯完毕，拆除连接")));
    line_->Disconnect();
    Line(ModemMarkLine(QStringLiteral("加载数据")));
    if (config_.headOffice) {
        // No unpacking here: OnReceived did it before this side's package was built.
        finished_ = Load(branchCode_, false);
        Line(ModemMarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
    } else if (received_.partnerCode != config_.unitCode) {
        // The branch's own package has already gone out by now; only the merge is refused, and
        // finished_ stays false. A record for "003" received at "005" ends here.
        Line(ModemMarkLine(QStringLiteral("总部传送的仓库编码与本仓库编码不匹配，不能加载")));
    } else {
        finished_ = Load(config_.unitCode, false);
        Line(ModemMarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
    }
    End();
}

void TModemDialogue::OnDropped()
{
    // The line closed its port before this signal, so End is enough and nothing is loaded.
    if (!running_)
        return;
    Line(ModemMarkLine(QStringLiteral("通讯中断")));
    End();
}
