#include "Messages.h"

#include "Sorvak.h"

#include <cstdlib>

namespace sorvak {

namespace {
// The token of every build unless the environment names another; it never
// appears in a log or a message.
constexpr char kDefaultToken[] = "SVKTCP";
constexpr int kDefaultHelloWaitMs = 10000;
// Both programs send their first command as soon as they are connected (a
// calling head office packs its data before it connects), so a caller still
// silent after this long is no partner at work and only holds the side.
constexpr int kDefaultFirstFrameMs = 15000;
// A month's exchange package of a busy store room is a few megabytes.
constexpr int64_t kDefaultMaxFileBytes = int64_t(256) * 1024 * 1024;

bool IsTrimmed(unsigned char c)
{
    return c <= ' ';
}

// Milliseconds from the environment: above zero and ten minutes at most, else
// the default.
int WaitMs(const char *variable, int fallback)
{
    const char *value = std::getenv(variable);
    if (!value)
        return fallback;
    const std::optional<int64_t> ms = ToNumber(value);
    if (!ms || *ms <= 0 || *ms > 600000)
        return fallback;
    return static_cast<int>(*ms);
}
} // namespace

std::string HelloToken()
{
    const char *value = std::getenv(SORVAK_TOKEN_VARIABLE);
    if (!value)
        return kDefaultToken;
    std::string token(value);
    if (token.size() != kTokenSize)
        return kDefaultToken;
    for (unsigned char c : token)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return kDefaultToken;
    return token;
}

int HelloWaitMs()
{
    return WaitMs(SORVAK_HELLO_WAIT_VARIABLE, kDefaultHelloWaitMs);
}

int FirstFrameMs()
{
    return WaitMs(SORVAK_FIRST_FRAME_VARIABLE, kDefaultFirstFrameMs);
}

int64_t MaxReceivedFileBytes()
{
    const char *value = std::getenv(SORVAK_MAX_FILE_VARIABLE);
    if (!value)
        return kDefaultMaxFileBytes;
    const std::optional<int64_t> bytes = ToNumber(value);
    if (!bytes || *bytes < 0)
        return kDefaultMaxFileBytes;
    return *bytes;
}

std::string HelloMessage(const std::string &token)
{
    std::string hello = "CS@0@";
    hello.resize(kHelloHeaderSize, ' ');
    return hello + token;
}

std::string HelloAnswer(bool accepted)
{
    return accepted ? "SC@1@!1!" : "SC@1@!0!";
}

std::string AnnounceMessage(const std::string &name, int64_t size)
{
    return "CS@2@#" + name + "#%" + std::to_string(size) + "%";
}

bool FitsAnnounce(const std::string &name, int64_t size)
{
    return name.find_first_of("#%") == std::string::npos &&
           AnnounceMessage(name, size).size() <= kMaxAnnounceSize;
}

TMessage::TMessage(const std::string &bytes)
{
    if (bytes.size() > 1)
        header_ = bytes.substr(1, kHelloHeaderSize);
    if (bytes.size() > kHelloHeaderSize)
        body_ = bytes.substr(kHelloHeaderSize);
    std::size_t first = 0;
    while (first < header_.size() && IsTrimmed(header_[first]))
        ++first;
    std::size_t last = header_.size();
    while (last > first && IsTrimmed(header_[last - 1]))
        --last;
    header_ = header_.substr(first, last - first);
}

std::string TMessage::Field(char separator) const
{
    const std::size_t open = header_.find(separator);
    if (open == std::string::npos)
        return {};
    const std::size_t close = header_.find(separator, open + 1);
    if (close == std::string::npos)
        return {};
    return header_.substr(open + 1, close - open - 1);
}

bool TMessage::HasField(char separator) const
{
    const std::size_t open = header_.find(separator);
    return open != std::string::npos && header_.find(separator, open + 1) != std::string::npos;
}

std::optional<int64_t> TMessage::Command() const
{
    return ToNumber(Field('@'));
}

std::optional<int64_t> ToNumber(const std::string &text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::string ReceivedFileName(const std::string &announced)
{
    const std::size_t cut = announced.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? announced : announced.substr(cut + 1);
    if (name == "." || name == ".." || name.find('\0') != std::string::npos)
        return {};
    return name;
}

std::string AnnouncedFileName(const std::string &path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace sorvak
