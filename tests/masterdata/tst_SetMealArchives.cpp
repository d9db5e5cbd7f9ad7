// The kit window and its new-kit dialog as an operator drives them, on both
// database kinds (PELLAM_DB_TEST).
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_SetMealArchives.h"
#include "frm_NewSetMeal.h"
#include "frm_SetMealArchives.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QtTest>
#include <QtWidgets>

namespace {

using W = TfrmSetMealArchives;

QStringList Messages()
{
    QStringList t;
    for (const Prompt::TShown &s : Prompt::Shown())
        if (s.icon != Prompt::Icon::Question)
            t << s.text;
    return t;
}

// The saved contents of a kit: "goods=quantity" in goods order.
QStringList Saved(const QString &kit)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_spbm, f_bzsl FROM %1 WHERE f_tcbm = ? ORDER BY f_spbm")
                              .arg(CurTable(QStringLiteral("tcnr"))),
                          {kit});
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u'=' + QString::number(q.value(1).toDouble());
    return rows;
}

// Answers the next new-kit dialog: fills what is given, then OK by the keys
// (Enter in the name moves to OK, Enter there presses it) or the close box.
void ScriptKitDialog(const QString &code, const QString &name, bool ok = true)
{
    DialogRunner::QueueScript([=](QDialog &d) {
        auto &dlg = dynamic_cast<TfrmNewSetMeal &>(d);
        if (!code.isNull())
            dlg.edtTcbm->setText(code);
        if (!name.isNull())
            dlg.edtTcmc->setText(name);
        if (ok) {
            QTest::keyClick(dlg.edtTcmc, Qt::Key_Return);
            QCOMPARE(dlg.focusWidget(), dlg.btnOK);
            QTest::keyClick(dlg.btnOK, Qt::Key_Return);
        } else
            dlg.reject();
    });
}

// Types into the cell editor and presses Enter.
void Type(W &w, const QString &text)
{
    w.edtCells->selectAll();
    QTest::keyClicks(w.edtCells, text);
    QTest::keyClick(w.edtCells, Qt::Key_Return);
}

} // namespace

