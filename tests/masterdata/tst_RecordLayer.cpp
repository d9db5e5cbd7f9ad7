// The master-data record layer, the level scheme and the shared routines,
// on both database kinds (PELLAM_DB_TEST).
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_DepartmentArchives.h"
#include "cls_InStoreRoomStyleArchives.h"
#include "cls_MaterialArchives.h"
#include "cls_StoreRoomPositionArchives.h"
#include "dmd_DataModule.h"
#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_CodeLevels.h"
#include "fun_GoodsSearch.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QSqlError>
#include <QtTest>

namespace {

QString Table(const char *suffix)
{
    return CurTable(QLatin1String(suffix));
}

// Writes the row straight by SQL instead of through TMaterial, so a test can store a level or leaf
// flag that contradicts the code. Without a name the row gets one made from its code: "001"
// becomes "货物001".
void AddMaterial(const QString &code, int level, int leaf, const QString &name = QString())
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES (?, ?, '', ?, ?)")
                .arg(Table("clda")),
            {code, name.isEmpty() ? QStringLiteral("货物") + code : name, level, leaf});
}

// The same kind of direct insert for departments: level and leaf flag go in as given, right or
// wrong.
void AddDepartment(const QString &code, int level, int leaf)
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES (?, ?, ?, ?)")
                .arg(Table("bmda")),
            {code, QStringLiteral("部门") + code, level, leaf});
}

// "code:level:leaf" of every material, by code.
QStringList Levels(const char *suffix = "clda", const char *column = "f_clbm")
{
    // Sorting by the code gives the rows a fixed order, so a test can compare the whole list at
    // once. A material 001 of level 1 with leaf flag 1 reads as "001:1:1".
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1, f_jb, f_mj FROM %2 ORDER BY %1")
                              .arg(QLatin1String(column), Table(suffix)));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(),
                                                q.value(2).toString());
    return rows;
}

// Empties the whole table, not just the rows of one test.
void Clear(const char *suffix)
{
    ExecSql(QStringLiteral("DELETE FROM %1").arg(Table(suffix)));
}

} // namespace

