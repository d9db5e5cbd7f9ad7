// The file channel: one file per connection. The receiving side listens,
// accepts one peer, checks its hello and writes the announced file into its
// folder; the sending side connects, says hello, announces the file and sends
// it. Every step is reported to the caller's window with WM_TCPPROGRESS.
#include "Messages.h"
#include "SocketServices.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace sorvak {
namespace {

using TClock = std::chrono::steady_clock;

// The receiver reads and the sender sends this much at once; the sender still
// reports every piece of kPieceSize bytes.
constexpr std::size_t kBlockSize = 64 * kPieceSize;
// A command or a reply is a few dozen bytes; a peer that sends this many
// without making one is dropped.
constexpr std::size_t kMaxMessageBytes = 1024;
// Room a received file must leave on its disk, so that the database and the
// program's other files there can still grow.
constexpr int64_t kReservedDiskBytes = int64_t(16) * 1024 * 1024;

class TFile
{
public:
    TFile() = default;
    ~TFile() { Close(); }
    TFile(const TFile &) = delete;
    TFile &operator=(const TFile &) = delete;
    bool Open(const std::string &path, int flags, mode_t mode = 0)
    {
        Close();
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        return fd_ >= 0;
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Whether the path names this open file still (not one put in its place).
    bool IsAt(const std::string &path) const
    {
        struct stat mine, there;
        return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && ::lstat(path.c_str(), &there) == 0 &&
               mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
    }
    bool WriteAll(const char *data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads exactly size bytes; false at the end of the file or on an error.
    bool ReadAll(char *data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::read(fd_, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_ = -1;
};

const char kReceivedText[] = "文件接收完毕";
const char kSentText[] = "文件发送成功";
const char kTimeoutText[] = "超时，对方没有应答";
const char kRefusedText[] = "校验没通过";
const char kMissingText[] = "文件不存在";
const char kTooLargeText[] = "文件超过接收上限或磁盘空间不足，拒绝接收";
const char kNotWrittenText[] = "文件没有完整写入，已删除";

// Whether the folder's disk can take bytes more and keep its reserve.
bool RoomFor(const std::string &folder, int64_t bytes)
{
    struct statvfs info;
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0)
        return false;
    const long double free = static_cast<long double>(info.f_bavail) * info.f_frsize;
    return static_cast<long double>(bytes) + kReservedDiskBytes <= free;
}

// Accepts one peer on the listening socket, keeps it as the accepted socket
// and reports its address.
class TListenThread : public TWorker
{
public:
    TListenThread(TMessageWindow *window, TSocketRef listening)
        : window_(window), listening_(std::move(listening))
    {
    }
    // The accepted peer once the thread has ended; null when it was stopped.
    TSocketRef Accepted() const { return accepted_; }

protected:
    void Run() override
    {
        while (!StopRequested()) {
            std::string peer;
            TSocketRef socket = Accept(*listening_, &peer);
            if (!socket) {
                Pause(10);
                continue;
            }
            {
                TModuleState &m = Module();
                std::lock_guard guard(m.lock);
                if (StopRequested())
                    return;
                m.accepted = socket;
            }
            accepted_ = socket;
            Notify(window_, kPeerAccepted, peer.c_str());
            return;
        }
    }

private:
    TMessageWindow *window_;
    TSocketRef listening_;
    TSocketRef accepted_;
};

// Answers the peer's hello, takes its announce and writes the file.
class TServerThread : public TWorker
{
public:
    // name: the one file taken (any when empty), of stepMax bytes at most
    // (0: the library's limit only).
    TServerThread(TMessageWindow *window, std::shared_ptr<TListenThread> listen,
                  std::string folder, std::string name, int64_t stepMax)
        : window_(window), listen_(std::move(listen)), folder_(std::move(folder)),
          token_(HelloToken()), helloWait_(std::chrono::milliseconds(HelloWaitMs())),
          maxBytes_(MaxReceivedFileBytes()), expected_(std::move(name)), stepMax_(stepMax),
          buffer_(kBlockSize)
    {
    }

protected:
    void Run() override
    {
        listen_->WaitEnded();
        const TSocketRef socket = listen_->Accepted();
        listen_.reset();
        if (!socket)
            return;
        socket_ = socket;
        while (!StopRequested()) {
            const bool done = receiving_ ? ReceiveBlock(socket->Fd()) : ReadCommand(socket->Fd());
            if (done)
                return;
            if (pending_.size() >= kMaxMessageBytes)
                return Drop(socket);
        }
        // Stopped in the middle of a file: what came of it is no file.
        if (receiving_)
            Discard();
    }

private:
    // One pass of the command state; true when the thread is done.
    bool ReadCommand(int fd)
    {
        bool open = true;
        if (WaitReadable(fd, 10)) {
            const std::size_t before = pending_.size();
            open = ReadPending(fd, pending_, kMaxMessageBytes);
            if (pending_.size() == before && !open)
                Pause(10);
        }
        if (pending_.empty() || pending_.size() >= kMaxMessageBytes)
            return false;
        if (!pendingSince_)
            pendingSince_ = TClock::now();
        const TMessage message(pending_);
        const std::optional<int64_t> command = message.Command();
        // A message that TCP cut before its command number, and a hello cut
        // short, are read whole: the rest is waited for as long as a sender
        // waits for the hello's answer.
        const bool cut = !message.HasField('@') || (command == 0 && pending_.size() < kHelloSize);
        if (cut && open && TClock::now() - *pendingSince_ < helloWait_)
            return false;
        const std::size_t bytes = pending_.size();
        Release(pending_);
        pendingSince_.reset();
        switch (command.value_or(9)) {
        case 0:
            helloAccepted_ = message.Body() == token_;
            SendAll(fd, HelloAnswer(helloAccepted_));
            return false;
        case 2:
            // One that ran past the header lost the end of its fields: its
            // size would not be the file's.
            if (bytes > kMaxAnnounceSize)
                return false;
            return Announce(fd, message);
        default:
            return false;
        }
    }

    // Closes the connection of a peer that broke the protocol.
    void Drop(const TSocketRef &socket)
    {
        Release(pending_);
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        if (m.accepted == socket)
            CloseSocket(m.accepted);
        else
            socket->Shutdown();
    }

    bool Announce(int fd, const TMessage &message)
    {
        // Only a peer that proved it speaks for this system may write files.
        if (!helloAccepted_)
            return false;
        const std::string name = ReceivedFileName(message.Field('#'));
        if (name.empty())
            return false;
        // A size the receiver cannot hold, and a file the step does not
        // take, are refused before anything is written: the peer could
        // otherwise fill the disk.
        const int64_t size = ToNumber(message.Field('%')).value_or(1024);
        std::string refusal;
        if (!expected_.empty() && name != expected_)
            refusal = "对方发送的文件不是" + expected_ + "，拒绝接收";
        else if (stepMax_ > 0 && size > stepMax_)
            refusal = "对方发送的文件太大（" + std::to_string(size) + "字节，" + expected_ + "最多" +
                      std::to_string(stepMax_) + "字节），拒绝接收";
        else if (size < 0 || size > maxBytes_ || !RoomFor(folder_, size))
            refusal = kTooLargeText;
        if (!refusal.empty()) {
            Notify(window_, kReceiveFailed, refusal.c_str());
            Drop(socket_);
            return true;
        }
        const std::string path = folder_.empty() ? name : folder_ + "/" + name;
        ::unlink(path.c_str());
        // A link put in the file's place meanwhile is not followed; what it
        // holds is the business's own, so it is private from the start.
        if (!file_.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600))
            return false;
        path_ = path;
        size_ = size;
        received_ = 0;
        if (received_ >= size_) {
            // Nothing is to come: an empty file completes at once.
            file_.Close();
            Notify(window_, kAnnounced, size_);
            SendAll(fd, kCompleteMessage);
            Notify(window_, kReceived, kReceivedText);
            return true;
        }
        SendAll(fd, kReadyMessage);
        receiving_ = true;
        Notify(window_, kAnnounced, size_);
        return false;
    }

    // One read of file data; true when the thread is done.
    bool ReceiveBlock(int fd)
    {
        const std::size_t want =
            static_cast<std::size_t>(std::min<int64_t>(kBlockSize, size_ - received_));
        const ssize_t n = ::recv(fd, buffer_.data(), want, 0);
        if (n <= 0) {
            // The peer went away or the socket was closed: wait to be stopped.
            if (!(n < 0 && errno == EINTR))
                Pause(10);
            return false;
        }
        // The disk may fill while the file comes in (another writer): the
        // receive ends before the reserve is used up. A file that cannot be
        // written is never reported as received.
        if (!RoomFor(folder_, n) ||
            !file_.WriteAll(buffer_.data(), static_cast<std::size_t>(n))) {
            Discard();
            Notify(window_, kReceiveFailed, kNotWrittenText);
            Drop(socket_);
            return true;
        }
        received_ += n;
        Notify(window_, kPieceWritten, received_);
        if (received_ < size_)
            return false;
        file_.Close();
        SendAll(fd, kCompleteMessage);
        receiving_ = false;
        Notify(window_, kReceived, kReceivedText);
        return true;
    }

    // Removes the part of a file that will never be whole.
    void Discard()
    {
        // A later receive may have put a file of the same name there.
        if (file_.IsAt(path_))
            ::unlink(path_.c_str());
        file_.Close();
        receiving_ = false;
    }

    TMessageWindow *window_;
    std::shared_ptr<TListenThread> listen_;
    const std::string folder_;
    const std::string token_;
    const TClock::duration helloWait_;
    const int64_t maxBytes_;
    const std::string expected_;
    const int64_t stepMax_;
    std::string pending_;
    std::optional<TClock::time_point> pendingSince_;
    bool helloAccepted_ = false;
    bool receiving_ = false;
    TSocketRef socket_;
    TFile file_;
    std::string path_;
    int64_t size_ = 0;
    int64_t received_ = 0;
    std::vector<char> buffer_;
};

// Says hello, announces the file and sends it.
class TClientThread : public TWorker
{
public:
    TClientThread(TMessageWindow *window, TSocketRef socket, std::string path)
        : window_(window), socket_(std::move(socket)), path_(std::move(path)),
          token_(HelloToken()), helloWait_(std::chrono::milliseconds(HelloWaitMs()))
    {
    }

protected:
    void Run() override
    {
        const int fd = socket_->Fd();
        SendAll(fd, HelloMessage(token_));
        const TClock::time_point deadline = TClock::now() + helloWait_;
        bool answered = false;
        while (!StopRequested() && !answered) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
            if (left.count() <= 0)
                break;
            answered = WaitReadable(fd, static_cast<int>(std::min<int64_t>(10, left.count())));
        }
        if (StopRequested())
            return;
        if (!answered)
            return End(kSendFailed, kTimeoutText);
        // Every reply is waited for as long as the hello's answer: a receiver
        // that refuses an announce or goes quiet ends the send with code 8.
        replyDeadline_ = TClock::now() + helloWait_;
        while (!StopRequested()) {
            if (TClock::now() > replyDeadline_)
                return End(kSendFailed, kTimeoutText);
            if (!WaitReadable(fd, 10))
                continue;
            const std::size_t before = pending_.size();
            const bool open = ReadPending(fd, pending_, kMaxMessageBytes);
            if (pending_.size() == before) {
                // The receiver went away: no answer will come.
                if (!open)
                    return End(kSendFailed, kTimeoutText);
                continue;
            }
            const TMessage message(pending_);
            const std::optional<int64_t> command = message.Command();
            // A reply without a command number is never taken for the
            // completion. One that TCP cut before its number is kept for the
            // rest to join it.
            if (!command) {
                if (message.HasField('@') || pending_.size() > kHelloHeaderSize)
                    Release(pending_);
                continue;
            }
            Release(pending_);
            if (Handle(fd, *command, message))
                return;
        }
    }

private:
    // True when the thread has ended the send.
    bool Handle(int fd, int64_t command, const TMessage &message)
    {
        switch (command) {
        case 1: {
            if (message.Field('!') == "0") {
                End(kSendFailed, kRefusedText);
                return true;
            }
            struct stat info;
            if (::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                End(kSendFailed, kMissingText);
                return true;
            }
            size_ = info.st_size;
            const std::string name = AnnouncedFileName(path_);
            // The file may have grown since SendData looked at it.
            if (!FitsAnnounce(name, size_)) {
                End(kSendFailed, kMissingText);
                return true;
            }
            Notify(window_, kHelloAccepted, size_);
            SendAll(fd, AnnounceMessage(name, size_));
            announced_ = true;
            replyDeadline_ = TClock::now() + helloWait_;
            return false;
        }
        case 3:
            if (!announced_)
                return false;
            if (!SendFile(fd)) {
                End(kSendFailed, kMissingText);
                return true;
            }
            replyDeadline_ = TClock::now() + helloWait_;
            return false;
        case 4:
            // Completion means something only for a file that was announced.
            if (!announced_)
                return false;
            End(kSent, kSentText);
            return true;
        default:
            return false;
        }
    }

    // False when the file could not be read as announced. A failed send is
    // not reported: the receiver's missing answer shows it.
    bool SendFile(int fd)
    {
        TFile file;
        if (!file.Open(path_, O_RDONLY))
            return false;
        std::vector<char> block(kBlockSize);
        int64_t sent = 0;
        while (sent < size_ && !StopRequested()) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<int64_t>(kBlockSize, size_ - sent));
            if (!file.ReadAll(block.data(), want))
                return false;
            if (!SendAll(fd, block.data(), want))
                return true;
            const int64_t end = sent + static_cast<int64_t>(want);
            for (int64_t piece = sent + kPieceSize; piece < end; piece += kPieceSize)
                Notify(window_, kPieceSent, piece);
            Notify(window_, kPieceSent, end);
            sent = end;
        }
        return true;
    }

