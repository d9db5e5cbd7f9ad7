#pragma once
// The system parameters window's model, free of widgets: which parameter
// fills which field and how its text converts, the order in which a save
// writes them, and the coding-level layouts of materials, departments and
// suppliers with their rules.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

// Company particulars, in the order they are written: DWMC, DWBM, ZH, KHH,
// SH, DZ, DH, CZ, WZ, DZXX.
inline constexpr int kCompanyFieldCount = 10;
const std::array<const char *, kCompanyFieldCount> &CompanyParamNames();
// The yes/no switches, in the order they are written: PCHS, CWGL,
// g_bSaveBeforePrint, CLLX, RKLX, FKCXS, ZDPC.
inline constexpr int kSwitchCount = 7;
enum TSwitch
{
    swBatch,
    swPosition,
    swSaveBeforePrint,
    swStockOutHint,
    swStockInHint,
    swNegativeStock,
    swAutoBatch
};
const std::array<const char *, kSwitchCount> &SwitchParamNames();

// The fields of the window. A number of -1 was not stored (its field keeps
// its default).
struct TSysMsgValues
{
    std::array<QString, kCompanyFieldCount> company;
    // Shown only, never written; "fixed" when the parameter is not empty.
    int periodYear = -1, period = -1;
    bool periodFixed = false;
    int startYear = -1, startMonth = -1, startDay = -1;
    bool startFixed = false;
    QString dataVersion;
    bool dataVersionFixed = false;
    QString materialLevels, departmentLevels, supplierLevels;
    int taxPercent = -1;
    int qtyDecimals = -1, priceDecimals = -1, amountDecimals = -1, taxPriceDecimals = -1;
    int costMethod = -1; // index into CostMethods()
    std::array<bool, kSwitchCount> switches{};
};

// The items of the (hidden) cost-method choice.
QStringList CostMethods();

struct TSysMsgLoad
{
    TSysMsgValues values;
    // One text per parameter whose value does not convert for its field.
    QStringList errors;
};
// Reads the parameters. Throws EDatabaseError.
TSysMsgLoad LoadSysMsg();

// What a save writes, name and value, in order.
QList<QPair<QString, QString>> SysMsgWrites(const TSysMsgValues &values);
// Writes them in one transaction (SetSysParam upper-cases the values), then
// reloads the process-wide state and refreshes the main window's status bar. Throws EDatabaseError; on failure nothing
// is written and the state is not reloaded.
void SaveSysMsg(const TSysMsgValues &values);

// The coding levels of one kind: seven levels of 0-9 characters each. The
// levels already used by codes are locked; a level can be set only when the
// one before it is; a level set to 0 clears and locks every level behind it.
class TLevelLayout
{
public:
    static constexpr int kLevels = 7;

    TLevelLayout(int maximum, int levelsInUse, const QString &digits);

    void SetValue(int level, int value); // level 0-based
    int Value(int level) const { return m_values[level]; }
    bool Enabled(int level) const { return m_enabled[level]; }
    int Maximum() const { return m_maximum; }
    int LevelsInUse() const { return m_inUse; }
    int Sum() const;
    int Remaining() const { return m_maximum - Sum(); }
    bool Fits() const { return Sum() <= m_maximum; }
    // The levels that are not 0, in order, as one digit string ("333").
    QString Digits() const;

private:
    void Update();

    int m_maximum;
    int m_inUse;
    std::array<int, kLevels> m_values{};
    std::array<bool, kLevels> m_enabled{};
};

// The highest level (f_jb) of the current period's table of that suffix; 0
// when it has no rows. Throws EDatabaseError.
int LevelsInUse(const QString &suffix);
