// The server ends the program's session in the middle of a master-data
// save, load or deletion: every kind of archive window tells the operator in
// the program's one text for it, and the same action repeated works. Only a
// server session can be ended: the suite runs on PostgreSQL.
#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "dmd_DataModule.h"
#include "frm_DepartmentArchives.h"
#include "frm_GoodsSupplierArchives.h"
#include "frm_MaterialArchives.h"
#include "frm_StoreRoomArchives.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"
#include "gui_MaterialPanel.h"
#include "gui_ProgramApplication.h"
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

// A code-tree archive window with the fields a save takes and its table.
struct TArchiveFields
{
    W *window;
    QLineEdit *code, *name;
    QWidget *last; // Enter there saves
    const char *suffix, *column;
};

TArchiveFields Departments()
{
    auto *w = new TfrmDepartmentArchives;
    return {w, w->edtBmbm, w->edtBmmc, w->edtFzr, "bmda", "f_bmbm"};
}

TArchiveFields Materials()
{
    auto *w = new TfrmMaterialArchives;
    return {w, w->Panel()->edtClbm, w->Panel()->edtclmc, w->Panel()->edtBzq, "clda", "f_clbm"};
}

TArchiveFields Suppliers()
{
    auto *w = new TfrmGoodsSupplierArchives;
    return {w, w->EdtGysbm, w->EdtGysmc, w->EdtLxr, "gysda", "f_gysbm"};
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
        QVERIFY(TestDatabase::EndSessionOnWrite(table));
        w.RunCommand(W::tgSave);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, "f_bmbm", "001"), 0);

        QVERIFY(TestDatabase::WriteNormally(table));
        Prompt::ClearShown();
        w.RunCommand(W::tgSave);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(w.SaveResult(), 1);
        QCOMPARE(Count(table, "f_bmbm", "001"), 1);

        QVERIFY(TestDatabase::EndSessionOnWrite(table));
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QVERIFY(w.FindNode(QStringLiteral("001")));
        QCOMPARE(Count(table, "f_bmbm", "001"), 1);

        QVERIFY(TestDatabase::WriteNormally(table));
        Prompt::ClearShown();
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(ShownMessages(), QStringList());
        QVERIFY(!w.FindNode(QStringLiteral("001")));
        QCOMPARE(Count(table, "f_bmbm", "001"), 0);
    }

    void enterSaveAfterSessionsEnded_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("departments, Enter in 负责人") << 0;
        QTest::newRow("materials, Enter in 保质期") << 1;
        QTest::newRow("suppliers, Enter in 联系人") << 2;
    }
    // Every session of the program ended on the server, the operator saves
    // by Enter in the window's last field (and "是否保存输入的信息?" answered
    // Y): the window tells the lost connection itself, as the tool bar's save
    // does, and stays; Enter again saves.
    void enterSaveAfterSessionsEnded()
    {
        QFETCH(int, which);
        // The program's last boundary would tell it too; the window must.
        QTest::failOnWarning(QRegularExpression(QLatin1String(kEscapedFailureLog)));
        const TArchiveFields f = which == 0   ? Departments()
                                 : which == 1 ? Materials()
                                              : Suppliers();
        std::unique_ptr<W> w(f.window);
        QLineEdit *code = f.code, *name = f.name;
        QWidget *last = f.last;
        const QString table = CurTable(QLatin1String(f.suffix)), column = QLatin1String(f.column);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->RunCommand(W::tgAdd);
        const QString proposed = code->text();
        QVERIFY(!proposed.isEmpty());
        // The suite's other functions start from archives without it.
        const auto removeSaved = qScopeGuard([&] {
            TestDatabase::ServerExec(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(table, column, proposed));
        });
        name->setText(QStringLiteral("仓储"));
        last->setFocus();

        QCOMPARE(TestDatabase::EndServerSessions(), QString());
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, column, proposed), 0);
        QVERIFY(w->isVisible());

        Prompt::ClearShown();
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(Count(table, column, proposed), 1);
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
        QVERIFY(TestDatabase::EndSessionOnWrite(table));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, "f_ckbm", "0001"), 0);

        QVERIFY(TestDatabase::WriteNormally(table));
        Prompt::ClearShown();
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(Count(table, "f_ckbm", "0001"), 1);

        w.Grid()->setCurrentCell(0, 0);
        QVERIFY(TestDatabase::EndSessionOnWrite(table));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.tbDeleteClick();
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
        QCOMPARE(Count(table, "f_ckbm", "0001"), 1);

        QVERIFY(TestDatabase::WriteNormally(table));
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.tbDeleteClick();
        QCOMPARE(ShownMessages(), QStringList());
        QCOMPARE(Count(table, "f_ckbm", "0001"), 0);
    }
};

PELLAM_DB_TEST(tst_LostServerSession)
#include "tst_LostServerSession.moc"
