#pragma once
/* The types of the TCP transport library's interface, apart from the
   declarations of its exports, so that a loader can declare its function
   pointers from the same text without declaring the exports themselves. */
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
   hello token (both ends must agree), the wait for the hello's answer, the
   first-frame wait of an accepted control peer (milliseconds; Sorvak.h), and the
   largest file a receiver takes (bytes; 256 MiB unless set). */
#define SORVAK_TOKEN_VARIABLE "SORVAK_HELLO_TOKEN"
#define SORVAK_HELLO_WAIT_VARIABLE "SORVAK_HELLO_WAIT_MS"
#define SORVAK_FIRST_FRAME_VARIABLE "SORVAK_FIRST_FRAME_MS"
#define SORVAK_MAX_FILE_VARIABLE "SORVAK_MAX_FILE_BYTES"

/* What StateX tells of a side of the control channel. */
#define SORVAK_PEER_CONNECTED 1
#define SORVAK_PEER_NONE 0
#define SORVAK_PEER_ENDED (-1)
#define SORVAK_PEER_SILENT (-2)
#define SORVAK_PEER_FLOODING (-3)

#ifdef __cplusplus
extern "C" {
#endif

/* The exports' types. */
typedef int32_t TRecvDataFn(TMessageWindow *window, int32_t port, const char *folder);
typedef int32_t TRecvNamedDataFn(TMessageWindow *window, int32_t port, const char *folder,
                                 const char *name, int32_t maxBytes);
typedef int32_t TSendDataFn(TMessageWindow *window, int32_t port, const char *host,
                            const char *filePath);
typedef int32_t TCloseFn(void);
typedef int32_t TListenXFn(int32_t port);
typedef int32_t TConnectXFn(int32_t port, const char *host);
typedef int32_t TSendXFn(int32_t side, const char *text);
typedef const char *TRecvXFn(int32_t side);
typedef const char *TPeerXFn(int32_t side);
typedef int32_t TStateXFn(int32_t side);
typedef int32_t TFirstFrameLeftXFn(int32_t side);
typedef bool TCleanupFn(void);

#ifdef __cplusplus
}
#endif
