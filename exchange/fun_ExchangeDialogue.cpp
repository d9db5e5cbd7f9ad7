#include "fun_ExchangeDialogue.h"

#include "DataTransferUnit.h"
#include "GbText.h"
#include "LoadLibUnit.h"
#include "OrvaneZip.h"
#include "fun_SQLPublic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const QString kMark = QStringLiteral("============== ");
// Once this side has sent ERROR@, the peer's echo is waited for this long.
constexpr int kEchoWaitMs = 5000;
// The identity file holds one line: the caller's code between two "@".
constexpr qint64 kIdentityMaxBytes = 64;
// A control frame carries 255 bytes of text.
constexpr int kFrameTextBytes = 255;
// A caller answered after its first-frame wait ran out (it waited behind
// others) still has this long to send its identity file: a branch sends it
// at once.
constexpr int kLateIdentityMs = 2000;

QString MarkLine(const QString &text)
{
    return kMark + text;
}

// A length of time as the log gives it: in hours, minutes or seconds.
QString DurationText(qint64 ms)
{
    if (ms > 0 && ms % 3600000 == 0)
        return QStringLiteral("%1小时").arg(ms / 3600000);
    if (ms > 0 && ms % 60000 == 0)
        return QStringLiteral("%1分钟").arg(ms / 60000);
    return QStringLiteral("%1秒").arg((ms + 999) / 1000);
}

// What a refusal line says, as the partner is told it and as a partner's
// word is logged: one printable line without the log's mark or outer blanks.
QString ReasonOf(const QString &line)
{
    QString reason = line;
    while (reason.startsWith(u'='))
        reason.remove(0, 1);
    return PrintableLine(reason).trimmed();
}

// Whether the character ends a path within a line of text: a blank, a
// quote, or the punctuation of the Chinese text around it.
bool EndsPath(QChar c)
{
    return c.isSpace() || c == u'"' || c == u'\'' || (c.unicode() > 0x7f && c.isPunct());
}

// The path of the text that starts at from stands as its file name alone.
// Returns where the text goes on after it.
qsizetype ShortenPath(QString &text, qsizetype from, qsizetype pathEnd)
{
    while (pathEnd < text.size() && !EndsPath(text.at(pathEnd)))
        ++pathEnd;
    const QString name = QFileInfo(text.mid(from, pathEnd - from)).fileName();
    text.replace(from, pathEnd - from, name);
    return from + name.size();
}

// A text as this side tells it to the partner: each path of this side's in
// it stands as its file name alone ("SendDataFile.Vrx"). The exchange's
// folders are found whole, whatever their names hold, in every form a text
// may give the root (as the settings give it, without its closing
// separators, cleaned, absolute, canonical); any other path from the "/"
// that starts it.
QString WithoutLocalPaths(const QString &text, const QString &root)
{
    QString told = text;
    QStringList roots;
    const QFileInfo info(root);
    for (const QString &given : {root, info.absoluteFilePath(), info.canonicalFilePath()}) {
        QString bare = given;
        while (bare.size() > 1 && bare.endsWith(u'/'))
            bare.chop(1);
        for (const QString &form : {given, bare, QDir::cleanPath(given)})
            if (!form.isEmpty() && form != QLatin1String("/") && form != QLatin1String(".") &&
                form != QLatin1String(".."))
                roots << form << QDir::toNativeSeparators(form);
    }
    roots.removeDuplicates();
    // A folder within another is found before it.
    std::sort(roots.begin(), roots.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : roots)
        for (qsizetype at = told.indexOf(folder); at >= 0; at = told.indexOf(folder, at))
            at = ShortenPath(told, at, at + folder.size());
    for (qsizetype at = 0; at < told.size(); ++at)
        if (told.at(at) == u'/' && (at == 0 || EndsPath(told.at(at - 1))))
            at = ShortenPath(told, at, at) - 1;
    return told;
}

// The commands a calling branch sends the head office answering.
bool IsHeadAnswersStep(const QByteArray &command)
{
    static const QSet<QByteArray> steps{"ZD_SENDCFG", "FD_RECVCFGOK", "ZD_RECV", "ZD_DOWN", "ZD_SEND", "FD_RECVOK"};
    return steps.contains(command);
}

bool SameAddress(const QString &a, const QString &b)
{
    const QHostAddress x(a.trimmed()), y(b.trimmed());
    return !x.isNull() && !y.isNull() && x.isEqual(y, QHostAddress::TolerantConversion);
}

// Removes the files of the folder but the one named keep (none when empty);
// folders in it stay.
void RemoveFilesBut(const QString &folder, const QString &keep = QString())
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != keep)
            dir.remove(name);
}

} // namespace

