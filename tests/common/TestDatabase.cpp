/*
 * Gives each test a fresh database, either a file in a temporary folder or a database created on a
 * PostgreSQL server, and opens the program's connection DM on it. An open first closes and drops
 * the previous database, so only the name of the current server database is kept between calls.
 * Two further named connections work beside DM: one to the server's maintenance database, which
 * creates, drops and ends sessions, and one to the test database itself, for statements that must
 * not depend on the state of DM. Failures travel back as texts, with an empty text meaning
 * success.
 */
#include "TestDatabase.h"

#include "Registry.h"
#include "dmd_DataModule.h"
#include "fun_CreateDatabase.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace TestDatabase {
namespace {

QString g_serverDb; // the server database opened last, dropped by the next open

// Made at the first call and kept until the process exits, when its files are removed with it;
// every path handed out before then stays valid.
QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString AdminConnectionName()
{
    return QStringLiteral("pellam_test_admin");
}

// Runs a statement on the server's maintenance database.
QString AdminExec(const QString &sql)
{
    const QString name = AdminConnectionName();
    QString error;
    {
        // The false keeps Qt from opening the stored connection by itself, so a changed host or
        // port is dealt with before anything connects.
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase("QPSQL", name);
        // A suite may have pointed the tests at a server of its own meanwhile.
        const QString host = qEnvironmentVariable("PELLAM_TEST_PG_HOST");
        const int port = qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT");
        if (db.isOpen() && (db.hostName() != host || db.port() != port))
            db.close();
        if (!db.isOpen()) {
            db.setHostName(host);
            db.setPort(port);
            db.setUserName(qEnvironmentVariable("PELLAM_TEST_PG_USER", "postgres"));
            db.setDatabaseName("postgres");
            if (!db.open())
                return QStringLiteral("cannot reach the test server: ") + db.lastError().text();
        }
        QSqlQuery q(db);
        // Any failure leads to the second try, not only a lost connection, so a statement that is
        // itself wrong runs twice and reports the second error. When the reconnect fails, the
        // first error stands.
        if (!q.exec(sql)) {
            error = q.lastError().text();
            // The server may have restarted under the connection: once more on a new one.
            db.close();
            if (db.open()) {
                QSqlQuery again(db);
                error = again.exec(sql) ? QString() : again.lastError().text();
            }
        }
    }
    return error;
}

void DropServerDb()
{
    if (g_serverDb.isEmpty())
        return;
    // FORCE ends the sessions still connected, such as the one OwnQuery keeps open, which would
    // otherwise make the server refuse the drop.
    AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(g_serverDb));
    g_serverDb.clear();
}

} // namespace

int Kind()
{
    // Anything but exactly "pg" selects the desktop file.
    return qEnvironmentVariable("PELLAM_TEST_DB") == QLatin1String("pg") ? TDM::kServer
                                                                         : TDM::kDesktop;
}

QString KindName()
{
    return Kind() == TDM::kServer ? QStringLiteral("pg") : QStringLiteral("sqlite");
}

QString TempDir()
{
    return Dir().path();
}

QString OpenEmpty()
{
    CloseAndDrop();
    ResetGlobals();
    Registry::SetFile(TempDir() + QStringLiteral("/registry.ini"));
    // Counts opens of both kinds: the desktop files go to db1, db2 and so on, so an open does not
    // meet the file of an earlier one.
    static int counter = 0;
    ++counter;
    if (Kind() == TDM::kDesktop) {
        const QString file = TempDir() + QStringLiteral("/db%1/OrvaneCK.db").arg(counter);
        QString error;
        if (!DM.OpenDesktop(file, &error))
            return error;
        return QString();
    }
    if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST")) {
        if (qEnvironmentVariableIsSet("PELLAM_REQUIRE_PG"))
            return QStringLiteral("PELLAM_REQUIRE_PG is set but no test server was given");
        // Not an error text but a mark that the PELLAM_OPEN macros compare with to skip the test;
        // OpenNew passes it on unchanged.
        return QStringLiteral("skip");
    }
    // Process id, counter and eight hex digits keep parallel test processes apart, as in
    // pellam_t4711_2_9f3c01ab. All of it is lower case, so the name needs no quotes in SQL and
    // equals datname in pg_stat_activity.
    const QString name = QStringLiteral("pellam_t%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter)
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString error = AdminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    if (!error.isEmpty())
        return error;
    // Noted before DM connects, so that a database whose opening fails is still dropped by the
    // next CloseAndDrop.
    g_serverDb = name;
    TServerAddress a;
    a.host = qEnvironmentVariable("PELLAM_TEST_PG_HOST");
    a.port = qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT");
    a.user = qEnvironmentVariable("PELLAM_TEST_PG_USER", "postgres");
    a.database = name;
    if (!DM.OpenServer(a, &error))
        return error;
    return QString();
}

