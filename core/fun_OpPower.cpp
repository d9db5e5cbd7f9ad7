/*
 * Reads and changes operators and their rights through SQL. Operator rows live in the table
 * CurTable names, while the rights sit in tbczyqx, whose name is fixed. The changing functions
 * first turn away reserved codes, then open a TTransaction, run their statements and call Commit;
 * a refusal found after the transaction has begun returns without Commit. Updates and deletes
 * learn from the number of affected rows whether the operator existed, whereas adding has to look
 * first.
 */
#include "fun_OpPower.h"

#include "fun_Password.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

namespace {
// Compared with upper-cased codes, so this text must stay upper case itself.
const QString kAdminCode = QStringLiteral("ADMIN");

QString Operators()
{
    // Asked for anew on each call and not cached, because the table belongs to the current period.
    return CurTable(QStringLiteral("czyda"));
}

bool OperatorExists(const QString &code)
{
    // UPPER on both sides makes "ab1" find "AB1". The code is bound as a parameter; the table name
    // has to go into the text, since SQL takes no parameter for it.
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(f_czybm) = UPPER(?)")
                           .arg(Operators()),
                       {code})
               .toInt() > 0;
}
} // namespace

QList<TOperatorRow> LoadOperatorList()
{
    QList<TOperatorRow> rows;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_czybm, f_czymc, f_ckbm FROM %1 ORDER BY f_czybm")
                              .arg(Operators()));
    while (q.next()) {
        const QString code = q.value(0).toString();
        // ADMIN is dropped here in any letter case. Operator "000" is not filtered and appears if
        // the table has it.
        if (code.toUpper() != kAdminCode)
            rows.append({code, q.value(1).toString(), q.value(2).toString()});
    }
    return rows;
}

bool IsReservedOperator(const QString &code)
{
    // Trimmed before comparing, so " 000 " is reserved too.
    return code.trimmed() == u"000";
}

TOperatorResult AddOperator(const QString &code, const QString &name, const QString &store)
{
    // Both built-in codes are answered with Duplicate, not Reserved, whether or not the table has
    // a row for them.
    if (IsReservedOperator(code) || code.trimmed().toUpper() == kAdminCode)
        return TOperatorResult::Duplicate;
    TTransaction t;
    // Looked up inside the transaction that also does the insert. With "ab1" stored, adding "AB1"
    // is refused.
    if (OperatorExists(code))
        return TOperatorResult::Duplicate;
    ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES (?, ?, ?, ?)")
                .arg(Operators()),
            {code, name, HashPassword(code), store});
    t.Commit();
    return TOperatorResult::Done;
}

TOperatorResult ModifyOperator(const QString &code, const QString &name, const QString &store)
{
    if (IsReservedOperator(code))
        return TOperatorResult::Reserved;
    TTransaction t;
    const int changed =
        ExecSql(
            QStringLiteral("UPDATE %1 SET f_czymc = ?, f_ckbm = ? WHERE UPPER(f_czybm) = UPPER(?)")
                .arg(Operators()),
            {name, store, code})
            .numRowsAffected();
    // No lookup comes first: an unknown code changes nothing, the commit is then empty and the
    // zero count becomes NotFound.
    t.Commit();
    return changed > 0 ? TOperatorResult::Done : TOperatorResult::NotFound;
}

TOperatorResult DeleteOperator(const QString &code)
{
    // Has to come before CanDeleteOperator, which also refuses "000" but would have it reported as
    // InUse.
    if (IsReservedOperator(code))
        return TOperatorResult::Reserved;
    TTransaction t;
    if (!CanDeleteOperator(code))
        return TOperatorResult::InUse;
    const int deleted =
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE UPPER(f_czybm) = UPPER(?)").arg(Operators()),
                {code})
            .numRowsAffected();
    // Runs even when the first delete matched no row, so rights left under a code without an
    // operator go as well, although the result is NotFound.
    ExecSql(QStringLiteral("DELETE FROM tbczyqx WHERE UPPER(f_czybm) = UPPER(?)"), {code});
    t.Commit();
    return deleted > 0 ? TOperatorResult::Done : TOperatorResult::NotFound;
}

TOperatorResult ClearOperatorPassword(const QString &code)
{
    if (IsReservedOperator(code))
        return TOperatorResult::Reserved;
    TTransaction t;
    // HashPassword draws a new salt each time, so the stored text changes even if the password
    // already was the code.
    const int changed =
        ExecSql(QStringLiteral("UPDATE %1 SET f_czykl = ? WHERE UPPER(f_czybm) = UPPER(?)")
                    .arg(Operators()),
                {HashPassword(code), code})
            .numRowsAffected();
    t.Commit();
    return changed > 0 ? TOperatorResult::Done : TOperatorResult::NotFound;
}

