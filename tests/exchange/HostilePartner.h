#pragma once
// A branch that speaks the exchange's protocol on raw sockets and goes past
// what a dialogue allows: it calls the head office, proves who it is as a
// branch does, and then does what its script says (sends file after file,
// drips a file a byte at a time). It runs on a thread of its own while the
// engine under test runs on the test's thread.
#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class THostilePartner
{
public:
    // control and file: the head office's ports; token: the transport
    // library's hello token (SORVAK_HELLO_TOKEN).
    THostilePartner(int control, int file, const QByteArray &token) : control_(control), file_(file), token_(token) {}
    ~THostilePartner()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        Close(controlFd_);
    }

    void Start(std::function<void(THostilePartner &)> script)
    {
        thread_ = std::thread([this, script] { script(*this); });
    }
    void Stop() { stop_ = true; }
    // Calls as branch "02" and sends a package of 4 MiB dripping.
    void StartDrippingPackage()
    {
        Start([](THostilePartner &p) {
            if (p.CallAndIdentify("02") && p.Command("ZD_RECV") && p.Await("FD_SEND"))
                p.SendFile("SendDataFile.Vrx", QByteArray(4 * 1024 * 1024, 'x'), true);
        });
    }

    // Calls the head office and sends the identity file of the branch code.
    bool CallAndIdentify(const QByteArray &code)
    {
        controlFd_ = Connect(control_);
        return controlFd_ >= 0 && Command("ZD_RECVTEST") && Await("FD_SENDTEST") &&
               SendFile("qmr.txt", '@' + code + "@\n") && Await("ZD_RECVTESTOK");
    }
    // Calls the head office and sends the bytes as they are (none: it only
    // connects).
    bool CallWith(const QByteArray &bytes)
    {
        controlFd_ = Connect(control_);
        return controlFd_ >= 0 && (bytes.isEmpty() || Write(controlFd_, bytes));
    }
    // Ends the control connection.
    void HangUp()
    {
        Close(controlFd_);
        controlFd_ = -1;
    }
    bool Command(const QByteArray &name) { return Say(name + '@'); }
    // Sends the bytes on the control connection as they are, a piece of a
    // frame or more.
    bool SendRaw(const QByteArray &bytes) { return Write(controlFd_, bytes); }
    bool Stopped() const { return stop_; }
    // Sends the text in one frame, as it is.
    bool Say(const QByteArray &text)
    {
        QByteArray frame = text;
        frame.resize(256, '\0');
        return Write(controlFd_, frame);
    }
    // Waits for the command; false on any other, or when none came in time.
    bool Await(const QByteArray &name, int ms = 30000)
    {
        return Next(ms).startsWith(name + '@');
    }
    // The text of the next frame, up to its first zero byte; empty when none
    // came in time.
    QByteArray Next(int ms = 30000)
    {
        const QByteArray frame = Read(controlFd_, 256, ms);
        return frame.size() == 256 ? QByteArray(frame.constData()) : QByteArray();
    }
    // Sends a file over the file channel as the library's sender does;
    // dripping, a few bytes (SetDrip) every 50 ms until the head office
    // closes the connection or the partner is stopped.
    bool SendFile(const QByteArray &name, const QByteArray &bytes, bool drip = false)
    {
        const int fd = Connect(file_);
        QByteArray hello = "CS@0@";
        hello.resize(50, ' ');
        bool ok = fd >= 0 && Write(fd, hello + token_) && Read(fd, 8).contains("SC@1@!1!") &&
                  Write(fd, "CS@2@#" + name + "#%" + QByteArray::number(bytes.size()) + '%') &&
                  Read(fd, 5) == "SC@3@";
        if (ok && drip) {
            dripping_ = true;
            for (qsizetype i = 0; ok && i < bytes.size() && !stop_; i += dripBytes_) {
                ok = Write(fd, bytes.mid(i, dripBytes_));
                QThread::msleep(50);
            }
        } else if (ok) {
            ok = Write(fd, bytes);
        }
        ok = ok && Read(fd, 5) == "SC@4@";
        Close(fd);
        return ok;
    }
    // Announces a file of the size over the file channel and sends none of
    // it; true when the head office closed the connection without taking it.
    bool AnnounceOnly(const QByteArray &name, qint64 size)
    {
        const int fd = Connect(file_);
        QByteArray hello = "CS@0@";
        hello.resize(50, ' ');
        const bool ok = fd >= 0 && Write(fd, hello + token_) && Read(fd, 8).contains("SC@1@!1!") &&
                        Write(fd, "CS@2@#" + name + "#%" + QByteArray::number(size) + '%');
        const QByteArray rest = ok ? Read(fd, 1024, 10000) : QByteArray();
        Close(fd);
        return ok && !rest.contains("SC@4@");
    }
    // Announces a file of the size and sends push bytes of it right after,
    // without waiting to be told to; true when the head office told it to
    // go on ("SC@3@"). (The announce goes alone: a receiver drops a peer
    // whose announce runs on into data.)
    bool AnnounceAndPush(const QByteArray &name, qint64 size, int push)
    {
        const int fd = Connect(file_);
        QByteArray hello = "CS@0@";
        hello.resize(50, ' ');
        const bool ok = fd >= 0 && Write(fd, hello + token_) && Read(fd, 8).contains("SC@1@!1!") &&
                        Write(fd, "CS@2@#" + name + "#%" + QByteArray::number(size) + '%');
        if (ok) {
            QThread::msleep(200);
            Write(fd, QByteArray(push, 'x'));
        }
        const QByteArray reply = ok ? Read(fd, 5, 5000) : QByteArray();
        Close(fd);
        return reply.contains("SC@3@");
    }
    // The control connection comes from this local address (127.0.0.1
    // unless set).
    void SetSource(const QByteArray &address) { source_ = address; }
    bool Dripping() const { return dripping_; }
    void SetDrip(int bytes) { dripBytes_ = bytes; }

private:
    static void Close(int fd)
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Connects to 127.0.0.1, retrying while nobody listens yet; the control
    // connection from the source address when one is set.
    int Connect(int port)
    {
        QElapsedTimer timer;
        timer.start();
        while (!stop_ && timer.elapsed() < 10000) {
            // Not inherited by a peer process started meanwhile: hanging up
            // must end the connection.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (port == control_ && !source_.isEmpty()) {
                sockaddr_in from{};
                from.sin_family = AF_INET;
                ::inet_pton(AF_INET, source_.constData(), &from.sin_addr);
                ::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from);
            }
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0)
                return fd;
            ::close(fd);
            QThread::msleep(10);
        }
        return -1;
    }
    static bool Write(int fd, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    // Exactly n bytes, or fewer when the connection ended or ms passed.
    QByteArray Read(int fd, int n, int ms = 30000)
    {
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.size() < n && !stop_ && timer.elapsed() < ms) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, std::min<qsizetype>(n - out.size(), sizeof buffer), 0);
            if (got <= 0)
                break;
            out.append(buffer, got);
        }
        return out;
    }

    const int control_, file_;
    const QByteArray token_;
    QByteArray source_;
    int controlFd_ = -1;
    std::atomic<bool> stop_{false}, dripping_{false};
    std::atomic<int> dripBytes_{64};
    std::thread thread_;
};

} // namespace
