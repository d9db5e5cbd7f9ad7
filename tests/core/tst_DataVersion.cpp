/*
 * Tests the version check at program start and the stepwise upgrade of older databases to layout
 * 8.1.11. MakeOldDatabase takes the current table definitions, undoes what the steps changed,
 * fills in rows and stores an old version under SJKBBH. CheckDataVersion then compares that
 * version and calls the function installed with SetUpgradeWindow, which in these tests runs
 * RunDataUpgrade or just records the call. The outcome is read from the stored version, the rows
 * and the database catalogue, with separate queries for PostgreSQL and SQLite. Steps commit in
 * three blocks, ending at 8.1.9, 8.1.10 and 8.1.11, so a failure keeps the blocks before it.
 */
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "fun_DataVersion.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

const QStringList kPeriods{QStringLiteral("200301"), QStringLiteral("200302")};
// The tables whose primary key gains f_scbz in step 8.1.5. The fixture cuts their key back to
// f_djh and f_dnxh.
const QStringList kBillSuffixes{"clpd", "clsy", "clrk", "clck", "clyk"};
// The tables whose f_bz step 8.1.6 widens. The list contains all of kBillSuffixes, so one pass of
// the fixture can undo both changes on a bill table.
const QStringList kRemarkSuffixes{"clpd", "clsy", "czrz",   "clrk",  "cwda",
                                  "clck", "clyk", "rklxda", "cklxda"};

// Converts whatever value the query yields, so it also serves to read a single integer column such
// as f_bzq.
int Count(const QString &sql, const QVariantList &params = {})
{
    return SelectValue(sql, params).toInt();
}

// Counts just a database error as failure; any other exception passes through and is not mistaken
// for the expected refusal.
bool Fails(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &) {
        return true;
    }
    return false;
}

// Declared type ("varchar(200)") and NOT NULL of a column, as the catalogue holds them.
QString ColumnDecl(const QString &table, const QString &column)
{
    // PostgreSQL reports type and length in separate columns, so "character varying" and 200 are
    // joined to "varchar(200)", the form SQLite returns. A missing column gives an empty string on
    // both.
    if (DM.Kind() == TDM::kServer) {
        QSqlQuery q =
            ExecSql("SELECT data_type, character_maximum_length, is_nullable "
                    "FROM information_schema.columns WHERE table_schema = "
                    "current_schema() AND table_name = lower(?) AND column_name = lower(?)",
                    {table, column});
        if (!q.next())
            return {};
        QString type = q.value(0).toString();
        if (type == u"character varying")
            type = QStringLiteral("varchar(%1)").arg(q.value(1).toInt());
        return type + (q.value(2).toString() == u"NO" ? " not null" : " null");
    }
    // SQLite keeps the declared type as it was written, so lower case is enough. notnull is quoted
    // because it is also an SQLite keyword.
    QSqlQuery q = ExecSql("SELECT type, \"notnull\" FROM pragma_table_info(?) WHERE name = ? "
                          "COLLATE NOCASE",
                          {table, column});
    if (!q.next())
        return {};
    return q.value(0).toString().toLower() + (q.value(1).toInt() ? " not null" : " null");
}

// "keyname(col,col)" in lower case, empty when the table has no key.
QString KeyOf(const QString &table)
{
    if (DM.Kind() == TDM::kServer) {
        QSqlQuery q = ExecSql("SELECT c.conname, pg_get_constraintdef(c.oid) FROM pg_constraint c "
                              "JOIN pg_class t ON t.oid = c.conrelid WHERE c.contype = 'p' AND "
                              "t.relname = lower(?)",
                              {table});
        if (!q.next())
            return {};
        // The definition reads like "PRIMARY KEY (f_djh, f_dnxh)". Cutting at the bracket,
        // dropping the spaces and putting the name in front gives "ptb200301_clrk(f_djh,f_dnxh)",
        // the same form as the SQLite branch.
        QString cols = q.value(1).toString();
        cols = cols.mid(cols.indexOf(u'(')).remove(u' ');
        return (q.value(0).toString() + cols).toLower();
    }
    const QString sql =
        SelectValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? "
                    "COLLATE NOCASE",
                    {table})
            .toString();
    // SQLite has no catalogue column for the name of a key, so name and columns are taken from the
    // stored CREATE TABLE text. A key written without CONSTRAINT and a name does not match and
    // reads as no key.
    static const QRegularExpression re("CONSTRAINT\\s+(\\w+)\\s+PRIMARY\\s+KEY\\s*(\\([^)]*\\))",
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    return (m.captured(1) + m.captured(2).remove(u' ')).toLower();
}

