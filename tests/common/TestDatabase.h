#pragma once
// Test databases of both kinds. A suite marked PELLAM_DB_TEST is run by ctest
// once with PELLAM_TEST_DB=sqlite and once with PELLAM_TEST_DB=pg; the server
// is the throwaway one that scripts/test.sh starts (PELLAM_TEST_PG_HOST/PORT/USER).
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace TestDatabase {

// 0 = SQLite file, 1 = PostgreSQL, from PELLAM_TEST_DB (SQLite when unset).
int Kind();
QString KindName();

// Opens a new, empty database of the test's kind on DM.g_conn, dropping the one
// opened before. Returns an error text, empty on success. Also points the
// settings file at a private temporary folder and resets the process-wide state.
QString OpenEmpty();

// OpenEmpty, then creates the full schema and seed data for the start period,
// as database creation does, and loads the system parameters.
QString OpenNew(const QString &startPeriod = QStringLiteral("200301"),
                const QString &company = QStringLiteral("测试单位"));

// Closes DM.g_conn and drops the server database.
void CloseAndDrop();

// The server database opened last as an administrator sees it, from a
// connection of the test's own: the program's connection is left as it is,
// broken or not. ServerExec gives the error text, empty on success;
// ServerValue the first value of the first row, invalid on failure.
QString ServerExec(const QString &sql);
QVariant ServerValue(const QString &sql);
// Ends every session of the server database opened last, the program's own
// among them, as a server restart or an administrator does, and waits until
// the server has let them go. Returns an error text, empty on success.
QString EndServerSessions();
// From now on a row written to the table ends the session that writes it,
// inside its transaction, as a server restart at that moment does;
// WriteNormally takes that back. Both true on success.
bool EndSessionOnWrite(const QString &table);
bool WriteNormally(const QString &table);

// A private folder for the test process (removed at exit).
QString TempDir();

} // namespace TestDatabase

// Opens an empty database or fails/skips the test function.
#define PELLAM_OPEN_EMPTY_DB()                                                                     \
    do {                                                                                           \
        const QString e_ = TestDatabase::OpenEmpty();                                              \
        if (e_ == QLatin1String("skip"))                                                           \
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");               \
        QVERIFY2(e_.isEmpty(), qPrintable(e_));                                                    \
    } while (0)

#define PELLAM_OPEN_NEW_DB()                                                                       \
    do {                                                                                           \
        const QString e_ = TestDatabase::OpenNew();                                                \
        if (e_ == QLatin1String("skip"))                                                           \
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");               \
        QVERIFY2(e_.isEmpty(), qPrintable(e_));                                                    \
    } while (0)
