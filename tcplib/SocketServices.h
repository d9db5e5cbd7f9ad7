#pragma once
// What both channels share: sockets, worker threads, the module state, the
// sockets service, host resolution and the progress message.
#include "Sorvak.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

struct sockaddr_in;

namespace sorvak {

// One socket, closed when its last holder lets it go. A worker thread holds a
// reference of its own, so the descriptor it blocks on is never closed and
// handed to a new socket under it; Shutdown wakes whoever blocks in it.
class TSocket
{
public:
    explicit TSocket(int fd) : fd_(fd) {}
    ~TSocket();
    TSocket(const TSocket &) = delete;
    TSocket &operator=(const TSocket &) = delete;
    int Fd() const { return fd_; }
    // False when the socket could not be shut down (not for one that was
    // never connected).
    bool Shutdown();

private:
    int fd_;
};
using TSocketRef = std::shared_ptr<TSocket>;

// A worker thread: runs detached, holds itself alive until it ends, and is
// told to stop by a flag it looks at on every pass (a blocking call in it is
// woken by shutting its socket down).
class TWorker
{
public:
    virtual ~TWorker() = default;
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }
    bool Ended() const { return ended_; }
    void WaitEnded() const { ended_.wait(false); }

    // Starts the thread; throws std::system_error when none can be created.
    static void Start(const std::shared_ptr<TWorker> &worker);

protected:
    virtual void Run() = 0;
    // Sleeps the given milliseconds.
    static void Pause(int ms);

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
};
using TWorkerRef = std::shared_ptr<TWorker>;

// Sides of the control channel.
enum TControlSide { kAcceptedSide = 0, kClientSide = 1 };

// The library's state, one per loaded library. Callers and threads touch it
// under the lock only.
struct TModuleState
{
    std::mutex lock;
    // File channel.
    TSocketRef listening;
    TSocketRef accepted;
    TSocketRef sending;
    TWorkerRef listenThread;
    TWorkerRef serverThread;
    TWorkerRef clientThread;
    // Control channel: the sockets of both sides, the bytes read from each
    // that are not yet handed over, and the text RecvX returned last. A
    // side's peer that went (it ended the connection, flooded the side, or,
    // accepted, was not answered within its first-frame wait) is closed, and
    // why it went is kept (SORVAK_PEER_...) until the side is opened or
    // closed again.
    TSocketRef controlListening;
    TSocketRef controlSide[2];
    TWorkerRef acceptThread;
    std::string controlPending[2];
    int controlGone[2] = {0, 0};
    std::string controlText;
    // The peers' addresses, and the text PeerX returned last.
    std::string controlAddress[2];
    std::string controlAddressText;
    // The accepted caller's first-frame wait, from its own connection: it
    // ends once side 0 answered the caller (SendX). Past it, the caller is
    // kept only until side 0 has read the frames that had come by then.
    std::chrono::steady_clock::time_point firstFrameDue;
    bool callerAnswered = false;
    std::size_t callerFramesRead = 0;
    std::optional<std::size_t> callerFramesByDue;
    // Callers accepted while side 0 was taken, in the order they came, and
    // whether ListenX asked for the next one.
    struct TWaitingCaller
    {
        TSocketRef socket;
        std::string address;
        std::chrono::steady_clock::time_point firstFrameDue;
    };
    std::deque<TWaitingCaller> controlWaiting;
    bool controlTakesCaller = false;
};
TModuleState &Module();

// Asks the thread to stop without waiting for it, and forgets it.
void StopWorker(TWorkerRef &slot);
// Shuts the socket down and forgets it; false when that failed.
bool CloseSocket(TSocketRef &slot);

// The sockets service: every opening call starts it; Cleanup undoes one start.
bool StartSocketsService();
bool CleanupSocketsService();

// A new IPv4 stream socket with address reuse set; -1 when none was created.
int NewTcpSocket();
// Binds to every local address at the port's low 16 bits.
bool BindAnyAddress(int fd, int32_t port);
// The host as a name, else as a dotted address; false when it is neither.
bool ResolveHost(const char *host, int32_t port, sockaddr_in &address);
bool Connect(int fd, const sockaddr_in &address);
// Waits for a connection; null when the accept failed.
TSocketRef Accept(const TSocket &listening, std::string *peerAddress = nullptr);

// Waits up to ms for bytes (or the end of the connection); true when the
// socket is readable.
bool WaitReadable(int fd, int ms);
// Appends the bytes that are pending on the socket, never waiting, until bytes
// holds limit of them; false when the connection has ended or failed. A peer
// can never make a reader hold more than the limit.
bool ReadPending(int fd, std::string &bytes, std::size_t limit);
// Empties the text and gives its memory back.
inline void Release(std::string &bytes) { std::string().swap(bytes); }
// Sends every byte; false when the connection failed.
bool SendAll(int fd, const char *data, std::size_t size);
inline bool SendAll(int fd, const std::string &text) { return SendAll(fd, text.data(), text.size()); }

// Runs the body of an export: no error ever leaves the library; one that
// escapes becomes the given result.
template <class TBody> auto Guarded(decltype(std::declval<TBody>()()) failure, TBody body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Sends WM_TCPPROGRESS to the window (nothing without one).
void Notify(TMessageWindow *window, uintptr_t code, intptr_t value);
inline void Notify(TMessageWindow *window, uintptr_t code, const char *text)
{
    Notify(window, code, reinterpret_cast<intptr_t>(text));
}

} // namespace sorvak