// On SQLite the indexes it makes by itself for keys have a null sql and are left out, so the list
// holds those made with CREATE INDEX.
QStringList IndexNames(const QString &table)
{
    QSqlQuery q = DM.Kind() == TDM::kServer
                      ? ExecSql("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                "current_schema() AND tablename = lower(?)",
                                {table})
                      : ExecSql("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                "tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL",
                                {table});
    QStringList names;
    while (q.next())
        names << q.value(0).toString().toLower();
    return names;
}

QStringList SortedUpper(QStringList names)
{
    for (QString &n : names)
        n = n.toUpper();
    names.sort();
    return names;
}

// The pointer leads into def.columns, so it holds until columns are added or removed. Null when
// there is no such column.
TColumnDef *FindColumn(TTableDef &def, const QString &name)
{
    for (TColumnDef &c : def.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Does nothing when the column is absent, so a change can be applied without asking first.
void RemoveColumn(TTableDef &def, const QString &name)
{
    std::erase_if(def.columns, [&](const TColumnDef &c) {
        return c.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The remark column as it was before it was widened and made NOT NULL.
void OldRemark(TTableDef &def)
{
    if (TColumnDef *c = FindColumn(def, "f_bz")) {
        c->type = "varchar(100)";
        c->nullable = true;
    }
}

// Drops a period table (when present) and creates it in the layout that
// change makes of the current one; returns that layout for inserting rows.
TTableDef Recreate(const QString &period, const QString &suffix,
                   const std::function<void(TTableDef &)> &change)
{
    // Works on a copy, so the shared definition stays current for the next call. The suffix must
    // be a known one, as the pointer is dereferenced at once.
    TTableDef def = *FindPeriodTableDef(suffix);
    change(def);
    const QString table = PeriodTable(period, suffix);
    if (TableExists(table))
        SqlDialect::DropTable(table);
    // The definition yields a list of statements, run in their order.
    for (const QString &s : CreateTableStatements(def, period))
        ExecSql(s);
    return def;
}

// Inserts a row giving every NOT NULL column without a default a filler,
// unless values names it.
void InsertRow(const QString &table, const TTableDef &def, const QVariantMap &values = {})
{
    QStringList cols, marks;
    QVariantList params;
    // A value given by the caller wins. Otherwise a nullable or defaulted column is left out of
    // the statement, and the rest get 1, 1.0 or "1" by type. A key in values that matches no
    // column is ignored, so one map can serve all bill tables.
    for (const TColumnDef &c : def.columns) {
        QVariant v;
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(c.name, Qt::CaseInsensitive) == 0)
                v = it.value();
        if (!v.isValid()) {
            if (c.nullable || !c.defaultSql.isEmpty())
                continue;
            v = c.type == u"int" ? QVariant(1) : c.type == u"float" ? QVariant(1.0) : QVariant("1");
        }
        cols << c.name;
        marks << "?";
        params << v;
    }
    ExecSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, cols.join(u','), marks.join(u',')),
            params);
}

// The remark "keep" marks the row, so that a test can count the rows that came through a rebuild
// of tbxtjzq. The first day is the code plus "01": 200301 gives 20030101.
void InsertPeriod(const QString &period)
{
    ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) VALUES (?, ?, '99999999', ?)",
            {period, period + "01", "keep"});
}

