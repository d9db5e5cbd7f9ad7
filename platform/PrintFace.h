#pragma once
// An OpenType face for printing, made from the tables of an installed one:
// the same glyphs and metrics under a name of its own, and a character map
// in which no CJK radical (U+2E80..U+2FDF) names a glyph that an ideograph
// or any other character names as well.
//
// A PDF writer that names each glyph of its text layer by the lowest
// character mapping to it (Qt's does) would otherwise name 入, 日, 门 ... by
// their radicals ⼊, ⽇, ⻔, as the Noto CJK faces give a radical and its
// ideograph one glyph: the printed text would not copy or search as printed.
// A radical with a glyph of its own keeps it.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace PrintFace {

// The tables of a face by their four-byte tags ("cmap", "CFF ", "head" ...).
using TTables = QHash<QByteArray, QByteArray>;

// The font file of the face, named family with the style "Bold" or
// "Regular"; empty with the reason in error when the tables lack what a face
// needs or do not read as OpenType tables.
QByteArray Build(const TTables &tables, const QString &family, bool bold, QString *error);

// The characters and glyphs of a font file's character map (its Unicode
// subtable), for checks; empty when it has none that reads.
QHash<char32_t, quint32> CharacterMap(const QByteArray &fontFile);

} // namespace PrintFace
