/*
 * Creates databases and compares what then stands in them with the expected schema: tables, seed
 * rows, hashed passwords, keys, defaults and the query plans for bill lines. It also covers the
 * guards around creation, namely the list of allowed table names, the refusal of malformed period
 * codes, and what is left behind when creation stops halfway. Tests that need seed rows open a new
 * database, while those that create period tables themselves start from an empty one, so that
 * their counts begin at zero. A statement that must fail goes through Fails(), which turns the
 * database error into a bool.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "fun_Password.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {
int Count(const QString &sql, const QVariantList &params = {})
{
    return SelectValue(sql, params).toInt();
}
// Only a database error counts as the expected failure. An exception of another type passes
// through and fails the test, so a wrong kind of error is not mistaken for the right one.
bool Fails(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &) {
        return true;
    }
    return false;
}
} // namespace

class tst_Schema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void newDatabaseHoldsEveryTableAndSeedRow()
    {
        PELLAM_OPEN_NEW_DB();
        const QStringList tables = SqlDialect::TableNames();
        QCOMPARE(tables.size(), 47);
        // The name in a period table definition is a pattern whose %1 takes the period code.
        // Letter case is ignored because a server may fold unquoted names to lower case.
        for (const TTableDef &d : PeriodTableDefs())
            QVERIFY2(tables.contains(d.name.arg("200301"), Qt::CaseInsensitive), qPrintable(d.name));
        QCOMPARE(Count("SELECT COUNT(*) FROM tbSysMsg"), 16);
        // The single period row ends at 99999999, which sorts after every real date written as
        // yyyymmdd.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbxtjzq WHERE f_jzq = '200301' AND f_jsrq = '99999999'"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbxtjzq"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czyda"), 2);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_rklxda"), 2);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_cklxda"), 3);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbqx"), 67);
        // Operator '000' gets one grant for each right in the catalogue, hence the same 67 as
        // above. A new right changes both numbers.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '000'"), 67);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbPrnSourceName"), 5);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbPrnInv"), 5);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbPrnCellData"), 117);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbPrnFormData"), 93);
        // Opening the database also sets the current period in the global, which CurTable() and
        // the other tests build on.
        QCOMPARE(g_sCurPeriod, QString("200301"));
    }

    void noPasswordIsStoredInTheClear()
    {
        PELLAM_OPEN_NEW_DB();
        // Passwords stand in two places, the PWD parameter and the operator's own row, and both
        // must hold a hash. Verifying respects letter case.
        const QString pwd = SelectValue("SELECT f_csz FROM tbSysMsg WHERE f_csmc = 'PWD'").toString();
        QVERIFY(IsPasswordHash(pwd));
        QVERIFY(VerifyPassword("QW487", pwd));
        QVERIFY(!VerifyPassword("qw487", pwd));
        const QString op = SelectValue("SELECT f_czykl FROM tb200301_czyda WHERE f_czybm = '000'").toString();
        QVERIFY(IsPasswordHash(op));
        QVERIFY(VerifyPassword("000", op));
        // Searches the values of all parameters, so a clear copy stored under another name would
        // be found too.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbSysMsg WHERE f_csz LIKE '%QW487%'"), 0);
    }

    void existingTableFailsAndRollbackRemovesTheRest()
    {
        PELLAM_OPEN_EMPTY_DB();
        CreatePeriodTables("200302");
        QVERIFY(Fails([] { CreatePeriodTables("200302"); }));

        // _clyhj exists: _clpd, _clsy and _clrhj are created, then the error.
        CreateTableClyhj("200303");
        // Creation stops at the first table that already exists. There is no transaction here, so
        // the three tables made before the error stay, and those that come later in the order,
        // such as _clrpc, are not reached.
        QVERIFY(Fails([] { CreatePeriodTables("200303"); }));
        QStringList tables = SqlDialect::TableNames();
        for (const char *t : {"tb200303_clpd", "tb200303_clsy", "tb200303_clrhj"})
            QVERIFY2(tables.contains(t, Qt::CaseInsensitive), t);
        QVERIFY(!tables.contains("tb200303_clrpc", Qt::CaseInsensitive));

        // Under the caller's transaction a rollback removes what was created.
        CreateTableClyhj("200304");
        {
            TTransaction t;
            // Fails() swallows the exception, so the transaction object goes out of scope in the
            // normal way, without a Commit(), and rolls back. Both SQLite and PostgreSQL can undo
            // CREATE TABLE like this.
            QVERIFY(Fails([] { CreatePeriodTables("200304"); }));
        }
        tables = SqlDialect::TableNames();
        QVERIFY(!tables.contains("tb200304_clpd", Qt::CaseInsensitive));
        QVERIFY(!tables.contains("tb200304_clrhj", Qt::CaseInsensitive));
        // This table was created before the transaction began, so the rollback must not touch it.
        QVERIFY(tables.contains("tb200304_clyhj", Qt::CaseInsensitive));
    }

    void tableNameAllowList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("base table") << "tbczyqx" << true;
        QTest::newRow("print table") << "tbPrnCellData" << true;
        QTest::newRow("contract table") << "tb_Contract" << true;
        QTest::newRow("period table") << "tb200311_clrk" << true;
        QTest::newRow("period table, other case") << "TB200311_CLDA" << true;
        QTest::newRow("unknown suffix") << "tb200311_clxx" << false;
        // The period part has to be exactly six digits, and the suffix has to be a known one.
        QTest::newRow("five-digit period") << "tb20031_clrk" << false;
        QTest::newRow("letters in period") << "tb2003ab_clrk" << false;
        QTest::newRow("path") << "../tbczyqx" << false;
        // The whole name is compared, without trimming: one trailing space is enough for a
        // refusal, and so is text after a valid name, as in the next row.
        QTest::newRow("padding") << "tbczyqx " << false;
        QTest::newRow("injection") << "tb200311_clrk;DROP TABLE tbqx" << false;
        QTest::newRow("empty") << "" << false;
    }
    void tableNameAllowList()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QCOMPARE(IsAllowedTableName(name), allowed);
    }

    void badPeriodCodeIsRefusedBeforeAnySql_data()
    {
        QTest::addColumn<QString>("period");
        QTest::newRow("five digits") << "20030";
        QTest::newRow("letters") << "2003ab";
        QTest::newRow("injection") << "1; DROP TABLE tbqx; --";
        QTest::newRow("empty") << "";
    }
    void badPeriodCodeIsRefusedBeforeAnySql()
    {
        QFETCH(QString, period);
        // Starting from an empty database makes the last check meaningful: a table count of 0
        // shows that nothing was created before the refusal.
        PELLAM_OPEN_EMPTY_DB();
        bool refused = false;
        try {
            CreatePeriodTables(period);
        } catch (const EInvalidPeriod &) {
            refused = true;
        }
        QVERIFY(refused);
        // The function for one single table refuses the code as well, since it can be called
        // without going through CreatePeriodTables().
        QVERIFY(Fails([&] { CreateTableClrk(period); }));
        QCOMPARE(SqlDialect::TableNames().size(), 0);
    }

    void columnsKeysAndDefaults()
    {
        PELLAM_OPEN_EMPTY_DB();
        CreatePeriodTables("200301");
        CreatePeriodTables("200302");
        // Two periods coexist with their own keys.
        ExecSql("INSERT INTO tb200301_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm) "
                "VALUES ('20030105', '01', 'C1', 'G1', '1', 1, '01', '')");
        ExecSql("INSERT INTO tb200302_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm) "
                "VALUES ('20030205', '01', 'C1', 'G1', '1', 1, '01', '')");
        // A deleted copy of a line coexists with the live one; a second live copy does not.
        ExecSql("INSERT INTO tb200301_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, f_scbz) "
                "VALUES ('20030105', '01', 'C1', 'G1', '1', 1, '01', '', '1')");
        // f_scbz takes its default '0' here, so this row equals the first one in every key column.
        // The deleted copy above got in because its '1' makes the key differ.
        QVERIFY(Fails([] {
            ExecSql("INSERT INTO tb200301_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm) "
                    "VALUES ('20030105', '01', 'C1', 'G1', '1', 1, '01', '')");
        }));
        // Defaults: scbz '0', bz '' ...
        QCOMPARE(SelectValue("SELECT f_scbz || '|' || f_bz || '|' || f_pc FROM tb200302_clrk").toString(),
                 QString("0||"));
        // _clda: f_Cltm has no default and is required; f_Clsl defaults to 0.17.
        QVERIFY(Fails([] { ExecSql("INSERT INTO tb200301_clda (f_clbm, f_jb) VALUES ('01', 1)"); }));
        // Required means not null: an empty string is accepted for f_cltm, while leaving the
        // column out fails.
        ExecSql("INSERT INTO tb200301_clda (f_clbm, f_cltm, f_jb) VALUES ('01', '', 1)");
        // QCOMPARE allows doubles a tiny relative difference, so the way the database stores 0.17
        // does not matter.
        QCOMPARE(SelectValue("SELECT f_clsl FROM tb200301_clda").toDouble(), 0.17);
        // Names are used without regard to case.
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM TB200301_CLDA WHERE F_CLBM = '01'").toInt(), 1);
    }

    // One bill's lines are sought by the primary key, never by the bill-number
    // order index whose leading deletion flag matches nearly every line
    // (reading the whole table on every save). SQLite only: it plans without
    // statistics; the server plans from its own.
    void oneBillsLinesAreSoughtByTheKey()
    {
        PELLAM_OPEN_NEW_DB();
        if (SqlDialect::IsServer())
            QSKIP("the server plans from statistics");
        // All five tables are searched with the same BillLinesWhere() condition, so each needs a
        // key that suits it, for counting, reading and deleting alike.
        for (const char *suffix : {"clrk", "clck", "clyk", "clsy", "clpd"}) {
            const QString table = CurTable(QString::fromLatin1(suffix));
            for (const QString &sql :
                 {QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, BillLinesWhere()),
                  QStringLiteral("SELECT f_zdrbm FROM %1 WHERE %2").arg(table, BillLinesWhere()),
                  QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, BillLinesWhere(u'1'))}) {
                QSqlQuery plan = ExecSql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {QStringLiteral("1")});
                QString detail;
                while (plan.next())
                    detail += plan.value(3).toString() + u'\n';
                // The opening bracket matters: SQLite lists the sought columns in index order, so
                // "(f_djh=?" means that the bill number leads. A search through an index led by
                // the deletion flag would begin with "(f_scbz=?" and fail here.
                QVERIFY2(detail.contains(QStringLiteral("(f_djh=?")), qPrintable(sql + u'\n' + detail));
            }
        }
    }
};

PELLAM_DB_TEST(tst_Schema)
#include "tst_Schema.moc"
