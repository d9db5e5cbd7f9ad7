#pragma once
/* The TCP transport library (libSorvak.so): a file channel that moves one file
   per connection and a control channel of 256-byte text frames. The program
   does not link it; it loads it at run time and looks every export up by name.
   Texts are zero-terminated byte strings; integers are 32-bit signed. */
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The file channel's progress message. */
#define WM_TCPPROGRESS 0x0537

/* A window that messages are sent to: "sending" calls send(context, ...)
   synchronously on the sender's thread. A text passed in lParam belongs to the
   sender and is valid only during the call; the receiver copies what it keeps. */
typedef struct TMessageWindow
{
    void (*send)(void *context, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void *context;
} TMessageWindow;

/* Settings read from the environment when a transfer starts: the six-letter
   hello token (both ends must agree) and the wait for the hello's answer. */
#define SORVAK_TOKEN_VARIABLE "SORVAK_HELLO_TOKEN"
#define SORVAK_HELLO_WAIT_VARIABLE "SORVAK_HELLO_WAIT_MS"

#if defined(SORVAK_BUILD)
#define SORVAK_API __attribute__((visibility("default")))
#else
#define SORVAK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The exports' types, so that a loader declares its function pointers from the
   same text the library is built from. */
typedef int32_t TRecvDataFn(TMessageWindow *window, int32_t port, const char *folder);
typedef int32_t TSendDataFn(TMessageWindow *window, int32_t port, const char *host,
                            const char *filePath);
typedef int32_t TCloseFn(void);
typedef int32_t TListenXFn(int32_t port);
typedef int32_t TConnectXFn(int32_t port, const char *host);
typedef int32_t TSendXFn(int32_t side, const char *text);
typedef const char *TRecvXFn(int32_t side);
typedef bool TCleanupFn(void);

/* File channel. RecvData: 0 listening; -1 sockets service; -2 no socket;
   -3 bind failed; -4 listen failed. SendData: 0 connected and sending;
   -5 sockets service; -1 no socket; -2 three connect attempts failed.
   CloseServer, CloseClient: 0; -1 when closing failed. */
SORVAK_API TRecvDataFn RecvData;
SORVAK_API TSendDataFn SendData;
SORVAK_API TCloseFn CloseServer;
SORVAK_API TCloseFn CloseClient;

/* Control channel. ListenX: 0 listening; -3 sockets service; -2 no socket or
   bind failed; -1 listen failed. ConnectX: 0 connected; -5 sockets service;
   -1 no socket; -2 connect failed. SendX (side 1 the connection ConnectX made,
   side 0 the one ListenX accepted): 0 frame sent; -1 bad side or side not open.
   RecvX: the text of the next whole frame, or an empty text; valid until the
   next RecvX. CloseSX, CloseCX: 0; -1 when closing failed. */
SORVAK_API TListenXFn ListenX;
SORVAK_API TConnectXFn ConnectX;
SORVAK_API TSendXFn SendX;
SORVAK_API TRecvXFn RecvX;
SORVAK_API TCloseFn CloseSX;
SORVAK_API TCloseFn CloseCX;

/* True when a start of the sockets service was undone. */
SORVAK_API TCleanupFn Cleanup;

#ifdef __cplusplus
}
#endif