bool IsUsedAsBillMaker(const QString &suffix, const QString &code, const QString &column)
{
    // column is one of the program's own column names, never input.
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(%2) = UPPER(?)")
                           .arg(CurTable(suffix), column),
                       {code})
               .toInt() > 0;
}

bool CanDeleteOperator(const QString &code)
{
    if (IsReservedOperator(code))
        return false;
    // Stops at the first table with a row made by this operator. A further bill table has to be
    // added to this list, or the makers of its bills could be deleted.
    for (const char *suffix : {"clkccsh", "clpd", "clsy", "clrk", "clck", "clyk"})
        if (IsUsedAsBillMaker(QLatin1String(suffix), code, QStringLiteral("f_zdrbm")))
            return false;
    return true;
}

bool StoreRoomExists(const QString &code)
{
    // Without UPPER, unlike the operator lookups: letter case is left to the database's own
    // comparison.
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_ckbm = ?")
                           .arg(CurTable(QStringLiteral("ckda"))),
                       {code})
               .toInt() > 0;
}

QStringList LoadOperatorRights(const QString &code)
{
    QStringList names;
    // The inner join leaves out a granted right code that has no row in tbqx.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT q.f_qxmc FROM tbczyqx c JOIN tbqx q ON q.f_qxbm = "
                                         "c.f_qxbm WHERE UPPER(c.f_czybm) = UPPER(?)"),
                          {code});
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

void SaveOperatorRights(const QString &code, const QStringList &rightNames)
{
    if (IsReservedOperator(code))
        return;
    QStringList names;
    // Trims and drops repeats while keeping the first order: " A", "A", "B" become "A", "B".
    for (const QString &n : rightNames)
        if (!names.contains(n.trimmed()))
            names << n.trimmed();
    TTransaction t;
    // The old rights go first, in the same transaction as the new ones. With an empty list this
    // delete is the whole change and the operator is left without rights.
    ExecSql(QStringLiteral("DELETE FROM tbczyqx WHERE UPPER(f_czybm) = UPPER(?)"), {code});
    if (!names.isEmpty()) {
        // The code must be first, as its mark stands in the SELECT ahead of the IN list. Names A
        // and B give "IN (?,?)" and the parameters code, A, B.
        QVariantList params{code};
        QStringList marks;
        for (const QString &n : names) {
            params << n;
            marks << QStringLiteral("?");
        }
        // The right codes are taken from tbqx by name, so a name tbqx does not know selects no row
        // and is passed over without an error.
        ExecSql(QStringLiteral("INSERT INTO tbczyqx (f_czybm, f_qxbm) SELECT ?, f_qxbm FROM tbqx "
                               "WHERE f_qxmc IN (%1)")
                    .arg(marks.join(u',')),
                params);
    }
    t.Commit();
}

TPasswordChange ChangeOwnPassword(const QString &oldPassword, const QString &newPassword,
                                  const QString &confirmation)
{
    // Decides where the password is kept: in the parameter PWD for ADMIN, in the operator's row
    // for everyone else.
    const bool admin = g_sOperatorCode.toUpper() == kAdminCode;
    bool oldRight = false;
    if (admin) {
        // While PWD is empty the administrator signed on with the deployment's
        // default password and leaves the old password empty.
        const QString stored = GetSysParam(QStringLiteral("PWD")).trimmed();
        oldRight = stored.isEmpty() ? oldPassword.trimmed().isEmpty()
                                    : VerifyPassword(oldPassword.trimmed(), stored);
    } else {
        const QVariant stored =
            SelectValue(QStringLiteral("SELECT f_czykl FROM %1 WHERE UPPER(f_czybm) = UPPER(?)")
                            .arg(Operators()),
                        {g_sOperatorCode});
        // An invalid value counts as a wrong old password. Without that test it would become an
        // empty string, which VerifyPassword compares as plain text, and an empty old password
        // would match.
        oldRight = stored.isValid() && VerifyPassword(oldPassword, stored.toString());
    }
    if (!oldRight)
        return TPasswordChange::WrongOld;
    // Checked after the old password, so if both are wrong the answer is WrongOld.
    if (newPassword != confirmation)
        return TPasswordChange::Mismatch;
    TTransaction t;
    if (admin)
        SetSysParam(QStringLiteral("PWD"), HashPassword(newPassword.trimmed().toUpper()));
    else
        ExecSql(QStringLiteral("UPDATE %1 SET f_czykl = ? WHERE UPPER(f_czybm) = UPPER(?)")
                    .arg(Operators()),
                {HashPassword(newPassword), g_sOperatorCode});
    t.Commit();
    return TPasswordChange::Changed;
}
