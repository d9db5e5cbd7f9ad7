#include "dmd_DataModule.h"

#include "fun_Public.h"
#include "fun_SqliteVfs.h"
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
} // namespace

bool TDM::OpenDesktop(const QString &file, QString *error)
{
    Close();
    InstallSqliteWalWriter();
    QDir().mkpath(QFileInfo(file).absolutePath());
    g_conn = FreshConnection(QStringLiteral("QSQLITE"));
    g_conn.setDatabaseName(file);
    if (!g_conn.open()) {
        if (error)
            *error = g_conn.lastError().text();
        return false;
    }
    // WAL with full sync: a commit is durable, a crash mid-transaction leaves nothing.
    QSqlQuery q(g_conn);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // Pages written again and again by postings reach the database file once
    // per 10,000 logged pages (a log of up to 40 MB) rather than once per 1,000.
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
    q.exec(QStringLiteral("PRAGMA busy_timeout=10000"));
    m_kind = kDesktop;
    g_iDBType = kDesktop;
    return true;
}

bool TDM::OpenServer(const TServerAddress &address, QString *error)
{
    Close();
    g_conn = FreshConnection(QStringLiteral("QPSQL"));
    g_conn.setHostName(address.host);
    g_conn.setPort(address.port);
    g_conn.setUserName(address.user);
    g_conn.setPassword(address.password);
    g_conn.setDatabaseName(address.database);
    g_conn.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!g_conn.open()) {
        if (error)
            *error = g_conn.lastError().text();
        return false;
    }
    QSqlQuery q(g_conn);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // The session names its computer, so that others see who is connected.
    q.prepare(QStringLiteral("SELECT set_config('application_name', ?, false)"));
    q.addBindValue(GetLocalComputerName());
    q.exec();
    m_kind = kServer;
    g_iDBType = kServer;
    return true;
}

void TDM::Close()
{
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