QString DialogueTooLongText(qint64 dialogueMs)
{
    return QStringLiteral("通讯超过%1，通讯结束").arg(DurationText(dialogueMs));
}

// The connection being made on a thread of its own; the thread only calls the
// library, never the database.
struct TExchangeDialogue::TConnect
{
    std::atomic<bool> done{false};
    std::atomic<int> result{-1};
    std::thread thread;
    ~TConnect()
    {
        if (thread.joinable())
            thread.join();
    }
};

TExchangeDialogue::TExchangeDialogue(const TExchangeConfig &config, QObject *parent)
    : QObject(parent), config_(config)
{
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, &TExchangeDialogue::Poll);
    connect(&TTcpProgressRelay::Instance(), &TTcpProgressRelay::Progress, this,
            &TExchangeDialogue::OnProgress, Qt::QueuedConnection);
}

TExchangeDialogue::~TExchangeDialogue()
{
    Stop();
}

// A line of the log stays one line, whatever of the partner's it holds.
void TExchangeDialogue::Line(const QString &text)
{
    emit Log(PrintableLine(text));
}

void TExchangeDialogue::Call()
{
    if (Running())
        return;
    // A head office packs its data before it connects, so that its first
    // command follows the connection at once: the branch answering drops a
    // caller that stays silent.
    if (config_.headOffice) {
        config_.folders.Create();
        const TSetupCfg cfg{config_.startDate, config_.endDate, config_.partnerCode,
                            config_.partnerName, config_.branchItems, config_.headItems};
        const bool written = WriteSetupCfg(config_.folders.SendTables() + QStringLiteral("/Setup.Cfg"), cfg);
        Line(MarkLine(QStringLiteral("下载打包")));
        if (!written || !BuildHeadPackage(config_.partnerCode)) {
            Line(MarkLine(QStringLiteral("数据打包失败")));
            config_.folders.RemoveTemporary();
            emit Ended(false);
            return;
        }
    }
    connect_ = std::make_shared<TConnect>();
    connecting_ = true;
    emit ConnectionText(QStringLiteral(" 连接..."), false);
    const std::shared_ptr<TConnect> pending = connect_;
    const int port = config_.controlPort;
    const QString host = config_.partnerIp;
    pending->thread = std::thread([pending, port, host] {
        pending->result = ConnectX(port, host);
        pending->done = true;
    });
    quiet_.start();
    poll_.start();
}

bool TExchangeDialogue::Answer()
{
    if (Running())
        return false;
    CloseSX();
    if (ListenX(config_.controlPort) != 0) {
        Line(MarkLine(QStringLiteral("应答失败！请重新应答")));
        return false;
    }
    emit ConnectionText(QStringLiteral(" 连接..."), true);
    Line(MarkLine(QStringLiteral("应答成功，等待接收数据......")));
    if (config_.headOffice) {
        const TSetupCfg cfg{config_.startDate, config_.endDate, QString(), QString(),
                            config_.branchItems, config_.headItems};
        WriteSetupCfg(config_.folders.SetupCfg(), cfg);
    }
    Start(config_.headOffice ? TMode::HeadAnswers : TMode::BranchAnswers);
    // An answer waits for a caller as long as the operator lets it.
    return true;
}

void TExchangeDialogue::Start(TMode mode)
{
    mode_ = mode;
    running_ = true;
    finished_ = false;
    failing_ = false;
    refused_ = false;
    partnerLoading_ = false;
    sending_ = false;
    phase_ = 0;
    moving_ = false;
    // A calling side is connected; an answering side once a caller is.
    connected_ = mode == TMode::HeadCalls || mode == TMode::BranchCalls;
    whole_.start();
    taken_.clear();
    identified_ = false;
    identityWait_.invalidate();
    peerAddress_.clear();
    branchCode_.clear();
    transcript_.clear();
    received_ = TSetupCfg();
    config_.folders.Create();
    quiet_.start();
    poll_.start();
    switch (mode) {
    case TMode::HeadCalls:
        // The package was built before the call.
        Send("FD_RECV");
        break;
    case TMode::BranchCalls: {
        if (!WriteIdentityFile(config_.folders.IdentityFile(), config_.unitCode))
            return Fail(MarkLine(QStringLiteral("数据打包失败")));
        Send("ZD_RECVTEST");
        break;
    }
    default:
        break;
    }
}

void TExchangeDialogue::Stop()
{
    const bool wasActive = Running();
    poll_.stop();
    if (connect_) {
        // The library bounds a connection attempt, so this wait is bounded.
        if (connect_->thread.joinable())
            connect_->thread.join();
        connect_.reset();
    }
    connecting_ = false;
    if (wasActive) {
        CloseServer();
        CloseClient();
        if (mode_ == TMode::HeadAnswers || mode_ == TMode::BranchAnswers)
            CloseSX();
        else
            CloseCX();
    }
    running_ = false;
    mode_ = TMode::Idle;
    if (wasActive)
        config_.folders.RemoveTemporary();
}

