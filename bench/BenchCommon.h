#pragma once
// What every database benchmark needs around its measurements: the command
// line, a private folder, a fresh database of each kind (a SQLite file, and a
// PostgreSQL database when PELLAM_TEST_PG_HOST, _PORT and _USER name a
// server) and the clocks. Each benchmark is its own program, so this stays a
// header.
#include "Registry.h"
#include "dmd_DataModule.h"
#include "fun_CreateDatabase.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SysParam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {

[[noreturn]] inline void Fail(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(what));
    std::exit(1);
}

// A statement that must succeed: a failure ends the benchmark with the
// database's text and the start of the statement.
inline void Run(const QString &sql, const QVariantList &params = {})
{
    try {
        ExecSql(sql, params);
    } catch (const EDatabaseError &e) {
        Fail(e.Text() + QStringLiteral("\n") + sql.left(900));
    }
}

// The WITH clause of an INSERT ... SELECT ... FROM n of n rows numbered
// i = 0 .. n-1, in both dialects.
inline QString Numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) ")
        .arg(n - 1);
}

// argv[index] as a number, or the default when it is not given.
inline int CountArg(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QString::fromLocal8Bit(argv[index]).toInt() : fallback;
}

// A private folder, below the folder argv[index] when it is given, holding
// the settings file.
inline std::unique_ptr<QTemporaryDir> WorkFolder(int argc = 0, char **argv = nullptr, int index = 0)
{
    auto dir = argc > index ? std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(argv[index]) +
                                                              QStringLiteral("/bench-XXXXXX"))
                            : std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        Fail(QStringLiteral("no temporary folder"));
    Registry::SetFile(dir->filePath(QStringLiteral("registry.ini")));
    return dir;
}

// The schema and seed data of a new database whose first period is period,
// with its parameters loaded. A new database's period starts on the day it is
// made, and every save holds its bills' dates to the period; the benchmarks'
// bills are dated in the period from its first day on, so here it starts on
// that day, as at a site that began keeping its books then.
inline void CreateContent(const QString &period = QStringLiteral("200301"))
{
    const QString error = CreateDatabaseContent(period, QStringLiteral("基准"));
    if (!error.isEmpty())
        Fail(error);
    Run(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = ? WHERE f_jzq = ?"),
        {period + QStringLiteral("01"), period});
    LoadSysParams();
}

// A database of several periods: the period the database was made with ends
// on end, and the next one, its tables made, runs from start to end (the last
// one to "99999999").
inline void EndPeriod(const QString &period, const QString &end)
{
    Run(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = ? WHERE f_jzq = ?"), {end, period});
}

inline void AddPeriod(const QString &period, const QString &start, const QString &end)
{
    CreatePeriodTables(period);
    Run(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES (?, ?, ?)"),
        {period, start, end});
}

// The server of PELLAM_TEST_PG_HOST, _PORT and _USER, database database.
inline TServerAddress ServerAddress(const QString &database)
{
    TServerAddress a;
    a.host = qEnvironmentVariable("PELLAM_TEST_PG_HOST");
    a.port = qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT");
    a.user = qEnvironmentVariable("PELLAM_TEST_PG_USER", QStringLiteral("postgres"));
    a.database = database;
    return a;
}

inline QString AdminExec(const QString &sql)
{
    QSqlDatabase db =
        QSqlDatabase::contains(QStringLiteral("bench_admin"))
            ? QSqlDatabase::database(QStringLiteral("bench_admin"))
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
    if (!db.isOpen()) {
        db.setHostName(qEnvironmentVariable("PELLAM_TEST_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT"));
        db.setUserName(qEnvironmentVariable("PELLAM_TEST_PG_USER", QStringLiteral("postgres")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            return db.lastError().text();
    }
    QSqlQuery q(db);
    return q.exec(sql) ? QString() : q.lastError().text();
}

// Opens database number n of the kind, new and empty, on DM.g_conn.
using TOpen = std::function<void(int n)>;

// Whether the kind ("sqlite" or "pg") is to be measured: PELLAM_TEST_DB names
// one kind (as it does for the tests), both when it is not set.
inline bool KindWanted(const char *kind)
{
    const QByteArray only = qgetenv("PELLAM_TEST_DB");
    return only.isEmpty() || only == kind;
}

// Runs measure on a SQLite file in the folder, then on PostgreSQL when a
// server is named (only the kind PELLAM_TEST_DB names, when set); the server
// databases are dropped at the end. The connection is closed after each kind.
inline void OnBothKinds(const QTemporaryDir &dir, const QString &tag,
                        const std::function<void(const char *kind, const TOpen &open)> &measure)
{
    if (KindWanted("sqlite")) {
        measure("SQLite", [&dir](int n) {
            QString error;
            if (!DM.OpenDesktop(dir.filePath(QStringLiteral("bench%1.db").arg(n)), &error))
                Fail(error);
        });
        DM.Close();
    }
    if (!KindWanted("pg"))
        return;
    if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST")) {
        if (qgetenv("PELLAM_TEST_DB") == "pg")
            Fail(QStringLiteral("PELLAM_TEST_DB=pg, but PELLAM_TEST_PG_HOST names no server"));
        return;
    }
    QStringList created;
    measure("PostgreSQL", [&](int n) {
        const QString name = QStringLiteral("pellam_bench_%1_%2_%3")
                                 .arg(tag)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(n);
        QString error = AdminExec(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        if (!error.isEmpty())
            Fail(error);
        created << name;
        if (!DM.OpenServer(ServerAddress(name), &error))
            Fail(error);
    });
    DM.Close();
    for (const QString &name : created)
        AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

inline qint64 Nanoseconds(const std::function<void()> &body)
{
    QElapsedTimer t;
    t.start();
    body();
    return t.nsecsElapsed();
}

inline double Seconds(const std::function<void()> &body)
{
    return Nanoseconds(body) / 1e9;
}

// The median of runs timings in milliseconds; before runs untimed each time.
inline double MedianMs(int runs, const std::function<void()> &before,
                       const std::function<void()> &body)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        before();
        ms.push_back(Nanoseconds(body) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The faster of two runs of a body that times itself.
inline qint64 BestOfTwo(const std::function<qint64()> &run)
{
    const qint64 a = run();
    const qint64 b = run();
    return std::min(a, b);
}

} // namespace Bench
