/*
 * Converts QString text to GB18030 bytes and back, and measures its length in those bytes. Both
 * directions pass through UTF-8 and a thread-local iconv descriptor, which is reused from call to
 * call and so reset before each conversion. Pure ASCII text skips iconv on the way out and when
 * measured, as its bytes are the same in both encodings.
 */
#include "GbText.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One open conversion per direction and thread: opening one costs far more
// than converting a short text.
class TIconv
{
public:
    TIconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~TIconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;

    QByteArray Convert(const QByteArray &in, const QByteArray &replacement, int unitSize)
    {
        QByteArray out;
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char buffer[1024];
        while (srcLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<qsizetype>(dst - buffer));
            // errno counts only after a failure. E2BIG means the buffer filled up: src has already
            // moved on, so the next round converts the rest.
            if (r != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // An invalid or cut-off sequence: one unit becomes the replacement.
            out.append(replacement);
            // Capped at srcLeft, which is unsigned and would wrap below zero. With unitSize 1, "A"
            // followed by a lone 0xD6 gives "A?".
            const size_t skip = qMin(srcLeft, static_cast<size_t>(unitSize));
            src += skip;
            srcLeft -= skip;
        }
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        // A null input makes iconv write out anything it still holds back.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

bool IsAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray ToGb18030(const QString &text)
{
    if (IsAscii(text))
        return text.toLatin1();
    thread_local TIconv toGb("GB18030", "UTF-8");
    return toGb.Convert(text.toUtf8(), QByteArrayLiteral("?"), 1);
}

QString FromGb18030(const QByteArray &bytes)
{
    thread_local TIconv fromGb("UTF-8", "GB18030");
    return QString::fromUtf8(fromGb.Convert(bytes, QByteArrayLiteral("?"), 1));
}

int GbByteLength(const QString &text)
{
    if (IsAscii(text))
        return static_cast<int>(text.size());
    // "A中" gives 1 + 2 = 3.
    return static_cast<int>(ToGb18030(text).size());
}