void TExchangeDialogue::End()
{
    const bool finished = finished_;
    poll_.stop();
    CloseServer();
    CloseClient();
    // The control connection goes too, and with it an answering side's
    // listening socket: a caller is told at once that nobody answers, and
    // the partner that waits for this side's load learns that it is over.
    if (Answering())
        CloseSX();
    else
        CloseCX();
    running_ = false;
    sending_ = false;
    moving_ = false;
    phase_ = 0;
    // The packages, the unpacked tables and the identity file go with the
    // dialogue: they hold the partners' business data.
    config_.folders.RemoveTemporary();
    emit ConnectionText(QStringLiteral(" 连接断开"), false);
    emit Ended(finished);
}

void TExchangeDialogue::Fail(const QString &line)
{
    if (!line.isEmpty())
        Line(line);
    // The partner is told why it was refused; what failed on this side stays here.
    Send("ERROR", refused_ ? ReasonOf(line) : QString());
    failing_ = true;
    quiet_.start();
}

void TExchangeDialogue::Refuse(const QString &line)
{
    refused_ = true;
    Fail(line);
}

bool TExchangeDialogue::Answering() const
{
    return mode_ == TMode::HeadAnswers || mode_ == TMode::BranchAnswers;
}

void TExchangeDialogue::Over(bool partnerCaused)
{
    if (partnerCaused && Answering())
        AnswerAgain();
    else
        End();
}

void TExchangeDialogue::Send(const QByteArray &command, const QString &reason)
{
    const int side = mode_ == TMode::HeadCalls || mode_ == TMode::BranchCalls ? 1 : 0;
    // A peer takes the text up to the first "@" as the command and passes
    // over the rest: the reason rides there, in whole characters of the
    // frame, without this side's paths (its own log keeps them).
    const QByteArray text = command + '@';
    const QString told = WithoutLocalPaths(reason, config_.folders.root);
    SendX(side, text + GbPrefix(told, kFrameTextBytes - int(text.size())));
    transcript_ << '>' + QString::fromLatin1(command);
}

void TExchangeDialogue::Poll()
{
    if (connecting_) {
        if (!connect_ || !connect_->done)
            return;
        const int result = connect_->result;
        connect_.reset();
        connecting_ = false;
        if (result != 0) {
            poll_.stop();
            Line(MarkLine(QStringLiteral("连接不成功")));
            emit ConnectionText(QStringLiteral(" 连接断开"), false);
            emit Ended(false);
            return;
        }
        emit ConnectionText(QStringLiteral(" 连接成功"), true);
        Line(MarkLine(QStringLiteral("连接成功,开始通讯")));
        Start(config_.headOffice ? TMode::HeadCalls : TMode::BranchCalls);
        return;
    }
    if (!running_)
        return;
    const int side = mode_ == TMode::HeadCalls || mode_ == TMode::BranchCalls ? 1 : 0;
    const int state = StateX(side);
    if (state == SORVAK_PEER_CONNECTED && !connected_) {
        // A caller is there: from now on the dialogue's waits apply too. Until
        // this side answers it, the library's first-frame wait from the
        // caller's connection holds it, whatever its frames hold.
        connected_ = true;
        whole_.start();
        quiet_.start();
        // A caller from an address the settings do not name is sent away
        // before it can hold the side. (A library that cannot tell the
        // address leaves the check to the file connection.)
        const QString address = Answering() ? PeerX(0) : QString();
        const QString refusal = address.isEmpty() ? QString() : AddressRefusal(address);
        if (!refusal.isEmpty()) {
            Line(MarkLine(refusal));
            Send("ERROR", refusal);
            return AnswerAgain();
        }
    }
    // Told once every frame of the peer was read.
    if (state == SORVAK_PEER_ENDED || state == SORVAK_PEER_SILENT || state == SORVAK_PEER_FLOODING)
        return PeerGone(state);
    // A few frames per tick: the window stays responsive under a talkative peer.
    for (int i = 0; i < 4 && running_; ++i) {
        const QByteArray text = RecvX(side);
        if (text.isEmpty())
            break;
        // A text with no command before its "@" is no step of the dialogue:
        // the wait for the peer's next command goes on (before its first,
        // the library's first-frame wait: a frame not answered leaves it
        // running).
        const int at = text.indexOf('@');
        if (at <= 0)
            continue;
        if (OnCommand(text.left(at), ReasonOf(FromGb18030(text.mid(at + 1)))))
            quiet_.start();
    }
    // An answering side with no caller yet waits as long as the operator lets it.
    if (!running_ || !connected_)
        return;
    // This side has loaded; the partner's word on its own load is waited for
    // as long as its next command would be.
    if (partnerLoading_) {
        if (quiet_.elapsed() > config_.waitMs)
            AfterPartnerLoad();
        return;
    }
    if (!failing_ && whole_.elapsed() > config_.dialogueMs)
        return CutOffTooLong();
    const bool unproved = identityWait_.isValid() && identityWait_.hasExpired(identityWaitMs_);
    if (unproved && !failing_)
        return CutOffSilent();
    const int limit = failing_ ? kEchoWaitMs : moving_ ? config_.paceMs : config_.waitMs;
    if (!unproved && quiet_.elapsed() <= limit)
        return;
    if (!failing_)
        return CutOff();
    Line(MarkLine(QStringLiteral("对方没有应答，通讯结束")));
    Over(refused_);
}

