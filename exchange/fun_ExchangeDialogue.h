#pragma once
// The exchange dialogue over TCP/IP, one engine per side: commands on the
// control channel, package files on the file channel, both through the
// binding of the transport library. The engine runs on the thread that owns
// the database connection, driven by a timer that polls the control channel
// and by the library's progress codes; the only other thread is the one that
// makes the connection, so connecting never blocks the window.
//
// The peer is checked: a head office takes files only from the partner's
// configured address and merges under that partner's code; a branch takes
// them only from the head office's configured address. Every wait for the
// peer is bounded; a failed transfer (code 8) ends the dialogue.
//
// What a peer can make this side hold is bounded too. Each command of the
// dialogue is taken once, so each file it expects comes once: the identity
// file, Setup.Cfg and one package, each of the size it can have, under its
// own name, replacing what an earlier dialogue left. Time: a caller holds an
// answering side no longer than the library's first-frame wait from its
// connection until this side answers its first command, whatever its frames
// hold; a head office holds a caller so until its identity file came and was
// checked too (a caller answered after that wait ran out, as it waited
// behind others, a moment more), and refuses any other step before; after
// that the peer's next command is waited for waitMs (a calling side waits
// so from the start); a file in transfer must move at least
// slowestRate bytes a second over every paceMs; the whole dialogue lasts
// dialogueMs at most. A peer that breaks any of these, or that disconnects,
// is cut off with a line in the log.
//
// An answering side is there for every partner: after every ending the
// partner caused (it was cut off or went, a file or step of it was refused,
// it sent ERROR@, its package did not load) it answers again at once, taking
// a caller that waited meanwhile, and refuses a caller from an address the
// settings do not name as soon as it connects. It ends, closing its port,
// for the operator to answer again, only after a load of the partner's data
// or when this side itself failed.
//
// A partner that is refused is told why after the "@" of ERROR@ (a peer
// takes only the text before it): a package that did not load, a file or a
// step refused. The side that loads first waits for the other's load, so
// its operator learns when its own package was refused.
#include "DataTransferUnit.h"
#include "cls_Com.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>

struct TExchangeConfig
{
    bool headOffice = false;
    QString unitCode; // own store-room code
    TExchangeFolders folders;
    int controlPort = 6311;
    int filePort = 6001;
    // The partner: at the head office the branch called or expected (its
    // code, name and address); at a branch the head office's address.
    QString partnerCode;
    QString partnerName;
    QString partnerIp;
    // Head office answering: the partners a calling branch may be.
    TLsdRecords partners;
    QString startDate;
    QString endDate;
    QString headItems;
    QString branchItems;
    // Head office calling every partner in turn: the modem line logs its
    // packing step in words of its own.
    bool allPartners = false;
    // How long the engine waits for the peer's next command: the peer builds
    // or merges its package meanwhile.
    int waitMs = 120000;
    // The slowest pace of a file in transfer (SlowestRate in COMM), and the
    // stretch of time it is measured over.
    int slowestRate = 128;
    int paceMs = 60000;
    // How long a whole dialogue may last, from the peer's connection on
    // (DialogueMinutes in COMM): what one partner can hold this side.
    qint64 dialogueMs = qint64(360) * 60000;
};

// The log's line (without its mark) for a dialogue cut off at dialogueMs,
// over TCP/IP or a modem line.
QString DialogueTooLongText(qint64 dialogueMs);

// Loads the partner's package this side received, over TCP/IP or a modem
// line: unpacked first when unpack is set, then merged under the partner's
// code over the range of this side (a head office) or of the head office's
// record received (a branch); the unpack takes no table of a period outside
// that range. Refusals are told to log and are the result's error.
TFileResult LoadReceivedPackage(const TExchangeConfig &config, const TSetupCfg &received, const QString &code,
                                bool unpack, const TExchangeLog &log);

// The head office's record as a branch takes it: a whole record with its
// dates and item lists well formed, whatever it says; cfg stays as it was
// otherwise. ReadHeadRecord reads it from a file.
bool TakeHeadRecord(const QByteArray &bytes, TSetupCfg &cfg);
bool ReadHeadRecord(const QString &path, TSetupCfg &cfg);

// A branch answering the head office's call unpacks the head office's
// package received: the record it carries (Setup.Cfg) is read from the
// archive first, and the unpack takes no table of a period outside the
// record's range or that the branch does not hold. received is the record
// once the package was unpacked.
TFileResult UnpackHeadPackage(const TExchangeFolders &folders, TSetupCfg &received);
// The head office answering a branch with no address to know it by (over a
// modem line) unpacks its package received once the identity file in it
// was read from the archive and claims code: a branch's items of the range
// only. A package that claims another code, or none, is refused with the
// log's line, nothing of it written.
TFileResult UnpackBranchPackage(const TExchangeFolders &folders, const QString &code, const QString &start,
                                const QString &end);

