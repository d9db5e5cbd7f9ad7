#pragma once
// The exchange over a modem line: the head office's package goes down when
// the line connects, the branch's comes back, and each side loads what it
// received when the last file is through and the line is hung up. Driven by
// the modem line's events on the thread that owns the database connection.
#include "fun_ExchangeDialogue.h"

#include <QObject>
#include <QTimer>
#include <memory>

class TModemLine;

class TModemDialogue : public QObject
{
    Q_OBJECT
public:
    // config.partnerName is not needed; telephone is the partner's (or the
    // head office's) number, device the modem's serial device.
    TModemDialogue(const TExchangeConfig &config, const QString &device, const QString &telephone,
                   QObject *parent = nullptr);
    ~TModemDialogue() override;

    void Call();
    bool Answer();
    void Stop();
    bool Running() const { return running_; }
    bool Finished() const { return finished_; }

signals:
    void Log(const QString &line);
    void TransferText(const QString &text);
    void ConnectionText(const QString &text, bool connected);
    // As TExchangeDialogue's.
    void PackingText(const QString &text);
    void Ended(bool finished);

private:
    void Begin(bool answering);
    void OnConnected();
    void OnReceived(const QString &name);
    void OnSent();
    void OnDropped();
    void Send(const QString &path);
    void HangUp(const QString &line);
    void End();
    bool Load(const QString &code, bool unpack);
    bool ReadCfg(const QString &path);
    // As TExchangeDialogue's: one line, whatever of the partner's it holds.
    void Line(const QString &text) { emit Log(PrintableLine(text)); }
    void WaitForPartner();
    TPackageProgress Packing()
    {
        return [this](const QString &step, int percent) { emit PackingText(PackageProgressText(step, percent)); };
    }

    TExchangeConfig config_;
    QString telephone_;
    std::unique_ptr<TModemLine> line_;
    bool answering_ = false;
    bool running_ = false;
    bool finished_ = false;
    bool packageSent_ = false;
    bool transferLogged_ = false;
    int step_ = 1;
    QString branchCode_;
    TSetupCfg received_;
    // The partner's next transfer, while the line is connected and idle, is
    // waited for config.waitMs; a transfer is bounded by the line itself, and
    // the whole connection by config.dialogueMs, so a partner that trickles a
    // large file cannot hold the line for days.
    QTimer quiet_;
    QTimer whole_;
};