// The peer kept neither the wait for its next command nor the pace of its
// file. An answering side is there for every partner: it answers again.
void TExchangeDialogue::CutOff()
{
    Line(MarkLine(moving_ ? QStringLiteral("对方传送太慢，通讯结束") : QStringLiteral("对方没有应答，通讯结束")));
    Send("ERROR");
    Over(true);
}

// A caller that was answered and has not proved who it is within its
// first-frame wait holds this side as one that never spoke would.
void TExchangeDialogue::CutOffSilent()
{
    Line(MarkLine(QStringLiteral("对方连接后没有发送命令，通讯结束")));
    Send("ERROR");
    Over(true);
}

// The dialogue has lasted as long as one may, however the peer kept its
// steps and its pace.
void TExchangeDialogue::CutOffTooLong()
{
    Line(MarkLine(DialogueTooLongText(config_.dialogueMs)));
    Send("ERROR");
    Over(true);
}

// The peer went: it ended the connection, the library dropped it as silent
// before its first frame, or as flooding the channel.
void TExchangeDialogue::PeerGone(int state)
{
    // The partner that was to load after this side ended its dialogue.
    if (partnerLoading_)
        return AfterPartnerLoad();
    Line(MarkLine(state == SORVAK_PEER_SILENT ? QStringLiteral("对方连接后没有发送命令，通讯结束")
                  : state == SORVAK_PEER_FLOODING ? QStringLiteral("对方发送命令过多，通讯结束")
                                                  : QStringLiteral("对方断开连接，通讯结束")));
    // After this side gave up, the end is the partner's only when the
    // partner caused that.
    Over(!failing_ || refused_);
}

// This side loaded first and the partner after it: the partner closing the
// connection, or its word, ends the dialogue.
void TExchangeDialogue::AwaitPartnerLoad()
{
    partnerLoading_ = true;
    quiet_.start();
}

void TExchangeDialogue::AfterPartnerLoad()
{
    partnerLoading_ = false;
    if (finished_)
        End();
    else
        Over(true);
}

// The partner's data did not load: its operator is told why, as far as the
// frame of ERROR@ holds it.
void TExchangeDialogue::TellLoadRefused(const TFileResult &load)
{
    const QString reason = ReasonOf(load.error);
    Send("ERROR", reason.isEmpty() ? QStringLiteral("加载失败") : QStringLiteral("加载失败：") + reason);
}

void TExchangeDialogue::AnswerAgain()
{
    CloseServer();
    CloseClient();
    config_.folders.RemoveTemporary();
    // Listening again on the same port keeps the listening socket: a caller
    // that has waited meanwhile is taken at once.
    if (ListenX(config_.controlPort) != 0) {
        Line(MarkLine(QStringLiteral("应答失败！请重新应答")));
        return End();
    }
    emit ConnectionText(QStringLiteral(" 连接..."), true);
    Line(MarkLine(QStringLiteral("应答成功，等待接收数据......")));
    Start(mode_);
}

void TExchangeDialogue::StartPace()
{
    moving_ = true;
    paceFrom_ = 0;
    quiet_.start();
}

// A piece of the file counts as the peer's step once the file has moved what
// the slowest pace moves in paceMs since the last one.
void TExchangeDialogue::KeepPace(qint64 moved)
{
    const qint64 quantum = std::max<qint64>(1, qint64(config_.slowestRate) * config_.paceMs / 1000);
    if (moved - paceFrom_ < quantum)
        return;
    paceFrom_ = moved;
    quiet_.start();
}

