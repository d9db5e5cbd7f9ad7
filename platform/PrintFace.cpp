/*
 * Reassembles a font file in memory from separate tables. Build checks the needed tables, decodes
 * the cmap into an ordered character-to-glyph map, drops the shared radicals, writes new cmap and
 * name tables and lays everything out behind a sorted table directory. CharacterMap goes the other
 * way, finding the cmap through a finished file's directory and decoding it with the same reader.
 * Numbers are big-endian throughout, and U16 and U32 do no bounds checking, so callers establish
 * the range first.
 */
#include "PrintFace.h"

#include <QList>

#include <algorithm>
#include <array>
#include <map>

namespace PrintFace {
namespace {

constexpr char32_t kRadicalsFirst = 0x2E80; // CJK Radicals Supplement
constexpr char32_t kRadicalsLast = 0x2FDF;  // to the end of the Kangxi radicals
constexpr char32_t kLastCharacter = 0x10FFFF;

using TMap = std::map<char32_t, quint32>;

quint32 U16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) << 8 | p[1];
}

quint32 U32(const QByteArray &b, qsizetype at)
{
    return U16(b, at) << 16 | U16(b, at + 2);
}

// Works in 64 bits so that offsets and sizes read from the font, up to 0xFFFFFFFF each, add up
// without wrapping. A range ending exactly at the end of the data fits.
bool Fits(const QByteArray &b, qint64 at, qint64 size)
{
    return at >= 0 && size >= 0 && at + size <= b.size();
}

void Put16(QByteArray &b, quint32 v)
{
    b.append(char(v >> 8 & 0xFF));
    b.append(char(v & 0xFF));
}

void Put32(QByteArray &b, quint32 v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

void Set32(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v >> 24 & 0xFF);
    b[at + 1] = char(v >> 16 & 0xFF);
    b[at + 2] = char(v >> 8 & 0xFF);
    b[at + 3] = char(v & 0xFF);
}

// Sums big-endian 32-bit words modulo 2^32. The zero padding goes on a copy: 5 bytes count as two
// words, and the caller's table keeps its length.
quint32 Checksum(const QByteArray &b)
{
    quint32 sum = 0;
    QByteArray padded = b;
    while (padded.size() % 4)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += U32(padded, i);
    return sum;
}

// A format 12 subtable (groups of characters on consecutive glyphs).
bool ReadFormat12(const QByteArray &cmap, qsizetype at, TMap &map)
{
    if (!Fits(cmap, at, 16))
        return false;
    const quint32 groups = U32(cmap, at + 12);
    if (!Fits(cmap, at + 16, qint64(groups) * 12))
        return false;
    // Groups overlap only in a broken table: bounded all the same.
    qint64 characters = 0;
    for (quint32 g = 0; g < groups; ++g) {
        const qsizetype p = at + 16 + qsizetype(g) * 12;
        const char32_t first = U32(cmap, p), last = U32(cmap, p + 4);
        const quint32 glyph = U32(cmap, p + 8);
        characters += qint64(last) - qint64(first) + 1;
        // Checked before the inner loop runs: the limit on last keeps ++c from wrapping, and the
        // running total holds all groups together to at most 0x110000 map writes.
        if (first > last || last > kLastCharacter || characters > qint64(kLastCharacter) + 1)
            return false;
        for (char32_t c = first; c <= last; ++c)
            map[c] = glyph + (c - first);
    }
    return true;
}

// A format 4 subtable (segments of the Basic Multilingual Plane).
bool ReadFormat4(const QByteArray &cmap, qsizetype at, TMap &map)
{
    if (!Fits(cmap, at, 14))
        return false;
    // The header stores twice the segment count. Four parallel arrays of 16-bit values follow,
    // with 2 padding bytes after the first, hence the 8 * segments + 2 bytes checked below.
    const qsizetype segments = U16(cmap, at + 6) / 2;
    const qsizetype ends = at + 14, starts = ends + 2 * segments + 2;
    const qsizetype deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
    if (!Fits(cmap, ends, 8 * segments + 2))
        return false;
    for (qsizetype s = 0; s < segments; ++s) {
        const quint32 last = U16(cmap, ends + 2 * s), first = U16(cmap, starts + 2 * s);
        const quint32 delta = U16(cmap, deltas + 2 * s);
        const quint32 range = U16(cmap, ranges + 2 * s);
        // 0xFFFF is left out because the format closes its segment list with a segment ending
        // there. The counter is 32 bits wide, so it can pass 0xFFFF and end the loop.
        for (quint32 c = first; c <= last && c != 0xFFFF; ++c) {
            quint32 glyph;
            if (range == 0) {
                // The sum is taken modulo 65536, which lets a delta step down: character 0x4E00
                // with delta 0xB210 gives glyph 0x0010.
                glyph = (c + delta) & 0xFFFF;
            } else {
                // A nonzero range is a byte distance counted from its own entry in the ranges
                // array, so the address starts at that entry and moves 2 bytes per character.
                const qsizetype p = ranges + 2 * s + range + 2 * (c - first);
                if (!Fits(cmap, p, 2))
                    return false;
                glyph = U16(cmap, p);
                // Glyph 0 means a missing character and must stay 0; adding the delta would turn
                // it into a real glyph.
                if (glyph)
                    glyph = (glyph + delta) & 0xFFFF;
            }
            if (glyph)
                map[c] = glyph;
        }
    }
    return true;
}

