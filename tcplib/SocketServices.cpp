/*
 * Wraps the POSIX socket calls, detached threads and module state that both channels build on. A
 * connection starts as a bare descriptor that is bound or connected; Accept returns its own
 * already held by a TSocket, whose destructor closes it. Stopping goes through shared references:
 * a slot is emptied at once, while a thread with its own reference keeps the worker or socket
 * alive until it is done. Reads take only what is pending, whereas sends block until everything is
 * handed over.
 */
#include "SocketServices.h"

#include "Messages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sorvak {

TSocket::~TSocket()
{
    ::close(fd_);
}

bool TSocket::Shutdown()
{
    // ENOTCONN counts as success because a listening or never connected socket has no peer to shut
    // down.
    return ::shutdown(fd_, SHUT_RDWR) == 0 || errno == ENOTCONN;
}

void TWorker::Start(const std::shared_ptr<TWorker> &worker)
{
    // The lambda's copy of the pointer keeps the worker alive after its slot is reset. An
    // exception leaving a detached thread would end the process, so it is swallowed, and ended_ is
    // still set for whoever sits in WaitEnded.
    std::thread([worker] {
        try {
            worker->Run();
        } catch (...) {
        }
        worker->ended_ = true;
        worker->ended_.notify_all();
    }).detach();
}

void TWorker::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TModuleState &Module()
{
    // Never destroyed: detached threads may still use it while the process
    // ends.
    static TModuleState *state = new TModuleState;
    return *state;
}

void StopWorker(TWorkerRef &slot)
{
    if (slot)
        slot->RequestStop();
    slot.reset();
}

bool CloseSocket(TSocketRef &slot)
{
    // An empty slot counts as closed. The slot is emptied even when the shutdown fails.
    bool ok = true;
    if (slot)
        ok = slot->Shutdown();
    slot.reset();
    return ok;
}

namespace {
std::atomic<int> g_serviceStarts{0};
} // namespace

bool StartSocketsService()
{
    ++g_serviceStarts;
    return true;
}

bool CleanupSocketsService()
{
    int starts = g_serviceStarts.load();
    while (starts > 0) {
        // A failed exchange reloads starts, so the count cannot drop below zero: with one start
        // and two concurrent calls, one gets true and the other sees 0 and returns false.
        if (g_serviceStarts.compare_exchange_weak(starts, starts - 1))
            return true;
    }
    return false;
}

int NewTcpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return fd;
}

bool BindAnyAddress(int fd, int32_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 70000, for example, wraps to 4464.
    address.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

bool ResolveHost(const char *host, int32_t port, sockaddr_in &address)
{
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    if (!host || !*host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
        return true;
    }
    return ::inet_pton(AF_INET, host, &address.sin_addr) == 1;
}

bool Connect(int fd, const sockaddr_in &address)
{
    // A host that never answers would hold the caller until the system gives
    // up, minutes later: the attempt is bounded by the hello's wait.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // Writable only means the attempt is over; SO_ERROR tells whether it succeeded. A timeout
        // makes poll return 0 and counts as failure. The old flags are then put back, so later
        // sends block again.
        rc = ::poll(&p, 1, HelloWaitMs()) == 1 &&
                     ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0
                 ? 0
                 : -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    return rc == 0;
}

TSocketRef Accept(const TSocket &listening, std::string *peerAddress)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int fd =
        ::accept4(listening.Fd(), reinterpret_cast<sockaddr *>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (peerAddress) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        *peerAddress = text;
    }
    return std::make_shared<TSocket>(fd);
}

bool WaitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    // An error or hang-up also counts as readable; the read that follows tells them apart.
    return ::poll(&p, 1, ms) > 0;
}

bool ReadPending(int fd, std::string &bytes, std::size_t limit)
{
    char buffer[16384];
    while (bytes.size() < limit) {
        // With a limit of 20000 and bytes empty, the first pass asks for 16384 and, if filled, the
        // next for 3616.
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t n = ::recv(fd, buffer, want, MSG_DONTWAIT);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed its end. Bytes appended before that stay in the string, so a
        // false result can still come with data.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

bool SendAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE, which
        // would by default end the host program.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void Notify(TMessageWindow *window, uintptr_t code, intptr_t value)
{
    if (window && window->send)
        window->send(window->context, WM_TCPPROGRESS, code, value);
}

} // namespace sorvak

bool Cleanup()
{
    return sorvak::CleanupSocketsService();
}