class TExchangeDialogue : public QObject
{
    Q_OBJECT
public:
    explicit TExchangeDialogue(const TExchangeConfig &config, QObject *parent = nullptr);
    ~TExchangeDialogue() override;

    // "发送": connects (on a thread of its own) and starts the calling
    // dialogue; a failed connection logs "============== 连接不成功".
    void Call();
    // "应答": listens; false (and the log line) when the port cannot be taken.
    bool Answer();
    // Ends the dialogue at once: closes the channels, no thread is left.
    void Stop();

    bool Running() const { return running_ || connecting_; }
    bool Finished() const { return finished_; }
    // Every command sent (">NAME") and received ("<NAME"), in order.
    QStringList Transcript() const { return transcript_; }
    const TExchangeConfig &Config() const { return config_; }

signals:
    void Log(const QString &line);
    // Status panel 1 ("已接收 50%") and panel 3 (" 连接成功").
    void TransferText(const QString &text);
    void ConnectionText(const QString &text, bool connected);
    // Status panel 1 while a package is built ("正在压缩... 60%"). The build
    // holds the engine's thread, so the window paints it at once.
    void PackingText(const QString &text);
    // The dialogue is over; finished when it ended with a load of the partner's data.
    void Ended(bool finished);

private:
    enum class TMode { Idle, HeadCalls, HeadAnswers, BranchCalls, BranchAnswers };
    void Start(TMode mode);
    void Poll();
    // False for a command the dialogue does not take: it does not count as
    // the peer's next step.
    bool OnCommand(const QByteArray &command, const QString &reason);
    void OnProgress(int code, qint64 value, const QString &text);
    // The reason, when there is one, follows the command's "@" (ERROR@ only).
    void Send(const QByteArray &command, const QString &reason = QString());
    // Listens for the one file the step expects at path, of at most maxBytes
    // (0: as many as the library takes).
    bool ReceiveInto(const QString &path, int phase, qint64 maxBytes);
    bool ReceivedExpected();
    void RefuseFile(const QString &line);
    void StartPace();
    void KeepPace(qint64 moved);
    void CutOff();
    void CutOffTooLong();
    void CutOffSilent();
    void PeerGone(int state);
    // The dialogue is over without a load: an answering side answers again
    // when the partner caused the end, any other ends.
    void Over(bool partnerCaused);
    void AnswerAgain();
    void AwaitPartnerLoad();
    void AfterPartnerLoad();
    void TellLoadRefused(const TFileResult &load);
    bool Answering() const;
    // Carries out a command of the side's dialogue; false for any other.
    bool Act(const QByteArray &command);
    bool SendFile(const QString &path, const QString &host);
    bool BuildHeadPackage(const QString &code);
    bool BuildBranchPackage();
    TPackageProgress Packing();
    bool ReadReceivedCfg(const QString &path);
    TFileResult Load(const QString &code, bool unpack);
    // This side gives the dialogue up with the line (none when empty): it
    // sends ERROR@ and waits a moment for the echo. Fail when this side
    // failed, Refuse when the partner did what the dialogue does not take.
    void Fail(const QString &line);
    void Refuse(const QString &line);
    void End();
    void Line(const QString &text);
    // Why a peer at the address is refused; empty when it is the partner.
    QString AddressRefusal(const QString &address);
    QString IdentifyCaller(const QString &address);

    TExchangeConfig config_;
    TMode mode_ = TMode::Idle;
    bool running_ = false;
    bool connecting_ = false;
    bool finished_ = false;
    bool failing_ = false;
    // The partner caused this side to give the dialogue up.
    bool refused_ = false;
    // This side has loaded, and the partner loads after it.
    bool partnerLoading_ = false;
    // The peer is connected (a calling side from the start); whole_ runs
    // since then.
    bool connected_ = false;
    QElapsedTimer whole_;
    bool sending_ = false;
    int phase_ = 0;
    qint64 receiveSize_ = 0;
    qint64 sendSize_ = 0;
    // The file the current receive expects.
    QString receiveFolder_;
    QString receiveName_;
    qint64 receiveMax_ = 0;
    // A file is moving: bytes moved when the wait last restarted.
    bool moving_ = false;
    qint64 paceFrom_ = 0;
    // The commands this dialogue has taken.
    QSet<QByteArray> taken_;
    // The head office answering: the caller's identity file came and was
    // checked; until then identityWait_ runs from its answer to the
    // caller's first command, for identityWaitMs_ at most.
    bool identified_ = false;
    QElapsedTimer identityWait_;
    qint64 identityWaitMs_ = 0;
    QString peerAddress_;
    QString branchCode_;
    TSetupCfg received_;
    QTimer poll_;
    QElapsedTimer quiet_;
    QStringList transcript_;
    struct TConnect;
    std::shared_ptr<TConnect> connect_;
};
