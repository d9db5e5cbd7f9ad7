// The transport library's file channel against a plain socket copy of the
// same file on loopback, in the same run: both read the file, send it over one
// TCP connection and write it into a receive folder. The plain copy is a read
// loop and a send loop with 64 KiB buffers and no protocol at all.
//
//   bench_tcplib [megabytes [folder [rounds]]]   200 MB in a temporary folder, 5 rounds by default
//
// Prints each round's rates (MB/s), the median rates and their ratio.
#include "Sorvak.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

// WriteSample fills its block with 64-bit numbers, so this must stay a multiple of 8: 65,536 bytes
// are 8,192 numbers.
constexpr std::size_t kBuffer = 64 * 1024;

// Ends the whole process, from the receiver thread as well as from main. Because it does not
// return, callers need no path for going on after an error.
[[noreturn]] void Fail(const std::string &what)
{
    std::fprintf(stderr, "bench_tcplib: %s\n", what.c_str());
    std::exit(1);
}

// Fills the file with pseudo-random numbers from a fixed seed, so each run sends the same bytes.
// Every block differs from the one before, which lets SameFiles notice a block that was lost,
// repeated or swapped.
void WriteSample(const fs::path &path, std::size_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Fail("cannot write " + path.string());
    std::mt19937_64 random(20031);
    std::vector<uint64_t> block(kBuffer / 8);
    for (std::size_t done = 0; done < bytes;) {
        for (auto &v : block)
            v = random();
        // The last block is cut to what is left. Whole megabytes divide evenly, 16 blocks to each,
        // so main's sizes end on a full one.
        const std::size_t n = std::min(kBuffer, bytes - done);
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n))
            Fail("cannot write " + path.string());
        done += n;
    }
    ::close(fd);
}

bool SameFiles(const fs::path &a, const fs::path &b)
{
    // The existence test comes first because file_size throws for a missing file. Unequal sizes
    // settle the answer without reading.
    if (!fs::exists(b) || fs::file_size(a) != fs::file_size(b))
        return false;
    FILE *fa = std::fopen(a.c_str(), "rb");
    FILE *fb = std::fopen(b.c_str(), "rb");
    std::vector<char> ba(kBuffer), bb(kBuffer);
    // If either file cannot be opened the loop is skipped and the answer is false.
    bool same = fa && fb;
    while (same) {
        const std::size_t na = std::fread(ba.data(), 1, kBuffer, fa);
        const std::size_t nb = std::fread(bb.data(), 1, kBuffer, fb);
        // At the end of both files the two counts are 0, the comparison of no bytes succeeds, and
        // the loop leaves with same still true.
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}

// Lets the system choose a port by binding to port 0, reads the number back, and closes the socket
// so that RecvData can listen on that number itself.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
    ::close(fd);
    // The port is held in network byte order and has to be turned into the host's before it is
    // passed on as a number.
    return ntohs(a.sin_port);
}

// Seconds the plain copy takes from the connect until the receiver has
// written the last byte.
double PlainCopy(const fs::path &source, const fs::path &target)
{
    // The socket listens before the clock and the thread start, so the connect below succeeds even
    // if the receiver has not reached its accept yet.
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listening, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(listening, reinterpret_cast<sockaddr *>(&a), &size);
    ::listen(listening, 1);

    const TClock::time_point start = TClock::now();
    std::thread receiver([&] {
        const int peer = ::accept(listening, nullptr, nullptr);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> buffer(kBuffer);
        for (;;) {
            const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
            // Zero means the sender has shut down its side. An error ends the loop as well; a file
            // cut short that way is caught by SameFiles in main.
            if (n <= 0)
                break;
            if (::write(out, buffer.data(), n) != n)
                Fail("plain copy: write failed");
        }
        ::close(out);
        ::close(peer);
    });
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(socket, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        Fail("plain copy: connect failed");
    const int in = ::open(source.c_str(), O_RDONLY);
    std::vector<char> buffer(kBuffer);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        // send may take only part of the block. If it takes 40,000 of 65,536 bytes, the next turn
        // offers the remaining 25,536 from where it stopped.
        for (ssize_t sent = 0; sent < n;) {
            // MSG_NOSIGNAL turns a broken connection into an error result; without it SIGPIPE
            // would end the program before Fail could say why.
            const ssize_t m = ::send(socket, buffer.data() + sent, n - sent, MSG_NOSIGNAL);
            if (m <= 0)
                Fail("plain copy: send failed");
            sent += m;
        }
    }
    ::close(in);
    ::shutdown(socket, SHUT_WR);
    // The receiver finishes only because the shutdown above ends its recv with 0; without that,
    // this join would wait for ever. Joining before the clock is read includes the last write in
    // the time.
    receiver.join();
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    ::close(socket);
    ::close(listening);
    return seconds;
}

