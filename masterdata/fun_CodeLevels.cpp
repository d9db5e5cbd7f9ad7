/*
 * Turns a digit layout into cumulative code lengths and answers every level question from the
 * length of a code alone. NextLevelCode stands apart and works only on the strings it is given.
 */
#include "fun_CodeLevels.h"

#include "fun_SysParam.h"

TCodeLevels TCodeLevels::Parse(const QString &layout)
{
    TCodeLevels levels;
    int sum = 0;
    for (QChar c : layout.trimmed()) {
        if (c < u'1' || c > u'9')
            return {};
        sum += c.unicode() - u'0';
        // Stores running totals: layout "223" gives 2, 4 and 7.
        levels.m_lengths.push_back(sum);
    }
    return levels;
}

TCodeLevels TCodeLevels::Read(const QString &levelParam)
{
    return Parse(GetSysParam(levelParam));
}

int TCodeLevels::PartLength(int level) const
{
    if (level < 1 || level > Count())
        return 0;
    return Length(level) - Length(level - 1);
}

int TCodeLevels::Length(int level) const
{
    if (level < 1 || level > Count())
        return 0;
    return m_lengths[size_t(level - 1)];
}

int TCodeLevels::LevelOf(const QString &code) const
{
    // Each digit is at least 1, so the lengths rise strictly and at most one level can match.
    for (int k = 1; k <= Count(); ++k)
        if (code.size() == Length(k))
            return k;
    return 0;
}

QString TCodeLevels::Parent(const QString &code) const
{
    const int level = LevelOf(code);
    return level > 1 ? code.left(Length(level - 1)) : QString();
}

// With parent "01" and part length 2, "0109" leads to "0110", while "0199" would need three digits
// and gives an empty result.
QString NextLevelCode(const QString &parentCode, int partLength, const QString &highestCode)
{
    if (partLength < 1)
        return {};
    if (highestCode.isEmpty())
        return parentCode + QString(partLength - 1, u'0') + u'1';
    const QString part = highestCode.right(partLength);
    if (part.size() < partLength)
        return {};
    for (QChar c : part)
        if (c < u'0' || c > u'9')
            return {};
    const qlonglong n = part.toLongLong();
    const QString next = QString::number(n + 1);
    if (next.size() > partLength)
        return {};
    return parentCode + next.rightJustified(partLength, u'0');
}
