#pragma once
/* The TCP transport library (libSorvak.so): a file channel that moves one file
   per connection and a control channel of 256-byte text frames. The program
   does not link it; it loads it at run time and looks every export up by name.
   Texts are zero-terminated byte strings; integers are 32-bit signed. */
#include "SorvakTypes.h"

#if defined(SORVAK_BUILD)
#define SORVAK_API __attribute__((visibility("default")))
#else
#define SORVAK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* File channel. RecvData: 0 listening; -1 sockets service; -2 no socket;
   -3 bind failed; -4 listen failed. SendData: 0 connected and sending;
   -5 sockets service; -1 no socket; -2 three connect attempts failed;
   -6 the file's name and size do not fit the announce (nothing was sent).
   A sender whose peer stops answering reports code 8 after the hello wait.
   A receiver reports code 9 with a text, closes the connection and keeps no
   part of the file when the announced size is negative, above the limit
   (SORVAK_MAX_FILE_BYTES) or more than the folder's disk can take, or when
   the file cannot be written whole; a receive stopped before the file is
   complete keeps none of it either.
   RecvNamedData: as RecvData for the one file a step of a dialogue takes: an
   announce of another name, or of more than maxBytes (0: no bound but the
   library's), is refused with code 9 and a text naming the file, before the
   receiver answers it or writes anything.
   CloseServer, CloseClient: 0; -1 when closing failed. */
SORVAK_API TRecvDataFn RecvData;
SORVAK_API TRecvNamedDataFn RecvNamedData;
SORVAK_API TSendDataFn SendData;
SORVAK_API TCloseFn CloseServer;
SORVAK_API TCloseFn CloseClient;

/* Control channel. ListenX: 0 listening; -3 sockets service; -2 no socket or
   bind failed; -1 listen failed. ListenX closes the peer it accepted and
   takes the next caller as side 0. While it listens, the library accepts
   every caller as it connects and keeps the ones that wait (a few at most)
   in order; called again on the port it listens on, ListenX keeps them, so
   a caller that waited meanwhile is taken next. A caller that side 0 has
   not answered (SendX) within the first-frame wait (SORVAK_FIRST_FRAME_MS,
   15000 unless set), counted from its own connection, is closed by RecvX(0)
   or StateX(0) once it is side 0 and the frames it had sent by then were
   read: one that stays silent, or whose frames the program reads and does
   not answer, holds the side one wait at most. The next ListenX on the port
   takes the next caller. A peer that ends its connection, or that sends frames far faster
   than they are read, is closed the same way. ConnectX: 0 connected; -5 sockets service;
   -1 no socket; -2 connect failed. SendX (side 1 the connection ConnectX made,
   side 0 the one ListenX accepted): 0 frame sent; -1 bad side or side not open.
   RecvX: the text of the next whole frame, or an empty text (also for a frame
   whose first byte is zero); valid until the next RecvX.
   StateX: the side's peer (SorvakTypes.h): 1 connected, or gone with whole
   frames of it still to be read; 0 none (side 0: no caller accepted yet);
   once every whole frame of a peer that is gone was read, why it went:
   -1 it ended the connection, -2 it was not answered within the first-frame
   wait, -3 it flooded the side. That answer stays until the next ListenX
   (side 0) or ConnectX (side 1), or the side is closed.
   PeerX: the dotted address of the side's peer, kept as StateX's answer is;
   an empty text when the side has had none. Valid until the next PeerX.
   FirstFrameLeftX: of side 0's caller, the milliseconds left of its
   first-frame wait, counted from its own connection, whether or not it was
   answered meanwhile; negative once the wait ran out (a caller that waited
   behind others may be taken so). 0 for side 1, or when side 0 has no
   caller. The program can hold a caller it answered, but that has not yet
   proved who it is, to the same wait.
   CloseSX, CloseCX: 0; -1 when closing failed. */
SORVAK_API TListenXFn ListenX;
SORVAK_API TConnectXFn ConnectX;
SORVAK_API TSendXFn SendX;
SORVAK_API TRecvXFn RecvX;
SORVAK_API TStateXFn StateX;
SORVAK_API TPeerXFn PeerX;
SORVAK_API TFirstFrameLeftXFn FirstFrameLeftX;
SORVAK_API TCloseFn CloseSX;
SORVAK_API TCloseFn CloseCX;

/* True when a start of the sockets service was undone. */
SORVAK_API TCleanupFn Cleanup;

#ifdef __cplusplus
}
#endif