// What Progress has learnt about one transfer, shared with the waiting FileChannel. The lock
// covers all the other fields.
struct TDone
{
    std::mutex lock;
    std::condition_variable changed;
    bool received = false;
    bool sent = false;
    bool failed = false;
    long messages = 0;
};

// Called by the library with the TDone that FileChannel put in its window. Codes 3, 7 and 8 set a
// flag and wake the waiter; other codes are just counted, so ordinary progress does not wake it.
void Progress(void *context, uint32_t, uintptr_t code, intptr_t)
{
    auto *done = static_cast<TDone *>(context);
    std::lock_guard guard(done->lock);
    ++done->messages;
    if (code == 3)
        done->received = true;
    else if (code == 7)
        done->sent = true;
    else if (code == 8)
        done->failed = true;
    else
        return;
    done->changed.notify_all();
}

// Seconds the file channel takes from RecvData until both ends have reported
// the file complete.
double FileChannel(const fs::path &source, const fs::path &folder, long *messages)
{
    // The window hands the library a pointer to this local, so it has to outlive the transfer;
    // both ends are closed before the function returns.
    TDone done;
    TMessageWindow window{&Progress, &done};
    const int port = FreePort();
    const TClock::time_point start = TClock::now();
    // The receiving end is started first so that the sender has something to connect to.
    if (RecvData(&window, port, folder.c_str()) != 0)
        Fail("RecvData failed");
    if (SendData(&window, port, "127.0.0.1", source.c_str()) != 0)
        Fail("SendData failed");
    {
        std::unique_lock guard(done.lock);
        // The two ends may report in either order, so both flags are required. The condition is
        // tested under the lock before sleeping, so a report that came earlier is not missed.
        done.changed.wait(guard, [&] { return done.failed || (done.received && done.sent); });
        if (done.failed)
            Fail("the transfer failed");
    }
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    // The block above has released the lock by now: a Progress call arriving during the closing
    // would need it. Closing comes after the clock is read and so costs the channel nothing.
    CloseServer();
    CloseClient();
    std::lock_guard guard(done.lock);
    *messages = done.messages;
    return seconds;
}

// Sorts its own copy, so the caller's list keeps its order. For an even count it takes the upper
// middle value: 10, 20, 30, 40 gives 30. The list must not be empty, which main ensures by
// refusing fewer than one round.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Text that is no number becomes 0 and is refused by the check below.
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    fs::path folder;
    bool temporary = false;
    // An empty folder argument also selects a temporary folder, so rounds can be given without
    // naming one.
    if (argc > 2 && *argv[2]) {
        folder = argv[2];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "bench_tcplib.XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real name
        // afterwards.
        if (!::mkdtemp(pattern.data()))
            Fail("no temporary folder");
        folder = pattern;
        temporary = true;
    }
    if (megabytes == 0 || rounds <= 0)
        Fail("usage: bench_tcplib [megabytes [folder [rounds]]]");
    const fs::path source = folder / "SendDataFile.Vrx";
    const fs::path receive = folder / "Receive";
    fs::create_directories(receive);
    // FileChannel is given only the receive folder, so its file is looked for under the source's
    // own name.
    const fs::path target = receive / "SendDataFile.Vrx";
    const std::size_t bytes = megabytes * 1024 * 1024;
    WriteSample(source, bytes);
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);

    std::printf("%zu MB on loopback, %d rounds, in %s\n", megabytes, rounds, folder.c_str());
    std::vector<double> plainRates, channelRates;
    for (int round = 1; round <= rounds; ++round) {
        fs::remove(target);
        const double plain = PlainCopy(source, target);
        if (!SameFiles(source, target))
            Fail("plain copy: the received file differs");
        // The plain copy has just left a correct file here. Unless it is removed, a channel that
        // wrote nothing would still pass the comparison.
        fs::remove(target);
        long messages = 0;
        const double channel = FileChannel(source, receive, &messages);
        if (!SameFiles(source, target))
            Fail("file channel: the received file differs");
        plainRates.push_back(mb / plain);
        channelRates.push_back(mb / channel);
        std::printf("round %d: plain copy %.0f MB/s (%.3f s), file channel %.0f MB/s (%.3f s, "
                    "%ld progress messages)\n",
                    round, mb / plain, plain, mb / channel, channel, messages);
    }
    const double plain = Median(plainRates);
    const double channel = Median(channelRates);
    // A ratio above 1 means the file channel was the faster one.
    std::printf("median: plain copy %.0f MB/s, file channel %.0f MB/s, ratio %.2f\n", plain,
                channel, channel / plain);
    // Only a folder made by this run is deleted; one named by the caller stays, with the sample
    // and the last received file.
    if (temporary)
        fs::remove_all(folder);
    return 0;
}
