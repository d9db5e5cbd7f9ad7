/*
 * Translates the English error text of the database into a short Chinese cause and builds messages
 * from it. DatabaseFailureCause searches a fixed table of fragments, and the busy helpers and
 * WithDatabaseCause rest on its answer. IsConnectionLossFailure works apart from it, looking for
 * an SQLSTATE first and then for the fragments it shares with that table. The last failure text is
 * kept separately for each thread.
 */
#include "fun_DatabaseFailure.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct TCause
{
    const char *cause;
    QStringList texts; // lower case; any one of them names the cause
};

const QStringList &ConnectionLossTexts()
{
    // Entries must be lower case, because both users of this list search text that has been
    // lowered.
    static const QStringList texts = {"server closed the connection",
                                      "no connection to the server",
                                      "terminating connection",
                                      "connection to server",
                                      "could not connect to server",
                                      "the database system is shutting down",
                                      "the database system is starting up",
                                      "the database system is in recovery mode",
                                      "could not send data to server",
                                      "could not receive data from server"};
    return texts;
}

const char kBusy[] = "数据库正被其他工作站使用，请稍后重试";

// The order counts: the first row with a fragment found in the text wins, so a text that fits two
// rows gets the upper one's cause.
const QList<TCause> &Causes()
{
    static const QList<TCause> causes = {
        {"磁盘空间不足",
         {"database or disk is full", "no space left on device", "could not extend file", "disk full",
          "disk quota exceeded"}},
        {kBusy,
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
        {"与数据库服务器的连接已断开", ConnectionLossTexts()},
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

QString DatabaseBusyText()
{
    return QString::fromUtf8(kBusy);
}

Prompt::TShown DatabaseBusyNotice()
{
    return {DatabaseBusyText(), QStringLiteral("提示"), Prompt::Icon::Information};
}

bool IsDatabaseBusyFailure(const QString &databaseText)
{
    // Compares the resulting cause, not the fragments, so a text that also fits a row above the
    // busy one is not busy. Unknown or empty text gives an empty cause and therefore false.
    return DatabaseFailureCause(databaseText) == DatabaseBusyText();
}

QString BusyMessage(const QString &databaseText)
{
    return IsDatabaseBusyFailure(databaseText) ? DatabaseBusyText() : QString();
}

QString WithDatabaseCause(const QString &message, const QString &databaseText)
{
    if (databaseText.trimmed().isEmpty())
        return message;
    const QString cause = DatabaseFailureCause(databaseText);
    QString text = message;
    // A cause the message already states is not repeated. With an empty message and "disk full"
    // the colon is left out and the result begins directly with "磁盘空间不足".
    if (!cause.isEmpty() && !message.contains(cause))
        text += (message.isEmpty() ? QString() : QStringLiteral("：")) + cause;
    if (!message.contains(databaseText))
        text += QStringLiteral("\n\n数据库信息：") + databaseText;
    return text;
}

bool IsConnectionLossFailure(const QString &databaseText)
{
    // 57P01 admin_shutdown, 57P02 crash_shutdown, 57P03 cannot_connect_now.
    // The driver puts the state at the end of the server's message, before
    // its own words.
    static const QRegularExpression state(
        QStringLiteral("\\((08[0-9A-Z]{3}|57P0[123])\\)(\\s+QPSQL:[^\\n]*)?\\s*$"));
    // Matched against the original text because the pattern expects capitals. It is anchored to
    // the end, so "... (57P01) QPSQL: Unable to create query" matches, while a bracketed code in
    // the middle of a message does not.
    if (state.match(databaseText).hasMatch())
        return true;
    const QString text = databaseText.toLower();
    for (const QString &t : ConnectionLossTexts())
        if (text.contains(t))
            return true;
    return false;
}

QString LastDatabaseFailure()
{
    return t_lastFailure;
}

void NoteDatabaseFailure(const QString &databaseText)
{
    // Overwrites the previous text; nothing here clears it after a success, so it is meaningful
    // only right after a step reported failure.
    t_lastFailure = databaseText;
}
