#include "RecordingPrompter.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "XlsxFixture.h"

#include "frm_GoodsSupplierArchives.h"
#include "frm_ImportCondition.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_MaterialManArchives.h"
#include "frm_StoreRoomArchives.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_CodeTreeArchive.h"
#include "gui_DialogRunner.h"
#include "gui_ExcelImport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString CellText(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Answers the option dialog and the file dialog of the next import.
void ScriptImport(bool overwrite, const QString &file, bool acceptOptions = true)
{
    DialogRunner::QueueScript([=](QDialog &d) {
        auto &options = dynamic_cast<TfrmImportCondition &>(d);
        if (!acceptOptions) {
            options.btnCancel->click();
            return;
        }
        (overwrite ? options.rbCover : options.rbSkip)->setChecked(true);
        options.btnOk->click();
    });
    DialogRunner::QueueScript([=](QDialog &d) {
        QCOMPARE(d.objectName(), kImportFileDialogName);
        auto &files = dynamic_cast<QFileDialog &>(d);
        files.selectFile(file);
        static_cast<QDialog &>(files).done(QDialog::Accepted);
    });
}

} // namespace

class tst_GridArchiveWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("ckda")));
        Prompt::ClearShown();
        DialogRunner::Clear();
        DialogRunner::SetScripted(true);
    }
    void cleanup() { DialogRunner::SetScripted(false); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Keys as the operator presses them: Ctrl+I proposes "0001", letters do
    // not reach a code, "7" and Enter show "0007", the name and Enter store it.
    void storeRoomByKeys()
    {
        TfrmStoreRoomArchives w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *editor = w.Editor();
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(CellText(w.Grid(), 0, 0), QStringLiteral("0001"));
        QCOMPARE(editor->text(), QStringLiteral("0001"));
        // Proposed, so selected, also when the window has the keyboard again
        // after another window had it.
        QCOMPARE(editor->selectedText(), QStringLiteral("0001"));
        {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            editor->deselect();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(editor->hasFocus());
            QCOMPARE(editor->selectedText(), QStringLiteral("0001"));
        }
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("a'7"));
        QCOMPARE(editor->text(), QStringLiteral("7"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(CellText(w.Grid(), 0, 0), QStringLiteral("0007"));
        QCOMPARE(w.Grid()->currentColumn(), 1);
        editor->setText(QStringLiteral("一号库")); // typed through an input method
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_ckmc FROM %1 WHERE f_ckbm = '0007'")
                                 .arg(CurTable("ckda")))
                     .toString(),
                 QStringLiteral("一号库"));
        w.close();
    }

    // A new keeper's department is picked from the list that drops under the
    // cell. Esc in the list closes the list only: the window stays, the
    // keyboard is back in the cell and no keeper is stored without his
    // department, not even when the window then closes; picked with Enter in
    // the list, he is stored with it as the cell is left.
    void keeperDepartmentListEsc()
    {
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clyda")));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("bmda")));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES ('001', '仓储部', 1, 1)")
                    .arg(CurTable("bmda")));
        const QString clyda = CurTable("clyda");
        auto stored = [&clyda] {
            return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(clyda)).toInt();
        };
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            auto w = std::make_unique<TfrmMaterialManArchives>();
            w->show();
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QLineEdit *editor = w->Editor();
            QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
            QCOMPARE(editor->text(), QStringLiteral("0001"));
            QTest::keyClick(editor, Qt::Key_Return);
            editor->setText(QStringLiteral("老张")); // typed through an input method
            QTest::keyClick(editor, Qt::Key_Return);
            QListWidget *list = w->lsbMaterialMan;
            QVERIFY(list->isVisible());
            QCOMPARE(QApplication::focusWidget(), list);
            list->setCurrentRow(0);
            QTest::keyClick(list, key);
            QVERIFY(w->isVisible());
            QVERIFY(!list->isVisible());
            QCOMPARE(QApplication::focusWidget(), editor);
            if (key == Qt::Key_Escape) {
                QCOMPARE(editor->text(), QString());
                QCOMPARE(stored(), 0);
                // The window's own Esc now closes it, storing nothing still.
                QTest::keyClick(editor, Qt::Key_Escape);
                QVERIFY(!w->isVisible());
                QCOMPARE(stored(), 0);
            } else {
                QCOMPARE(editor->text(), QStringLiteral("仓储部"));
                QTest::keyClick(editor, Qt::Key_Return); // on from the cell: stored
                QCOMPARE(stored(), 1);
                QCOMPARE(SelectValue(QStringLiteral("SELECT f_bmbm FROM %1 WHERE f_clybm = '0001' "
                                                    "AND f_clymc = ?").arg(clyda),
                                     {QStringLiteral("老张")})
                             .toString(),
                         QStringLiteral("001"));
            }
        }
        QCOMPARE(ShownMessages(), QStringList());
    }

    // Typed into the first row of an empty window, a keeper whose department
    // list was closed by Esc is not left behind for a new row: Enter in the
    // empty cell lists the departments again, and the pick stores him.
    void keeperDepartmentListedAgainAfterEsc()
    {
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clyda")));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("bmda")));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES ('001', '仓储部', 1, 1)")
                    .arg(CurTable("bmda")));
        TfrmMaterialManArchives w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *editor = w.Editor();
        QTest::keyClicks(editor, QStringLiteral("01"));
        QTest::keyClick(editor, Qt::Key_Return);
        editor->setText(QStringLiteral("张三")); // typed through an input method
        QTest::keyClick(editor, Qt::Key_Return);
        QListWidget *list = w.lsbMaterialMan;
        QVERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(list->isVisible());
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(w.Archive().Row(), 0);
        QCOMPARE(w.Grid()->rowCount(), 1);
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_bmbm FROM %1 WHERE f_clybm = '0001'")
                                 .arg(CurTable("clyda")))
                     .toString(),
                 QStringLiteral("001"));
        w.close();
    }

    // Tab moves on as Enter does and Shift+Tab goes back a cell; the editor
    // keeps the keyboard, so what follows lands in the next cell.
    void tabMovesOnInTheGrid()
    {
        TfrmStoreRoomArchives w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *editor = w.Editor();
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("7"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(CellText(w.Grid(), 0, 0), QStringLiteral("0007"));
        QCOMPARE(w.Grid()->currentColumn(), 1);
        QVERIFY(editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral("Main"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(w.Grid()->currentColumn(), 2);
        QTest::keyClicks(editor, QStringLiteral("Wang"));
        QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.Grid()->currentColumn(), 1);
        QVERIFY(editor->hasFocus());
        QCOMPARE(editor->text(), QStringLiteral("Main"));
        QCOMPARE(CellText(w.Grid(), 0, 2), QStringLiteral("Wang"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_ckmc FROM %1 WHERE f_ckbm = '0007'")
                                 .arg(CurTable("ckda")))
                     .toString(),
                 QStringLiteral("Main"));
        w.close();
    }

    // The import command of the window: overwrite replaces the row, and the
    // grid shows the table afterwards; a cancelled option dialog imports in
    // skip mode.
    void importIntoTheGrid()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES ('01', '旧名')").arg(CurTable("ckda")));
        const QString path = m_dir.filePath(QStringLiteral("rooms.xlsx"));
        QVERIFY(XlsxFixture::Write(path, XlsxFixture::TRows{{"仓库编号", "仓库名称", "负责人", "电话", "IP地址"},
                                                           {"01", "一号库", "张三"},
                                                           {"02", "二号库"}}));
        TfrmStoreRoomArchives w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ScriptImport(false, path, false);
        w.btn_drClick();
        QCOMPARE(CellText(w.Grid(), 0, 1), QStringLiteral("旧名"));
        QCOMPARE(CellText(w.Grid(), 1, 1), QStringLiteral("二号库"));
        ScriptImport(true, path);
        w.btn_drClick();
        QCOMPARE(DialogRunner::Unscripted(), QStringList());
        QCOMPARE(CellText(w.Grid(), 0, 1), QStringLiteral("一号库"));
        QCOMPARE(CellText(w.Grid(), 0, 2), QStringLiteral("张三"));
        QCOMPARE(w.Grid()->rowCount(), 2);
        w.close();
    }

    // The material archive's "导入" runs this import through the hook.
    void materialArchiveHook()
    {
        RegisterArchiveImports();
        const TArchiveImport import = ArchiveImport(QStringLiteral("TfrmMaterialArchives"));
        QVERIFY(import);
        const QString path = m_dir.filePath(QStringLiteral("m.xlsx"));
        QVERIFY(XlsxFixture::Write(path, XlsxFixture::TRows{{"货物编码", "货物货号"}, {"009", "H9"}}));
        ScriptImport(false, path);
        // Tax rate and level are numbers the sheet must give.
        QWidget owner;
        QVERIFY(!import(&owner));
        QVERIFY(Prompt::Shown().last().text.contains(QStringLiteral("第2行货物税率不能为空")));
    }

    // The supplier archive's "导入": a child without its parent is written,
    // the rebuild gives every row its level and leaf flag, the tree shows
    // the new suppliers; skip keeps a row, overwrite replaces it.
    void supplierArchiveImport()
    {
        RegisterArchiveImports();
        const QString table = CurTable(QStringLiteral("gysda"));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(table));
        QStringList header{"供应商编码", "供应商名称", "助记符", "供应商类别", "注册资金",
                           "资信材料", "邮政编码", "地址", "电话", "传真", "网址", "EMail",
                           "开户行", "账号", "税号", "法人", "联系人", "省内外", "供应商类型",
                           "级别", "末级否"};
        auto sheet = [&](const QString &name) {
            XlsxFixture::TRows rows{{}};
            for (const QString &h : header)
                rows[0] << h;
            rows << QVariantList{"001", name, "JD", "", "", "", "100080", "", "", "", "", "", "",
                                 "", "", "", "", "1", "0"};
            rows << QVariantList{"001001", "一分厂"} << QVariantList{"002001", "无上级"};
            const QString path = m_dir.filePath(QStringLiteral("gys.xlsx"));
            return XlsxFixture::Write(path, rows) ? path : QString();
        };
        auto row = [&](const QString &code) {
            QSqlQuery q = ExecSql(QStringLiteral("SELECT f_gysmc, f_jb, f_mj, f_snw FROM %1 WHERE f_gysbm = ?")
                                      .arg(table),
                                  {code});
            return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(),
                                          q.value(2).toString(), q.value(3).toString()}
                            : QStringList();
        };
        TfrmGoodsSupplierArchives w;
        w.show();
        ScriptImport(false, sheet(QStringLiteral("京东")));
        w.RunCommand(TCodeTreeArchive::tgImport);
        QCOMPARE(row("001"), (QStringList{"京东", "1", "0", "1"}));
        QCOMPARE(row("001001"), (QStringList{"一分厂", "2", "1", ""}));
        QCOMPARE(row("002001"), (QStringList{"无上级", "2", "1", ""}));
        QVERIFY(w.FindNode(QStringLiteral("001")));
        QVERIFY(!w.FindNode(QStringLiteral("002001")));

        ScriptImport(false, sheet(QStringLiteral("新名")));
        w.RunCommand(TCodeTreeArchive::tgImport);
        QCOMPARE(row("001").value(0), QString("京东"));
        ScriptImport(true, sheet(QStringLiteral("新名")));
        w.RunCommand(TCodeTreeArchive::tgImport);
        QCOMPARE(row("001"), (QStringList{"新名", "1", "0", "1"}));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 3);
    }

    void typeWindowShowsFourDigits()
    {
        TfrmInStoreRoomStyleArchives w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(CellText(w.Grid(), 0, 0), QStringLiteral("0000"));
        QCOMPARE(CellText(w.Grid(), 1, 1), QStringLiteral("退回"));
        w.close();
    }
};

PELLAM_DB_TEST(tst_GridArchiveWindows)
#include "tst_GridArchiveWindows.moc"
