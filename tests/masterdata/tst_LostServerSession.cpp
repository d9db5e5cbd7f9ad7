// The server ends the program's session in the middle of a master-data
// save, load or deletion: every kind of archive window tells the operator in
// the program's one text for it, and the same action repeated works. Only a
// server session can be ended: the suite runs on PostgreSQL.
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "frm_DepartmentArchives.h"
#include "frm_MaterialArchives.h"
#include "frm_StoreRoomArchives.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"
#include "gui_MaterialPanel.h"
#include "var_GlobeUnit.h"

#include <QTableWidget>
#include <QtTest>
#include <QtWidgets>

namespace {

using W = TCodeTreeArchive;

int Count(const QString &table, const QString &codeColumn, const QString &code)
{
    return TestDatabase::ServerValue(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(table, codeColumn, code))
        .toInt();
}

// From now on a row written to the table ends the session that writes it,
// inside its transaction, as a server restart at that moment does.
bool EndSessionOnWrite(const QString &table)
{
    return TestDatabase::ServerExec(
               QStringLiteral("CREATE OR REPLACE FUNCTION end_own_session() RETURNS trigger AS $$ "
                              "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; "
                              "END $$ LANGUAGE plpgsql"))
               .isEmpty() &&
           TestDatabase::ServerExec(
               QStringLiteral("CREATE TRIGGER end_own_session BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                              "FOR EACH ROW EXECUTE FUNCTION end_own_session()")
                   .arg(table))
               .isEmpty();
}

bool WriteNormally(const QString &table)
{
    return TestDatabase::ServerExec(QStringLiteral("DROP TRIGGER end_own_session ON %1").arg(table)).isEmpty();
}

} // namespace

class tst_LostServerSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (TestDatabase::Kind() != TDM::kServer)
            QSKIP("only a server session can be ended");
        PELLAM_OPEN_NEW_DB();
        DialogRunner::SetScripted(true);
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        TestDatabase::CloseAndDrop();
    }
    void init() { Prompt::ClearShown(); }

    // A code-tree archive: the save and the deletion meet the end of the
    // session inside their transaction.
    void codeTreeSaveAndDelete()
    {
        const QString table = CurTable(QStringLiteral("bmda"));
        TfrmDepartmentArchives w;
        w.show();
        w.RunCommand(W::tgAdd);
        QCOMPARE(w.edtBmbm->text(), QString("001"));
        w.edtBmmc->setText(QStringLiteral("采购部"));
        QVERIFY(EndSessionOnWrite(table));
        w.RunCommand(W::tgSave);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, "f_bmbm", "001"), 0);

        QVERIFY(WriteNormally(table));
        Prompt::ClearShown();
        w.RunCommand(W::tgSave);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(w.SaveResult(), 1);
        QCOMPARE(Count(table, "f_bmbm", "001"), 1);

        QVERIFY(EndSessionOnWrite(table));
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QVERIFY(w.FindNode(QStringLiteral("001")));
        QCOMPARE(Count(table, "f_bmbm", "001"), 1);

        QVERIFY(WriteNormally(table));
        Prompt::ClearShown();
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(ShownMessages(), QStringList());
        QVERIFY(!w.FindNode(QStringLiteral("001")));
        QCOMPARE(Count(table, "f_bmbm", "001"), 0);
    }

    // Every session of the program ended before a material is shown: the
    // record's load says so, and choosing the material again shows it.
    void codeTreeLoad()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES ('001', '螺丝', '', 1, 1)")
                    .arg(CurTable(QStringLiteral("clda"))));
        TfrmMaterialArchives w;
        w.show();
        QTreeWidgetItem *node = w.FindNode(QStringLiteral("001"));
        QVERIFY(node);
        QCOMPARE(TestDatabase::EndServerSessions(), QString());
        w.Tree()->setCurrentItem(node);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(w.Panel()->edtclmc->text(), QString());

        Prompt::ClearShown();
        w.Tree()->setCurrentItem(w.Root());
        w.Tree()->setCurrentItem(node);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(w.Panel()->edtclmc->text(), QStringLiteral("螺丝"));
    }

    // A grid archive: the row saved by Enter and the deletion.
    void gridSaveAndDelete()
    {
        const QString table = CurTable(QStringLiteral("ckda"));
        TfrmStoreRoomArchives w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *editor = w.Editor();
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(editor->text(), QStringLiteral("0001"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.Grid()->currentColumn(), 1);
        editor->setText(QStringLiteral("一号库"));
        QVERIFY(EndSessionOnWrite(table));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, "f_ckbm", "0001"), 0);

        QVERIFY(WriteNormally(table));
        Prompt::ClearShown();
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(Count(table, "f_ckbm", "0001"), 1);

        w.Grid()->setCurrentCell(0, 0);
        QVERIFY(EndSessionOnWrite(table));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.tbDeleteClick();
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, "f_ckbm", "0001"), 1);

        QVERIFY(WriteNormally(table));
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.tbDeleteClick();
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(Count(table, "f_ckbm", "0001"), 0);
    }
};

PELLAM_DB_TEST(tst_LostServerSession)
#include "tst_LostServerSession.moc"
