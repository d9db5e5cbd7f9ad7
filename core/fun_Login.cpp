#include "fun_Login.h"

#include "fun_DataVersion.h"
#include "fun_Password.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

namespace {
std::function<TLoginAnswer()> &LoginWindow()
{
    static std::function<TLoginAnswer()> window;
    return window;
}
const QString kAdmin = QStringLiteral("ADMIN");

// A stored password that just verified is replaced by a hash of today's
// strength (or, from an older database, by a hash at all). Only the form that
// was verified is replaced, so a password changed meanwhile at another
// workstation stays. A failure leaves the old form for the next sign-on.
void Rehash(const QString &table, const QString &column, const QString &keyColumn,
            const QString &key, const QString &stored, const QString &typed)
{
    if (!PasswordNeedsRehash(stored.trimmed()))
        return;
    try {
        ExecSql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                    .arg(table, column, keyColumn),
                {HashPassword(typed), key, stored});
    } catch (const EDatabaseError &) {
    }
}
} // namespace

TSignOnResult CheckSignOn(const QString &typedCode, const QString &typedPassword)
{
    if (typedCode.trimmed().toUpper() == kAdmin) {
        const QString raw = GetSysParam(QStringLiteral("PWD"));
        const QString stored = raw.trimmed();
        const QString typed = typedPassword.trimmed();
        // PWD holds the hash of the password as SetSysParam stored it
        // (upper-cased), so the administrator types it in upper case.
        const bool accepted =
            VerifyPassword(typed, stored.isEmpty() ? DefaultAdminPassword() : stored);
        if (!accepted)
            return TSignOnResult::WrongPassword;
        // The deployment's default stays where the deployer keeps it.
        if (!stored.isEmpty())
            Rehash(QStringLiteral("tbSysMsg"), QStringLiteral("f_Csz"), QStringLiteral("f_Csmc"),
                   QStringLiteral("PWD"), raw, typed);
        g_sOperatorCode = kAdmin;
        g_sOperatorName = QStringLiteral("管理员");
        g_sOperatorStore.clear();
        return TSignOnResult::Accepted;
    }

    // The code as typed, untrimmed; letter case does not matter, as in CheckRight.
    QSqlQuery q = ExecSql(
        QStringLiteral("SELECT f_czybm, f_czykl, f_czymc FROM %1 WHERE UPPER(f_czybm) = UPPER(?)")
            .arg(CurTable(QStringLiteral("czyda"))),
        {typedCode});
    if (!q.next())
        return TSignOnResult::WrongCode;
    const QString code = q.value(0).toString();
    const QString stored = q.value(1).toString();
    const QString name = q.value(2).toString();
    q.finish();
    if (!VerifyPassword(typedPassword, stored))
        return TSignOnResult::WrongPassword;
    Rehash(CurTable(QStringLiteral("czyda")), QStringLiteral("f_czykl"), QStringLiteral("f_czybm"),
           code, stored, typedPassword);
    const QString store = GetOperatorStore(typedCode);
    g_sOperatorCode = typedCode.toUpper();
    g_sOperatorName = name;
    g_sOperatorStore = store;
    return TSignOnResult::Accepted;
}

QStringList LoginOperatorCodes()
{
    QStringList codes;
    QSqlQuery q =
        ExecSql(QStringLiteral("SELECT f_czybm FROM %1").arg(CurTable(QStringLiteral("czyda"))));
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (code.toUpper() != kAdmin)
            codes << code;
    }
    return codes;
}

bool ReadFirstRun()
{
    return GetSysParam(QStringLiteral("FIRSTRUN")) == u"1";
}

void SetLoginWindow(std::function<TLoginAnswer()> window)
{
    LoginWindow() = std::move(window);
}

bool UserLogin(const TPrompter &prompter)
{
    // After the account set was deleted there is nothing to sign on to.
    if (!CheckDatabase(prompter))
        return true;
    LoadSysParams();
    if (!CheckDataVersion(prompter))
        return false;
    if (!LoginWindow())
        return true;
    for (int tries = 0; tries < 3;) {
        switch (LoginWindow()()) {
        case TLoginAnswer::Ok:
            if (g_sOperatorCode == u"000")
                SetSysParam(QStringLiteral("FIRSTRUN"), QStringLiteral("0"));
            RefreshMainStatusBar();
            return true;
        case TLoginAnswer::Cancel:
            return true;
        case TLoginAnswer::No:
            ++tries;
            break;
        }
    }
    return true;
}