class tst_RecordLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        CreatePOSDM();
        // The records below are built for g_sArchivePeriod, while the SQL helpers go through
        // CurTable. Making the archive period the current one lets both work on the same tables.
        g_sArchivePeriod = g_sCurPeriod;
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }
    // Runs before each test function and each data row. Only materials and departments are emptied
    // here, so a test that fills another table such as clck or clyhj has to delete those rows
    // itself.
    void init()
    {
        Prompt::ClearShown();
        Clear("clda");
        Clear("bmda");
    }

    // Fields count from 1, and a field that is missing or empty gives an empty string.
    void delimitedField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::newRow("node code") << "001001 螺丝 M3" << 1 << "001001";
        // A text without the delimiter has no first field, although the last word of a longer text
        // counts without one behind it. This tells a node "code name" from the root, which carries
        // only a caption.
        QTest::newRow("root has none") << "所有货物" << 1 << "";
        QTest::newRow("middle word") << "a b c" << 2 << "b";
        QTest::newRow("last word") << "a b c" << 3 << "c";
        QTest::newRow("beyond the last") << "a b" << 3 << "";
        QTest::newRow("empty first") << " x" << 1 << "";
    }
    void delimitedField()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, field);
        QCOMPARE(GetDelimitedField(text, u' ', n), field);
    }

    // Each digit of the scheme is the length of one code part, and a code's level follows from its
    // total length. "333" allows 3, 6 and 9 characters, so "0010" with 4 fits no level and gives
    // 0. The parent is the code without its last part, and empty for level 1.
    void levelScheme()
    {
        const TCodeLevels l = TCodeLevels::Parse(QStringLiteral("333"));
        QCOMPARE(l.Count(), 3);
        QCOMPARE(l.Length(2), 6);
        QCOMPARE(l.PartLength(3), 3);
        QCOMPARE(l.LevelOf(QStringLiteral("001001")), 2);
        QCOMPARE(l.LevelOf(QStringLiteral("0010")), 0);
        QCOMPARE(l.Parent(QStringLiteral("001002003")), QString("001002"));
        QCOMPARE(l.Parent(QStringLiteral("001")), QString());

        // With unequal parts the total lengths are 2 and 6. "0100" has 4 characters, which is the
        // length of the second part but no total, so its level is 0.
        const TCodeLevels l24 = TCodeLevels::Parse(QStringLiteral("24"));
        QCOMPARE(l24.LevelOf(QStringLiteral("01")), 1);
        QCOMPARE(l24.LevelOf(QStringLiteral("010001")), 2);
        QCOMPARE(l24.LevelOf(QStringLiteral("0100")), 0);
        // An empty scheme and one with a character that is no digit both parse to an empty scheme,
        // not to a partial one.
        QVERIFY(TCodeLevels::Parse(QString()).IsEmpty());
        QVERIFY(TCodeLevels::Parse(QStringLiteral("3a3")).IsEmpty());
    }

    // The next code is the parent followed by the highest child's last part plus one, padded to
    // the part's width: 001007 gives 007 + 1 = 008, so 001008. No child yet starts at 1. After 999
    // the number no longer fits three digits, and a part such as "0a1" cannot be counted on, so
    // both give an empty code.
    void nextLevelCode_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("next");
        QTest::newRow("first level 1") << "" << 3 << "" << "001";
        QTest::newRow("first child") << "001" << 3 << "" << "001001";
        QTest::newRow("after the highest") << "001" << 3 << "001007" << "001008";
        QTest::newRow("exhausted") << "001" << 3 << "001999" << "";
        QTest::newRow("not a number") << "001" << 3 << "0010a1" << "";
    }
    void nextLevelCode()
    {
        QFETCH(QString, parent);
        QFETCH(int, part);
        QFETCH(QString, highest);
        QFETCH(QString, next);
        QCOMPARE(NextLevelCode(parent, part, highest), next);
    }

    // Save inserts a leaf and updates without touching level and leaf flag;
    // Load reads every column back; Delete removes the row.
    void materialSaveLoadDelete()
    {
        TMaterial m(POSDM->POSelect, g_sArchivePeriod);
        // The values are matched to the fields by position, so this list has to follow the order
        // in which the fields are declared.
        m.Info = {QStringLiteral("001"), QStringLiteral("H1"), QStringLiteral("螺丝"),
                  QStringLiteral("690"), QStringLiteral("上海"), QStringLiteral("M3"),
                  QStringLiteral("17"), QStringLiteral("个"), QStringLiteral("盒"),
                  QStringLiteral("10"), QStringLiteral("箱"), QStringLiteral("100"),
                  QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1.5"),
                  QStringLiteral("1.25"), QStringLiteral("500"), QStringLiteral("5"),
                  QStringLiteral("365"), QStringLiteral("一号库")};
        // Save tells what it did: 1 for an inserted row, 2 for an updated one, 0 for a failure.
        QCOMPARE(m.Save(), 1);
        QCOMPARE(Levels(), QStringList{"001:1:1"}); // stored as a leaf

        // The record now claims level 3 and leaf flag 0. The second Save finds code 001 stored and
        // updates the name, but the row has to stay 001:1:1.
        m.Info.f_clmc = QStringLiteral("螺钉");
        m.Info.f_jb = QStringLiteral("3");
        m.Info.f_mj = QStringLiteral("0");
        QCOMPARE(m.Save(), 2);
        QCOMPARE(Levels(), QStringList{"001:1:1"});

        // A second record that knows only the key, so the values compared below come from the
        // table and not from what m still holds.
        TMaterial r(POSDM->POSelect, g_sArchivePeriod);
        r.Info.f_clbm = QStringLiteral("001");
        QCOMPARE(r.Load(), 1);
        QCOMPARE(r.Info.f_clmc, QString("螺钉"));
        QCOMPARE(r.Info.f_clsl, QString("17"));
        QCOMPARE(r.Info.f_zhjj, QString("1.5"));
        QCOMPARE(r.Info.f_bzq, QString("365"));
        QCOMPARE(r.Info.f_ssck, QString("一号库"));
        // The records of these tests share the one POSelect query, so Load has to leave it closed
        // for the next user.
        QVERIFY(!POSDM->POSelect.Active());

        QVERIFY(r.Delete());
        // Load gives 0 when no row has the key.
        QCOMPARE(r.Load(), 0);
        QVERIFY(Levels().isEmpty());
    }

    // Failures of the record layer come back as return values only. No message is shown, and the
    // shared query is closed after a failed Save too.
    void saveFailureGivesZero()
    {
        TMaterial m(POSDM->POSelect, g_sArchivePeriod);
        m.Info.f_clbm = QStringLiteral("002");
        m.Info.f_clsl = QStringLiteral("十七"); // no number
        QCOMPARE(m.Save(), 0);
        QVERIFY(!POSDM->POSelect.Active());
        // A period of "2003" makes all three operations fail. Load gives 0 here just as it does
        // for a missing row, so that result alone does not tell the two apart.
        TMaterial bad(POSDM->POSelect, QStringLiteral("2003"));
        bad.Info.f_clbm = QStringLiteral("002");
        QCOMPARE(bad.Save(), 0);
        QCOMPARE(bad.Load(), 0);
        QVERIFY(!bad.Delete());
        QVERIFY(Prompt::Shown().isEmpty());
    }

    // A composite key and an integer key are bound by their columns.
    void otherKeys()
    {
        TStoreRoomPosition p(POSDM->POSelect, g_sArchivePeriod);
        p.Info = {QStringLiteral("0001"), QStringLiteral("A-1"), QStringLiteral("东")};
        QCOMPARE(p.Save(), 1);
        // The same store room with another position is a new key, so this Save inserts again.
        // Changing only f_bz afterwards keeps the key and updates.
        p.Info.f_cwbm = QStringLiteral("A-2");
        QCOMPARE(p.Save(), 1);
        p.Info.f_bz = QStringLiteral("西");
        QCOMPARE(p.Save(), 2);
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_bz FROM %1 WHERE f_cwbm = 'A-2'").arg(Table("cwda")))
                     .toString(),
                 QString("西"));
        // Deletes by the whole key: A-2 goes and A-1 of the same store room stays, which leaves
        // one row.
        QVERIFY(p.Delete());
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table("cwda"))).toInt(), 1);

        TInStoreRoomStyle t(POSDM->POSelect, g_sArchivePeriod);
        t.Info = {QStringLiteral("0012"), QStringLiteral("调拨"), QString()};
        QCOMPARE(t.Save(), 1);
        // "0012" and "12" are the same integer key, so this Save updates the row stored above
        // instead of inserting a second one.
        t.Info.f_rklxbm = QStringLiteral("12");
        t.Info.f_rklxmc = QStringLiteral("调入");
        QCOMPARE(t.Save(), 2);
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_rklxmc FROM %1 WHERE f_rklxbm = 12").arg(Table("rklxda")))
                     .toString(),
                 QString("调入"));
    }

    // The next code comes from the children stored at that moment, so each step adds rows first
    // and then asks. f_jb is set to the level of the wanted code before the call.
    void nextCodeAndLeafFlag()
    {
        TMaterial m(POSDM->POSelect, g_sArchivePeriod);
        m.Info.f_jb = QStringLiteral("1");
        QCOMPARE(m.NextCode(QString(), 3), QString("001"));
        AddMaterial(QStringLiteral("001"), 1, 1);
        AddMaterial(QStringLiteral("002"), 1, 1);
        m.Info.f_jb = QStringLiteral("2");
        QCOMPARE(m.NextCode(QStringLiteral("001"), 3), QString("001001"));
        AddMaterial(QStringLiteral("001003"), 2, 1);
        AddMaterial(QStringLiteral("001007"), 2, 1);
        AddMaterial(QStringLiteral("002999"), 2, 1);
        // The highest child counts, not the first gap: with 001003 and 001007 stored the answer is
        // 001008. The 002999 of the other parent has no influence on it.
        QCOMPARE(m.NextCode(QStringLiteral("001"), 3), QString("001008"));
        QCOMPARE(m.NextCode(QStringLiteral("002"), 3), QString()); // exhausted

        // The argument says whether the code has children, the reverse of the stored flag: true
        // stores 0 and false stores 1. 002 goes to 0 and back to 1.
        m.SetLeafFlag(QStringLiteral("001"), true);
        m.SetLeafFlag(QStringLiteral("002"), true);
        m.SetLeafFlag(QStringLiteral("002"), false);
        QCOMPARE(Levels(), QStringList({"001:1:0", "001003:2:1", "001007:2:1", "002:1:1", "002999:2:1"}));
    }

    // Children are found by their leading characters, so "_" and "%" in a
    // code are no wildcards.
    void readLevelMatchesCodesLiterally()
    {
        // The level scheme is a system parameter that other tests read as 333. init does not reset
        // it, so it is put back at the end of this function.
        ExecSql(QStringLiteral("UPDATE tbSysMsg SET f_Csz = '12' WHERE f_Csmc = 'CLJB'"));
        AddMaterial(QStringLiteral("A"), 1, 0);
        AddMaterial(QStringLiteral("_"), 1, 0);
        AddMaterial(QStringLiteral("A1"), 2, 1);
        AddMaterial(QStringLiteral("_9"), 2, 1);
        AddMaterial(QStringLiteral("B"), 1, 1);
        TMaterial m(POSDM->POSelect, g_sArchivePeriod);
        // Taken as a pattern, "_" would stand for any character and bring A1 along. Only _9 really
        // begins with it.
        std::vector<TTreeRow> rows = m.ReadLevel(2, QStringLiteral("_"), 2);
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].code, QString("_9"));
        rows = m.ReadLevel(1, QString(), 1);
        QCOMPARE(rows.size(), size_t(3));
        QVERIFY(rows[0].group);  // "A", leaf flag 0
        QVERIFY(!rows[1].group); // "B"
        ExecSql(QStringLiteral("UPDATE tbSysMsg SET f_Csz = '333' WHERE f_Csmc = 'CLJB'"));
    }

    // Departments show a group by its real children, whatever its leaf flag says.
    void departmentGroupsFollowChildren()
    {
        AddDepartment(QStringLiteral("001"), 1, 1); // wrong flag: it has a child
        AddDepartment(QStringLiteral("001001"), 2, 1);
        AddDepartment(QStringLiteral("002"), 1, 0); // wrong flag: no child
        TDepartment d(POSDM->POSelect, g_sArchivePeriod);
        // The last argument matches the length of the codes wanted, here 3. The child 001001 is on
        // level 2 and is not returned, but it is what makes 001 a group.
        const std::vector<TTreeRow> rows = d.ReadLevel(1, QString(), 3);
        QCOMPARE(rows.size(), size_t(2));
        QVERIFY(rows[0].group);
        QVERIFY(!rows[1].group);
    }

    // Levels first, leaf flags after: a child stored with a wrong level still
    // makes its parent a group; codes that fit no level keep their values.
    void rebuildCodeLevels()
    {
        AddMaterial(QStringLiteral("001"), 1, 1);    // gains a child
        AddMaterial(QStringLiteral("001001"), 3, 0); // wrong level and flag
        AddMaterial(QStringLiteral("002"), 1, 0);    // its children were deleted
        AddMaterial(QStringLiteral("0030"), 7, 5);   // fits no level
        AddMaterial(QStringLiteral("004"), 2, 1);    // wrong level, leaf
        // 001001 has 6 characters and moves from level 3 to 2, and only then is it found as a
        // child on the level below 001, whose flag becomes 0. 002 has no child and becomes a leaf.
        // The parameter and column names are accepted in either case, and the column is given
        // without its "f_".
        RebuildCodeLevels(Table("clda"), QStringLiteral("Cljb"), QStringLiteral("Clbm"));
        QCOMPARE(Levels(), QStringList({"001:1:0", "001001:2:1", "002:1:1", "0030:7:5", "004:1:1"}));

        QString error;
        QVERIFY(RebuildCodeLevelsInTransaction(Table("clda"), QStringLiteral("CLJB"),
                                               QStringLiteral("clbm"), &error));
        // The table name becomes part of the statement's text, so one that is more than a plain
        // name makes the call return false with an error text.
        QVERIFY(!RebuildCodeLevelsInTransaction(QStringLiteral("tb200301_clda; DROP TABLE x"),
                                                QStringLiteral("CLJB"), QStringLiteral("clbm"), &error));
        QVERIFY(!error.isEmpty());
    }

    void confirmOverwriteAndInUse()
    {
        AddMaterial(QStringLiteral("001"), 1, 1);
        TRecordingPrompter prompter;
        // A code not stored yet is accepted without a question. g_bSaveAccepted follows the return
        // value in all three cases.
        QVERIFY(ConfirmOverwrite(Table("clda"), QStringLiteral("clbm"), QStringLiteral("002"),
                                 prompter.Prompter()));
        QVERIFY(g_bSaveAccepted);
        QVERIFY(prompter.shown.isEmpty());
        // The answer has to be queued before the call, since the question is asked and answered
        // inside it.
        prompter.answers << Prompt::Answer::No;
        QVERIFY(!ConfirmOverwrite(Table("clda"), QStringLiteral("clbm"), QStringLiteral("001"),
                                  prompter.Prompter()));
        QVERIFY(!g_bSaveAccepted);
        QCOMPARE(prompter.shown.last().text, QString("该编码001已经存在，是否覆盖？"));
        prompter.answers << Prompt::Answer::Yes;
        QVERIFY(ConfirmOverwrite(Table("clda"), QStringLiteral("clbm"), QStringLiteral("001"),
                                 prompter.Prompter()));
        QVERIFY(g_bSaveAccepted);

        // A department used only by a deleted stock-out line is still in use.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_dj, f_scbz) VALUES ('20030105', '001', '001', 0, "
                               "'C1', 1, '0001', '', 0, '1')")
                    .arg(Table("clck")));
        prompter.shown.clear();
        // No stock-in line names department 001, so it is not in use there and nothing is shown.
        QVERIFY(!CheckInUse(QStringLiteral("部门编码："), Table("clrk"), QStringLiteral("bmbm"),
                            false, QStringLiteral("001"), prompter.Prompter()));
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(CheckInUse(QStringLiteral("部门编码："), Table("clck"), QStringLiteral("bmbm"),
                           false, QStringLiteral("001"), prompter.Prompter()));
        QCOMPARE(prompter.shown.last().text, QString("部门编码：001已经发生业务，不能删除！"));
        // All questions and messages went to the prompter passed in, none to the program's own.
        QVERIFY(Prompt::Shown().isEmpty());
        ExecSql(QStringLiteral("DELETE FROM %1").arg(Table("clck")));
    }

    void materialInUse()
    {
        const QString yhj = Table("clyhj");
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm) VALUES ('0001', '', '001')").arg(yhj));
        // A row for the material alone does not make it used while no quantity is set. The opening
        // quantity of 2 below does.
        QVERIFY(!MaterialInUse(g_sCurPeriod, QStringLiteral("001")));
        ExecSql(QStringLiteral("UPDATE %1 SET f_qcsl = 2").arg(yhj));
        QVERIFY(MaterialInUse(g_sCurPeriod, QStringLiteral("001")));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(yhj));
    }

    void goodsSearch()
    {
        AddMaterial(QStringLiteral("001"), 1, 0, QStringLiteral("螺丝类"));
        AddMaterial(QStringLiteral("001001"), 2, 1, QStringLiteral("十字螺丝"));
        AddMaterial(QStringLiteral("002"), 1, 1, QStringLiteral("垫片_1"));
        AddMaterial(QStringLiteral("003"), 1, 1, QStringLiteral("垫片21"));
        QString sql;
        QVariantList params;
        // A condition counts only when it is switched on and its text is not blank. The name is on
        // but blank and the code has text but is off, so nothing is left to search for and the
        // result is false.
        QVERIFY(!BuildGoodsSearch(g_sCurPeriod,
                                  {{QStringLiteral("f_clmc"), true, QStringLiteral("  ")},
                                   {QStringLiteral("f_clbm"), false, QStringLiteral("001")}},
                                  sql, params));
        // Holds sql and params by reference, so each call runs the statement built last.
        auto codes = [&] {
            QSqlQuery q = ExecSql(sql, params);
            QStringList c;
            while (q.next())
                c << q.value(0).toString();
            return c;
        };
        QVERIFY(BuildGoodsSearch(g_sCurPeriod, {{QStringLiteral("f_clmc"), true, QStringLiteral("螺")}},
                                 sql, params));
        QCOMPARE(codes(), QStringList({"001", "001001"})); // groups included
        // "_" is searched as itself: 垫片_1 is found, while as a wildcard it would find 垫片21 as
        // well.
        QVERIFY(BuildGoodsSearch(g_sCurPeriod, {{QStringLiteral("f_clmc"), true, QStringLiteral("_1")}},
                                 sql, params));
        QCOMPARE(codes(), QStringList{"002"});
        // Conditions narrow each other: the name alone finds 001 and 001001, and the code leaves
        // only 001001.
        QVERIFY(BuildGoodsSearch(g_sCurPeriod,
                                 {{QStringLiteral("f_clmc"), true, QStringLiteral("螺")},
                                  {QStringLiteral("f_clbm"), true, QStringLiteral("001001")}},
                                 sql, params));
        QCOMPARE(codes(), QStringList{"001001"});
    }

    // The server ends the program's session (a restart, an administrator):
    // the archive query meeting it says the connection is lost, and the next
    // one opens the connection again and reads.
    void droppedSessionIsToldAndReopened()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("only a server session can be dropped");
        AddMaterial(QStringLiteral("001"), 1, 1);
        // The session's number has to be read while the session still lives, and over the
        // program's own connection, because that is the one to be ended.
        const qint64 pid = SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        {
            // A second connection ends the first from outside. The inner block destroys it and its
            // query before removeDatabase, which must not be called while either still uses the
            // connection.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(DM.g_conn, QStringLiteral("dropper"));
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery q(other);
            QVERIFY2(q.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)),
                     qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
        const QString sql = QStringLiteral("SELECT f_clbm FROM %1").arg(Table("clda"));
        TArchiveQuery &q = POSDM->POSelect;
        try {
            // The program has not noticed the loss yet, so this Open is the first to meet it. A
            // failure told as an ordinary database error ends in the second handler and fails the
            // test.
            q.Open(sql);
            QFAIL("a query on the dropped session succeeded");
        } catch (const EConnectionLost &e) {
            QCOMPARE(e.Text(), kConnectionLostText);
        } catch (const EDatabaseError &e) {
            QFAIL(qPrintable(u"not told as a lost connection: "_qs + e.Text()));
        }
        // Nothing is reconnected by hand: the same query object opens again and finds the material
        // stored before the session ended.
        q.Open(sql);
        QVERIFY(!q.Eof());
        QCOMPARE(q.Text(0), QStringLiteral("001"));
        q.Close();
    }
};

PELLAM_DB_TEST(tst_RecordLayer)
#include "tst_RecordLayer.moc"