// Turns a new database of two periods into one of the oldest layout the
// upgrade knows, holding rows in every table a step rebuilds. Period 200302
// is partly upgraded already: it keeps its _TCda, _cltm, _ckda.f_dh and
// _clda.f_bzq with rows and values the upgrade must leave alone.
// fault breaks one thing on purpose: "noKey", "noPdsy", "noClsy",
// "badPeriod", "cltmIndexTaken".
void MakeOldDatabase(const QString &stored, const QString &fault)
{
    // The new database brings the tables of 200301; the second period has to be made before its
    // tables can be cut back.
    CreatePeriodTables("200302");
    for (const char *t : {"tb_Contract", "tb_Template", "tb_ContractType"})
        SqlDialect::DropTable(t);

    for (const QString &p : kPeriods) {
        const bool partly = p == u"200302";
        // Undoes step 8.1.2. The odd amount 7.5 is looked up after the upgrade, to show that the
        // rebuilt table took over its rows.
        TTableDef def = Recreate(p, "pdsy", [](TTableDef &d) { RemoveColumn(d, "f_jzfa"); });
        InsertRow(PeriodTable(p, "pdsy"), def, {{"f_clbm", "M1"}, {"f_zmsl", 7.5}});
        SqlDialect::DropTable(PeriodTable(p, "clkccsh"));

        for (const QString &s : kRemarkSuffixes) {
            def = Recreate(p, s, [&](TTableDef &d) {
                OldRemark(d);
                // Names just the two old key columns. The name of the key stays as it is, since
                // the upgrade looks the key up by name: the noKey case expects ptb200302_clyk in
                // the error.
                if (kBillSuffixes.contains(s))
                    d.primaryKey = QStringList{"f_djh", "f_dnxh"};
            });
            // f_sl is -2 and f_bzsl is 3, signs that disagree. Step 8.1.9 has to turn f_bzsl into
            // -3 in _clsy.
            if (kBillSuffixes.contains(s))
                InsertRow(PeriodTable(p, s), def,
                          {{"f_djh", "D1"},
                           {"f_dnxh", 1},
                           {"f_bz", "keep"},
                           {"f_sl", -2.0},
                           {"f_bzsl", 3.0}});
            else
                InsertRow(PeriodTable(p, s), def, {{"f_bz", "keep"}});
        }
        // The counterpart of D1: both amounts are positive, so step 8.1.9 must leave its 3 alone.
        // Its f_bz is not "keep", so the count of kept rows in the table stays at one.
        def = *FindPeriodTableDef("clsy");
        InsertRow(PeriodTable(p, "clsy"), def,
                  {{"f_djh", "D2"}, {"f_dnxh", 1}, {"f_sl", 2.0}, {"f_bzsl", 3.0}});

        // 200302 keeps _TCda with a row but loses _TCnr, so step 8.1.7 must create the one table
        // without touching the other. In 200301 both are gone, and _cltm too.
        if (partly) {
            InsertRow(PeriodTable(p, "TCda"), *FindPeriodTableDef("tcda"),
                      {{"f_tcbm", "T1"}, {"f_tcmc", "kit"}});
            SqlDialect::DropTable(PeriodTable(p, "TCnr"));
            InsertRow(PeriodTable(p, "cltm"), *FindPeriodTableDef("cltm"), {{"f_cltm", "B1"}});
        } else {
            SqlDialect::DropTable(PeriodTable(p, "TCda"));
            SqlDialect::DropTable(PeriodTable(p, "TCnr"));
            SqlDialect::DropTable(PeriodTable(p, "cltm"));
        }
        // f_ip is missing in both periods, f_dh just in 200301, so step 8.1.8 has to look at each
        // column on its own. The 123 in 200302 must survive.
        def = Recreate(p, "ckda", [&](TTableDef &d) {
            RemoveColumn(d, "f_ip");
            if (!partly)
                RemoveColumn(d, "f_dh");
        });
        InsertRow(PeriodTable(p, "ckda"), def,
                  partly ? QVariantMap{{"f_ckbm", "01"}, {"f_dh", "123"}}
                         : QVariantMap{{"f_ckbm", "01"}});
        // Undoes step 8.1.11 in 200301. In 200302 the column exists with the value 5, which the
        // default for new columns must not overwrite.
        def = Recreate(p, "clda", [&](TTableDef &d) {
            if (!partly)
                RemoveColumn(d, "f_bzq");
        });
        InsertRow(PeriodTable(p, "clda"), def,
                  partly ? QVariantMap{{"f_clbm", "M1"}, {"f_bzq", 5}}
                         : QVariantMap{{"f_clbm", "M1"}});
    }

    TTableDef jzq;
    for (const TTableDef &d : BaseTableDefs())
        if (d.name.compare("tbxtjzq", Qt::CaseInsensitive) == 0)
            jzq = d;
    OldRemark(jzq);
    // Dropping the table takes the period rows with it, which is why both periods are inserted
    // again below.
    SqlDialect::DropTable("tbxtjzq");
    for (const QString &s : CreateTableStatements(jzq))
        ExecSql(s);
    for (const QString &p : kPeriods)
        InsertPeriod(p);

    // Makes the rights catalogue incomplete, so that its full count of 67 later shows that a step
    // rebuilt it.
    ExecSql("DELETE FROM tbqx WHERE f_jb = 3");

    // The fault goes in last, on top of an otherwise complete old database. noKey, noPdsy and
    // noClsy hit 200302, so the first period is in order and the trouble appears at the second.
    if (fault == u"noKey")
        Recreate("200302", "clyk", [](TTableDef &d) {
            OldRemark(d);
            d.primaryKey.clear();
            d.primaryKeyName.clear();
        });
    else if (fault == u"noPdsy")
        SqlDialect::DropTable(PeriodTable("200302", "pdsy"));
    else if (fault == u"noClsy")
        SqlDialect::DropTable(PeriodTable("200302", "clsy"));
    else if (fault == u"badPeriod")
        InsertPeriod("2003x1");
    else if (fault == u"cltmIndexTaken")
        ExecSql("CREATE INDEX Ix_tb200301_clTm1 ON tb200301_clda (f_clbm)");

    SetSysParam("SJKBBH", stored);
}