    // Reports the end of the send and closes the sending socket.
    void End(TProgressCode code, const char *text)
    {
        Notify(window_, code, text);
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        if (m.sending == socket_)
            CloseSocket(m.sending);
        else
            socket_->Shutdown();
    }

    TMessageWindow *window_;
    const TSocketRef socket_;
    const std::string path_;
    const std::string token_;
    const TClock::duration helloWait_;
    std::string pending_;
    TClock::time_point replyDeadline_;
    bool announced_ = false;
    int64_t size_ = 0;
};

} // namespace
} // namespace sorvak

using namespace sorvak;

namespace {

int32_t Receive(TMessageWindow *window, int32_t port, const char *folder, const char *name, int32_t maxBytes)
{
    return Guarded(-2, [&] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        StopWorker(m.listenThread);
        StopWorker(m.serverThread);
        if (!StartSocketsService())
            return -1;
        CloseSocket(m.listening);
        CloseSocket(m.accepted);
        const int fd = NewTcpSocket();
        if (fd < 0)
            return -2;
        auto listening = std::make_shared<TSocket>(fd);
        if (!BindAnyAddress(fd, port))
            return -3;
        if (::listen(fd, 5) != 0)
            return -4;
        auto listen = std::make_shared<TListenThread>(window, listening);
        auto server = std::make_shared<TServerThread>(window, listen, folder ? folder : "", name ? name : "",
                                                      maxBytes > 0 ? maxBytes : 0);
        m.listening = listening;
        m.listenThread = listen;
        m.serverThread = server;
        try {
            TWorker::Start(listen);
            TWorker::Start(server);
        } catch (...) {
            StopWorker(m.listenThread);
            StopWorker(m.serverThread);
            CloseSocket(m.listening);
            return -2;
        }
        return 0;
    });
}

} // namespace

