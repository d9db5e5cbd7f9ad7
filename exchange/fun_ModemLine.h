#pragma once
// A modem on a serial line: Hayes AT commands to reset, dial, answer on a
// ring and hang up, and files carried over ZMODEM by the lrzsz programs
// (sz, rz) run on the line while it is connected. While the line is
// connected and idle, a ZMODEM start from the other end starts rz, so a sent
// file arrives without being asked for. GUI-free.
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QSerialPort>
#include <QTimer>
#include <memory>

class TModemLine : public QObject
{
    Q_OBJECT
public:
    // device: the serial device; receiveFolder: where received files land.
    TModemLine(const QString &device, const QString &receiveFolder, QObject *parent = nullptr);
    ~TModemLine() override;

    // Resets the modem; false when the device cannot be opened.
    bool Open();
    void Dial(const QString &telephone);
    void Answer();
    void SendFile(const QString &path);
    void Disconnect();
    bool IsConnected() const;
    // Connected, and no transfer runs.
    bool IsIdle() const { return state_ == TState::Connected; }
    // Files of a folder with what tells a rewritten one apart.
    using TSnapshot = QMap<QString, QString>;

signals:
    void Status(const QString &text);
    void Connected();
    void Transfer();
    void FileReceived(const QString &name);
    void FileSent();
    void SendFailed(const QString &text);
    void Disconnected();

private:
    enum class TState { Closed, Command, Dialing, Waiting, Connected, Sending, Receiving, HangingUp };
    bool OpenPort();
    void ClosePort();
    void OnReadyRead();
    void OnLine(const QString &line);
    void Command(const QByteArray &command);
    void RunTransfer(const QString &program, const QStringList &args, TState state);
    void OnTransferEnded(int exitCode, QProcess::ExitStatus status);
    void Dropped();

    QString device_;
    QString receiveFolder_;
    QSerialPort port_;
    TState state_ = TState::Closed;
    QByteArray buffer_;
    std::unique_ptr<QProcess> transfer_;
    TSnapshot before_;
    bool finSeen_ = false;
    QTimer timeout_;
};
