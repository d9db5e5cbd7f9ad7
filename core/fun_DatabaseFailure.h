#pragma once
// The cause of a database failure in the operator's words. The database's
// own text (English, from SQLite or PostgreSQL) names the cause; the boxes
// say it in Chinese and keep that text as the detail, so raw English never
// stands alone in a box. GUI-free.
#include "fun_Prompt.h"

#include <QString>

// "磁盘空间不足", "数据库正被其他工作站使用，请稍后重试", "数据库文件只读",
// "数据库文件已损坏"…; empty when the text names none of the known causes.
QString DatabaseFailureCause(const QString &databaseText);

// The cause of a failure of waiting for another session (a deadlock victim,
// a lock wait the server ended, a database file busy past the busy timeout):
// "数据库正被其他工作站使用，请稍后重试". Repeating the work is all it takes.
QString DatabaseBusyText();
bool IsDatabaseBusyFailure(const QString &databaseText);
// Its box, one kind wherever a workstation meets it (a save, a deletion, any
// other action): "提示" with the information icon, as for a bill another
// workstation changed meanwhile; the operator did nothing wrong.
Prompt::TShown DatabaseBusyNotice();
// The message of a result that failed for such a wait: DatabaseBusyText
// when databaseText is one, empty otherwise.
QString BusyMessage(const QString &databaseText);

// message, then the cause when known, then the database's text as detail:
// "保存到货物入库表时出错：磁盘空间不足\n\n数据库信息：database or disk is full".
// message alone when databaseText is empty.
QString WithDatabaseCause(const QString &message, const QString &databaseText);

// True when a failed statement's text means the connection to the server is
// gone or going: the server shutting down or terminating the session, a
// closed socket, or a state the text carries in brackets ("(57P01)") of the
// connection exceptions (class 08) or of the shutdown (57P01-57P03).
bool IsConnectionLossFailure(const QString &databaseText);

// The text of the database failure raised last in this thread (every
// EDatabaseError notes it), for the windows that are told only that a step
// failed; empty before any.
QString LastDatabaseFailure();
void NoteDatabaseFailure(const QString &databaseText);
