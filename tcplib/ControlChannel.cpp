// The control channel: short texts in frames of 256 bytes between two
// workstations. One side listens (its peer is accepted by a thread), the other
// connects; both send with SendX and poll with RecvX.
#include "Messages.h"
#include "SocketServices.h"

#include <algorithm>
#include <arpa/inet.h>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>

namespace sorvak {
namespace {

constexpr std::size_t kFrameSize = 256;
// A peer speaks one frame and waits for the answer; one that has this many
// frames unread is flooding the channel and is dropped.
constexpr std::size_t kMaxPendingFrames = 16;

// A caller that waits is held here rather than in the listening socket's
// backlog, so its first-frame wait runs from its own connection: callers that
// stay silent one behind the other are all overdue within one wait, and the
// caller behind them is taken then. A few wait at most; more stay in the
// backlog until one of them is taken.
constexpr std::size_t kMaxWaitingCallers = 16;

void TakeWaitingCaller(TModuleState &m);

// Accepts every caller on the control listening socket as it connects and
// queues it; side 0 takes them in order. The listening socket stays open
// until CloseSX or the next ListenX on another port.
class TListenThreadX : public TWorker
{
public:
    explicit TListenThreadX(TSocketRef listening) : listening_(std::move(listening)) {}

protected:
    void Run() override
    {
        TModuleState &m = Module();
        while (!StopRequested()) {
            bool full = false;
            {
                std::lock_guard guard(m.lock);
                full = m.controlWaiting.size() >= kMaxWaitingCallers;
            }
            if (full || !WaitReadable(listening_->Fd(), 10)) {
                if (full)
                    Pause(10);
                continue;
            }
            std::string address;
            TSocketRef socket = Accept(*listening_, &address);
            if (!socket) {
                Pause(10);
                continue;
            }
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(FirstFrameMs());
            std::lock_guard guard(m.lock);
            if (StopRequested())
                return;
            m.controlWaiting.push_back({socket, address, due});
            TakeWaitingCaller(m);
        }
    }

private:
    TSocketRef listening_;
};

// Side 0 takes the caller that waited longest once ListenX asked for one.
void TakeWaitingCaller(TModuleState &m)
{
    if (!m.controlTakesCaller || m.controlSide[kAcceptedSide] || m.controlWaiting.empty())
        return;
    TModuleState::TWaitingCaller caller = std::move(m.controlWaiting.front());
    m.controlWaiting.pop_front();
    m.controlTakesCaller = false;
    m.controlSide[kAcceptedSide] = caller.socket;
    Release(m.controlPending[kAcceptedSide]);
    m.controlGone[kAcceptedSide] = SORVAK_PEER_NONE;
    m.controlAddress[kAcceptedSide] = caller.address;
    m.firstFrameDue = caller.firstFrameDue;
    m.callerAnswered = false;
    m.callerFramesRead = 0;
    m.callerFramesByDue.reset();
}

void CloseWaitingCallers(TModuleState &m)
{
    for (TModuleState::TWaitingCaller &caller : m.controlWaiting)
        CloseSocket(caller.socket);
    m.controlWaiting.clear();
}

bool CloseSide(TModuleState &m, TControlSide side)
{
    Release(m.controlPending[side]);
    m.controlAddress[side].clear();
    m.controlGone[side] = SORVAK_PEER_NONE;
    return CloseSocket(m.controlSide[side]);
}

// The side's peer went: its socket is closed, and why it went is kept for
// StateX. What it sent is dropped, unless it ended the connection: then its
// whole frames are still handed over.
void Lose(TModuleState &m, TControlSide side, int why)
{
    std::string &pending = m.controlPending[side];
    if (why == SORVAK_PEER_ENDED)
        pending.resize(pending.size() - pending.size() % kFrameSize);
    else
        Release(pending);
    CloseSocket(m.controlSide[side]);
    m.controlGone[side] = why;
}

// Whether the control listening socket is bound to the port and its accept
// thread still runs.
bool ListeningOn(const TModuleState &m, int32_t port)
{
    if (!m.controlListening || !m.acceptThread || m.acceptThread->Ended())
        return false;
    sockaddr_in address{};
    socklen_t size = sizeof address;
    return ::getsockname(m.controlListening->Fd(), reinterpret_cast<sockaddr *>(&address), &size) == 0 &&
           address.sin_family == AF_INET && ntohs(address.sin_port) == static_cast<uint16_t>(port);
}

// Starts a thread that accepts the next peer on the listening socket; false
// (and nothing listening) when no thread could be started.
bool StartAccepting(TModuleState &m, TSocketRef listening)
{
    StopWorker(m.acceptThread);
    auto accept = std::make_shared<TListenThreadX>(listening);
    m.controlListening = std::move(listening);
    m.acceptThread = accept;
    try {
        TWorker::Start(accept);
    } catch (...) {
        StopWorker(m.acceptThread);
        CloseSocket(m.controlListening);
        return false;
    }
    return true;
}

// A caller that connects and stays silent, or whose frames hold nothing the
// program answers, would hold the answering side forever: once its first
// frame is overdue it is closed, and StateX tells the program so, which
// listens again for the next caller. A frame that had come by then (or by
// the time side 0 took the caller) is still handed over, for the program to
// answer. Once the program answered, its own waits bound the dialogue.
void DropSilentPeer(TModuleState &m)
{
    if (!m.controlSide[kAcceptedSide] || m.callerAnswered)
        return;
    if (std::chrono::steady_clock::now() < m.firstFrameDue)
        return;
    const std::size_t pendingFrames = m.controlPending[kAcceptedSide].size() / kFrameSize;
    if (!m.callerFramesByDue)
        m.callerFramesByDue = m.callerFramesRead + pendingFrames;
    if (m.callerFramesRead < *m.callerFramesByDue)
        return;
    Lose(m, kAcceptedSide, SORVAK_PEER_SILENT);
}

// Takes what the side's peer sent meanwhile, and notices that it went.
void ReadSide(TModuleState &m, TControlSide side)
{
    const TSocketRef socket = m.controlSide[side];
    if (!socket)
        return;
    std::string &pending = m.controlPending[side];
    const bool open = ReadPending(socket->Fd(), pending, kMaxPendingFrames * kFrameSize);
    if (pending.size() >= kMaxPendingFrames * kFrameSize)
        return Lose(m, side, SORVAK_PEER_FLOODING);
    if (!open)
        return Lose(m, side, SORVAK_PEER_ENDED);
    if (side == kAcceptedSide)
        DropSilentPeer(m);
}

} // namespace
} // namespace sorvak

