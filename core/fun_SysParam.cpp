#include "fun_SysParam.h"

#include "Registry.h"
#include "SecretStore.h"
#include "fun_CurrentPeriod.h"
#include "fun_Password.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

QString GetSysParam(const QString &name)
{
    return SelectValue(QStringLiteral("SELECT f_Csz FROM tbSysMsg WHERE f_Csmc = ?"),
                       {name.toUpper()})
        .toString();
}

bool SetSysParam(const QString &name, const QString &value)
{
    ExecSql(QStringLiteral("DELETE FROM tbSysMsg WHERE f_Csmc = ?"), {name.toUpper()});
    ExecSql(QStringLiteral("INSERT INTO tbSysMsg (f_Csmc, f_Csz) VALUES (?, ?)"),
            {name.toUpper(), value.toUpper()});
    return true;
}

namespace {

int ToDecimals(const QString &name, const QString &text)
{
    if (text.isEmpty())
        return 2;
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 15)
        throw EConvertError(QStringLiteral("系统参数 %1 的值\"%2\"不是有效的小数位数").arg(name, text));
    return v;
}

} // namespace

void LoadSysParams()
{
    // Read and convert everything first, then assign: a failure leaves the
    // state as it was.
    const QString unit = GetSysParam(QStringLiteral("DWBM"));
    const QString company = GetSysParam(QStringLiteral("DWMC"));
    const QString startDate = GetSysParam(QStringLiteral("XTQYRQ"));
    const QString period = GetSysParam(QStringLiteral("DQYWQ"));
    const QString today = GetServerNow().toString(QStringLiteral("yyyy-MM-dd"));
    const bool batch = GetSysParam(QStringLiteral("PCHS")) == u"1";
    const int price = ToDecimals(QStringLiteral("DJJD"), GetSysParam(QStringLiteral("DJJD")));
    const int taxPrice = ToDecimals(QStringLiteral("HSDJJD"), GetSysParam(QStringLiteral("HSDJJD")));
    const int amount = ToDecimals(QStringLiteral("YXJD"), GetSysParam(QStringLiteral("YXJD")));
    const int qty = ToDecimals(QStringLiteral("SLJD"), GetSysParam(QStringLiteral("SLJD")));
    double rate = 0.17;
    const QString rateText = GetSysParam(QStringLiteral("QSSL"));
    if (!rateText.isEmpty()) {
        bool ok = false;
        rate = rateText.trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("系统参数 QSSL 的值\"%1\"不是有效的税率").arg(rateText));
    }
    const bool position = GetSysParam(QStringLiteral("CWGL")) == u"1";
    const bool autoBatch = GetSysParam(QStringLiteral("ZDPC")) == u"1";
    const bool negative = GetSysParam(QStringLiteral("FKCXS")) == u"1";

    g_sDBName = QStringLiteral("OrvaneCK");
    g_sUnitCode = unit;
    g_sCompanyName = company;
    g_sStartDate = startDate;
    g_sToday = today;
    g_bBatchAccounting = batch;
    g_iPriceDecimals = price;
    g_iTaxPriceDecimals = taxPrice;
    g_iAmountDecimals = amount;
    g_iQtyDecimals = qty;
    g_dTaxRate = rate;
    g_bPositionManagement = position;
    g_bAutoBatch = autoBatch;
    g_bAllowNegativeStock = negative;
    // Another workstation may have moved the period since it was read last:
    // whatever holds something of it follows.
    if (IsValidPeriodCode(period))
        AdoptCurrentPeriod(period);
    else
        g_sCurPeriod = period;
}

QString ReadDBConfig(const QString &name)
{
    Registry::CreateKey(kDBConfigKey);
    return Registry::ReadString(kDBConfigKey, name);
}

void WriteDBConfig(const QString &name, const QString &value)
{
    Registry::WriteString(kDBConfigKey, name, value);
}

void WriteDBPassword(const QString &password)
{
    WriteDBConfig(QStringLiteral("UserPassword"), SecretStore::Protect(password));
}

void LoadDBConfig()
{
    auto toInt = [](const QString &text) {
        bool ok = false;
        int v = text.trimmed().toInt(&ok);
        return ok ? v : 1;
    };
    g_iDBType = toInt(ReadDBConfig(QStringLiteral("DBType")));
    g_iDBCreate = toInt(ReadDBConfig(QStringLiteral("DBCreate")));
    g_sDBServer = ReadDBConfig(QStringLiteral("DBServerName"));
    g_sDBName = ReadDBConfig(QStringLiteral("DBName"));
    g_sDBUser = ReadDBConfig(QStringLiteral("UserName"));
    g_sDBPassword = SecretStore::Unprotect(ReadDBConfig(QStringLiteral("UserPassword")));
    g_sStartDate = ReadDBConfig(QStringLiteral("DBDateStart"));
}

namespace {

// A password of the deployment settings, in its stored form: builtIn while
// it is unset or empty (an empty value must not give an account anyone can
// sign on as). A deployer writes it in the clear; the settings file keeps it
// so no longer than its first read, which replaces it by the salted hash of
// the form it is typed in (typed) and returns the hash.
QString DeploymentPassword(const QString &name, const QString &builtIn,
                           QString (*typed)(const QString &setting))
{
    const QString stored = Registry::ValueExists(kDeploymentKey, name)
                               ? Registry::ReadString(kDeploymentKey, name)
                               : QString();
    if (stored.trimmed().isEmpty())
        return builtIn;
    if (IsPasswordHash(stored.trimmed()))
        return stored.trimmed();
    const QString hash = HashPassword(typed(stored));
    Registry::WriteString(kDeploymentKey, name, hash);
    return hash;
}

} // namespace

QString DefaultAdminPassword()
{
    // Upper-cased as SetSysParam keeps PWD: the administrator types it so.
    return DeploymentPassword(QStringLiteral("AdminPassword"), QStringLiteral("QW487"),
                              [](const QString &setting) { return setting.trimmed().toUpper(); });
}

QString InitialOperatorPassword()
{
    // Operator passwords are taken as typed.
    return DeploymentPassword(QStringLiteral("InitialOperatorPassword"), QStringLiteral("000"),
                              [](const QString &setting) { return setting; });
}
