/*
 * Translates between the system parameters, stored as text, and the typed fields of their window.
 * LoadSysMsg reads each parameter and collects conversion errors instead of stopping, so one bad
 * value does not hide the rest; SysMsgWrites does the reverse, and SaveSysMsg stores its list and
 * refreshes the process-wide state. TLevelLayout works apart from this on the digits of a coding
 * scheme, with the levels in use locked.
 */
#include "fun_SysMsg.h"

#include "fun_SQLPublic.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"

#include <cmath>

// The position of a name is also the index into TSysMsgValues::company for loading and saving, so
// the two must change together.
const std::array<const char *, kCompanyFieldCount> &CompanyParamNames()
{
    static const std::array<const char *, kCompanyFieldCount> names = {
        "DWMC", "DWBM", "ZH", "KHH", "SH", "DZ", "DH", "CZ", "WZ", "DZXX"};
    return names;
}

// The order must match TSwitch: swAutoBatch is 6, and "ZDPC" stands at index 6.
const std::array<const char *, kSwitchCount> &SwitchParamNames()
{
    static const std::array<const char *, kSwitchCount> names = {
        "PCHS", "CWGL", "g_bSaveBeforePrint", "CLLX", "RKLX", "FKCXS", "ZDPC"};
    return names;
}

// CBHSFF stores an index into this list, so reordering the items would change the meaning of saved
// values: 0 is the first item and 3 is "先进先出".
QStringList CostMethods()
{
    return {QStringLiteral("加权平均"), QStringLiteral("移动加权平均"), QStringLiteral("最后进价"),
            QStringLiteral("先进先出"), QStringLiteral("后进先出"),     QStringLiteral("个别计价")};
}

namespace {

QString Param(const char *name)
{
    return GetSysParam(QLatin1String(name));
}

// The number in a part of a parameter's text; -1 for an empty part. A part
// that is not a number leaves -1 and an error naming the parameter.
int ToNumber(const char *name, const QString &whole, const QString &part, QStringList &errors)
{
    if (part.trimmed().isEmpty())
        return -1;
    bool ok = false;
    const int v = part.trimmed().toInt(&ok);
    // Negative numbers are refused as well, since -1 is reserved for a value that was not stored.
    if (ok && v >= 0)
        return v;
    const QString text =
        QStringLiteral("系统参数 %1 的值\"%2\"不是有效的数字").arg(QLatin1String(name), whole);
    // The text quotes the whole value, so a period of "abcdef", wrong in both year and number, is
    // reported once.
    if (!errors.contains(text))
        errors << text;
    return -1;
}

int ToNumber(const char *name, const QString &text, QStringList &errors)
{
    return ToNumber(name, text, text, errors);
}

} // namespace

TSysMsgLoad LoadSysMsg()
{
    TSysMsgLoad load;
    TSysMsgValues &v = load.values;
    QStringList &errors = load.errors;
    for (int i = 0; i < kCompanyFieldCount; ++i)
        v.company[i] = Param(CompanyParamNames()[i]);

    // "202403" gives year 2024 and period 3. A part beyond the end of the text is empty and gives
    // -1 without an error, as with the period number of "2024".
    const QString period = Param("DQYWQ");
    v.periodYear = ToNumber("DQYWQ", period, period.mid(0, 4), errors);
    v.period = ToNumber("DQYWQ", period, period.mid(4, 2), errors);
    v.periodFixed = !period.isEmpty();
    const QString start = Param("XTQYRQ");
    v.startYear = ToNumber("XTQYRQ", start, start.mid(0, 4), errors);
    v.startMonth = ToNumber("XTQYRQ", start, start.mid(4, 2), errors);
    v.startDay = ToNumber("XTQYRQ", start, start.mid(6, 2), errors);
    v.startFixed = !start.isEmpty();
    v.dataVersion = Param("SJKBBH");
    v.dataVersionFixed = !v.dataVersion.trimmed().isEmpty();

    v.materialLevels = Param("CLJB");
    v.departmentLevels = Param("BMJB");
    v.supplierLevels = Param("GYSJB");

    // The rate is stored as a fraction ("0.17"); the field shows percent.
    const QString rate = Param("QSSL");
    if (!rate.trimmed().isEmpty()) {
        bool ok = false;
        // Rounding matters here: 0.29 * 100 comes out slightly below 29 in floating point, and
        // cutting it off would show 28.
        const double fraction = rate.trimmed().toDouble(&ok);
        if (ok && fraction >= 0)
            v.taxPercent = int(std::lround(fraction * 100));
        else
            errors << QStringLiteral("系统参数 QSSL 的值\"%1\"不是有效的税率").arg(rate);
    }
    v.qtyDecimals = ToNumber("SLJD", Param("SLJD"), errors);
    v.priceDecimals = ToNumber("DJJD", Param("DJJD"), errors);
    v.amountDecimals = ToNumber("YXJD", Param("YXJD"), errors);
    v.taxPriceDecimals = ToNumber("HSDJJD", Param("HSDJJD"), errors);
    v.costMethod = ToNumber("CBHSFF", Param("CBHSFF"), errors);

    // Only the exact text "1" turns a switch on.
    for (int i = 0; i < kSwitchCount; ++i)
        v.switches[i] = Param(SwitchParamNames()[i]) == u"1";
    return load;
}

