/*
 * Tries a login on a separate named connection, saves connection settings, and moves the running
 * session to another database and sign-on. These are separate calls: the test stores nothing, and
 * nothing here makes the caller test a login before saving it.
 */
#include "fun_ReConnected.h"

#include "fun_Bootstrap.h"
#include "fun_Login.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#ifndef PELLAM_RELEASE_TEXT
#define PELLAM_RELEASE_TEXT "8.1.11"
#endif

namespace {
const QString kTestConnection = QStringLiteral("pellam_reconnect_test");
} // namespace

bool TestConnection(const QString &user, const QString &password, const QString &server)
{
    const TServerAddress a = ServerAddressOf(server, user, password, kMaintenanceDatabase);
    bool ok = false;
    {
        // Built with the driver's setters: what was typed never becomes part of
        // a connection text that could carry other options.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kTestConnection);
        db.setHostName(a.host);
        db.setPort(a.port);
        db.setUserName(a.user);
        db.setPassword(a.password);
        db.setDatabaseName(a.database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        ok = db.open();
        db.close();
    }
    // Runs after the inner block because db must be destroyed first: Qt warns about a connection
    // still in use when a handle to it is left. Removing the name also lets the next test register
    // it afresh.
    QSqlDatabase::removeDatabase(kTestConnection);
    return ok;
}

void StoreConnectionSettings(const QString &server, const QString &user, const QString &password)
{
    WriteDBConfig(QStringLiteral("DBServerName"), server);
    WriteDBConfig(QStringLiteral("UserName"), user);
    WriteDBPassword(password);
    LoadDBConfig();
}

bool RunReconnectSteps(const std::function<void()> &closeChildWindows, const TPrompter &prompter)
{
    if (closeChildWindows)
        closeChildWindows();
    // EndProgram returns before the operator globals are cleared, so they still hold the previous
    // sign-on then.
    if (OpenOrCreateDatabase(prompter) == TBootstrapResult::EndProgram)
        return false;
    // HoldsRight and CheckRight take an empty code for nobody signed on, so the old operator's
    // rights end before the new sign-on starts.
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    RefreshMainStatusBar();
    return UserLogin(prompter);
}

QString AboutProgramName(int edition)
{
    return edition == 1 ? QStringLiteral("Orvane仓储管理软件网络版 ")
                        : QStringLiteral("Orvane仓储管理软件单机版 ");
}

QString ReleaseText()
{
    return QStringLiteral(PELLAM_RELEASE_TEXT);
}
