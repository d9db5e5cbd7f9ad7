#pragma once
// The level scheme of hierarchical codes (materials CLJB, departments BMJB,
// suppliers GYSJB): a layout of digits, digit k the length of level k's code
// part. A code of level k is L(k) = d(1) + ... + d(k) characters long and
// begins with its parent's code of length L(k - 1).
#include <QString>
#include <vector>

class TCodeLevels
{
public:
    TCodeLevels() = default;
    // A layout of the digits 1 to 9; anything else gives the empty scheme,
    // which the windows report as an undefined layout.
    static TCodeLevels Parse(const QString &layout);
    // The layout stored in the system parameter (CLJB, BMJB, GYSJB). Throws
    // EDatabaseError.
    static TCodeLevels Read(const QString &levelParam);

    bool IsEmpty() const { return m_lengths.empty(); }
    int Count() const { return int(m_lengths.size()); }
    // d(level), the length of a level's own part; 0 outside 1 .. Count().
    int PartLength(int level) const;
    // L(level), the full length of a code of the level; 0 for level 0 (the
    // root) and outside 1 .. Count().
    int Length(int level) const;
    // The level whose full length the code has; 0 when it fits none.
    int LevelOf(const QString &code) const;
    // The first L(level - 1) characters of a fitting code: empty for level 1
    // and for a code that fits no level.
    QString Parent(const QString &code) const;

private:
    std::vector<int> m_lengths; // L(1) .. L(n)
};

// The code after the highest one of a level under a parent: the parent
// followed by the highest code's last partLength characters plus one,
// zero-padded; the parent, partLength - 1 zeros and "1" when there is no code
// yet. Empty when the level is exhausted or the highest code does not end in
// a number.
QString NextLevelCode(const QString &parentCode, int partLength, const QString &highestCode);