class tst_SetMealArchives : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        DialogRunner::SetScripted(true);
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }
    void init()
    {
        Prompt::ClearShown();
        Prompt::SetBackend({});
        DialogRunner::Clear();
        for (const char *t : {"tcda", "tcnr", "clda"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        for (const char *code : {"001", "002", "003"})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES (?, ?, '', 1, 1)")
                        .arg(CurTable(QStringLiteral("clda"))),
                    {QLatin1String(code), QStringLiteral("货物") + QLatin1String(code)});
    }

    // A new kit starts with one empty row; goods come from the lookup, a row
    // without quantity and blank rows are not saved, and the saved contents
    // come back formatted.
    void newKitAndContents()
    {
        W w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ScriptKitDialog(QStringLiteral("01"), QStringLiteral("工具包"));
        w.RunCommand(W::tgAdd);
        QCOMPARE(w.trvSetMeal->currentItem()->text(0), QString("01 工具包"));
        QCOMPARE(w.ContentRows(), 1);
        QCOMPARE(w.sgdInput->ColCount(), 3);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgSave);
        QCOMPARE(Saved("01"), QStringList());

        w.edtCells->setFocus();
        Type(w, QStringLiteral("001"));
        QCOMPARE(w.sgdInput->Cells(1, 1), QString("货物001"));
        QCOMPARE(w.CurrentCol(), 2);
        Type(w, QStringLiteral("2.5"));
        QCOMPARE(w.sgdInput->Cells(2, 1), FormatByPrecision(pkQuantity, 2.5));
        QCOMPARE(w.CurrentRow(), 2);
        Type(w, QStringLiteral("002")); // no quantity: not saved
        QTest::keyClick(w.edtCells, Qt::Key_Return);
        QTest::keyClick(w.edtCells, Qt::Key_Right); // row 3 stays blank
        QTest::keyClick(w.edtCells, Qt::Key_Tab); // Tab moves on as the arrows do
        QCOMPARE(w.CurrentCol(), 2);
        QTest::keyClick(w.edtCells, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.CurrentCol(), 1);
        QTest::keyClick(w.edtCells, Qt::Key_Tab);
        QCOMPARE(w.CurrentCol(), 2);
        QVERIFY(w.edtCells->hasFocus());
        Type(w, QStringLiteral("abc")); // letters do not reach a quantity
        QCOMPARE(w.sgdInput->Cells(2, 3), QString());
        w.SetCurrentCell(0, 4);
        Type(w, QStringLiteral("003"));
        Type(w, QStringLiteral("-1"));
        // Enter at the question takes its default answer, which saves.
        w.RunCommand(W::tgSave);
        QCOMPARE(Saved("01"), (QStringList{"001=2.5", "003=-1"}));
        QCOMPARE(w.ContentRows(), 2);
        QCOMPARE(w.sgdInput->Cells(0, 2), QString("003"));
        QCOMPARE(Prompt::Shown().last().text, QString("确定要保存编码为01的套件内容吗？"));
    }

    // Refusals change nothing: a repeated material, a quantity of "." alone.
    void refusedSaves()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES ('01', '工具包')")
                    .arg(CurTable(QStringLiteral("tcda"))));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES ('01', '002', 4)")
                    .arg(CurTable(QStringLiteral("tcnr"))));
        W w;
        w.show();
        QCOMPARE(w.sgdInput->Cells(0, 1), QString("002"));
        w.SetCurrentCell(0, 1);
        QTest::keyClick(w.edtCells, Qt::Key_Down); // no row below the last
        QCOMPARE(w.CurrentRow(), 1);
        w.SetCurrentCell(2, 1);
        QTest::keyClick(w.edtCells, Qt::Key_Return);
        QCOMPARE(w.CurrentRow(), 2);
        Type(w, QStringLiteral("002"));
        Type(w, QStringLiteral("1"));
        w.RunCommand(W::tgSave);
        QCOMPARE(Messages(), QStringList{"存在重复的商品编码002，请检查！"});
        QCOMPARE(Saved("01"), QStringList{"002=4"});

        Prompt::ClearShown();
        w.SetCurrentCell(0, 2);
        Type(w, QStringLiteral("003"));
        Type(w, QStringLiteral("."));
        QCOMPARE(Messages(), QStringList{"数量输入有误，请检查！"});
        QCOMPARE(w.CurrentCol(), 2);
        w.RunCommand(W::tgSave);
        QCOMPARE(Saved("01"), QStringList{"002=4"});

        // Ctrl+D takes the current row out; the one above becomes current.
        Prompt::ClearShown();
        w.edtCells->setText(QStringLiteral("3"));
        w.SetCurrentCell(0, 2);
        w.RunCommand(W::tgDeleteRow);
        QCOMPARE(w.ContentRows(), 2);
        QCOMPARE(w.sgdInput->Cells(0, 2), QString());
        QCOMPARE(w.CurrentRow(), 1);
    }

    // Contents whose material was deleted stay on view and stay saved.
    void missingGoodsShown()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES ('07', '旧包')")
                    .arg(CurTable(QStringLiteral("tcda"))));
        for (const char *goods : {"001", "999"})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES ('07', ?, 1)")
                        .arg(CurTable(QStringLiteral("tcnr"))),
                    {QLatin1String(goods)});
        W w;
        w.show();
        QCOMPARE(w.ContentRows(), 2);
        QCOMPARE(w.sgdInput->Cells(0, 2), QString("999"));
        QVERIFY(!w.sgdInput->Cells(1, 2).isEmpty());
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgSave);
        QCOMPARE(Saved("07"), (QStringList{"001=1", "999=1"}));
    }

    // Rename keeps the code; a taken code and the close box add nothing;
    // deleting the last kit leaves the root alone.
    void kitDialogAndDelete()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES ('01', '工具包')")
                    .arg(CurTable(QStringLiteral("tcda"))));
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES ('01', '001', 1)")
                    .arg(CurTable(QStringLiteral("tcnr"))));
        W w;
        w.show();
        QTreeWidgetItem *root = w.trvSetMeal->topLevelItem(0);
        ScriptKitDialog(QString(), QStringLiteral("新工具包"));
        w.RunCommand(W::tgRename);
        QCOMPARE(root->child(0)->text(0), QString("01 新工具包"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_tcmc FROM %1 WHERE f_tcbm = '01'")
                                 .arg(CurTable(QStringLiteral("tcda")))).toString(),
                 QString("新工具包"));
        QCOMPARE(w.sgdInput->Cells(0, 1), QString("001"));

        DialogRunner::QueueScript([](QDialog &d) {
            auto &dlg = dynamic_cast<TfrmNewSetMeal &>(d);
            QTest::keyClicks(dlg.edtTcbm, QStringLiteral("0a1'"));
            QCOMPARE(dlg.edtTcbm->text(), QString("01"));
            dlg.edtTcmc->setText(QStringLiteral("重复"));
            dlg.btnOK->click();
            QCOMPARE(Messages(), QStringList{"套件编码01已存在，请检查！"});
            dlg.reject();
        });
        w.RunCommand(W::tgAdd);
        ScriptKitDialog(QStringLiteral("02"), QStringLiteral("不要"), false);
        w.RunCommand(W::tgAdd);
        QCOMPARE(root->childCount(), 1);

        w.trvSetMeal->setCurrentItem(root->child(0));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(root->childCount(), 0);
        QCOMPARE(w.trvSetMeal->currentItem(), root);
        QCOMPARE(Saved("01"), QStringList());
        QVERIFY(!KitExists(g_sCurPeriod, QStringLiteral("01")));
    }
};

PELLAM_DB_TEST(tst_SetMealArchives)
#include "tst_SetMealArchives.moc"
