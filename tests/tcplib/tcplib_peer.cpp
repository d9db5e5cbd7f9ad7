// The other workstation of the two-process tests: a process of its own that
// uses the library through its exports and prints what it is told.
//
//   tcplib_peer recv <port> <folder>        receives one file
//   tcplib_peer send <port> <host> <file>   sends one file
//   tcplib_peer echo <port>                 answers one control frame with "echo:" + its text
//   tcplib_peer cleanup <port>              Cleanup before and after one ListenX
//
// Prints "ready" once it listens, and one line per progress message
// ("code value"); ends after the last message of the transfer. Exit code 2
// when a call fails.
#include "Sorvak.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex g_lock;
std::condition_variable g_done;
bool g_finished = false;
uintptr_t g_lastCode = 0;

void Print(uint32_t, uintptr_t code, intptr_t value)
{
    std::lock_guard guard(g_lock);
    if (code == 3 || code == 4 || code == 7 || code == 8)
        std::printf("%u %s\n", unsigned(code), reinterpret_cast<const char *>(value));
    else
        std::printf("%u %lld\n", unsigned(code), static_cast<long long>(value));
    std::fflush(stdout);
    if (code == g_lastCode || code == 8) {
        g_finished = true;
        g_done.notify_all();
    }
}

void Send(void *, uint32_t message, uintptr_t code, intptr_t value)
{
    Print(message, code, value);
}

void Ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

int WaitFinished()
{
    std::unique_lock guard(g_lock);
    return g_done.wait_for(guard, std::chrono::seconds(30), [] { return g_finished; }) ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    TMessageWindow window{&Send, nullptr};
    const std::string mode = argc > 1 ? argv[1] : "";
    const int port = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "recv" && argc == 4) {
        g_lastCode = 3;
        if (RecvData(&window, port, argv[3]) != 0)
            return 2;
        Ready();
        return WaitFinished();
    }
    if (mode == "send" && argc == 5) {
        g_lastCode = 7;
        if (SendData(&window, port, argv[3], argv[4]) != 0)
            return 2;
        return WaitFinished();
    }
    if (mode == "echo" && argc == 3) {
        if (ListenX(port) != 0)
            return 2;
        Ready();
        for (int i = 0; i < 30000; ++i) {
            const std::string text = RecvX(0);
            if (!text.empty()) {
                SendX(0, ("echo:" + text).c_str());
                return CloseSX() == 0 ? 0 : 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 3;
    }
    if (mode == "cleanup" && argc == 3) {
        const bool before = Cleanup();
        if (ListenX(port) != 0)
            return 2;
        const bool once = Cleanup();
        const bool twice = Cleanup();
        CloseSX();
        std::printf("%d %d %d\n", before, once, twice);
        return 0;
    }
    std::fprintf(stderr, "usage: tcplib_peer recv|send|echo|cleanup ...\n");
    return 1;
}
