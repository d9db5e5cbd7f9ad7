#pragma once
// Two modems on one telephone line, simulated over two pseudo-terminal pairs:
// each side's program opens the slave as its serial device; the simulator
// holds the masters, answers AT commands, rings the other side on a dial,
// joins the two lines on its answer and carries the bytes between them until
// one side escapes ("+++" between a second of silence) and hangs up, when the
// other gets NO CARRIER.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

class TSimulatedModems
{
public:
    TSimulatedModems()
    {
        for (TSide &s : sides_) {
            int slave = -1;
            char name[256] = {};
            if (::openpty(&s.master, &slave, name, nullptr, nullptr) != 0)
                return;
            termios t;
            ::tcgetattr(slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
            // Held open, so the line stays up while a program hands it from
            // the serial port to sz or rz.
            s.slave = slave;
            s.device = QString::fromLatin1(name);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~TSimulatedModems()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (TSide &s : sides_) {
            ::close(s.master);
            ::close(s.slave);
        }
    }
    QString Device(int side) const { return sides_[side].device; }
    bool Ok() const { return !sides_[0].device.isEmpty() && !sides_[1].device.isEmpty(); }

private:
    using TClock = std::chrono::steady_clock;
    enum class TMode { Command, Ringing, Data };
    struct TSide
    {
        int master = -1, slave = -1;
        QString device;
        TMode mode = TMode::Command;
        QByteArray line;
        QByteArray held; // a "+++" waiting for the silence after it
        TClock::time_point lastByte = TClock::now();
        TClock::time_point heldAt;
        bool dialing = false;
    };

    void Write(TSide &s, const QByteArray &bytes) { (void)!::write(s.master, bytes.constData(), bytes.size()); }
    void Reply(TSide &s, const char *text) { Write(s, QByteArray("\r\n") + text + "\r\n"); }

    void Command(int i, const QByteArray &command)
    {
        TSide &s = sides_[i];
        TSide &o = sides_[1 - i];
        const QByteArray c = command.trimmed().toUpper();
        if (c.startsWith("ATD")) {
            if (o.mode != TMode::Command)
                return Reply(s, "BUSY");
            s.dialing = true;
            o.mode = TMode::Ringing;
            Reply(o, "RING");
            return;
        }
        if (c == "ATA" && s.mode == TMode::Ringing && o.dialing) {
            o.dialing = false;
            s.mode = o.mode = TMode::Data;
            Reply(s, "CONNECT 57600");
            Reply(o, "CONNECT 57600");
            return;
        }
        if (c.startsWith("ATH")) {
            s.mode = TMode::Command;
            if (o.mode == TMode::Data) {
                o.mode = TMode::Command;
                Reply(o, "NO CARRIER");
            }
        }
        if (c.startsWith("AT"))
            Reply(s, "OK");
    }

    void Read(int i)
    {
        TSide &s = sides_[i];
        TSide &o = sides_[1 - i];
        char buffer[65536];
        const ssize_t n = ::read(s.master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const auto now = TClock::now();
        const bool quietBefore = now - s.lastByte > std::chrono::milliseconds(900);
        s.lastByte = now;
        QByteArray bytes(buffer, static_cast<int>(n));
        if (s.mode == TMode::Data) {
            if (!s.held.isEmpty()) {
                Write(o, s.held);
                s.held.clear();
            }
            if (bytes == "+++" && quietBefore) {
                s.held = bytes;
                s.heldAt = now;
                return;
            }
            Write(o, bytes);
            return;
        }
        for (char c : bytes) {
            if (c == '\r' || c == '\n') {
                if (!s.line.isEmpty())
                    Command(i, s.line);
                s.line.clear();
            } else if (s.line.size() < 256) {
                s.line += c;
            }
        }
    }

    void Run()
    {
        while (!stop_) {
            pollfd p[2] = {{sides_[0].master, POLLIN, 0}, {sides_[1].master, POLLIN, 0}};
            ::poll(p, 2, 50);
            for (int i = 0; i < 2; ++i)
                if (p[i].revents & POLLIN)
                    Read(i);
            // A "+++" followed by a second of silence escapes to commands.
            for (TSide &s : sides_)
                if (!s.held.isEmpty() && TClock::now() - s.heldAt > std::chrono::milliseconds(900)) {
                    s.held.clear();
                    s.mode = TMode::Command;
                    Reply(s, "OK");
                }
        }
    }

    TSide sides_[2];
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
