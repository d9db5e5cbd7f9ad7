#pragma once
// The program's binding of the TCP transport library (libSorvak.so). The
// library is loaded from the program's own folder, by absolute path, on the
// first call of any wrapper and kept loaded; a failed load is tried again at
// the next call. Every call looks its export up by name: when the library or
// the export is missing, the wrapper answers -9 (RecvX: an empty text).
// Otherwise it answers what the export answers.
#include "SorvakTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

inline const QString kTcpLibrary = QStringLiteral("libSorvak.so");
constexpr int kTcpLibraryMissing = -9;

// The folder the library is loaded from: the program's own unless set (the
// tests point it at the build folder). Changes nothing once it is loaded.
void SetTcpLibraryFolder(const QString &folder);
bool IsTcpLibraryLoaded();

// File channel (port, receive folder, host and file path as the library takes them).
int RecvData(TMessageWindow *window, int port, const QString &folder);
// The one file a step takes, name and size checked at its announce.
int RecvNamedData(TMessageWindow *window, int port, const QString &folder, const QString &name, int maxBytes);
int CloseServer();
int SendData(TMessageWindow *window, int port, const QString &host, const QString &filePath);
int CloseClient();
// Control channel: side 1 the connection ConnectX made, side 0 the peer
// ListenX accepted. RecvX copies the frame's text at once.
int ListenX(int port);
int ConnectX(int port, const QString &host);
int SendX(int side, const QByteArray &text);
QByteArray RecvX(int side);
// The side's peer: SORVAK_PEER_CONNECTED, _NONE, or why it went (SorvakTypes.h).
int StateX(int side);
// The dotted address of the side's peer; empty when there is none (or the
// library lacks the export).
QString PeerX(int side);
// Of side 0's caller, the milliseconds left of its first-frame wait from
// its connection (negative once it ran out); 0 when there is none, or the
// library lacks the export.
int FirstFrameLeftX(int side);
int CloseSX();
// Closes the connection ConnectX made, so a stopped call leaves no peer waiting.
int CloseCX();

// The window the exchange hands the library: each WM_TCPPROGRESS becomes the
// Progress signal, queued to a receiver in another thread, so the library's
// thread never waits for the window and the texts are copied. It lives as
// long as the process, so a message that a stopping thread still sends never
// reaches a closed window.
class TTcpProgressRelay : public QObject
{
    Q_OBJECT
public:
    static TTcpProgressRelay &Instance();
    TMessageWindow *Window() { return &window_; }

signals:
    // code is WParam; value carries LParam for codes 1, 2, 5 and 6, text for
    // codes 3, 4, 7 and 8.
    void Progress(int code, qint64 value, const QString &text);

private:
    TTcpProgressRelay();
    static void Send(void *context, uint32_t message, uintptr_t wParam, intptr_t lParam);
    TMessageWindow window_;
};
