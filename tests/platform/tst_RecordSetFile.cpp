/*
 * Saves tables and query results to record-set files, loads them back and checks that no value
 * changes and that a failed load changes nothing. SaveTable and SaveQuery write from the database,
 * Write writes a TRecordSet made by hand, and ReplaceTable puts a file's rows in place of a
 * table's. Tests run on the connection DM.g_conn, which PELLAM_OPEN_NEW_DB sets up first. The kind
 * of database comes from the environment variable PELLAM_TEST_DB, which TKindSwitch changes for a
 * while so that a file of one kind can be loaded into the other.
 */
#include "RecordSetFile.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <limits>
#include <memory>

using namespace RecordSetFile;

namespace {

// Gives each byte value in turn, zero included, so a blob cut at a zero byte or changed as text
// would show. AllBytes(40) is 10240 bytes long.
QByteArray AllBytes(int times)
{
    QByteArray b;
    for (int i = 0; i < 256 * times; ++i)
        b.append(char(i % 256));
    return b;
}

// The rows of a table as the database gives them, in key order. Exact
// decimals of the server come as their digits, as the record-set file reads them.
std::vector<QVariantList> Rows(const QString &table, const QString &order)
{
    QSqlQuery q(DM.g_conn);
    // Must be set before the query runs. With it the driver hands over exact decimals as text
    // instead of rounding them to a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order)))
        qWarning() << q.lastError().text();
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows.push_back(row);
    }
    return rows;
}

