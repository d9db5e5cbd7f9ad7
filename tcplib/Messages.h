#pragma once
// The file channel's messages: how they are written and how a reader takes
// them apart. A message is what one read gave: bytes 1 to 50 are the header,
// trimmed of blanks and control characters; a field is the text between the
// first two occurrences of its separator in the header; the body is every
// byte from byte 50 on.
#include <cstdint>
#include <optional>
#include <string>

namespace sorvak {

// The hello is "CS@0@" padded with blanks to 50 bytes, then the token.
constexpr std::size_t kHelloHeaderSize = 50;
constexpr std::size_t kTokenSize = 6;
constexpr std::size_t kHelloSize = kHelloHeaderSize + kTokenSize;
constexpr std::size_t kPieceSize = 1024;

// Message codes of WM_TCPPROGRESS.
enum TProgressCode : uintptr_t {
    kAnnounced = 1,
    kPieceWritten = 2,
    kReceived = 3,
    kPeerAccepted = 4,
    kHelloAccepted = 5,
    kPieceSent = 6,
    kSent = 7,
    kSendFailed = 8,
    // Receiver thread: the announced file was refused or could not be
    // written whole; nothing of it is left in the folder.
    kReceiveFailed = 9,
};

// The token both ends must agree on, and how long a sender waits for the
// hello's answer; both can be set in the environment (Sorvak.h).
std::string HelloToken();
int HelloWaitMs();
// How long an accepted control peer may stay silent before its first whole
// frame; can be set in the environment (Sorvak.h).
int FirstFrameMs();
// The largest file a receiver takes; can be set in the environment (Sorvak.h).
int64_t MaxReceivedFileBytes();

std::string HelloMessage(const std::string &token);
std::string HelloAnswer(bool accepted);
std::string AnnounceMessage(const std::string &name, int64_t size);
// The reader sees only the header, so an announce must close its size field
// within it: this many bytes at most.
constexpr std::size_t kMaxAnnounceSize = kHelloHeaderSize + 1;
// Whether the name and size can be announced whole: the announce fits the
// header and the name holds no separator of its fields.
bool FitsAnnounce(const std::string &name, int64_t size);
inline const std::string kReadyMessage = "SC@3@";
inline const std::string kCompleteMessage = "SC@4@";

class TMessage
{
public:
    explicit TMessage(const std::string &bytes);
    const std::string &Body() const { return body_; }
    std::string Field(char separator) const;
    // Whether the header closes a field of the separator (TCP may have cut
    // the message before that).
    bool HasField(char separator) const;
    // The "@" field as a number; none when it is missing or not a number.
    std::optional<int64_t> Command() const;

private:
    std::string header_;
    std::string body_;
};

// A decimal number, optionally signed; none for anything else.
std::optional<int64_t> ToNumber(const std::string &text);

// What follows the last "\", "/" or ":" of an announced name; empty when that
// is empty, "." or ".." or holds a zero byte.
std::string ReceivedFileName(const std::string &announced);
// What a sender announces for a path: what follows its last "/" or "\".
std::string AnnouncedFileName(const std::string &path);

} // namespace sorvak