// The Unicode map of a cmap table: its full-repertoire subtable where it has
// one, else its Basic Multilingual Plane one.
bool ReadCmap(const QByteArray &cmap, TMap &map)
{
    if (!Fits(cmap, 0, 4))
        return false;
    const quint32 count = U16(cmap, 2);
    if (!Fits(cmap, 4, qint64(count) * 8))
        return false;
    qsizetype full = -1, bmp = -1;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 platform = U16(cmap, 4 + 8 * i), encoding = U16(cmap, 6 + 8 * i);
        const qsizetype at = U32(cmap, 8 + 8 * i);
        if (!Fits(cmap, at, 2))
            continue;
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode)
            continue;
        const quint32 format = U16(cmap, at);
        if (format == 12 && full < 0)
            full = at;
        else if (format == 4 && bmp < 0)
            bmp = at;
    }
    // The first usable subtable of each format was kept. If the full one does not read, the whole
    // call fails without trying the other.
    if (full >= 0)
        return ReadFormat12(cmap, full, map);
    if (bmp >= 0)
        return ReadFormat4(cmap, bmp, map);
    return false;
}

// Drops the radicals whose glyph another character names too.
void DropSharedRadicals(TMap &map)
{
    // Glyphs named by characters outside the radical range. Two radicals that share a glyph only
    // with each other both stay, since neither finds it here.
    QHash<quint32, int> others;
    for (const auto &[c, glyph] : map)
        if (c < kRadicalsFirst || c > kRadicalsLast)
            ++others[glyph];
    for (auto it = map.lower_bound(kRadicalsFirst); it != map.end() && it->first <= kRadicalsLast;)
        it = others.contains(it->second) ? map.erase(it) : std::next(it);
}

// One format 12 subtable, named for Unicode (0, 4) and for Windows' full
// repertoire (3, 10).
QByteArray WriteCmap(const TMap &map)
{
    QList<std::array<quint32, 3>> groups;
    // The map is walked in ascending character order, so groups come out sorted and only the last
    // one can grow. Characters 0x41 to 0x43 on glyphs 5, 6, 7 become {0x41, 0x43, 5}; a gap in
    // either characters or glyphs opens a new group.
    for (const auto &[c, glyph] : map) {
        if (!groups.isEmpty()) {
            auto &g = groups.last();
            if (c == g[1] + 1 && glyph == g[2] + (c - g[0])) {
                g[1] = c;
                continue;
            }
        }
        groups.append({quint32(c), quint32(c), glyph});
    }
    QByteArray b;
    Put16(b, 0);
    Put16(b, 2);
    for (const auto &[platform, encoding] : {std::pair{0, 4}, std::pair{3, 10}}) {
        Put16(b, platform);
        Put16(b, encoding);
        // Both records give offset 20, right after the 4-byte header and two 8-byte records, so
        // they share one subtable.
        Put32(b, 4 + 2 * 8);
    }
    Put16(b, 12);
    Put16(b, 0);
    Put32(b, 16 + 12 * quint32(groups.size()));
    Put32(b, 0);
    Put32(b, quint32(groups.size()));
    for (const auto &g : groups)
        for (quint32 v : g)
            Put32(b, v);
    return b;
}

