#include "fun_DatabaseFailure.h"

#include <QStringList>

namespace {

struct TCause
{
    const char *cause;
    QStringList texts; // lower case; any one of them names the cause
};

const QList<TCause> &Causes()
{
    static const QList<TCause> causes = {
        {"磁盘空间不足",
         {"database or disk is full", "no space left on device", "could not extend file", "disk full",
          "disk quota exceeded"}},
        {"数据库正被其他工作站使用，请稍后重试",
         {"database is locked", "database table is locked", "could not obtain lock", "lock timeout",
          "deadlock detected", "could not serialize access"}},
        {"数据库文件只读",
         {"attempt to write a readonly database", "readonly database", "read-only transaction",
          "read-only file system"}},
        {"数据库文件已损坏",
         {"database disk image is malformed", "file is not a database", "file is encrypted or is not a database",
          "invalid page in block", "malformed database schema"}},
        {"无法打开数据库文件：文件夹不存在或不可写入", {"unable to open database file"}},
        {"磁盘读写错误", {"disk i/o error", "input/output error"}},
        {"与数据库服务器的连接已断开",
         {"server closed the connection", "no connection to the server", "terminating connection",
          "connection to server", "could not connect to server"}},
    };
    return causes;
}

thread_local QString t_lastFailure;

} // namespace

QString DatabaseFailureCause(const QString &databaseText)
{
    const QString text = databaseText.toLower();
    for (const TCause &c : Causes())
        for (const QString &t : c.texts)
            if (text.contains(t))
                return QString::fromUtf8(c.cause);
    return QString();
}

QString WithDatabaseCause(const QString &message, const QString &databaseText)
{
    if (databaseText.trimmed().isEmpty())
        return message;
    const QString cause = DatabaseFailureCause(databaseText);
    QString text = message;
    if (!cause.isEmpty() && !message.contains(cause))
        text += (message.isEmpty() ? QString() : QStringLiteral("：")) + cause;
    if (!message.contains(databaseText))
        text += QStringLiteral("\n\n数据库信息：") + databaseText;
    return text;
}

QString LastDatabaseFailure()
{
    return t_lastFailure;
}

void NoteDatabaseFailure(const QString &databaseText)
{
    t_lastFailure = databaseText;
}
