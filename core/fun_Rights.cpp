/*
 * Decides whether the signed-on operator may run a command, and logs when modules are entered and
 * left. CheckRight goes from the database check through the sign-on to HoldsRight and stops at the
 * first refusal. Rights and log entries both rest on the global g_sOperatorCode, so it must stay
 * the same between LogModuleEnter and LogModuleExit, or the exit does not find the entry it should
 * close.
 */
#include "fun_Rights.h"

#include "dmd_DataModule.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

namespace {
std::function<void()> &SignOnHandler()
{
    static std::function<void()> handler;
    return handler;
}

QString LogTime()
{
    // Twelve digits fill the V12 time columns, and their text order is time order (0930 before
    // 1015 on the same day), which MAX(f_jrsj) in LogModuleExit relies on.
    return GetServerNow().toString(QStringLiteral("yyyyMMddHHmm"));
}
} // namespace

void SetSignOnHandler(std::function<void()> handler)
{
    SignOnHandler() = std::move(handler);
}

QString GetRightCode(const QString &rightName)
{
    return SelectValue(QStringLiteral("SELECT f_qxbm FROM tbqx WHERE f_qxmc = ?"),
                       {rightName.trimmed()})
        .toString()
        .trimmed();
}

bool CheckDatabase(const TPrompter &prompter)
{
    if (!g_sDBName.isEmpty() && DM.InUse())
        return true;
    prompter.Message(kNoDatabaseText, QStringLiteral("提示窗口"), Prompt::Icon::Information);
    return false;
}

bool CheckRight(const QString &rightCode, const TPrompter &prompter)
{
    if (!CheckDatabase(prompter))
        return false;
    if (g_sOperatorCode.isEmpty()) {
        if (SignOnHandler())
            SignOnHandler()();
        // The handler returns nothing, so the code is read again; if it is still empty, the
        // command is refused without a message.
        if (g_sOperatorCode.isEmpty())
            return false;
    }
    if (!HoldsRight(rightCode)) {
        prompter.Message(QStringLiteral("您没有进行这项操作的权限！"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        return false;
    }
    return true;
}

bool HoldsRight(const QString &rightCode)
{
    if (g_sOperatorCode.isEmpty())
        return false;
    if (g_sOperatorCode.toUpper() == u"ADMIN")
        return true;
    // Operator codes are compared without regard to case, as the server did.
    return SelectValue(QStringLiteral("SELECT f_qxbm FROM tbczyqx WHERE UPPER(f_czybm) = UPPER(?) "
                                      "AND f_qxbm = ?"),
                       {g_sOperatorCode, rightCode})
        .isValid();
}

void LogModuleEnter(const QString &rightCode)
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_qxbm, f_jrsj, f_tcsj, f_bz) "
                           "VALUES (?, ?, ?, '', '')")
                .arg(CurTable(QStringLiteral("czrz"))),
            {g_sOperatorCode, rightCode.trimmed(), LogTime()});
}

void LogModuleExit(const QString &rightCode)
{
    const QString table = CurTable(QStringLiteral("czrz"));
    const QString code = rightCode.trimmed();
    const QString enter =
        SelectValue(QStringLiteral("SELECT MAX(f_jrsj) FROM %1 WHERE f_czybm = ? AND f_qxbm = ? "
                                   "AND f_tcsj = ''")
                        .arg(table),
                    {g_sOperatorCode, code})
            .toString();
    // With no open entry MAX still yields one row, holding NULL, which reads as an empty text.
    if (enter.isEmpty())
        return;
    ExecSql(QStringLiteral("UPDATE %1 SET f_tcsj = ? WHERE f_czybm = ? AND f_qxbm = ? AND f_jrsj = ?")
                .arg(table),
            {LogTime(), g_sOperatorCode, code, enter});
}
