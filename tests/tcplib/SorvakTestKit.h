#pragma once
// What the transport library's tests share: a window that records the
// progress messages it is sent, and raw sockets to play the other end.
#include "FreePort.h"
#include "Sorvak.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SorvakTestKit {

// Records every WM_TCPPROGRESS as "code value" (codes 3, 4, 7, 8 and 9 carry
// a text, the others a number).
class TProgressLog
{
public:
    TProgressLog() { window_ = {&TProgressLog::Send, this}; }
    TProgressLog(const TProgressLog &) = delete;
    TProgressLog &operator=(const TProgressLog &) = delete;
    TMessageWindow *Window() { return &window_; }

    QStringList Reports() const
    {
        std::lock_guard guard(lock_);
        return reports_;
    }
    // The reports with every run of code 2 reports cut to its last one.
    QStringList Squeezed() const
    {
        QStringList out;
        for (const QString &r : Reports()) {
            if (r.startsWith("2 ") && !out.isEmpty() && out.last().startsWith("2 "))
                out.last() = r;
            else
                out.append(r);
        }
        return out;
    }
    bool Has(int code) const
    {
        const QString prefix = QString::number(code) + ' ';
        for (const QString &r : Reports())
            if (r.startsWith(prefix))
                return true;
        return false;
    }
    // Waits until a report of the code arrived; false after ms.
    bool WaitFor(int code, int ms = 10000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!Has(code)) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    void Clear()
    {
        std::lock_guard guard(lock_);
        reports_.clear();
    }

private:
    static void Send(void *context, uint32_t message, uintptr_t code, intptr_t value)
    {
        auto *self = static_cast<TProgressLog *>(context);
        QString text = QString::number(code) + ' ';
        if (message != WM_TCPPROGRESS)
            text = QStringLiteral("message %1").arg(message);
        else if (code == 3 || code == 4 || code == 7 || code == 8 || code == 9)
            text += QString::fromUtf8(reinterpret_cast<const char *>(value));
        else
            text += QString::number(value);
        std::lock_guard guard(self->lock_);
        self->reports_.append(text);
    }

    TMessageWindow window_;
    mutable std::mutex lock_;
    QStringList reports_;
};

inline sockaddr_in Address(const char *host, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host, &a.sin_addr);
    return a;
}

// One raw TCP connection (or listening socket), closed with the object.
class TRawSocket
{
public:
    TRawSocket() = default;
    explicit TRawSocket(int fd) : fd_(fd) {}
    ~TRawSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TRawSocket(TRawSocket &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    TRawSocket &operator=(TRawSocket &&o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int Fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    static TRawSocket Listen(const char *host, int port)
    {
        TRawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
        const int on = 1;
        ::setsockopt(s.fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in a = Address(host, port);
        if (::bind(s.fd_, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(s.fd_, 5) != 0)
            return TRawSocket();
        return s;
    }
    static TRawSocket Connect(const char *host, int port)
    {
        TRawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
        const sockaddr_in a = Address(host, port);
        if (::connect(s.fd_, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0)
            return TRawSocket();
        return s;
    }
    // Connects, retrying while the other end is not listening yet.
    static TRawSocket ConnectWhenListening(const char *host, int port, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            TRawSocket s = Connect(host, port);
            if (s.IsOpen() || timer.elapsed() > ms)
                return s;
            QThread::msleep(10);
        }
    }
    TRawSocket Accept(int ms = 5000) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return TRawSocket();
        return TRawSocket(::accept(fd_, nullptr, nullptr));
    }

    bool Write(const QByteArray &bytes) const
    {
        return ::send(fd_, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    // Exactly n bytes, or fewer when the connection ended or ms passed.
    QByteArray Read(int n, int ms = 5000) const
    {
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.size() < n) {
            const int left = ms - static_cast<int>(timer.elapsed());
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                break;
            char buffer[65536];
            const ssize_t got = ::recv(fd_, buffer, std::min<int>(n - out.size(), sizeof buffer), 0);
            if (got <= 0)
                break;
            out.append(buffer, static_cast<int>(got));
        }
        return out;
    }
    // What arrives within ms (all of it, until the quiet or the end).
    QByteArray ReadFor(int ms) const { return Read(1 << 30, ms); }
    // What arrives until the peer closes the connection; closed tells
    // whether it did within ms.
    QByteArray ReadToEnd(bool *closed, int ms = 5000) const
    {
        QByteArray out;
        *closed = false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) {
                out.append(buffer, static_cast<int>(got));
                continue;
            }
            if (got == 0 || errno != EINTR) {
                *closed = true;
                break;
            }
        }
        return out;
    }

private:
    int fd_ = -1;
};

// The hello a sender with the token says first.
inline QByteArray Hello(const QByteArray &token)
{
    return QByteArray("CS@0@").leftJustified(50, ' ') + token;
}

inline QByteArray Bytes(int size, int seed = 7)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 31 + seed) % 251);
    return out;
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The expected sender reports for a file of the size: 5, one 6 per piece, 7.
inline QStringList SenderReports(int size)
{
    QStringList out{QStringLiteral("5 %1").arg(size)};
    for (int sent = 1024; sent < size + 1024; sent += 1024)
        out << QStringLiteral("6 %1").arg(std::min(sent, size));
    out << QStringLiteral("7 文件发送成功");
    return out;
}

// Sets an environment variable for the life of the object.
class TEnvironment
{
public:
    TEnvironment(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~TEnvironment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

} // namespace SorvakTestKit
