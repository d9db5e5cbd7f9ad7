#pragma once
// Operators and their rights, free of widgets: the operator list of the
// current period's _czyda, adding, changing and deleting operators, clearing
// a password, the rights of tbczyqx, and the change of one's own password.
//
// Operator codes are compared without regard to letter case. Passwords are
// stored as salted hashes (fun_Password): a new operator's password and a
// cleared one are the hash of the operator's code. Operator "000" holds
// every right and is never changed here. Database errors throw EDatabaseError;
// every change runs in one transaction.
#include <QList>
#include <QString>
#include <QStringList>

struct TOperatorRow
{
    QString code;
    QString name;
    QString store;
};

// Every operator but ADMIN, ordered by code.
QList<TOperatorRow> LoadOperatorList();

// True for the operator whose rights and record are the system's own.
bool IsReservedOperator(const QString &code);

enum class TOperatorResult
{
    Done,
    Duplicate, // an operator of that code, in any letter case, exists
    Reserved,  // operator "000"
    InUse,     // maker of a bill of the current period
    NotFound,
};

// A new operator whose password is the code.
TOperatorResult AddOperator(const QString &code, const QString &name, const QString &store);
// Name and store room of an operator.
TOperatorResult ModifyOperator(const QString &code, const QString &name, const QString &store);
// Deletes the operator and its rights together, when CanDeleteOperator allows.
TOperatorResult DeleteOperator(const QString &code);
// Sets the password back to the code.
TOperatorResult ClearOperatorPassword(const QString &code);

// Is the operator the maker (column) of a row of the current period's table?
bool IsUsedAsBillMaker(const QString &suffix, const QString &code, const QString &column);
// False for "000" and for the maker of any bill of the current period.
bool CanDeleteOperator(const QString &code);

// Is there a store room of that code in the current period's _ckda?
bool StoreRoomExists(const QString &code);

// Names (f_qxmc) of the rights the operator holds.
QStringList LoadOperatorRights(const QString &code);
// Replaces the operator's rights by the rights whose names are given
// (matched trimmed). Does nothing for "000".
void SaveOperatorRights(const QString &code, const QStringList &rightNames);

enum class TPasswordChange
{
    Changed,
    WrongOld, // "旧密码输入错误，请重新输入！"
    Mismatch, // "两次新密码输入不一致，请重新输入！"
};
// The signed-on operator changes their password; ADMIN changes the parameter
// PWD (which holds the hash of the password upper-cased, as sign-on reads it).
TPasswordChange ChangeOwnPassword(const QString &oldPassword, const QString &newPassword,
                                  const QString &confirmation);