QString OpenNew(const QString &startPeriod, const QString &company)
{
    QString error = OpenEmpty();
    if (!error.isEmpty())
        return error;
    error = CreateDatabaseContent(startPeriod, company);
    if (!error.isEmpty())
        return error;
    try {
        // The period starts on the day the database is made. A test whose
        // clock is not set makes it today, years after the first day of the
        // start period its bills are dated in, and every save holds a bill's
        // date to its period: such a period starts on its first day.
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = ? WHERE f_jzq = ? AND f_qsrq > ?"),
                {startPeriod + QStringLiteral("01"), startPeriod, startPeriod + QStringLiteral("31")});
        LoadSysParams();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void CloseAndDrop()
{
    DM.Close();
    DropServerDb();
}

namespace {
// A connection of the test's own to the server database opened last, open
// again after the server ended it.
QSqlQuery OwnQuery(const QString &sql, QString *error)
{
    const QString name = QStringLiteral("pellam_test_own");
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::cloneDatabase(DM.g_conn, name);
    // The named connection outlives a test, so it may still point at the database of an earlier
    // one; a new name takes effect only when the connection is opened again.
    if (db.databaseName() != g_serverDb) {
        db.close();
        db.setDatabaseName(g_serverDb);
    }
    // After the server ended the session the connection still counts as open, so the first attempt
    // fails, closes it, and the second reconnects and repeats the statement.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!db.isOpen() && !db.open()) {
            *error = db.lastError().text();
            continue;
        }
        QSqlQuery q(db);
        if (q.exec(sql)) {
            error->clear();
            return q;
        }
        *error = q.lastError().text();
        db.close();
    }
    return QSqlQuery();
}
} // namespace

QString ServerExec(const QString &sql)
{
    QString error;
    OwnQuery(sql, &error);
    return error;
}

QVariant ServerValue(const QString &sql)
{
    QString error;
    QSqlQuery q = OwnQuery(sql, &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(sql), qPrintable(error));
    // No row and a failure both give an invalid value; only the failure prints a warning.
    return q.next() ? q.value(0) : QVariant();
}

QString EndServerSessions()
{
    if (g_serverDb.isEmpty())
        return QStringLiteral("no server database is open");
    const QString sessions = QStringLiteral("FROM pg_stat_activity WHERE datname = '%1' AND "
                                            "backend_type = 'client backend'")
                                 .arg(g_serverDb);
    // The administrator's connection is on the postgres database, so the datname condition spares
    // it while it ends the others.
    const QString error = AdminExec(QStringLiteral("SELECT pg_terminate_backend(pid) ") + sessions);
    if (!error.isEmpty())
        return error;
    // Ended is not yet gone: the next statement has to meet a closed session.
    QSqlQuery q(QSqlDatabase::database(AdminConnectionName(), false));
    const bool gone = QTest::qWaitFor([&] {
        return q.exec(QStringLiteral("SELECT COUNT(*) ") + sessions) && q.next() && q.value(0).toInt() == 0;
    });
    return gone ? QString() : QStringLiteral("the sessions of %1 did not end").arg(g_serverDb);
}

bool EndSessionOnWrite(const QString &table)
{
    // The function is shared and replaced at each call, but the trigger belongs to one table: a
    // second call for the same table fails until WriteNormally has dropped it. Being a row
    // trigger, it does not fire for an UPDATE or DELETE that matches no row.
    return ServerExec(QStringLiteral("CREATE OR REPLACE FUNCTION end_own_session() RETURNS trigger AS $$ "
                                     "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; "
                                     "END $$ LANGUAGE plpgsql"))
               .isEmpty() &&
           ServerExec(QStringLiteral("CREATE TRIGGER end_own_session BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                                     "FOR EACH ROW EXECUTE FUNCTION end_own_session()")
                          .arg(table))
               .isEmpty();
}

bool WriteNormally(const QString &table)
{
    return ServerExec(QStringLiteral("DROP TRIGGER end_own_session ON %1").arg(table)).isEmpty();
}

} // namespace TestDatabase