int32_t RecvData(TMessageWindow *window, int32_t port, const char *folder)
{
    return Receive(window, port, folder, nullptr, 0);
}

int32_t RecvNamedData(TMessageWindow *window, int32_t port, const char *folder, const char *name,
                      int32_t maxBytes)
{
    return Receive(window, port, folder, name, maxBytes);
}

int32_t SendData(TMessageWindow *window, int32_t port, const char *host, const char *filePath)
{
    return Guarded(-1, [&] {
        if (!StartSocketsService())
            return -5;
        TModuleState &m = Module();
        {
            std::lock_guard guard(m.lock);
            // A send that still runs ends with its socket.
            StopWorker(m.clientThread);
            CloseSocket(m.sending);
        }
        // A name that the announce cannot carry whole is refused before any
        // byte goes out, so the receiver never takes a cut name or size.
        const std::string path = filePath ? filePath : "";
        struct stat info;
        const int64_t size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
        if (!FitsAnnounce(AnnouncedFileName(path), size))
            return -6;
        sockaddr_in address;
        const bool known = ResolveHost(host, port, address);
        const int fd = NewTcpSocket();
        if (fd < 0)
            return -1;
        auto socket = std::make_shared<TSocket>(fd);
        bool connected = false;
        for (int attempt = 0; known && !connected && attempt < 3; ++attempt)
            connected = Connect(fd, address);
        if (!connected)
            return -2;
        auto client = std::make_shared<TClientThread>(window, socket, path);
        std::lock_guard guard(m.lock);
        m.sending = socket;
        m.clientThread = client;
        try {
            TWorker::Start(client);
        } catch (...) {
            StopWorker(m.clientThread);
            CloseSocket(m.sending);
            return -1;
        }
        return 0;
    });
}

int32_t CloseServer()
{
    return Guarded(-1, [] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        StopWorker(m.listenThread);
        StopWorker(m.serverThread);
        const bool listening = CloseSocket(m.listening);
        const bool accepted = CloseSocket(m.accepted);
        return listening && accepted ? 0 : -1;
    });
}

int32_t CloseClient()
{
    return Guarded(-1, [] {
        TModuleState &m = Module();
        std::lock_guard guard(m.lock);
        StopWorker(m.clientThread);
        return CloseSocket(m.sending) ? 0 : -1;
    });
}
