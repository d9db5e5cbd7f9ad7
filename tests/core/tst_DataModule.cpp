#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QSqlQuery>
#include <QtTest>

// The desktop database file as the program opens it: SQLite's own file
// layer, the write-ahead log and full sync in force, or no database at all.
class tst_DataModule : public QObject
{
    Q_OBJECT

    static QString Pragma(QSqlDatabase db, const QString &name)
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA ") + name) || !q.next())
            return QStringLiteral("<none>");
        return q.value(0).toString();
    }

private Q_SLOTS:
    void cleanupTestCase() { DM.Close(); }

    void desktopFileRunsInWalWithFullSync()
    {
        const QString file = TestDatabase::TempDir() + QStringLiteral("/dm/OrvaneCK.db");
        QString error;
        QVERIFY2(DM.OpenDesktop(file, &error), qPrintable(error));
        QCOMPARE(Pragma(DM.g_conn, "journal_mode"), QString("wal"));
        QCOMPARE(Pragma(DM.g_conn, "synchronous"), QString("2")); // FULL
        QCOMPARE(Pragma(DM.g_conn, "wal_autocheckpoint"), QString("10000"));
        ExecSql("CREATE TABLE t (a integer)");
        ExecSql("INSERT INTO t (a) VALUES (1)");

        // The file itself is in WAL mode, and holds the commit, as another
        // connection finds it.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "dm_other");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QCOMPARE(Pragma(other, "journal_mode"), QString("wal"));
            QSqlQuery q(other);
            QVERIFY(q.exec("SELECT COUNT(*) FROM t") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("dm_other");
        DM.Close();
    }

    // Where SQLite keeps another journal mode without a word, the open fails.
    void openFailsWithoutWal()
    {
        QString error;
        QVERIFY(!DM.OpenDesktop(QStringLiteral(":memory:"), &error));
        QVERIFY(!DM.IsOpen());
        QVERIFY2(error.contains("journal_mode=memory"), qPrintable(error));
        QVERIFY2(error.contains("预写日志"), qPrintable(error));
        // What runs on the closed connection gets the program's words.
        try {
            ExecSql("SELECT 1");
            QFAIL("a statement ran without a database");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Text(), QString("请先建立数据库"));
        }
    }
};

PELLAM_TEST(tst_DataModule)
#include "tst_DataModule.moc"
