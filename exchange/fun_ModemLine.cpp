#include "fun_ModemLine.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {
TModemLine::TSnapshot Snapshot(const QString &folder)
{
    TModemLine::TSnapshot files;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        files.insert(f.fileName(), f.lastModified().toString(Qt::ISODateWithMs) + u' ' +
                                       QString::number(f.size()) + u' ' +
                                       QString::number(f.metadataChangeTime().toMSecsSinceEpoch()));
    return files;
}

// How long a dial or a transfer may take before the line is given up.
constexpr int kDialWaitMs = 60000;
constexpr int kTransferWaitMs = 30 * 60000;
// A ZMODEM sender's first header (ZRQINIT, hex); the end of a session (ZFIN)
// differs from it only in its type.
const QByteArray kZmodemStart = QByteArray("**\x18" "B00", 6);
// A line of modem text longer than this is not one: the buffer is dropped.
constexpr int kMaxLine = 4096;

} // namespace

TModemLine::TModemLine(const QString &device, const QString &receiveFolder, QObject *parent)
    : QObject(parent), device_(device), receiveFolder_(receiveFolder)
{
    connect(&port_, &QSerialPort::readyRead, this, &TModemLine::OnReadyRead);
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (transfer_)
            transfer_->kill();
        else if (state_ == TState::Dialing) {
            emit Status(QStringLiteral("拨号失败"));
            Disconnect();
        }
    });
}

TModemLine::~TModemLine()
{
    if (transfer_) {
        transfer_->disconnect(this);
        transfer_->kill();
        transfer_->waitForFinished(3000);
    }
    ClosePort();
}

bool TModemLine::OpenPort()
{
    port_.setPortName(device_);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    port_.setBaudRate(QSerialPort::Baud57600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void TModemLine::ClosePort()
{
    if (port_.isOpen())
        port_.close();
}

bool TModemLine::Open()
{
    if (!port_.isOpen() && !OpenPort())
        return false;
    state_ = TState::Command;
    Command("ATZ");
    return true;
}

bool TModemLine::IsConnected() const
{
    return state_ == TState::Connected || state_ == TState::Sending || state_ == TState::Receiving;
}

void TModemLine::Command(const QByteArray &command)
{
    port_.write(command + '\r');
    port_.flush();
}

void TModemLine::Dial(const QString &telephone)
{
    if (!port_.isOpen() && !Open())
        return;
    // Digits and the dial modifiers only: nothing else reaches the modem.
    QByteArray number;
    for (QChar c : telephone)
        if (c.isDigit() || c == u',' || c == u'*' || c == u'#' || c == u'W')
            number += char(c.unicode());
    state_ = TState::Dialing;
    emit Status(QStringLiteral("正在拨号 ") + QString::fromLatin1(number));
    Command("ATDT" + number);
    timeout_.start(kDialWaitMs);
}

void TModemLine::Answer()
{
    if (!port_.isOpen() && !Open())
        return;
    state_ = TState::Waiting;
    emit Status(QStringLiteral("等待来电"));
}

void TModemLine::SendFile(const QString &path)
{
    if (state_ != TState::Connected) {
        emit SendFailed(QStringLiteral("线路没有连接"));
        return;
    }
    RunTransfer(QStringLiteral("sz"), {QStringLiteral("-q"), QStringLiteral("-b"), path}, TState::Sending);
}

void TModemLine::RunTransfer(const QString &program, const QStringList &args, TState state)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        emit SendFailed(program + QStringLiteral(" 没有安装"));
        return;
    }
    // The program takes the line over for the transfer.
    ClosePort();
    state_ = state;
    before_ = Snapshot(receiveFolder_);
    transfer_ = std::make_unique<QProcess>();
    transfer_->setProgram(exe);
    transfer_->setArguments(args);
    transfer_->setWorkingDirectory(receiveFolder_);
    transfer_->setStandardInputFile(device_);
    transfer_->setStandardOutputFile(device_, QIODevice::Append);
    finSeen_ = false;
    if (state == TState::Receiving) {
        // rz says on its error channel when the sender has finished (ZFIN):
        // the file is whole by then. A sender whose last "OO" went astray
        // would keep rz waiting half a minute for it; it is not waited for.
        connect(transfer_.get(), &QProcess::readyReadStandardError, this, [this] {
            if (!transfer_)
                return;
            const QByteArray text = transfer_->readAllStandardError();
            if (!finSeen_ && text.contains("ackbibi")) {
                finSeen_ = true;
                QPointer<QProcess> p = transfer_.get();
                QTimer::singleShot(1000, this, [p] {
                    if (p && p->state() != QProcess::NotRunning)
                        p->terminate();
                });
            }
        });
    } else {
        transfer_->setStandardErrorFile(QProcess::nullDevice());
    }
    connect(transfer_.get(), &QProcess::finished, this, &TModemLine::OnTransferEnded);
    emit Transfer();
    transfer_->start();
    timeout_.start(kTransferWaitMs);
}