// Whether the work of a step shows on period 200301. Step 4 stands for the
// rebuilt rights catalogue, which steps 8.1.7 and 8.1.8 rebuild as well.
bool StepDone(int step)
{
    // 200301 is the period in which MakeOldDatabase undoes every step fully. 200302 would show
    // some steps as done before any upgrade ran.
    const QString p = "200301";
    switch (step) {
    case 1:
        return TableExists("tb_Contract") && TableExists("tb_Template") &&
               TableExists("tb_ContractType");
    case 2:
        return FieldExists(PeriodTable(p, "pdsy"), "f_jzfa");
    case 3:
        return TableExists(PeriodTable(p, "clkccsh"));
    case 4:
        return Count("SELECT COUNT(*) FROM tbqx") == 67;
    case 5:
        return KeyOf(PeriodTable(p, "clrk")) == "ptb200301_clrk(f_djh,f_dnxh,f_scbz)";
    case 6:
        return ColumnDecl(PeriodTable(p, "clpd"), "f_bz") == "varchar(200) not null";
    case 7:
        return TableExists(PeriodTable(p, "TCda")) && TableExists(PeriodTable(p, "TCnr"));
    case 8:
        return FieldExists(PeriodTable(p, "ckda"), "f_dh") &&
               FieldExists(PeriodTable(p, "ckda"), "f_ip");
    // D1 was stored with 3, so -3 can come just from the step's own update.
    case 9:
        return SelectValue("SELECT f_bzsl FROM tb200301_clsy WHERE f_djh = 'D1'").toDouble() ==
               -3.0;
    case 10:
        return TableExists(PeriodTable(p, "cltm"));
    case 11:
        return FieldExists(PeriodTable(p, "clda"), "f_bzq");
    }
    return false;
}

// A macro and not a function, so that QFAIL returns from the test itself; inside a helper it would
// end the helper and the test would go on with a half-made database. The do-while makes a call a
// single statement.
#define PELLAM_OLD_DB(stored, fault)                                                               \
    do {                                                                                           \
        PELLAM_OPEN_NEW_DB();                                                                      \
        try {                                                                                      \
            MakeOldDatabase(stored, fault);                                                        \
        } catch (const EDatabaseError &e) {                                                        \
            QFAIL(qPrintable("fixture: " + e.Text()));                                             \
        }                                                                                          \
    } while (0)

} // namespace

class tst_DataVersion : public QObject
{
    Q_OBJECT
    TRecordingPrompter m_prompter;

private Q_SLOTS:
    // Runs before every data row. The installed upgrade function captures locals of a test by
    // reference, so it has to be removed before it could be called after they are gone.
    void init()
    {
        Prompt::ClearShown();
        m_prompter = {};
        SetUpgradeWindow({});
    }
    void cleanupTestCase()
    {
        SetUpgradeWindow({});
        TestDatabase::CloseAndDrop();
    }

