#include "dmd_DataModule.h"

#include "Registry.h"
#include "fun_DatabaseFailure.h"
#include "fun_Public.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

TDM DM;

namespace {
const QString kConnectionName = QStringLiteral("pellam");

QSqlDatabase FreshConnection(const QString &driver)
{
    if (QSqlDatabase::contains(kConnectionName)) {
        QSqlDatabase::database(kConnectionName, false).close();
        QSqlDatabase::removeDatabase(kConnectionName);
    }
    return QSqlDatabase::addDatabase(driver, kConnectionName);
}
// A value of the client library's connection options, quoted as it reads
// them. The driver takes ";" for the space between options: a computer's
// name has none.
QString ConnectionOptionValue(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}
// The value a pragma of the open database reads back; empty when it gives none.
QString PragmaValue(QSqlQuery &q, const QString &name)
{
    if (!q.exec(QStringLiteral("PRAGMA ") + name) || !q.next())
        return QString();
    const QString value = q.value(0).toString();
    q.finish();
    return value;
}
} // namespace

bool TDM::OpenDesktop(const QString &file, QString *error)
{
    Close();
    const QString shown = QDir::toNativeSeparators(file);
    const auto fail = [&](const QString &databaseText) {
        if (error)
            *error = WithDatabaseCause(QStringLiteral("无法打开数据库 %1").arg(shown), databaseText);
        Close();
        return false;
    };
    // The stock and prices are nobody else's business on a shared machine:
    // a new file (its folder too) is made private before SQLite writes to it,
    // and SQLite gives its log and index the file's permissions.
    if (file != u":memory:" && !QFileInfo::exists(file)) {
        Registry::MakePrivateFile(file);
        if (!QFileInfo::exists(file))
            return fail(QStringLiteral("unable to open database file"));
    }
    g_conn = FreshConnection(QStringLiteral("QSQLITE"));
    g_conn.setDatabaseName(file);
    if (!g_conn.open())
        return fail(g_conn.lastError().text());
    // WAL with full sync: a commit is durable, a crash mid-transaction leaves
    // nothing. SQLite keeps its old mode without an error where it cannot
    // switch (a memory database, a file it may not write), so both are read
    // back, and the database is not used without them.
    QSqlQuery q(g_conn);
    // SQLite reads the file first here: a damaged header or a file it may
    // not read fails this statement, and says why.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return fail(q.lastError().text());
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    const QString journal = PragmaValue(q, QStringLiteral("journal_mode"));
    const QString sync = PragmaValue(q, QStringLiteral("synchronous"));
    if (journal.compare(u"wal", Qt::CaseInsensitive) != 0 || sync != u"2") {
        if (error)
            *error = QStringLiteral("数据库 %1 无法使用预写日志与完全同步方式"
                                    "（journal_mode=%2，synchronous=%3），已停止打开")
                         .arg(QDir::toNativeSeparators(file), journal, sync);
        Close();
        return false;
    }
    // Pages written again and again by postings reach the database file once
    // per 10,000 logged pages (a log of up to 40 MB) rather than once per 1,000.
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
    m_kind = kDesktop;
    g_iDBType = kDesktop;
    SqlDialect::BoundLockWaits();
    return true;
}

bool TDM::OpenServer(const TServerAddress &address, QString *error)
{
    Close();
    m_server = address;
    g_conn = FreshConnection(QStringLiteral("QPSQL"));
    g_conn.setHostName(address.host);
    g_conn.setPort(address.port);
    g_conn.setUserName(address.user);
    g_conn.setPassword(address.password);
    g_conn.setDatabaseName(address.database);
    // The session names its computer, so that others see who is connected.
    // As an option of the connection, so every copy of it (the query threads')
    // names it too and is never taken for another computer's.
    g_conn.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=") +
                             ConnectionOptionValue(GetLocalComputerName()));
    if (!g_conn.open()) {
        if (error)
            *error = g_conn.lastError().text();
        return false;
    }
    QSqlQuery q(g_conn);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    m_kind = kServer;
    g_iDBType = kServer;
    // A save, an edit or a deletion behind another workstation's locks is
    // told so within the bound; the long operations lift it for themselves.
    SqlDialect::BoundLockWaits();
    return true;
}

bool TDM::ConnectionBroken() const
{
    if (m_lost)
        return true;
    // Not IsOpen: the server driver counts a broken connection as closed.
    return m_kind == kServer && g_conn.isValid() && SqlDialect::ConnectionBroken();
}

bool TDM::Reconnect(QString *error)
{
    const TServerAddress address = m_server;
    const bool ok = OpenServer(address, error);
    // Still lost when the server is not back yet: the next operation tries again.
    m_lost = !ok;
    return ok;
}

void TDM::Close()
{
    m_lost = false;
    if (g_conn.isValid())
        g_conn.close();
    g_conn = QSqlDatabase();
    if (QSqlDatabase::contains(kConnectionName))
        QSqlDatabase::removeDatabase(kConnectionName);
}

bool TDM::IsOpen() const
{
    return g_conn.isValid() && g_conn.isOpen();
}
