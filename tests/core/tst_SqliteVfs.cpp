/*
 * Writes through the program's own connection and reads the result back through a second one,
 * comparing row counts, byte totals and sums after commits, a rollback and a reopening. init()
 * gives each test function and data row a new file with the table t. The reader lives in an inner
 * block inside the tests, because its handle has to be gone before cleanup() removes the
 * connection by name.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QtTest>
#include <sqlite3.h>

// The file layer that gathers the log writes of a commit: what one connection
// commits, another must read at once, whatever the sync setting, and large or
// rolled-back transactions must leave a sound file.
class tst_SqliteVfs : public QObject
{
    Q_OBJECT

    QString m_file;

    // Returned unopened. No file layer is named, so the reader goes through whichever one is the
    // default.
    static QSqlDatabase Reader(const QString &file)
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vfs_reader"));
        db.setDatabaseName(file);
        return db;
    }

    // The query object dies on return, which ends the reader's read transaction, so the next call
    // sees the commits made since. A failed query gives a row holding just the error text; value()
    // on the columns behind it yields an invalid value, and the comparison fails without an index
    // error.
    static QVariantList Row(QSqlDatabase db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return {q.lastError().text()};
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        return row;
    }

private Q_SLOTS:
    void init()
    {
        m_file = TestDatabase::TempDir() +
                 QStringLiteral("/vfs-%1.db").arg(QTest::currentTestFunction());
        // The data rows of one function share a file name, so the file of the row before has to
        // go. Its log must go with it, because SQLite looks for "-wal" beside the database when
        // opening.
        QFile::remove(m_file);
        QFile::remove(m_file + QStringLiteral("-wal"));
        QString error;
        QVERIFY2(DM.OpenDesktop(m_file, &error), qPrintable(error));
        ExecSql("CREATE TABLE t (k integer PRIMARY KEY, v integer NOT NULL, b blob NOT NULL)");
    }
    void cleanup()
    {
        // Does nothing when the test opened no reader.
        QSqlDatabase::removeDatabase(QStringLiteral("vfs_reader"));
        DM.Close();
    }

    void isTheDefaultLayer()
    {
        QCOMPARE(QByteArray(sqlite3_vfs_find(nullptr)->zName), QByteArray("pellam"));
        QCOMPARE(SelectValue("PRAGMA journal_mode").toString(), QString("wal"));
    }

    // Without syncs nothing but the end of the commit pushes the pages out.
    void anotherConnectionSeesEveryCommit_data()
    {
        QTest::addColumn<QString>("synchronous");
        QTest::newRow("off") << "OFF";
        QTest::newRow("normal") << "NORMAL";
        QTest::newRow("full") << "FULL";
    }
    void anotherConnectionSeesEveryCommit()
    {
        QFETCH(QString, synchronous);
        ExecSql("PRAGMA synchronous=" + synchronous);
        {
            QSqlDatabase reader = Reader(m_file);
            QVERIFY(reader.open());
            qint64 bytes = 0;
            for (int i = 0; i < 150; ++i) {
                TTransaction t;
                // From one row on one page to rows over many pages.
                const int rows = 1 + i % 7;
                for (int r = 0; r < rows; ++r) {
                    // Sizes vary without random numbers, so a failure can be repeated: i = 10
                    // writes 1 + 10 % 7 = 4 rows, and the last of them, r = 3, has (1310 + 2931) %
                    // 9000 = 4241 bytes.
                    const int size = (i * 131 + r * 977) % 9000;
                    ExecSql("INSERT INTO t (v, b) VALUES (?, ?)",
                            {i, QByteArray(size, char('a' + r))});
                    bytes += size;
                }
                // Touches rows of earlier rounds all over the table, so pages that were logged
                // before are written again with new content.
                ExecSql("UPDATE t SET v = v + 1 WHERE k % 5 = ?", {i % 5});
                t.Commit();
                // Read after every single commit, as a late page would be hidden by the next one.
                // The byte total is counted apart from the database; the update leaves b alone, so
                // it stays right.
                const QVariantList seen =
                    Row(reader, "SELECT COUNT(*), SUM(LENGTH(b)), SUM(v) FROM t");
                QCOMPARE(seen.value(1).toLongLong(), bytes);
                QCOMPARE(seen.value(2).toLongLong(),
                         SelectValue("SELECT SUM(v) FROM t").toLongLong());
            }
            QCOMPARE(Row(reader, "PRAGMA integrity_check").value(0).toString(), QString("ok"));
            reader.close();
        }
    }

    // A transaction far larger than the gathering buffer and the page cache:
    // pages spill into the log before the commit and are written again.
    void largeAndRolledBackTransactions()
    {
        // A cache of 20 pages forces pages out while the transaction is still open.
        ExecSql("PRAGMA cache_size=20");
        {
            TTransaction t;
            for (int i = 0; i < 3000; ++i)
                ExecSql("INSERT INTO t (k, v, b) VALUES (?, 0, ?)",
                        {i, QByteArray(1500, char('a' + i % 26))});
            ExecSql("UPDATE t SET v = k, b = substr(b, 1, 700)");
            t.Commit();
        }
        {
            TTransaction t;
            ExecSql("UPDATE t SET v = -1, b = zeroblob(4000)");
            ExecSql("INSERT INTO t (k, v, b) VALUES (100000, 1, zeroblob(9000))");
            // Destroyed without a commit: rolled back.
        }
        ExecSql("INSERT INTO t (k, v, b) VALUES (5000, 5000, x'01')");
        // QCOMPARE returns only from this lambda; a failure is still recorded for the test. The
        // same figures are expected from the reader and after reopening.
        const auto check = [](const QVariantList &row) {
            QCOMPARE(row.value(0).toInt(), 3001);
            // 3000 blobs cut to 700 bytes plus the one-byte blob give 2,100,001. The sum of v is 0
            // + 1 + ... + 2999 = 4,498,500, plus 5000. Any trace of the rolled-back update, with
            // its v of -1 and 4000-byte blobs, would shift both.
            QCOMPARE(row.value(1).toLongLong(), 3000LL * 700 + 1);
            QCOMPARE(row.value(2).toLongLong(), 2999LL * 3000 / 2 + 5000);
        };
        const QString sums = "SELECT COUNT(*), SUM(LENGTH(b)), SUM(v) FROM t";
        {
            QSqlDatabase reader = Reader(m_file);
            QVERIFY(reader.open());
            check(Row(reader, sums));
            reader.close();
        }
        QCOMPARE(SelectValue("PRAGMA integrity_check").toString(), QString("ok"));
        // Closing and opening again makes the last check read the file, not pages still held by
        // the connection.
        DM.Close();
        QString error;
        QVERIFY2(DM.OpenDesktop(m_file, &error), qPrintable(error));
        QSqlQuery q = ExecSql(sums);
        QVERIFY(q.next());
        check({q.value(0), q.value(1), q.value(2)});
    }
};

PELLAM_TEST(tst_SqliteVfs)
#include "tst_SqliteVfs.moc"
