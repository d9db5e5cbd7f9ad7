#include "TestDatabase.h"
#include "fun_inputpublic.h"
#include "TestRegistry.h"

#include "fun_ArchivesShareFunction.h"
#include "fun_GridArchives.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {

QList<QStringList> Stored(const QString &sql)
{
    QSqlQuery q = ExecSql(sql);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c).toString();
        rows << row;
    }
    return rows;
}

QList<QStringList> StoreRooms()
{
    return Stored(QStringLiteral("SELECT f_ckbm, f_ckmc FROM %1 ORDER BY f_ckbm").arg(CurTable("ckda")));
}

QStringList ShownTexts()
{
    QStringList texts;
    for (const Prompt::TShown &s : Prompt::Shown())
        texts << s.text;
    Prompt::ClearShown();
    return texts;
}

void AddStoreRoom(const QString &code, const QString &name)
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES (?, ?)").arg(CurTable("ckda")),
            {code, name});
}

} // namespace

class tst_GridArchive : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        g_sArchivePeriod = g_sCurPeriod;
        Prompt::ClearShown();
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("ckda")));
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // The empty table: Add proposes "0001", "7" becomes "0007", a name
    // stores the row; a second row may not take its code; a row used by the
    // stock totals cannot be deleted.
    void storeRoomEntry()
    {
        TGridArchive g(StoreRoomArchiveDef(), BoxPrompter());
        g.Refresh();
        QCOMPARE(g.Rows(), (QList<QStringList>{QStringList(5)}));
        QVERIFY(g.Add(g.EditorText()));
        QCOMPARE(g.Cell(0, 0), QStringLiteral("0001"));
        QCOMPARE(g.EditorText(), QStringLiteral("0001"));
        // A second Add while the new row is unsaved proposes nothing more.
        QVERIFY(g.Add(g.EditorText()));
        QCOMPARE(g.Rows().size(), 1);

        Prompt::QueueAnswer(Prompt::Answer::Yes); // the proposal is being changed
        QVERIFY(g.Enter(QStringLiteral("7")));
        QCOMPARE(ShownTexts(), QStringList{"是否覆盖仓库编码：0001?"});
        QCOMPARE(g.Cell(0, 0), QStringLiteral("0007"));
        QCOMPARE(g.Column(), 1);
        QVERIFY(g.Enter(QStringLiteral("一号库")));
        QCOMPARE(StoreRooms(), (QList<QStringList>{{"0007", "一号库"}}));
        for (int c = 2; c < 5; ++c)
            QVERIFY(g.Enter(g.EditorText()));
        // After the last cell: a new row with the next code.
        QCOMPARE(g.Rows().size(), 2);
        QCOMPARE(g.Cell(1, 0), QStringLiteral("0008"));
        QCOMPARE(g.Row(), 1);
        // Enter on the last cell of the unsaved new row adds no further row.
        g.Select(1, 4);
        QVERIFY(g.Enter(QString()));
        QCOMPARE(g.Rows().size(), 2);

        // Another row's code: the message, and the cell returns.
        g.Select(1, 0);
        QVERIFY(!g.Enter(QStringLiteral("0007")));
        QCOMPARE(ShownTexts(), QStringList{"仓库编码：0007已经存在，请检查！"});
        QCOMPARE(g.Cell(1, 0), QStringLiteral("0008"));
        QCOMPARE(g.EditorText(), QStringLiteral("0008"));
        // An emptied code cell refuses without a message.
        QVERIFY(!g.Enter(QStringLiteral("  ")));
        QVERIFY(!g.Up(QString()));
        QCOMPARE(ShownTexts(), QStringList());

        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm) VALUES ('0007', '', 'M')")
                    .arg(CurTable("clyhj")));
        g.Select(0, 1);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        g.Delete();
        QCOMPARE(ShownTexts(),
                 (QStringList{"是否删除选定的仓库？", "仓库编码：0007已经发生业务，不能删除！"}));
        QCOMPARE(StoreRooms().size(), 1);
        // Nor may its code change.
        g.Select(0, 0);
        QVERIFY(!g.Enter(QStringLiteral("9")));
        QCOMPARE(ShownTexts(), QStringList{"仓库编码：0007已经发生业务，不能修改！"});
        QCOMPARE(g.Cell(0, 0), QStringLiteral("0007"));

        // A store room an operator is bound to stays; the operator's scope is
        // his binding, the store room there or not.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clyhj")));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES ('101', '甲', '', '0007')")
                    .arg(CurTable("czyda")));
        QCOMPARE(GetOperatorStoreRoom(QStringLiteral("101")), QStringLiteral("0007"));
        g.Select(0, 1);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        g.Delete();
        QCOMPARE(ShownTexts(), (QStringList{"是否删除选定的仓库？", "仓库编码：0007已有所属操作员，不能删除！"}));
        QCOMPARE(StoreRooms().size(), 1);
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("ckda")));
        QString name = QStringLiteral("x");
        QCOMPARE(GetOperatorStoreRoom(QStringLiteral("101"), &name), QStringLiteral("0007"));
        QCOMPARE(name, QString());
    }

    // A confirmed code change saves the row under the new code and removes
    // the old row in one change; a refused question changes nothing.
    void codeChange()
    {
        AddStoreRoom("0001", "一号库");
        AddStoreRoom("0002", "二号库");
        TGridArchive g(StoreRoomArchiveDef(), BoxPrompter());
        g.Refresh();
        Prompt::QueueAnswer(Prompt::Answer::No);
        QVERIFY(!g.Enter(QStringLiteral("5")));
        QCOMPARE(g.Cell(0, 0), QStringLiteral("0001"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QVERIFY(g.Enter(QStringLiteral("5")));
        QCOMPARE(StoreRooms(), (QList<QStringList>{{"0002", "二号库"}, {"0005", "一号库"}}));
        QCOMPARE(g.StoredCodes(), (QStringList{"0005", "0002"}));
    }

    // Add and closing check the code as Enter does: a code typed over
    // another row's code never overwrites that row.
    void addAndCloseCheckTheCode()
    {
        AddStoreRoom("0001", "一号库");
        AddStoreRoom("0002", "二号库");
        TGridArchive g(StoreRoomArchiveDef(), BoxPrompter());
        g.Refresh();
        g.Select(1, 0);
        QVERIFY(!g.Add(QStringLiteral("1")));
        QCOMPARE(ShownTexts(), QStringList{"仓库编码：0001已经存在，请检查！"});
        QCOMPARE(g.Rows().size(), 2);
        g.Close(QStringLiteral("0001"));
        QCOMPARE(StoreRooms(), (QList<QStringList>{{"0001", "一号库"}, {"0002", "二号库"}}));
        // Closing with a changed name saves it.
        g.Select(1, 1);
        g.Close(QStringLiteral("二号仓"));
        QCOMPARE(StoreRooms(), (QList<QStringList>{{"0001", "一号库"}, {"0002", "二号仓"}}));
        // Up on the first row and Down on the last change nothing.
        g.Select(0, 1);
        QVERIFY(g.Up(QStringLiteral("改")));
        QCOMPARE(g.Row(), 0);
        g.Select(1, 1);
        QVERIFY(g.Down(QStringLiteral("改")));
        QCOMPARE(StoreRooms().at(1).at(1), QStringLiteral("二号仓"));
    }

    // A save that fails says so, and the row stored under the replaced
    // code stays.
    void failedSaveKeepsTheOldRow()
    {
        AddStoreRoom("0001", "一号库");
        TGridArchiveDef def = StoreRoomArchiveDef();
        def.save = [](const QStringList &) { return false; };
        TGridArchive g(def, BoxPrompter());
        g.Refresh();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QVERIFY(g.Enter(QStringLiteral("3")));
        QCOMPARE(Prompt::Shown().last().text, QStringLiteral("仓库编码：0003保存失败！"));
        QCOMPARE(Prompt::Shown().last().title, QStringLiteral("错误"));
        QCOMPARE(StoreRooms(), (QList<QStringList>{{"0001", "一号库"}}));
    }

    void nextNumericCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList() << "0001";
        QTest::newRow("after 0099") << QStringList{"0001", "0099", "99"} << "0100";
        QTest::newRow("past 0100") << QStringList{"0100", "99"} << "0101";
        QTest::newRow("text codes passed over") << QStringList{"A1", "0005"} << "0006";
    }
    void nextNumericCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        QCOMPARE(NextNumericCode(codes), next);
    }

    // Types: the seeded type 0 shows as "0000", "12" is stored as 12, and
    // "12" over "0012" is no change.
    void stockInTypes()
    {
        TGridArchive g(InStoreRoomStyleArchiveDef(), BoxPrompter());
        g.Refresh();
        QCOMPARE(g.Cell(0, 0), QStringLiteral("0000"));
        QCOMPARE(g.Cell(1, 0), QStringLiteral("0001"));
        QVERIFY(g.Add(g.EditorText()));
        QCOMPARE(g.Cell(2, 0), QStringLiteral("0002"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QVERIFY(g.Enter(QStringLiteral("12")));
        QCOMPARE(g.Cell(2, 0), QStringLiteral("0012"));
        QVERIFY(g.Enter(QStringLiteral("调拨")));
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_rklxmc FROM %1 WHERE f_rklxbm = 12")
                                 .arg(CurTable("rklxda")))
                     .toString(),
                 QStringLiteral("调拨"));
        Prompt::ClearShown();
        g.Select(2, 0);
        QVERIFY(g.Enter(QStringLiteral("12")));
        QCOMPARE(ShownTexts(), QStringList());
        // Type 0 on a stock-in line cannot be deleted.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_rklxbm, f_gysbm, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_scbz) VALUES ('20030101', 'D', 'M', 0, 'G', '1', 1, "
                               "'01', '', '1')")
                    .arg(CurTable("clrk")));
        g.Select(0, 0);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        g.Delete();
        QCOMPARE(ShownTexts().last(), QStringLiteral("入库类型编码：0000已经发生业务，不能删除！"));
        // Type 1 can.
        g.Select(1, 0);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        g.Delete();
        QCOMPARE(Stored(QStringLiteral("SELECT f_rklxbm FROM %1 ORDER BY f_rklxbm").arg(CurTable("rklxda"))),
                 (QList<QStringList>{{"0"}, {"12"}}));
        QCOMPARE(g.Cell(1, 0), QStringLiteral("0012"));
    }

    // Positions of one store room: free-text codes, the same code under two
    // store rooms, a remark typed before the code.
    void positions()
    {
        AddStoreRoom("01", "一号库");
        AddStoreRoom("02", "二号库");
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_bz) VALUES ('02', 'A-1', '')")
                    .arg(CurTable("cwda")));
        QString room = StoreRoomCodeByName(QStringLiteral("一号库"));
        QCOMPARE(room, QStringLiteral("01"));
        TGridArchive g(StoreRoomPositionArchiveDef([&] { return room; }), BoxPrompter());
        g.Refresh();
        QCOMPARE(g.Rows(), (QList<QStringList>{QStringList(2)}));
        g.Select(0, 1);
        QVERIFY(g.Enter(QStringLiteral("靠门")));
        QCOMPARE(g.Row(), 1);
        g.Select(0, 0);
        QVERIFY(g.Enter(QStringLiteral("A-1")));
        QVERIFY(g.Enter(QStringLiteral("靠门")));
        QCOMPARE(g.Rows().size(), 2);
        QVERIFY(!g.Enter(QStringLiteral("A-1")));
        QCOMPARE(ShownTexts(), QStringList{"仓位名称：A-1已经存在，请检查！"});
        QCOMPARE(Stored(QStringLiteral("SELECT f_ckbm, f_cwbm, f_bz FROM %1 ORDER BY f_ckbm")
                            .arg(CurTable("cwda"))),
                 (QList<QStringList>{{"01", "A-1", "靠门"}, {"02", "A-1", ""}}));
        room = QStringLiteral("02");
        g.Refresh();
        QCOMPARE(g.Rows(), (QList<QStringList>{{"A-1", ""}}));
    }

    // The archive's column takes 20 characters, the bill lines and stock
    // totals a position code of 12: a code as long as those take is stored,
    // one character more is refused with the reason and never stored.
    void positionCodeFitsTheBillLines()
    {
        const int width = PositionCodeWidth();
        QCOMPARE(width, PeriodColumnWidth("clrk", "f_cwbm"));
        QVERIFY(width < PeriodColumnWidth("cwda", "f_cwbm"));
        AddStoreRoom("01", "一号库");
        TGridArchive g(StoreRoomPositionArchiveDef([] { return QStringLiteral("01"); }), BoxPrompter());
        g.Refresh();
        const QString fits(width, u'甲'), longer = fits + u'乙';
        QVERIFY(!g.Enter(longer));
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("仓位编码%1长于%2个字符，单据中存放不下，请缩短").arg(longer).arg(width)});
        QCOMPARE(g.Cell(0, 0), QString());
        QVERIFY(g.Enter(fits));
        QVERIFY(g.Enter(QString()));
        QCOMPARE(ShownTexts(), QStringList());
        QCOMPARE(Stored(QStringLiteral("SELECT f_cwbm FROM %1").arg(CurTable("cwda"))), QList<QStringList>{{fits}});
    }

    // Keepers store the code of the department named in the grid.
    void keepers()
    {
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("bmda")));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb) VALUES ('002', '仓储部', 1), "
                               "('001', '仓储部', 1)")
                    .arg(CurTable("bmda")));
        QCOMPARE(DepartmentNames().size(), 2);
        TGridArchive g(MaterialManArchiveDef(), BoxPrompter());
        g.Refresh();
        QVERIFY(g.Add(g.EditorText()));
        QVERIFY(g.Enter(g.EditorText()));
        QVERIFY(g.Enter(QStringLiteral("老张")));
        g.SetCell(0, 2, QStringLiteral("仓储部"));
        QVERIFY(g.Enter(g.EditorText()));
        QCOMPARE(Stored(QStringLiteral("SELECT f_clybm, f_clymc, f_bmbm FROM %1").arg(CurTable("clyda"))),
                 (QList<QStringList>{{"0001", "老张", "001"}}));
        g.SetCell(0, 2, QStringLiteral("没有的部门"));
        g.Select(0, 2);
        QVERIFY(g.Leave(g.EditorText()));
        g.Refresh();
        QCOMPARE(g.Rows(), (QList<QStringList>{{"0001", "老张", ""}}));
    }
};

PELLAM_DB_TEST(tst_GridArchive)
#include "tst_GridArchive.moc"