bool TExchangeDialogue::ReceiveInto(const QString &path, int phase, qint64 maxBytes)
{
    CloseServer();
    receiveFolder_ = QFileInfo(path).path();
    receiveName_ = QFileInfo(path).fileName();
    receiveMax_ = maxBytes;
    // What an earlier receive left in the folder is replaced, whatever its name.
    RemoveFilesBut(receiveFolder_);
    phase_ = phase;
    moving_ = false;
    receiveSize_ = 0;
    // The library refuses a file of another name, or larger than the step
    // takes, at its announce: nothing of it is written.
    if (RecvNamedData(TTcpProgressRelay::Instance().Window(), config_.filePort, receiveFolder_, receiveName_,
                      int(maxBytes)) != 0) {
        phase_ = 0;
        Fail(MarkLine(QStringLiteral("不能在端口%1接收文件").arg(config_.filePort)));
        return false;
    }
    return true;
}

// The file came whole: it must be the one the step expects. Nothing else
// stays in the folder.
bool TExchangeDialogue::ReceivedExpected()
{
    RemoveFilesBut(receiveFolder_, receiveName_);
    const QFileInfo file(receiveFolder_ + u'/' + receiveName_);
    return file.isFile() && (receiveMax_ <= 0 || file.size() <= receiveMax_);
}

void TExchangeDialogue::RefuseFile(const QString &line)
{
    CloseServer();
    phase_ = 0;
    moving_ = false;
    RemoveFilesBut(receiveFolder_);
    Refuse(MarkLine(line));
}

bool TExchangeDialogue::SendFile(const QString &path, const QString &host)
{
    CloseClient();
    sending_ = true;
    moving_ = false;
    sendSize_ = 0;
    const int rc = SendData(TTcpProgressRelay::Instance().Window(), config_.filePort, host, path);
    if (rc != 0) {
        sending_ = false;
        // -2: the partner's file port did not take the connection.
        if (rc == -2)
            Refuse(MarkLine(QStringLiteral("连接对方文件端口不成功")));
        else
            Fail(MarkLine(QStringLiteral("发送文件失败")));
        return false;
    }
    return true;
}

bool TExchangeDialogue::BuildHeadPackage(const QString &code)
{
    Q_UNUSED(code);
    const TFileResult r = BuildPackage(config_.startDate, config_.endDate, config_.headItems, kHeadItems,
                                       config_.folders.SendTables(), config_.folders.SendFile(), Packing());
    return r.ok;
}

bool TExchangeDialogue::BuildBranchPackage()
{
    const TFileResult r = BuildPackage(received_.startDate, received_.endDate, received_.branchItems,
                                       kBranchItems, config_.folders.SendTables(), config_.folders.SendFile(),
                                       Packing());
    return r.ok;
}

TPackageProgress TExchangeDialogue::Packing()
{
    return [this](const QString &step, int percent) { emit PackingText(PackageProgressText(step, percent)); };
}

bool TExchangeDialogue::ReadReceivedCfg(const QString &path)
{
    return ReadHeadRecord(path, received_);
}

bool TakeHeadRecord(const QByteArray &bytes, TSetupCfg &cfg)
{
    TSetupCfg read;
    if (!DecodeSetupCfg(bytes, read) || !IsDateRange(read.startDate, read.endDate) ||
        !IsItemListOfKind(read.branchItems, kBranchItems) || !IsItemListOfKind(read.headItems, kHeadItems))
        return false;
    cfg = read;
    return true;
}

bool ReadHeadRecord(const QString &path, TSetupCfg &cfg)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == kSetupCfgSize && TakeHeadRecord(file.readAll(), cfg);
}

TFileResult UnpackHeadPackage(const TExchangeFolders &folders, TSetupCfg &received)
{
    // A refused package leaves no tables of an earlier one behind either.
    ClearFolder(folders.RecvTables());
    QByteArray bytes;
    if (const TFileResult r = ReadVrxMember(folders.ReceivedPackage(), QStringLiteral("Setup.Cfg"), kSetupCfgSize, bytes);
        !r)
        return r;
    TSetupCfg cfg;
    if (!TakeHeadRecord(bytes, cfg))
        return TFileResult::Fail(QStringLiteral("数据包中的Setup.Cfg不正确"));
    if (const TFileResult r = folders.Unpack(folders.Receive(), kHeadItems, cfg.startDate, cfg.endDate); !r)
        return r;
    received = cfg;
    return {};
}

TFileResult UnpackBranchPackage(const TExchangeFolders &folders, const QString &code, const QString &start,
                                const QString &end)
{
    ClearFolder(folders.RecvTables());
    QByteArray identity;
    const QString claimed =
        ReadVrxMember(folders.ReceivedPackage(), QStringLiteral("qmr.txt"), kIdentityMaxBytes, identity)
            ? IdentityCode(identity)
            : QString();
    if (claimed.isEmpty() || claimed != code)
        return TFileResult::Fail(
            MarkLine(QStringLiteral("对方仓库编码%1与设置的仓库编码%2不符，拒绝通讯").arg(claimed, code)));
    return folders.Unpack(folders.Receive(), kBranchItems, start, end);
}