QList<QPair<QString, QString>> SysMsgWrites(const TSysMsgValues &v)
{
    QList<QPair<QString, QString>> w;
    auto add = [&w](const char *name, const QString &value) {
        w.append({QLatin1String(name), value});
    };
    // A number that was not stored goes back as empty text, which LoadSysMsg reads as -1 again.
    auto number = [](int n) { return n < 0 ? QString() : QString::number(n); };
    for (int i = 0; i < kCompanyFieldCount; ++i)
        add(CompanyParamNames()[i], v.company[i]);
    add("SJKBBH", v.dataVersion);
    add("CLJB", v.materialLevels);
    add("GYSJB", v.supplierLevels);
    add("BMJB", v.departmentLevels);
    // 17 percent is written as "0.17". A rate of -1 is written as "0.00" and therefore loads as 0
    // afterwards.
    add("QSSL", QString::number(std::max(v.taxPercent, 0) / 100.0, 'f', 2));
    add("SLJD", number(v.qtyDecimals));
    add("DJJD", number(v.priceDecimals));
    add("HSDJJD", number(v.taxPriceDecimals));
    add("YXJD", number(v.amountDecimals));
    add("CBHSFF", number(v.costMethod));
    for (int i = 0; i < kSwitchCount; ++i)
        add(SwitchParamNames()[i], v.switches[i] ? QStringLiteral("1") : QStringLiteral("0"));
    return w;
}

void SaveSysMsg(const TSysMsgValues &values)
{
    TTransaction t;
    for (const auto &[name, value] : SysMsgWrites(values))
        SetSysParam(name, value);
    t.Commit();
    // Reloading after the commit fills the process-wide state from what is stored, not from the
    // window's values.
    LoadSysParams();
    // The company name shows in the main window's status bar.
    RefreshMainStatusBar();
}

// With two levels in use and digits "333", levels 0 and 1 are locked, level 2 holds 3, and Update
// leaves level 3 open at 0 and locks levels 4 to 6. Characters that are not digits count as 0.
TLevelLayout::TLevelLayout(int maximum, int levelsInUse, const QString &digits)
    : m_maximum(maximum), m_inUse(std::clamp(levelsInUse, 0, kLevels))
{
    for (int i = 0; i < kLevels && i < digits.size(); ++i)
        m_values[i] = std::max(digits.at(i).digitValue(), 0);
    for (int i = 0; i < kLevels; ++i)
        m_enabled[i] = i >= m_inUse;
    Update();
}

// A level out of range or locked is ignored without notice, and a value outside 0 to 9 is brought
// to the nearer limit. Update then carries the change to the levels behind.
void TLevelLayout::SetValue(int level, int value)
{
    if (level < 0 || level >= kLevels || !m_enabled[level])
        return;
    m_values[level] = std::clamp(value, 0, 9);
    Update();
}

// Starts at the first level not in use, so locked levels keep their values. With all seven in use
// the loop does not run.
void TLevelLayout::Update()
{
    // Levels are added one at a time; a gap clears every level behind it.
    for (int j = m_inUse; j < kLevels - 1; ++j) {
        if (m_values[j] != 0) {
            m_enabled[j + 1] = true;
        } else {
            for (int k = j + 1; k < kLevels; ++k) {
                m_values[k] = 0;
                m_enabled[k] = false;
            }
            break;
        }
    }
}

int TLevelLayout::Sum() const
{
    int sum = 0;
    for (int v : m_values)
        sum += v;
    return sum;
}

// Each value is a single digit, so the constructor can read the text back one character per level.
QString TLevelLayout::Digits() const
{
    QString digits;
    for (int v : m_values)
        if (v != 0)
            digits += QString::number(v);
    return digits;
}

// MAX over an empty table yields NULL, which converts to 0, so no level is locked.
int LevelsInUse(const QString &suffix)
{
    return SelectValue(QStringLiteral("SELECT MAX(f_jb) FROM %1").arg(CurTable(suffix))).toInt();
}