QByteArray WriteName(const QString &family, bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    QString postscript = family + u'-' + style;
    postscript.remove(u' ');
    const QList<std::pair<int, QString>> names{{1, family},
                                               {2, style},
                                               {3, postscript},
                                               {4, family + u' ' + style},
                                               {6, postscript}};
    QByteArray strings;
    QByteArray b;
    Put16(b, 0);
    Put16(b, quint32(names.size()));
    // Where the strings start: a 6-byte header and 12 bytes per record make 66 for five names.
    // String offsets in the records count from there.
    Put16(b, 6 + 12 * quint32(names.size()));
    for (const auto &[id, text] : names) {
        Put16(b, 3);      // Windows
        Put16(b, 1);      // Unicode BMP
        Put16(b, 0x0409); // English (United States)
        Put16(b, id);
        Put16(b, 2 * quint32(text.size()));
        Put16(b, quint32(strings.size()));
        for (QChar ch : text)
            Put16(strings, ch.unicode());
    }
    return b + strings;
}

} // namespace

QByteArray Build(const TTables &tables, const QString &family, bool bold, QString *error)
{
    for (const char *needed : {"cmap", "head", "hhea", "hmtx", "maxp"}) {
        if (!tables.contains(needed)) {
            *error = QStringLiteral("字体缺少%1表").arg(QLatin1String(needed));
            return QByteArray();
        }
    }
    if (!tables.contains("CFF ") && !tables.contains("glyf")) {
        *error = QStringLiteral("字体没有字形");
        return QByteArray();
    }
    if (tables.value("head").size() < 54) {
        *error = QStringLiteral("字体的head表不完整");
        return QByteArray();
    }
    TMap map;
    if (!ReadCmap(tables.value("cmap"), map) || map.empty()) {
        *error = QStringLiteral("字体的字符表不能读取");
        return QByteArray();
    }
    DropSharedRadicals(map);

    TTables out = tables;
    out.remove("DSIG"); // a signature of the installed face, no longer true
    out.insert("cmap", WriteCmap(map));
    out.insert("name", WriteName(family, bold));
    QByteArray head = out.value("head");
    Set32(head, 8, 0); // checkSumAdjustment, set once the file is whole
    out.insert("head", head);

    QList<QByteArray> tags = out.keys();
    std::sort(tags.begin(), tags.end());
    const quint32 count = quint32(tags.size());
    quint32 power = 1, log2 = 0;
    // Finds the largest power of two not above count for the directory's search fields: 10 tables
    // give power 8 and log2 3, so 128, 3 and 32 are written.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    Put32(file, out.contains("CFF ") ? 0x4F54544F /* OTTO */ : 0x00010000);
    Put16(file, count);
    Put16(file, power * 16);
    Put16(file, log2);
    Put16(file, count * 16 - power * 16);
    // Table data starts after the 12-byte header and 16 bytes per table. The first loop only
    // predicts offsets and the second appends the data, so both must keep the same tag order and
    // the same rounding to 4 bytes: a 5-byte table moves the offset by 8.
    qint64 offset = 12 + 16 * qint64(count);
    for (const QByteArray &tag : tags) {
        const QByteArray &table = out[tag];
        if (tag.size() != 4 || offset + table.size() > qint64(0xFFFFFFFF)) {
            *error = QStringLiteral("字体表不能写入");
            return QByteArray();
        }
        file.append(tag);
        Put32(file, Checksum(table));
        Put32(file, quint32(offset));
        Put32(file, quint32(table.size()));
        offset += (table.size() + 3) / 4 * 4;
    }
    qsizetype headAt = -1;
    for (const QByteArray &tag : tags) {
        if (tag == "head")
            headAt = file.size();
        file.append(out[tag]);
        while (file.size() % 4)
            file.append('\0');
    }
    // Runs once all bytes are in place and while the field is still zero, so that the finished
    // file sums to 0xB1B0AFBA. Changing the file afterwards would break that sum.
    Set32(file, headAt + 8, 0xB1B0AFBA - Checksum(file));
    return file;
}

QHash<char32_t, quint32> CharacterMap(const QByteArray &fontFile)
{
    QHash<char32_t, quint32> result;
    if (!Fits(fontFile, 0, 12))
        return result;
    const quint32 count = U16(fontFile, 4);
    if (!Fits(fontFile, 12, qint64(count) * 16))
        return result;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        if (fontFile.mid(entry, 4) != "cmap")
            continue;
        const qint64 at = U32(fontFile, entry + 8), size = U32(fontFile, entry + 12);
        TMap map;
        if (Fits(fontFile, at, size) && ReadCmap(fontFile.mid(at, size), map))
            for (const auto &[c, glyph] : map)
                result.insert(c, glyph);
    }
    return result;
}

} // namespace PrintFace