TFileResult LoadReceivedPackage(const TExchangeConfig &config, const TSetupCfg &received, const QString &code,
                                bool unpack, const TExchangeLog &log)
{
    log(QString());
    const int kind = config.headOffice ? kBranchItems : kHeadItems;
    // The head office merges over the range it asked for; a branch over the
    // one the head office's record gave, and the unpack takes no table of
    // a period outside it.
    const bool head = config.headOffice || received.startDate.isEmpty();
    const QString start = head ? config.startDate : received.startDate;
    const QString end = head ? config.endDate : received.endDate;
    if (unpack) {
        const TFileResult r = config.folders.UnpackReceived(log, kind, start, end);
        if (!r)
            return r;
    }
    return MergePackage(code, config.folders.RecvTables(), kind, start, end, log);
}

TFileResult TExchangeDialogue::Load(const QString &code, bool unpack)
{
    return LoadReceivedPackage(config_, received_, code, unpack, [this](const QString &l) { Line(l); });
}

QString TExchangeDialogue::AddressRefusal(const QString &address)
{
    const QString expected = mode_ == TMode::HeadAnswers ? peerAddress_ : config_.partnerIp;
    if (mode_ == TMode::HeadAnswers && expected.isEmpty())
        return IdentifyCaller(address);
    if (SameAddress(address, expected))
        return QString();
    return QStringLiteral("对方地址%1不是设置的地址，拒绝通讯").arg(address);
}

// The head office answering takes a caller only from the address of one of
// its partners; the caller's code is that partner's.
QString TExchangeDialogue::IdentifyCaller(const QString &address)
{
    const TLsdRecord *found = nullptr;
    for (const TLsdRecord &p : config_.partners)
        if (SameAddress(p.ip, address) && (!found || p.code == config_.partnerCode))
            found = &p;
    if (!found)
        return QStringLiteral("对方地址%1不是设置的连锁店地址，拒绝通讯").arg(address);
    peerAddress_ = address;
    branchCode_ = found->code;
    config_.partnerName = found->name;
    return QString();
}

void TExchangeDialogue::OnProgress(int code, qint64 value, const QString &text)
{
    if (!running_)
        return;
    const bool receiving = phase_ != 0;
    // Code 9: the receiver refused the file or could not write it whole.
    const bool receiverCode = code <= 4 || code == 9;
    if ((receiverCode && !receiving) || (!receiverCode && !sending_))
        return;
    if (code == 2 || code == 6)
        KeepPace(value);
    else
        quiet_.start();
    switch (code) {
    case 1:
        receiveSize_ = value;
        StartPace();
        break;
    case 2:
    case 6: {
        const qint64 size = code == 2 ? receiveSize_ : sendSize_;
        const qint64 percent = size > 0 ? (value * 100 + size / 2) / size : 100;
        emit TransferText((code == 2 ? QStringLiteral("已接收 ") : QStringLiteral("已发送 ")) +
                          QString::number(percent) + u'%');
        break;
    }
    case 4: {
        const QString refusal = AddressRefusal(text);
        if (!refusal.isEmpty()) {
            CloseServer();
            phase_ = 0;
            Refuse(MarkLine(refusal));
        }
        break;
    }
    case 3: {
        const int phase = phase_;
        phase_ = 0;
        moving_ = false;
        // The file is in: the port is given back at once, as the peer may
        // listen on it next (both ends can share one host).
        CloseServer();
        if (!ReceivedExpected())
            return RefuseFile(QStringLiteral("对方发送的文件不是%1，拒绝接收").arg(receiveName_));
        if (mode_ == TMode::HeadCalls && phase == 1) {
            Send("ZD_RECVOK");
        } else if (mode_ == TMode::HeadAnswers && phase == 1) {
            QFile identity(config_.folders.Identity() + QStringLiteral("/qmr.txt"));
            const QString claimed =
                identity.open(QIODevice::ReadOnly) ? IdentityCode(identity.read(kIdentityMaxBytes)) : QString();
            // The code is the partner's of the caller's address; a file that
            // claims another is refused.
            if (claimed.isEmpty() || claimed != branchCode_) {
                return Refuse(
                    MarkLine(QStringLiteral("对方仓库编码%1与设置的仓库编码%2不符，拒绝通讯")
                                 .arg(claimed, branchCode_)));
            }
            // The caller proved who it is: from now on the steps' waits hold it.
            identified_ = true;
            identityWait_.invalidate();
            Send("ZD_RECVTESTOK");
        } else if (mode_ == TMode::HeadAnswers && phase == 2) {
            Send("ZD_RECVOK");
        } else if (mode_ == TMode::BranchAnswers && phase == 1) {
            Line(MarkLine(QStringLiteral("分仓库接收完毕")));
            Send("FD_RECVOK");
        } else if (mode_ == TMode::BranchCalls && phase == 1) {
            Send("FD_RECVCFGOK");
            Line(MarkLine(QStringLiteral("分仓库接收CFG文件完毕")));
        } else if (mode_ == TMode::BranchCalls && phase == 2) {
            Send("FD_RECVOK");
        }
        break;
    }
    case 5:
        sendSize_ = value;
        StartPace();
        break;
    case 7:
        sending_ = false;
        moving_ = false;
        CloseClient();
        break;
    case 8:
        sending_ = false;
        moving_ = false;
        Refuse(MarkLine(text));
        break;
    case 9:
        phase_ = 0;
        moving_ = false;
        CloseServer();
        Refuse(MarkLine(text));
        break;
    default:
        break;
    }
}

