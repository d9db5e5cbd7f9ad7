#pragma once
// Rights check and operation log.
#include "fun_Prompt.h"
#include <QString>
#include <functional>

// Right code of the command whose caption is given (trimmed); empty when the
// catalogue has no such name. Throws EDatabaseError.
QString GetRightCode(const QString &rightName);
// Is there a database to work on? Without one (none created yet, or the
// account set deleted) shows "请先建立数据库" and returns false. A server
// connection that broke is the database still: the next statement opens it
// again (DM.InUse).
bool CheckDatabase(const TPrompter &prompter);
// May the signed-on operator use the command? Shows the refusal itself.
// Runs the sign-on first when nobody is signed on.
bool CheckRight(const QString &rightCode, const TPrompter &prompter);
// Does the signed-on operator hold the right? Shows nothing; false while
// nobody is signed on.
bool HoldsRight(const QString &rightCode);
// Operation log of the current period: the enter entry, and the exit time of
// the latest open entry.
void LogModuleEnter(const QString &rightCode);
void LogModuleExit(const QString &rightCode);

// The sign-on loop that CheckRight runs when nobody is signed on; the main
// window installs it.
void SetSignOnHandler(std::function<void()> handler);