using namespace sorvak;

int32_t ListenX(int32_t port)
{
    return Guarded(-2, [&] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        if (!StartSocketsService())
            return -3;
        CloseSide(m, kAcceptedSide);
        m.controlTakesCaller = false;
        // Listening again on the port keeps the listening socket and the
        // callers that wait: the one that came first is taken next.
        if (!ListeningOn(m, port)) {
            StopWorker(m.acceptThread);
            CloseSocket(m.controlListening);
            CloseWaitingCallers(m);
            const int fd = NewTcpSocket();
            if (fd < 0)
                return -2;
            auto listening = std::make_shared<TSocket>(fd);
            if (!BindAnyAddress(fd, port))
                return -2;
            if (::listen(fd, static_cast<int>(kMaxWaitingCallers)) != 0)
                return -1;
            if (!StartAccepting(m, listening))
                return -2;
        }
        m.controlTakesCaller = true;
        TakeWaitingCaller(m);
        return 0;
    });
}

int32_t ConnectX(int32_t port, const char *host)
{
    return Guarded(-1, [&] {
        if (!StartSocketsService())
            return -5;
        TModuleState &m = Module();
        {
            std::lock_guard guard(m.lock);
            CloseSide(m, kClientSide);
        }
        sockaddr_in address;
        const bool known = ResolveHost(host, port, address);
        const int fd = NewTcpSocket();
        if (fd < 0)
            return -1;
        auto socket = std::make_shared<TSocket>(fd);
        if (!known || !Connect(fd, address))
            return -2;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        std::lock_guard guard(m.lock);
        CloseSide(m, kClientSide);
        m.controlSide[kClientSide] = socket;
        m.controlAddress[kClientSide] = text;
        return 0;
    });
}

int32_t SendX(int32_t side, const char *text)
{
    return Guarded(-1, [&] {
        if (side != kAcceptedSide && side != kClientSide)
            return -1;
        TSocketRef socket;
        {
            TModuleState &m = Module();
            std::lock_guard guard(m.lock);
            socket = m.controlSide[side];
            if (socket && side == kAcceptedSide)
                m.callerAnswered = true;
        }
        if (!socket)
            return -1;
        // The text, cut to 255 bytes, then zeros: every frame ends in a zero.
        char frame[kFrameSize] = {};
        for (std::size_t i = 0; text && i < kFrameSize - 1 && text[i]; ++i)
            frame[i] = text[i];
        SendAll(socket->Fd(), frame, kFrameSize);
        return 0;
    });
}

const char *RecvX(int32_t side)
{
    static const char empty[] = "";
    return Guarded(static_cast<const char *>(empty), [&]() -> const char * {
        if (side != kAcceptedSide && side != kClientSide)
            return empty;
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        ReadSide(m, static_cast<TControlSide>(side));
        std::string &pending = m.controlPending[side];
        // One whole frame at a time: what follows it waits for the next call,
        // and a frame that TCP split is handed over once it is complete.
        if (pending.size() < kFrameSize)
            return empty;
        m.controlText.assign(pending, 0, kFrameSize);
        pending.erase(0, kFrameSize);
        if (side == kAcceptedSide)
            ++m.callerFramesRead;
        return m.controlText.c_str();
    });
}

int32_t StateX(int32_t side)
{
    return Guarded(SORVAK_PEER_NONE, [&] {
        if (side != kAcceptedSide && side != kClientSide)
            return SORVAK_PEER_NONE;
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        ReadSide(m, static_cast<TControlSide>(side));
        if (m.controlSide[side] || m.controlPending[side].size() >= kFrameSize)
            return SORVAK_PEER_CONNECTED;
        return m.controlGone[side];
    });
}

const char *PeerX(int32_t side)
{
    static const char empty[] = "";
    return Guarded(static_cast<const char *>(empty), [&]() -> const char * {
        if (side != kAcceptedSide && side != kClientSide)
            return empty;
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        m.controlAddressText = m.controlAddress[side];
        return m.controlAddressText.c_str();
    });
}

int32_t FirstFrameLeftX(int32_t side)
{
    return Guarded(0, [&] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        if (side != kAcceptedSide || !m.controlSide[kAcceptedSide])
            return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              m.firstFrameDue - std::chrono::steady_clock::now())
                              .count();
        return static_cast<int32_t>(
            std::clamp<long long>(left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    });
}

int32_t CloseSX()
{
    return Guarded(-1, [] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        StopWorker(m.acceptThread);
        m.controlTakesCaller = false;
        CloseWaitingCallers(m);
        const bool listening = CloseSocket(m.controlListening);
        const bool accepted = CloseSide(m, kAcceptedSide);
        return listening && accepted ? 0 : -1;
    });
}

int32_t CloseCX()
{
    return Guarded(-1, [] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        return CloseSide(m, kClientSide) ? 0 : -1;
    });
}