bool TExchangeDialogue::OnCommand(const QByteArray &command, const QString &reason)
{
    transcript_ << '<' + QString::fromLatin1(command);
    if (command == "ERROR") {
        // The partner's ERROR@, or its echo of this side's; a partner of
        // ours says why after the "@".
        if (!failing_ && !partnerLoading_)
            Send("ERROR");
        Line(MarkLine(QStringLiteral("产生错误")));
        if (!reason.isEmpty())
            Line(MarkLine(QStringLiteral("对方告知：") + reason));
        if (partnerLoading_)
            AfterPartnerLoad();
        else
            Over(!failing_ || refused_);
        return true;
    }
    if (failing_ || partnerLoading_)
        return false;
    // Every step of a dialogue comes once: a peer that repeats one would have
    // this side receive (or send) again and again.
    if (taken_.contains(command)) {
        Refuse(
            MarkLine(QStringLiteral("对方重复发送%1，拒绝通讯").arg(QString::fromLatin1(command))));
        return true;
    }
    // Taken before it is carried out: a command that ends the dialogue and
    // starts the next one must not count in the next one's record.
    taken_.insert(command);
    if (Act(command))
        return true;
    taken_.remove(command);
    return false;
}

bool TExchangeDialogue::Act(const QByteArray &command)
{
    const TExchangeFolders &f = config_.folders;
    switch (mode_) {
    case TMode::HeadCalls:
        if (command == "ZD_SEND") {
            Line(MarkLine(QStringLiteral("发送文件")));
            SendFile(f.Package(), config_.partnerIp);
        } else if (command == "FD_RECVOK") {
            Send("FD_DOWN");
        } else if (command == "ZD_RECV") {
            Line(MarkLine(QStringLiteral("正在接收文件......")));
            if (ReceiveInto(f.ReceivedPackage(), 1, 0))
                Send("FD_SEND");
        } else if (command == "ZD_LOAD") {
            Line(MarkLine(QStringLiteral("加载文件")));
            const TFileResult load = Load(config_.partnerCode, true);
            finished_ = load.ok;
            Line(MarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
            if (!finished_)
                TellLoadRefused(load);
            End();
        } else {
            return false;
        }
        return true;
    case TMode::BranchAnswers:
        if (command == "FD_RECV") {
            Line(MarkLine(QStringLiteral("正在接收文件......")));
            if (ReceiveInto(f.ReceivedPackage(), 1, 0))
                Send("ZD_SEND");
        } else if (command == "FD_DOWN") {
            Line(MarkLine(QStringLiteral("正在解包")));
            if (const TFileResult r = UnpackHeadPackage(f, received_); !r) {
                // The head office is told which of its files was refused.
                const QString why = ReasonOf(r.error);
                Refuse(MarkLine(QStringLiteral("数据打包失败") + (why.isEmpty() ? QString() : u'：' + why)));
                return true;
            }
            Line(MarkLine(QStringLiteral("数据下载打包")));
            if (!BuildBranchPackage()) {
                Fail(MarkLine(QStringLiteral("数据打包失败")));
                return true;
            }
            Send("ZD_RECV");
        } else if (command == "FD_SEND") {
            Line(MarkLine(QStringLiteral("发送文件")));
            SendFile(f.Package(), config_.partnerIp);
        } else if (command == "ZD_RECVOK") {
            Send("ZD_LOAD");
            Line(MarkLine(QStringLiteral("加载数据")));
            if (received_.partnerCode != config_.unitCode) {
                Line(MarkLine(QStringLiteral("总部传送的仓库编码与本仓库编码不匹配，不能加载")));
            } else {
                finished_ = Load(config_.unitCode, false).ok;
                Line(MarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
            }
            // The head office loads this side's package now; a package that
            // did not load here is the partner's.
            AwaitPartnerLoad();
        } else {
            return false;
        }
        return true;
    case TMode::BranchCalls:
        if (command == "FD_SENDTEST") {
            Line(MarkLine(QStringLiteral("尝试发送")));
            SendFile(f.IdentityFile(), config_.partnerIp);
        } else if (command == "ZD_RECVTESTOK") {
            Line(MarkLine(QStringLiteral("接收CFG文件")));
            if (ReceiveInto(f.RecvFile() + QStringLiteral("/Setup.Cfg"), 1, kSetupCfgSize))
                Send("ZD_SENDCFG");
        } else if (command == "FD_DOWN") {
            if (!ReadReceivedCfg(f.RecvFile() + QStringLiteral("/Setup.Cfg"))) {
                Fail(MarkLine(QStringLiteral("数据下载失败")));
                return true;
            }
            Line(MarkLine(QStringLiteral("数据下载打包")));
            if (!BuildBranchPackage()) {
                Fail(MarkLine(QStringLiteral("数据下载失败")));
                return true;
            }
            Send("ZD_RECV");
        } else if (command == "FD_SEND") {
            Line(MarkLine(QStringLiteral("发送文件")));
            SendFile(f.Package(), config_.partnerIp);
        } else if (command == "ZD_RECVOK") {
            Send("ZD_DOWN");
        } else if (command == "FD_RECV") {
            Line(MarkLine(QStringLiteral("接收文件")));
            if (ReceiveInto(f.ReceivedPackage(), 2, 0))
                Send("ZD_SEND");
        } else if (command == "FD_LOAD") {
            Line(MarkLine(QStringLiteral("加载数据")));
            finished_ = Load(config_.unitCode, true).ok;
            Line(MarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
            // The head office loads this side's package meanwhile.
            AwaitPartnerLoad();
        } else {
            return false;
        }
        return true;
    case TMode::HeadAnswers:
        // Until its identity file came and was checked, the caller is held
        // to the first-frame wait from its connection, as a silent one is,
        // whatever it sends meanwhile (this side's refusal too): it may be
        // no branch at all. One that waited behind others gets a moment
        // still.
        if (!identified_ && !identityWait_.isValid() && (command == "ZD_RECVTEST" || IsHeadAnswersStep(command))) {
            identityWaitMs_ = std::max(FirstFrameLeftX(0), kLateIdentityMs);
            identityWait_.start();
        }
        if (command == "ZD_RECVTEST") {
            Line(MarkLine(QStringLiteral("尝试接收，获取对方IP地址")));
            if (ReceiveInto(f.Identity() + QStringLiteral("/qmr.txt"), 1, kIdentityMaxBytes))
                Send("FD_SENDTEST");
        } else if (!identified_ && IsHeadAnswersStep(command)) {
            // Every other step of the dialogue follows the identity file.
            Refuse(MarkLine(QStringLiteral("对方没有证实身份，拒绝通讯")));
        } else if (command == "ZD_SENDCFG") {
            Line(MarkLine(QStringLiteral("发送CFG文件")));
            // The record names the partner the caller was found to be.
            const TSetupCfg cfg{config_.startDate, config_.endDate, branchCode_, config_.partnerName,
                                config_.branchItems, config_.headItems};
            if (!WriteSetupCfg(f.SetupCfg(), cfg)) {
                Fail(MarkLine(QStringLiteral("数据打包失败")));
                return true;
            }
            SendFile(f.SetupCfg(), peerAddress_);
        } else if (command == "FD_RECVCFGOK") {
            Send("FD_DOWN");
        } else if (command == "ZD_RECV") {
            Line(MarkLine(QStringLiteral("接收文件")));
            if (ReceiveInto(f.ReceivedPackage(), 2, 0))
                Send("FD_SEND");
        } else if (command == "ZD_DOWN") {
            Line(MarkLine(QStringLiteral("数据下载打包")));
            if (!BuildHeadPackage(branchCode_)) {
                Fail(MarkLine(QStringLiteral("数据打包失败")));
                return true;
            }
            Send("FD_RECV");
        } else if (command == "ZD_SEND") {
            Line(MarkLine(QStringLiteral("发送文件")));
            SendFile(f.Package(), peerAddress_);
        } else if (command == "FD_RECVOK") {
            Send("FD_LOAD");
            Line(MarkLine(QStringLiteral("加载数据")));
            const TFileResult load = Load(branchCode_, true);
            finished_ = load.ok;
            Line(MarkLine(finished_ ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
            if (finished_) {
                End();
            } else {
                TellLoadRefused(load);
                Over(true);
            }
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}
