/*
 * Forwards each network call to a function looked up by name in a shared library, which is opened
 * on first need and then stays open. A call goes through Export to Library, which returns the one
 * handle kept behind g_lock, and the lock is released before the library function runs, so a long
 * transfer does not hold up other threads. Progress travels the other way: the library calls
 * TTcpProgressRelay::Send, which turns the message into a Qt signal.
 */
#include "LoadLibUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

namespace {

std::mutex g_lock;
// Stays null after a failed load, so the next call tries again.
void *g_handle = nullptr;
QString g_folder;

// The loaded library, loading it when it is not; null when it cannot be.
void *Library()
{
    std::lock_guard guard(g_lock);
    if (g_handle)
        return g_handle;
    const QString folder =
        g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    if (folder.isEmpty())
        return nullptr;
    const QString path = QDir(folder).absoluteFilePath(kTcpLibrary);
    // An absolute path only: the library search path is never consulted, so
    // no other folder can slip a library of this name in.
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
        return nullptr;
    // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of a
    // transfer.
    g_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    return g_handle;
}

// Null means either no library or no such export, so callers report kTcpLibraryMissing for both.
// The cast is unchecked: TFunction must match the exported signature.
template <class TFunction> TFunction *Export(const char *name)
{
    void *library = Library();
    return library ? reinterpret_cast<TFunction *>(dlsym(library, name)) : nullptr;
}

int Close(const char *name)
{
    auto *close = Export<TCloseFn>(name);
    return close ? close() : kTcpLibraryMissing;
}

} // namespace

// Takes effect only before the library is loaded, since Library() reads the folder only while
// there is no handle.
void SetTcpLibraryFolder(const QString &folder)
{
    std::lock_guard guard(g_lock);
    g_folder = folder;
}

// Does not load anything: false until a first call has opened the library.
bool IsTcpLibraryLoaded()
{
    std::lock_guard guard(g_lock);
    return g_handle != nullptr;
}

int RecvData(TMessageWindow *window, int port, const QString &folder)
{
    auto *recvData = Export<TRecvDataFn>("RecvData");
    // The encoded path is a temporary, valid only until the call returns.
    return recvData ? recvData(window, port, QFile::encodeName(folder).constData())
                    : kTcpLibraryMissing;
}

int RecvNamedData(TMessageWindow *window, int port, const QString &folder, const QString &name, int maxBytes)
{
    auto *recvNamedData = Export<TRecvNamedDataFn>("RecvNamedData");
    return recvNamedData ? recvNamedData(window, port, QFile::encodeName(folder).constData(),
                                         QFile::encodeName(name).constData(), maxBytes)
                         : kTcpLibraryMissing;
}

int CloseServer()
{
    return Close("CloseServer");
}

int SendData(TMessageWindow *window, int port, const QString &host, const QString &filePath)
{
    auto *sendData = Export<TSendDataFn>("SendData");
    return sendData ? sendData(window, port, host.toUtf8().constData(),
                               QFile::encodeName(filePath).constData())
                    : kTcpLibraryMissing;
}

int CloseClient()
{
    return Close("CloseClient");
}

int ListenX(int port)
{
    auto *listenX = Export<TListenXFn>("ListenX");
    return listenX ? listenX(port) : kTcpLibraryMissing;
}

int ConnectX(int port, const QString &host)
{
    auto *connectX = Export<TConnectXFn>("ConnectX");
    return connectX ? connectX(port, host.toUtf8().constData()) : kTcpLibraryMissing;
}

int SendX(int side, const QByteArray &text)
{
    auto *sendX = Export<TSendXFn>("SendX");
    // No length is passed, so a zero byte inside text would end it early.
    return sendX ? sendX(side, text.constData()) : kTcpLibraryMissing;
}

QByteArray RecvX(int side)
{
    auto *recvX = Export<TRecvXFn>("RecvX");
    const char *text = recvX ? recvX(side) : nullptr;
    // Copies up to the first zero byte; no library and no text both give an empty array.
    return text ? QByteArray(text) : QByteArray("");
}

int StateX(int side)
{
    auto *stateX = Export<TStateXFn>("StateX");
    return stateX ? stateX(side) : kTcpLibraryMissing;
}

QString PeerX(int side)
{
    auto *peerX = Export<TPeerXFn>("PeerX");
    const char *text = peerX ? peerX(side) : nullptr;
    return text ? QString::fromLatin1(text) : QString();
}

int FirstFrameLeftX(int side)
{
    auto *left = Export<TFirstFrameLeftXFn>("FirstFrameLeftX");
    // Unlike its neighbours, gives 0 without the library.
    return left ? left(side) : 0;
}

int CloseSX()
{
    return Close("CloseSX");
}

int CloseCX()
{
    return Close("CloseCX");
}

TTcpProgressRelay &TTcpProgressRelay::Instance()
{
    // Never destroyed: a library thread may report after the windows are gone.
    static TTcpProgressRelay *relay = new TTcpProgressRelay;
    return *relay;
}

TTcpProgressRelay::TTcpProgressRelay() : window_{&TTcpProgressRelay::Send, this} {}

void TTcpProgressRelay::Send(void *context, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != WM_TCPPROGRESS)
        return;
    auto *relay = static_cast<TTcpProgressRelay *>(context);
    const int code = static_cast<int>(wParam);
    // For these codes lParam is a pointer to UTF-8 text, copied before the signal goes out;
    // otherwise it is a number. Code 5 with 1024 emits Progress(5, 1024, empty).
    if (code == 3 || code == 4 || code == 7 || code == 8 || code == 9)
        emit relay->Progress(code, 0, QString::fromUtf8(reinterpret_cast<const char *>(lParam)));
    else
        emit relay->Progress(code, static_cast<qint64>(lParam), QString());
}
