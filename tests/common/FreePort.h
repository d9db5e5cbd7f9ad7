#pragma once
// Free TCP ports for the tests that listen: test processes run side by side,
// so a port must be one no other process is about to take.
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Takes the port when a socket can be bound to it on every address without
// address reuse (nothing is bound to it, listening or connected, and no
// connection of it lingers), and keeps it for the rest of the process: the
// socket stays bound, never listening, with address reuse set from then on.
// So a socket of the library (which binds with address reuse) still listens
// on the port, here or in a peer process, while the check of any other test
// process fails on it: a port one process chose is never another's choice,
// even while nothing of the first listens on it (a dialogue's file port
// between two files).
inline bool ReservePort(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const int on = 1;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    return true;
}

// A port that nothing uses right now, for the library to bind next. It is
// taken below the range the system hands out as connections' own ports: a
// port of that range (what a bind to port 0 gives) can be taken meanwhile by
// any outgoing connection on the machine, a database client's or another
// test's, and the library's bind then fails or another process's listener
// answers the test. Each process starts at a place of its own in the range;
// the port stays reserved to the process (see ReservePort).
inline int FreePort()
{
    int ephemeral = 32768;
    if (QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        range.open(QIODevice::ReadOnly))
        ephemeral = range.readLine().split('\t').value(0).trimmed().toInt();
    constexpr int kLowest = 10000;
    if (ephemeral - kLowest < 1000)
        ephemeral = 65536;
    const int span = ephemeral - kLowest;
    static int next = int((quint32(::getpid()) * 2654435761u) % quint32(span));
    for (int attempt = 0; attempt < span; ++attempt) {
        const int port = kLowest + next;
        next = (next + 1) % span;
        if (ReservePort(port))
            return port;
    }
    return 0;
}