// Doubles bit for bit, blobs byte for byte, the rest by its text: the two
// kinds of database give integers as int or qlonglong and a server decimal as
// text, which must still show the same digits.
bool Same(const QVariant &a, const QVariant &b)
{
    // NULL equals only NULL. Without this test an empty text would pass for a lost NULL, since
    // both turn into an empty string.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const int ta = a.metaType().id(), tb = b.metaType().id();
    // Comparing the bits also tells 0.0 from -0.0 and lets no rounding in the last digit pass.
    if (ta == QMetaType::Double || tb == QMetaType::Double)
        return ta == tb &&
               std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
    if (ta == QMetaType::QByteArray || tb == QMetaType::QByteArray)
        return ta == tb && a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

// A failed check leaves this helper only, not the calling test, but it still marks the test as
// failed.
void CompareRows(const std::vector<QVariantList> &want, const std::vector<QVariantList> &got)
{
    QCOMPARE(got.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r) {
        QCOMPARE(got[r].size(), want[r].size());
        // The message names row, column, value and type on both sides, as a mismatch may lie in
        // the type alone.
        for (int c = 0; c < want[r].size(); ++c)
            QVERIFY2(Same(want[r][c], got[r][c]),
                     qPrintable(QStringLiteral("row %1 column %2: %3 (%4) became %5 (%6)")
                                    .arg(r)
                                    .arg(c)
                                    .arg(want[r][c].toString(), want[r][c].metaType().name(),
                                         got[r][c].toString(), got[r][c].metaType().name())));
    }
}

// The name goes into the SQL as it is, so pass only fixed table names.
int Count(const QString &table)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Switches the database kind of the test for a while (the other kind's database
// is opened by the next PELLAM_OPEN_NEW_DB).
struct TKindSwitch
{
    // The old value is read while the members are initialised, before the constructor's body sets
    // the new one. The destructor puts it back, so the switch lasts exactly as long as its block.
    QByteArray old = qgetenv("PELLAM_TEST_DB");
    explicit TKindSwitch(const char *kind) { qputenv("PELLAM_TEST_DB", kind); }
    ~TKindSwitch() { qputenv("PELLAM_TEST_DB", old); }
};

const QString kClda = QStringLiteral("tb200301_clda");

// Rows written so far, rolled-back ones included: what a load did before it
// failed. SQLite counts the rows every statement of the connection changed;
// the server counts the rows tried on tbPrnLine in the open transaction only.
qint64 RowsTried()
{
    if (TestDatabase::Kind() == TDM::kDesktop)
        return SelectValue("SELECT total_changes()").toLongLong();
    // The name is in lower case because the server folds names written without quotes.
    return SelectValue("SELECT n_tup_ins + n_tup_del FROM pg_stat_xact_user_tables "
                       "WHERE relname = 'tbprnline'")
        .toLongLong();
}

// Fills _clda and tb_Contract with every column type the schema uses and the
// values that are easy to lose.
void FillSchemaTypes()
{
    const QString clda = QStringLiteral(
        "INSERT INTO tb200301_clda (f_clbm, f_clmc, f_cltm, f_clsl, f_dwbl2, f_dwbl3, f_jb, f_mj, "
        "f_zhjj, f_jhcb, f_ssck) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const double dmax = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Limits in one row: the largest and smallest int, the smallest double above zero, and a NULL
    // at the end. The smallest int is written as -2147483647 - 1 because 2147483648 alone does not
    // fit an int.
    ExecSql(clda, {"01", "螺丝钉（M6）'\"\\;", "6901234567890", 0.1, 1e300, 1.0 / 3, 2147483647,
                   -2147483647 - 1, tiny, -123456.789, QVariant()});
    // Empty texts stand where the row above has text or NULL, so the difference between empty and
    // NULL is tested in the same column.
    ExecSql(clda, {"0101", QStringLiteral(""), QStringLiteral(""), 0.17, dmax, -1e-300, 0, 0, 0.0,
                   1e15 + 0.3, QStringLiteral("")});
    ExecSql(clda, {"0102", "中文名称", "x", 2.5, 1e-5, 7.0, 3, 1, 1.0 / 7, -0.1, "仓库一"});

    const QString contract = QStringLiteral(
        "INSERT INTO tb_Contract (c_pkid, c_TemplateID, c_J, c_Y, c_Date, c_Locked, c_BeingEdit, "
        "c_EditPerson, c_PaperOrientation, c_PaperWidth, c_PaperHeight, c_Detail) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The number 123456789012345678 is larger than 2^53, so a detour through a double would change
    // its last digits.
    ExecSql(contract, {7, qint64(123456789012345678LL), "甲方", "乙方", "20030115", "0", "1",
                       "张三", 1, 21.0, 29.7, AllBytes(40)});
    ExecSql(contract, {9, 1, "J", "Y", "20030116", "1", "0", QVariant(), QVariant(), 0.1,
                       QVariant(), QVariant()});
    // An empty text and an empty blob, where the row above has NULL in the same columns.
    ExecSql(contract, {12, 2, "J", "Y", "20030117", "1", "0", QStringLiteral(""), 0, 1e300, 5e-324,
                       QByteArray("")});
}

// A tbPrnLine row per line number, with distinct values.
TRecordSet PrnLines(std::initializer_list<int> numbers)
{
    TRecordSet s;
    for (const char *c : {"InvKind", "PrjNo", "PrnLineNo", "BeginX", "BeginY", "EndX", "EndY",
                          "LineWidth", "LineColor", "LinePkg"})
        s.columns.push_back({c, TColumnKind::Other});
    for (int n : numbers)
        s.rows.push_back({"001", 1, n, n + 0.5, 1.25, 100.0 / 3, 2.0, 1, 255, 0});
    return s;
}

} // namespace

class tst_RecordSetFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Drops the test database once, after the last test.
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Saves two tables with difficult values, then loads the files into a new database of the same
    // kind and of the other kind, and compares with the rows first read.
    void everySchemaTypeRoundTripsOnBothKinds()
    {
        PELLAM_OPEN_NEW_DB();
        FillSchemaTypes();
        const auto clda = Rows(kClda, "f_clbm");
        const auto contract = Rows("tb_Contract", "c_pkid");
        QCOMPARE(clda.size(), size_t(3));
        // Checks the starting point: the database itself must keep NULL and empty text apart, or
        // the comparison would prove nothing.
        QVERIFY(clda[0].last().isNull()); // f_ssck
        QVERIFY(!clda[1].last().isNull());

        QTemporaryDir dir;
        const QString cldaFile = dir.filePath("tb200301_clda");
        const QString contractFile = dir.filePath("tb_Contract");
        QCOMPARE(SaveTable(DM.g_conn, kClda, cldaFile).rows, qint64(3));
        QCOMPARE(SaveTable(DM.g_conn, "tb_Contract", contractFile).rows, qint64(3));

        // Loaded into a new database of the same kind, then of the other kind.
        const QByteArray same = TestDatabase::KindName().toLatin1();
        const QByteArray other = same == "pg" ? "sqlite" : "pg";
        for (const QByteArray &kind : {same, other}) {
            // The switch must come before the database is opened, which reads the kind. It ends
            // with each turn of the loop.
            TKindSwitch use(kind.constData());
            PELLAM_OPEN_NEW_DB();
            const TFileResult a = ReplaceTable(DM.g_conn, kClda, cldaFile);
            QVERIFY2(a.ok, qPrintable(a.error));
            // The name is in capitals on purpose: tables are found whatever the case.
            const TFileResult b = ReplaceTable(DM.g_conn, "TB_CONTRACT", contractFile);
            QVERIFY2(b.ok, qPrintable(b.error));
            QCOMPARE(b.rows, qint64(3));
            CompareRows(clda, Rows(kClda, "f_clbm"));
            CompareRows(contract, Rows("tb_Contract", "c_pkid"));
        }
    }

    // Each kind of damage runs twice, once on its own and once inside a transaction the caller has
    // opened.
    void badFileLeavesTheTableAsItWas_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("inCallerTransaction");
        for (const char *d : {"cut in the last row", "changed byte in the last row",
                              "checksum cut short", "newer version", "text file",
                              "a row the key refuses", "NULL where the table wants a value"}) {
            QTest::addRow("%s", d) << QString(d) << false;
            QTest::addRow("%s, in the caller's transaction", d) << QString(d) << true;
        }
    }
    // Loads good rows, damages the next file in one way, and checks that ReplaceTable reports an
    // error and the good rows are still there.
    void badFileLeavesTheTableAsItWas()
    {
        QFETCH(QString, damage);
        QFETCH(bool, inCallerTransaction);
        PELLAM_OPEN_NEW_DB();
        QTemporaryDir dir;
        const QString file = dir.filePath("tbPrnLine");
        QVERIFY(Write(file, PrnLines({1, 2})).ok);
        QVERIFY(ReplaceTable(DM.g_conn, "tbPrnLine", file).ok);
        const auto before = Rows("tbPrnLine", "PrnLineNo");

        TRecordSet next = PrnLines({5, 6, 7});
        // The third row takes line number 5 like the first, so the key refuses it only after two
        // rows have gone in.
        if (damage == "a row the key refuses")
            next.rows[2][2] = 5;
        // BeginX of the last row becomes NULL, so again there are accepted rows that have to be
        // undone.
        if (damage == "NULL where the table wants a value")
            next.rows[2][3] = QVariant();
        QVERIFY(Write(file, next).ok);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        if (damage == "cut in the last row")
            bytes = bytes.left(bytes.size() - 60);
        else if (damage == "changed byte in the last row")
            bytes[bytes.size() - 50] = char(bytes[bytes.size() - 50] ^ 0x10);
        else if (damage == "checksum cut short")
            bytes.chop(1);
        else if (damage == "newer version")
            bytes[9] = 9;
        else if (damage == "text file")
            bytes = "InvKind,PrjNo\r\n001,1\r\n";
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        // Opened before the first count, as the server's figures cover the open transaction only.
        std::unique_ptr<TTransaction> t;
        if (inCallerTransaction)
            t = std::make_unique<TTransaction>();
        // On the server without a caller's transaction there is nothing to count, so that case
        // checks the result alone.
        const bool counted = TestDatabase::Kind() == TDM::kDesktop || t;
        const qint64 triedBefore = counted ? RowsTried() : 0;
        const TFileResult r = ReplaceTable(DM.g_conn, "tbPrnLine", file);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        if (counted) {
            // A damaged file is found before the first statement; a row the
            // database refuses comes after those before it.
            const bool fileFault = !damage.startsWith("a row") && !damage.startsWith("NULL");
            // An unchanged count proves that the file was checked to its end before the old rows
            // were touched; a count that has grown proves that the load really began and was
            // undone.
            if (fileFault)
                QCOMPARE(RowsTried(), triedBefore);
            else
                QVERIFY(RowsTried() > triedBefore);
        }
        if (t) {
            // The caller's transaction is still usable (the server would refuse
            // everything after an error that was not rolled back).
            ExecSql("INSERT INTO tbPrnSourceName (SourceName) VALUES ('x')");
            t->Commit();
            // A new database has five rows in this table; the added one makes six, so the caller's
            // own work was kept.
            QCOMPARE(Count("tbPrnSourceName"), 6);
        }
        CompareRows(before, Rows("tbPrnLine", "PrnLineNo"));
    }

    // A load inside a caller's transaction is final only when the caller commits, and a failed
    // load must not take an earlier good one with it.
    void loadsInACallersTransactionFollowItsEnd()
    {
        PELLAM_OPEN_NEW_DB();
        QTemporaryDir dir;
        const QString lines = dir.filePath("tbPrnLine"), bad = dir.filePath("tbPrnLabel");
        QVERIFY(Write(lines, PrnLines({1, 2, 3})).ok);
        QVERIFY(Write(bad, PrnLines({1})).ok); // lacks columns that tbPrnLabel requires
        // One row of another kind is there at first. It tells the two ends apart: rolled back, the
        // count is 1 again; committed, the three rows of the file have replaced it.
        ExecSql("INSERT INTO tbPrnLine VALUES ('002', 1, 1, 0, 0, 0, 0, 1, 0, 0)");

        // Rolling back has to come first, as it expects the single row that a commit would have
        // replaced.
        for (bool commit : {false, true}) {
            TTransaction t;
            QVERIFY(ReplaceTable(DM.g_conn, "tbPrnLine", lines).ok);
            QVERIFY(!ReplaceTable(DM.g_conn, "tbPrnLabel", bad).ok);
            // The second load has failed, yet the three rows of the first are still in the open
            // transaction.
            QCOMPARE(Count("tbPrnLine"), 3);
            if (commit)
                t.Commit();
            else
                t.Rollback();
            QCOMPARE(Count("tbPrnLine"), commit ? 3 : 1);
        }
    }

    // Columns are matched by name, whatever their case or order. The test also covers columns
    // missing on either side and the two rules for NULL.
    void columnsMatchByNameAndNullsFollowTheRule()
    {
        PELLAM_OPEN_NEW_DB();
        QTemporaryDir dir;
        const QString file = dir.filePath("clda");
        TRecordSet s;
        // Order and case differ from the table, and EXTRA has no counterpart there; its value 99
        // is passed over.
        s.columns = {{"F_CLMC", TColumnKind::Text},  {"EXTRA", TColumnKind::Integer},
                     {"f_clbm", TColumnKind::Text},  {"F_CLTM", TColumnKind::Text},
                     {"F_JB", TColumnKind::Integer}, {"F_ZHJJ", TColumnKind::Float},
                     {"f_ssck", TColumnKind::Text}};
        s.rows = {{"名称", 99, "01", "tm", 2, 1.5, QVariant()}};
        QVERIFY(Write(file, s).ok);
        const TFileResult r = ReplaceTable(DM.g_conn, kClda, file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QSqlQuery q =
            ExecSql("SELECT f_clbm, f_clmc, f_cltm, f_jb, f_zhjj, f_ssck, f_clsl FROM " + kClda);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("01"));
        QCOMPARE(q.value(1).toString(), QString("名称"));
        QCOMPARE(q.value(2).toString(), QString("tm"));
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toDouble(), 1.5);
        QVERIFY(q.value(5).isNull());
        QCOMPARE(q.value(6).toDouble(), 0.17); // not in the file: the table's default
        // Ends the read, so that no open query holds the table when the next load replaces it.
        q.finish();

        // NULLs in NOT NULL columns: refused as they are, mended on request.
        s.rows = {{QVariant(), 1, "02", "tm", QVariant(), QVariant(), QVariant()}};
        QVERIFY(Write(file, s).ok);
        // With Keep the NULL reaches a column that refuses it. The load fails and the old row "01"
        // stays.
        QVERIFY(!ReplaceTable(DM.g_conn, kClda, file, TNullRule::Keep).ok);
        QCOMPARE(SelectValue("SELECT f_clbm FROM " + kClda).toString(), QString("01"));
        // With EmptyOrZero the same file loads: texts become empty and numbers become 0.
        QVERIFY(ReplaceTable(DM.g_conn, kClda, file, TNullRule::EmptyOrZero).ok);
        q = ExecSql("SELECT f_clbm, f_clmc, f_jb, f_zhjj, f_ssck FROM " + kClda);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("02"));
        // Tested on its own because a NULL would also read as an empty string in the next check.
        QVERIFY(!q.value(1).isNull());
        QCOMPARE(q.value(1).toString(), QString(""));
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toDouble(), 0.0);
        QCOMPARE(q.value(4).toString(), QString(""));
        // One row only: the old one was replaced, not added to.
        QVERIFY(!q.next());
        q.finish();

        // A file that shares no column with the table is an error, not a load of nothing.
        s.columns = {{"nothing", TColumnKind::Text}};
        s.rows = {{"a"}};
        QVERIFY(Write(file, s).ok);
        const TFileResult none = ReplaceTable(DM.g_conn, kClda, file);
        QVERIFY(!none.ok);
        QVERIFY2(none.error.contains("没有相同的列"), qPrintable(none.error));
    }

    // A table without rows can be saved, but loading that file must not empty a table that has
    // rows by then.
    void fileWithoutRowsLeavesTheTable()
    {
        PELLAM_OPEN_NEW_DB();
        QTemporaryDir dir;
        const QString file = dir.filePath("tbPrnLine");
        const TFileResult saved = SaveTable(DM.g_conn, "tbPrnLine", file);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(saved.rows, qint64(0));
        ExecSql("INSERT INTO tbPrnLine VALUES ('002', 1, 1, 0, 0, 0, 0, 1, 0, 0)");
        const TFileResult r = ReplaceTable(DM.g_conn, "tbPrnLine", file);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, qint64(0));
        QCOMPARE(Count("tbPrnLine"), 1);
        TRecordSet set;
        QVERIFY(Read(file, set).ok);
        // The columns are written even without rows, with their kinds, so the file still describes
        // the table.
        QCOMPARE(set.columns.size(), size_t(10));
        QCOMPARE(set.columns[3].kind, TColumnKind::Float);
    }

    // Values reach a query as bound parameters, and table names that are no plain names are
    // refused.
    void callerValuesStayOutOfTheSql()
    {
        PELLAM_OPEN_NEW_DB();
        QTemporaryDir dir;
        const QString file = dir.filePath("f");
        const TFileResult some =
            SaveQuery(DM.g_conn, "SELECT f_jzq, f_qsrq AS F_QSRQ FROM tbxtjzq WHERE f_jzq <= ?",
                      {"200301"}, file);
        QVERIFY2(some.ok, qPrintable(some.error));
        QCOMPARE(some.rows, qint64(1));
        TRecordSet set;
        QVERIFY(Read(file, set).ok);
        // The look-up ignores case: the column was named F_QSRQ in the query.
        QCOMPARE(set.ColumnIndex("f_qsrq"), 1);
        QCOMPARE(set.rows[0][0].toString(), QString("200301"));
        // The quote and the OR are compared as plain text, which equals no f_jzq. Pasted into the
        // statement they would match each row.
        QCOMPARE(
            SaveQuery(DM.g_conn, "SELECT f_jzq FROM tbxtjzq WHERE f_jzq = ?", {"' OR 1=1 --"}, file)
                .rows,
            qint64(0));

        for (const char *table : {"tbqx; DROP TABLE tbczyqx", "tbqx --", ""}) {
            QVERIFY(!SaveTable(DM.g_conn, table, file).ok);
            QVERIFY(!ReplaceTable(DM.g_conn, table, file).ok);
        }
        // The table named in the first bad name must still exist.
        QVERIFY(SqlDialect::TableNames().contains("tbczyqx", Qt::CaseInsensitive));
    }
};

PELLAM_DB_TEST(tst_RecordSetFile)
#include "tst_RecordSetFile.moc"