    // The first row is the one a text comparison gets wrong: "9" sorts after "10", but 9 is less
    // than 10. Missing and unreadable fields count as 0, so 8.1 equals 8.1.0, and 8.x.5 reads as
    // 8.0.5, older than 8.0.6.
    void versionsCompareFieldByFieldAsIntegers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("older");
        QTest::newRow("9 < 10 in the third field") << "8.1.9"
                                                   << "8.1.10" << true;
        QTest::newRow("10 > 9") << "8.1.10"
                                << "8.1.9" << false;
        QTest::newRow("equal") << "8.1.11"
                               << "8.1.11" << false;
        QTest::newRow("first field first") << "7.9.99"
                                           << "8.1.1" << true;
        QTest::newRow("second field") << "8.2.0"
                                      << "8.1.11" << false;
        QTest::newRow("empty is older") << ""
                                        << "8.1.1" << true;
        QTest::newRow("missing field is 0") << "8.1"
                                            << "8.1.0" << false;
        QTest::newRow("missing field older") << "8.1"
                                             << "8.1.1" << true;
        QTest::newRow("text field is 0") << "8.x.5"
                                         << "8.0.6" << true;
    }
    void versionsCompareFieldByFieldAsIntegers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, older);
        QCOMPARE(CompareDataVersion(a, b), older);
    }

    // Parts are counted from 1. A part the version does not have gives 0, as do an empty version
    // and a part number past the third.
    void versionParts()
    {
        QCOMPARE(GetVersionPart("8.1.11", 1), 8);
        QCOMPARE(GetVersionPart("8.1.11", 2), 1);
        QCOMPARE(GetVersionPart("8.1.11", 3), 11);
        QCOMPARE(GetVersionPart("12.34", 3), 0);
        QCOMPARE(GetVersionPart("", 1), 0);
        QCOMPARE(GetVersionPart("8.1.11", 4), 0);
    }

    // Every case starts from the oldest layout and reads the steps' work off
    // period 200301: a step ran when its version is newer than the stored
    // one and its block committed.
    void upgradeRunsTheStepsNewerThanTheStoredVersion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("firstStep"); // 12: none
        // The last step whose block committed, as the third field of 8.1.x. When it is below
        // firstStep, nothing was committed and the stored version must stay as it was.
        QTest::addColumn<int>("lastCommitted");
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("empty version") << ""
                                       << "" << 1 << 11 << "";
        QTest::newRow("missing field") << "8.1"
                                       << "" << 1 << 11 << "";
        QTest::newRow("7.9.99") << "7.9.99"
                                << "" << 1 << 11 << "";
        QTest::newRow("8.1.1") << "8.1.1"
                               << "" << 2 << 11 << "";
        QTest::newRow("8.1.4") << "8.1.4"
                               << "" << 5 << 11 << "";
        QTest::newRow("8.1.8") << "8.1.8"
                               << "" << 9 << 11 << "";
        QTest::newRow("8.1.9: blocks 2 and 3") << "8.1.9"
                                               << "" << 10 << 11 << "";
        QTest::newRow("8.1.10: block 3 only") << "8.1.10"
                                              << "" << 11 << 11 << "";
        QTest::newRow("8.1.11: nothing") << "8.1.11"
                                         << "" << 12 << 11 << "";
        // 200302 has no _clsy here. The steps pass over that period's missing table instead of
        // failing, and the upgrade reaches 8.1.11.
        QTest::newRow("period without _clsy skipped") << "8.1.5"
                                                      << "noClsy" << 6 << 11 << "";
        // Step 8.1.5 fails at the second period. It lies in the first block, so the work already
        // done on 200301 is undone as well and the version stays 8.1.4.
        QTest::newRow("key missing in 8.1.5") << "8.1.4"
                                              << "noKey" << 5 << 4 << "ptb200302_clyk";
        QTest::newRow("period without _pdsy") << "8.1.1"
                                              << "noPdsy" << 2 << 1 << "tb200302_pdsy";
        // The invalid code stops the second block before it commits, so _cltm is not there in
        // 200301 either, and the error names the code.
        QTest::newRow("bad period code") << "8.1.9"
                                         << "badPeriod" << 10 << 9 << "2003x1";
        // Step 8.1.9 commits with the first block, then 8.1.10 meets the taken index name. The
        // database is left at 8.1.9 with the new sign in _clsy but without _cltm.
        QTest::newRow("block 2 fails, block 1 kept")
            << "8.1.8"
            << "cltmIndexTaken" << 9 << 9 << "ix_tb200301_cltm1";
    }
    void upgradeRunsTheStepsNewerThanTheStoredVersion()
    {
        QFETCH(QString, stored);
        QFETCH(QString, fault);
        QFETCH(int, firstStep);
        QFETCH(int, lastCommitted);
        QFETCH(QString, errorHas);
        PELLAM_OLD_DB(stored, fault);

        QString shownWith = "(not shown)", error;
        // Stands in for the upgrade window: it notes the version it was called with, runs the
        // upgrade at once without progress callbacks and passes the result on. CheckDataVersion
        // must return that same result.
        SetUpgradeWindow([&](const QString &s) {
            shownWith = s;
            return RunDataUpgrade(s, {}, &error);
        });
        const bool succeeded = lastCommitted == 11;
        QCOMPARE(CheckDataVersion(m_prompter.Prompter()), succeeded);
        // A database already at 8.1.11 has firstStep 12, and the window must not have been called
        // at all.
        QCOMPARE(shownWith, firstStep <= 11 ? stored : QString("(not shown)"));
        QVERIFY2(error.contains(errorHas, Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(error.isEmpty(), succeeded);
        // Even a failed upgrade brings no box from the version check; the reason is handed over in
        // error.
        QVERIFY(m_prompter.shown.isEmpty());

        // From 8.1.8 with the second block failing, 9 >= 9 gives "8.1.9". From 8.1.4 with the
        // first block failing, 4 < 5 leaves the stored "8.1.4".
        const QString reached =
            lastCommitted >= firstStep ? "8.1." + QString::number(lastCommitted) : stored;
        QCOMPARE(GetSysParam("SJKBBH"), reached);
        auto ran = [&](int step) { return firstStep <= step && step <= lastCommitted; };
        for (int step = 1; step <= 11; ++step) {
            // The rights catalogue is complete after step 4, 7 or 8. From 8.1.4, step 4 itself
            // does not run, but 7 and 8 do, so its sign is still expected.
            const bool expected = step == 4 ? ran(4) || ran(7) || ran(8) : ran(step);
            QVERIFY2(StepDone(step) == expected, qPrintable(QString("step 8.1.%1").arg(step)));
        }
        // The helper table of the _pdsy rebuild must be gone after success and failure alike.
        QVERIFY(!TableExists("tbtmp_pdsy"));
    }

    void fullUpgradeKeepsRowsAndReachesTheCurrentLayout()
    {
        PELLAM_OLD_DB("8.1.0", "");
        int maximum = -1;
        QList<int> positions;
        QString error;
        // Called directly, without the version check, so that the progress callbacks can be
        // watched: the last position has to meet the maximum.
        const bool ok = RunDataUpgrade(
            "8.1.0", {[&](int m) { maximum = m; }, [&](int p) { positions << p; }}, &error);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(GetSysParam("SJKBBH"), QString("8.1.11"));
        QCOMPARE(maximum, 2);
        QCOMPARE(positions.last(), 2);
        // No window is installed in this test, so the check can succeed just because the version
        // is now current.
        QVERIFY(CheckDataVersion(m_prompter.Prompter()));
        QVERIFY(m_prompter.shown.isEmpty());

        // Table and column names are found in any case, here in capitals although the fixture
        // wrote them otherwise.
        QVERIFY(TableExists("TB200301_CLRK"));
        QVERIFY(FieldExists("tb200301_clrk", "F_DJH"));
        QVERIFY(!TableExists("tbtmp_pdsy"));

        for (const QString &p : kPeriods) {
            // Every table of the period has the current columns.
            for (const TTableDef &d : PeriodTableDefs()) {
                QStringList want;
                for (const TColumnDef &c : d.columns)
                    want << c.name;
                // The definition's name holds a place for the period, filled in by arg(p). Names
                // are compared sorted, so a column appended by the upgrade may stand in another
                // position than in a new table.
                QCOMPARE(SortedUpper(SqlDialect::ColumnNames(d.name.arg(p))), SortedUpper(want));
            }
            for (const QString &s : kBillSuffixes) {
                const QString t = PeriodTable(p, s);
                // The rebuilt key keeps its name and gains f_scbz as its third column, in both
                // periods.
                QCOMPARE(KeyOf(t), QString("ptb%1_%2(f_djh,f_dnxh,f_scbz)").arg(p, s));
                for (const TIndexDef &ix : FindPeriodTableDef(s)->indexes)
                    QVERIFY2(IndexNames(t).contains(ix.name.arg(p).toLower()), qPrintable(t));
                // Exactly one: the rebuild neither lost the row nor copied it twice. This is
                // counted before the copies below are added.
                QCOMPARE(
                    Count(QString("SELECT COUNT(*) FROM %1 WHERE f_djh = 'D1' AND f_bz = 'keep'")
                              .arg(t)),
                    1);
                // The deletion flag is part of the key now: a deleted copy of
                // the line fits beside it, a second live one does not.
                const TTableDef &def = *FindPeriodTableDef(s);
                InsertRow(t, def, {{"f_djh", "D1"}, {"f_dnxh", 1}, {"f_scbz", "1"}});
                // The row from before the upgrade must count as live, with f_scbz "0", for this
                // insert to collide with it.
                QVERIFY(Fails([&] {
                    InsertRow(t, def, {{"f_djh", "D1"}, {"f_dnxh", 1}, {"f_scbz", "0"}});
                }));
            }
            for (const QString &s : kRemarkSuffixes) {
                QCOMPARE(ColumnDecl(PeriodTable(p, s), "f_bz"), QString("varchar(200) not null"));
                // The copies added above have another f_bz, so the count is still one for the bill
                // tables too.
                QCOMPARE(Count(QString("SELECT COUNT(*) FROM %1 WHERE f_bz = 'keep'")
                                   .arg(PeriodTable(p, s))),
                         1);
            }
            const QString pdsy = PeriodTable(p, "pdsy");
            // _pdsy goes through a helper table, so its key, its index, its row and the default of
            // the new f_jzfa are each checked after the rebuild.
            QCOMPARE(KeyOf(pdsy), QString("ptb%1_pdsy(f_clbm,f_ckbm,f_pc,f_cwbm,f_pdrq)").arg(p));
            QVERIFY(IndexNames(pdsy).contains(QString("ix_tb%1_pdsy1").arg(p)));
            QCOMPARE(SelectValue(QString("SELECT f_zmsl FROM %1 WHERE f_clbm = 'M1'").arg(pdsy))
                         .toDouble(),
                     7.5);
            QCOMPARE(Count(QString("SELECT f_jzfa FROM %1").arg(pdsy)), 0);

            // f_bzsl takes the sign of f_sl: D1 has -2 and 3 and becomes -3, D2 has 2 and 3 and
            // stays 3.
            const QString clsy = PeriodTable(p, "clsy");
            QCOMPARE(SelectValue(QString("SELECT f_bzsl FROM %1 WHERE f_djh = 'D1'").arg(clsy))
                         .toDouble(),
                     -3.0);
            QCOMPARE(SelectValue(QString("SELECT f_bzsl FROM %1 WHERE f_djh = 'D2'").arg(clsy))
                         .toDouble(),
                     3.0);

            const QString cltm = PeriodTable(p, "cltm");
            // In 200302 _cltm existed before the upgrade; its indexes must be there all the same.
            QVERIFY(IndexNames(cltm).contains(QString("ix_tb%1_cltm1").arg(p)));
            QVERIFY(IndexNames(cltm).contains(QString("ix_tb%1_cltm2").arg(p)));
        }
        QCOMPARE(ColumnDecl("tbxtjzq", "f_bz"), QString("varchar(200) not null"));
        // One row for each of the two periods.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbxtjzq WHERE f_bz = 'keep'"), 2);
        QCOMPARE(Count("SELECT COUNT(*) FROM tbqx"), 67);
        // Operator 000 holds as many rights as the catalogue has, so the rebuild has to grant them
        // again too.
        QCOMPARE(Count("SELECT COUNT(*) FROM tbczyqx WHERE f_czybm = '000'"), 67);

        // New columns take their default on old rows; what existed keeps its value.
        QCOMPARE(SelectValue("SELECT f_dh || '/' || f_ip FROM tb200301_ckda").toString(),
                 QString("/"));
        // In SQL, joining with a null gives null, so the slash shows that neither column is null.
        // Here f_dh kept 123 and the new f_ip is empty.
        QCOMPARE(SelectValue("SELECT f_dh || '/' || f_ip FROM tb200302_ckda").toString(),
                 QString("123/"));
        QCOMPARE(Count("SELECT f_bzq FROM tb200301_clda"), 0);
        // The default of 0 goes to 200301, where the column is new; the 5 stored in 200302 stays.
        QCOMPARE(Count("SELECT f_bzq FROM tb200302_clda"), 5);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200302_tcda WHERE f_tcbm = 'T1'"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200302_cltm WHERE f_cltm = 'B1'"), 1);
    }

    // A newer database ends the program. So does a stored version that is no
    // version: it would read as an older one (its unreadable parts as 0) and
    // start the upgrade over a layout nobody knows.
    void newerOrUnreadableDatabaseEndsTheProgram_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // The %1 is filled with the stored version further down, in the form in which the
        // parameter table gives it back.
        const QString newer = "当前程序的版本(8.1.11)低于数据版本(%1)，请先升级应用程序！";
        const QString unreadable = "数据版本(%1)无法识别，请检查数据库！";
        QTest::newRow("third field") << "8.1.12" << newer;
        QTest::newRow("second field") << "8.2.0" << newer;
        // Missing fields count as 0, so 9 is a valid version, 9.0.0, and newer than 8.1.11.
        QTest::newRow("first field only") << "9" << newer;
        // The form is judged before the size: the digits alone would make this 8.1.12, which is
        // newer, yet the message is the one for an unreadable version.
        QTest::newRow("suffix") << "8.1.12-beta" << unreadable;
        QTest::newRow("too large") << "8.1.99999999999999999999" << unreadable;
        QTest::newRow("letters") << "8.x.5" << unreadable;
        // Qt's toInt accepts a leading plus, so a plain conversion would take this for 8.1.11 and
        // let the program start.
        QTest::newRow("sign") << "8.1.+11" << unreadable;
        QTest::newRow("empty field") << "8..11" << unreadable;
        QTest::newRow("four fields") << "8.1.11.1" << unreadable;
    }
    void newerOrUnreadableDatabaseEndsTheProgram()
    {
        QFETCH(QString, stored);
        QFETCH(QString, message);
        PELLAM_OPEN_NEW_DB();
        SetSysParam("SJKBBH", stored);
        bool shown = false;
        // Returns true as a finished upgrade would, so a wrong call shows both in the flag and in
        // the result of the check.
        SetUpgradeWindow([&](const QString &) { return shown = true; });
        QVERIFY(!CheckDataVersion(m_prompter.Prompter()));
        QVERIFY(!shown);
        QCOMPARE(m_prompter.shown.size(), 1);
        const Prompt::TShown m = m_prompter.shown.first();
        // The parameter comes back in capitals, so 8.1.12-beta appears in the message as
        // 8.1.12-BETA.
        QCOMPARE(m.text, message.arg(stored.toUpper()));
        QCOMPARE(m.title, QString("信息"));
        QVERIFY(m.icon == Prompt::Icon::Information);
        // The refusal must not write to the database: the stored version is the same afterwards.
        QCOMPARE(GetSysParam("SJKBBH"), stored.toUpper());
    }

    // A database of this version made before the bill tables had their
    // bill-number index gets it at the version check, in every period.
    void versionCheckAddsMissingIndexes()
    {
        PELLAM_OPEN_NEW_DB();
        {
            TTransaction t;
            CreatePeriodTables("200302");
            t.Commit();
        }
        ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES ('200302', '20030201', "
                "'99999999')");
        // The five bill tables and _clkccsh, each with an index on the bill number named like
        // ix_tb200301_clrk_djh.
        const QStringList suffixes = {"clrk", "clck", "clyk", "clsy", "clpd", "clkccsh"};
        for (const QString &p : {QString("200301"), QString("200302")})
            for (const QString &s : suffixes) {
                const QString ix = QString("ix_tb%1_%2_djh").arg(p, s);
                // First shows that a new table has the index under this name, so that finding it
                // after the drop and the check proves it was made again.
                QVERIFY2(IndexNames(PeriodTable(p, s)).contains(ix), qPrintable(ix));
                ExecSql("DROP INDEX " + ix);
            }
        // The stored version is current and no window is installed, so the indexes must come from
        // the check itself and not from an upgrade step.
        QVERIFY(CheckDataVersion(m_prompter.Prompter()));
        for (const QString &p : {QString("200301"), QString("200302")})
            for (const QString &s : suffixes)
                QVERIFY(IndexNames(PeriodTable(p, s)).contains(QString("ix_tb%1_%2_djh").arg(p, s)));
        QVERIFY(m_prompter.shown.isEmpty());
    }

    void cancelledOrMissingUpgradeWindowEndsTheProgram()
    {
        PELLAM_OLD_DB("8.1.9", "");
        // 8.1.9 needs an upgrade, and init has removed the window, so the check has nothing to
        // call and must return false.
        QVERIFY(!CheckDataVersion(m_prompter.Prompter())); // no window installed
        SetUpgradeWindow([](const QString &) { return false; });
        QVERIFY(!CheckDataVersion(m_prompter.Prompter()));
        // After both refusals the version and the layout are untouched, and a later start can
        // offer the same upgrade again.
        QCOMPARE(GetSysParam("SJKBBH"), QString("8.1.9"));
        QVERIFY(!StepDone(10));
        QVERIFY(m_prompter.shown.isEmpty());
    }
};

PELLAM_DB_TEST(tst_DataVersion)
#include "tst_DataVersion.moc"