void TModemLine::OnTransferEnded(int exitCode, QProcess::ExitStatus status)
{
    timeout_.stop();
    const TState was = state_;
    transfer_.release()->deleteLater();
    state_ = TState::Connected;
    // What the line carried for the transfer is not for the modem.
    buffer_.clear();
    if (!OpenPort()) {
        Dropped();
        return;
    }
    const bool ok = (status == QProcess::NormalExit && exitCode == 0) || (was == TState::Receiving && finSeen_);
    if (was == TState::Sending) {
        if (ok)
            emit FileSent();
        else
            emit SendFailed(QStringLiteral("文件发送失败"));
        return;
    }
    // The file rz wrote: a new one, or one it replaced.
    QString name;
    const TSnapshot after = Snapshot(receiveFolder_);
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before_.contains(it.key()) || before_.value(it.key()) != it.value())
            name = it.key();
    if (ok && !name.isEmpty())
        emit FileReceived(name);
    else
        emit Status(QStringLiteral("文件接收失败"));
}

void TModemLine::Disconnect()
{
    timeout_.stop();
    if (transfer_) {
        transfer_->disconnect(this);
        transfer_->kill();
        transfer_->waitForFinished(3000);
        transfer_.reset();
        OpenPort();
    }
    if (!port_.isOpen()) {
        state_ = TState::Closed;
        return;
    }
    const bool online = IsConnected();
    state_ = TState::HangingUp;
    if (online) {
        // The escape wants a second of silence on either side.
        QThread::msleep(1100);
        port_.write("+++");
        port_.flush();
        QThread::msleep(1100);
    }
    Command("ATH");
    port_.waitForBytesWritten(1000);
    ClosePort();
    state_ = TState::Closed;
}

void TModemLine::Dropped()
{
    ClosePort();
    state_ = TState::Closed;
    emit Disconnected();
}

void TModemLine::OnReadyRead()
{
    buffer_ += port_.readAll();
    if (state_ != TState::Connected) {
        for (;;) {
            const int end = buffer_.indexOf('\n');
            if (end < 0)
                break;
            const QString line = QString::fromLatin1(buffer_.left(end)).trimmed();
            buffer_.remove(0, end + 1);
            if (!line.isEmpty())
                OnLine(line);
            if (state_ == TState::Connected || state_ == TState::Closed)
                break;
        }
        if (state_ != TState::Connected) {
            if (buffer_.size() > kMaxLine)
                buffer_.clear();
            return;
        }
        // What came after CONNECT in the same read is the line's first data:
        // a sender that started at once is taken now, not at its next retry.
    }
    if (buffer_.contains(kZmodemStart)) {
        buffer_.clear();
        // Restricted: the sender's file names never leave the folder.
        RunTransfer(QStringLiteral("rz"), {QStringLiteral("-vvv"), QStringLiteral("-y"), QStringLiteral("-b"), QStringLiteral("-R")},
                    TState::Receiving);
        return;
    }
    if (buffer_.contains("NO CARRIER")) {
        buffer_.clear();
        Dropped();
        return;
    }
    if (buffer_.size() > kMaxLine)
        buffer_ = buffer_.right(16);
}

void TModemLine::OnLine(const QString &line)
{
    emit Status(line);
    if (line.startsWith(QLatin1String("RING")) && state_ == TState::Waiting) {
        Command("ATA");
        return;
    }
    if (line.startsWith(QLatin1String("CONNECT")) && (state_ == TState::Dialing || state_ == TState::Waiting)) {
        timeout_.stop();
        state_ = TState::Connected;
        emit Connected();
        return;
    }
    if ((line == QLatin1String("NO CARRIER") || line == QLatin1String("BUSY") ||
         line == QLatin1String("NO DIALTONE") || line == QLatin1String("NO ANSWER")) &&
        (state_ == TState::Dialing || state_ == TState::Connected)) {
        timeout_.stop();
        Dropped();
    }
}
