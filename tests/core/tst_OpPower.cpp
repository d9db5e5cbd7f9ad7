/*
 * Tests operator maintenance at three levels: the functions that store operators, rights and
 * passwords, the rights tree in memory, and the windows on top of both. Actions that open a modal
 * dialog or a question return only once it is answered, so a script or answer is queued first; the
 * recorded prompts and the tables are checked afterwards. The tests count on the tables of period
 * 200301 and operator 000 being there, and add any other operators themselves. Signed-on operator,
 * MDI area, test clock and lookup list are global state that a test sets before the calls that
 * read it.
 */
#include "SystemWindowsTest.h"
#include "TestRegistry.h"

#include "frm_ChangePassWord.h"
#include "frm_EditOp.h"
#include "frm_OpPower.h"
#include "fun_Login.h"
#include "fun_OpPower.h"
#include "fun_Password.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_RightsTree.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SeedData.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_LinkList.h"
#include "gui_SystemWindowsI.h"
#include "var_GlobeUnit.h"

#include <QtTest>
#include <QtWidgets>

namespace {
// Reads the table directly, so a test sees the stored codes and not the names LoadOperatorRights
// gives. The result is sorted by code, so expected lists must be too: "0201" comes before
// "020101".
QStringList RightsOf(const QString &code)
{
    QStringList codes;
    QSqlQuery q = ExecSql("SELECT f_qxbm FROM tbczyqx WHERE f_czybm = ? ORDER BY f_qxbm", {code});
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// Compares trimmed captions, since those in the tree may carry blanks, and gives the first match
// or -1. The root is node 0, so "> 0" in the tests means a real entry was found. Callers that pass
// the result straight on need a caption that exists.
int NodeOf(const TRightsTree &tree, const QString &caption)
{
    for (int i = 0; i < tree.Size(); ++i)
        if (tree.Node(i).caption.trimmed() == caption)
            return i;
    return -1;
}

// Column 0 holds the operator's code and must match exactly, case included. Null means the list
// has no such line, which is how a deletion is verified.
QTreeWidgetItem *Line(TFrmOpPower &w, const QString &code)
{
    const auto found = w.OpListView->findItems(code, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// Changing the current line is what makes the window store the rights of the operator it leaves
// and show those of the new one. On a missing line QVERIFY2 records the failure but returns only
// from this helper; the calling test runs on.
void Select(TFrmOpPower &w, const QString &code)
{
    QTreeWidgetItem *line = Line(w, code);
    QVERIFY2(line, qPrintable(code));
    w.OpListView->setCurrentItem(line);
}

// Records the operator as maker of one bill, which is what blocks a deletion. The default is the
// current period; an earlier one has to be passed and needs its tables created first.
void AddBill(const QString &suffix, const QString &maker, const QString &period = "200301")
{
    InsertRow(period, suffix, {{"f_zdrbm", maker}});
}
} // namespace

class tst_OpPower : public TSystemWindowsTest
{
    Q_OBJECT

private Q_SLOTS:
    // Only a bracket holding "&" is an accelerator: "我的操作(&O)" loses its last four characters,
    // while "(A)" in the third row is ordinary text and stays.
    void stripAccelerator_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("accelerator") << "我的操作(&O)"
                                     << "我的操作";
        QTest::newRow("none") << "货物入库处理"
                              << "货物入库处理";
        QTest::newRow("parenthesis without &") << "关于(A)"
                                               << "关于(A)";
    }
    void stripAccelerator()
    {
        QFETCH(QString, caption);
        // QTEST takes the expected value from the row's "stripped" column itself, so only the
        // caption is fetched.
        QTEST(StripAccelerator(caption), "stripped");
    }

    // Rights and menu entries are linked by caption alone, so renaming a menu entry without its
    // right breaks the link; this test notices it.
    void treeHoldsEveryRightOfTheMenu()
    {
        const TRightsTree tree = TRightsTree::FromMainMenu();
        QCOMPARE(tree.Node(0).caption, TRightsTree::kRootCaption);
        QVERIFY(!tree.Node(0).checkable);
        // The root's children must be the top menus in the order of the menu bar, so the captions
        // are compared as a list and not as a set.
        QStringList tops;
        for (int child : tree.Node(0).children)
            tops << tree.Node(child).caption;
        QCOMPARE(tops, QStringList({"货物管理", "库存管理", "统计报表", "基础档案", "系统维护"}));
        // Every right the menu shows can be granted: its node's trimmed
        // caption is the right's name (the barcode archive has no command).
        for (const TRightDef &r : RightsCatalogue())
            if (QByteArray(r.code) != "0803")
                QVERIFY2(NodeOf(tree, QString::fromUtf8(r.name)) > 0, r.name);
        // Starts at 1 because the root cannot be checked. A node captioned "-" would be a menu
        // separator taken for a right.
        for (int i = 1; i < tree.Size(); ++i) {
            QVERIFY(tree.Node(i).checkable);
            QVERIFY(tree.Node(i).caption != u"-");
        }
        QCOMPARE(NodeOf(tree, "开始我的操作"), -1);
        QCOMPARE(NodeOf(tree, "关于..."), -1);

        // The filter is asked with the name of an action; answering false drops that entry. Its
        // neighbour for editing must stay, so hiding one right does not take the group along.
        const TRightsTree hidden = TRightsTree::FromMainMenu(
            [](const QString &action) { return action != u"ScanMaterialAction"; });
        QCOMPARE(NodeOf(hidden, "货物档案浏览"), -1);
        QVERIFY(NodeOf(hidden, "货物档案编辑") > 0);
    }

    // A mark spreads to everything below a node but never to its parent. A parent can therefore be
    // checked while some of its children are not, and the other way round.
    void checksPassDownOnly()
    {
        TRightsTree tree = TRightsTree::FromMainMenu();
        const int group = NodeOf(tree, "货物入库处理");
        tree.SetChecked(group, true);
        QCOMPARE(tree.CheckedCaptions(),
                 QStringList({"货物入库处理", "入库单录入", "入库单查询", "入库明细查询"}));
        QVERIFY(!tree.Node(tree.Node(group).parent).checked);
        // Marks the whole menu, then clears one group in it: the 入库 entries lose their marks, the
        // 出库 group beside them keeps its own.
        tree.SetChecked(NodeOf(tree, "货物管理"), true);
        tree.SetChecked(group, false);
        QVERIFY(tree.CheckedCaptions().contains("货物出库处理"));
        QVERIFY(!tree.CheckedCaptions().contains("入库单查询"));
        tree.SetChecked(0, true); // the root carries no mark
        QVERIFY(!tree.Node(0).checked);

        // Names match whole captions, trimmed.
        tree.ApplyRightNames({"货物库存初始化查询", " 帐面库存提取"});
        // The 出库 marks set above are gone, so applying names replaces the earlier marks. The
        // captions come back in tree order, not in the order given, and the leading blank made no
        // difference.
        QCOMPARE(tree.CheckedCaptions(), QStringList({"帐面库存提取", "货物库存初始化查询"}));
    }

    // Add "101", grant "货物入库处理", select another operator: exactly the
    // four rights are stored; 101 signs on with its code as password.
    void grantedRightsAreSavedOnSelectingAnother()
    {
        // Until an operator is selected there is nobody to grant rights to, so the tree starts
        // disabled.
        TFrmOpPower w;
        QVERIFY(!w.PowerTreeView->isEnabled());
        // The text goes in by key clicks and not by setText, so that the field's own key handling
        // takes part: of "1a01" it drops the letter and keeps "101".
        DialogRunner::QueueScript([](QDialog &d) {
            auto &edit = static_cast<TEditOpForm &>(d);
            QTest::keyClicks(edit.OpNoEdit, "1a01");
            QCOMPARE(edit.OpNoEdit->text(), QString("101"));
            edit.OpNameEdit->setText("张三");
            QTest::mouseClick(edit.BitBtn1, Qt::LeftButton);
        });
        w.btnAdd->trigger();
        Select(w, "101");
        QCOMPARE(w.ShownOperator(), QString("101"));
        // Setting the state of the tree item runs the window's handler, which marks the group's
        // children as well; the next line sees that on one of them.
        w.TreeItem(NodeOf(w.RightsTree(), "货物入库处理"))->setCheckState(0, Qt::Checked);
        QCOMPARE(w.TreeItem(NodeOf(w.RightsTree(), "入库单查询"))->checkState(0), Qt::Checked);
        QVERIFY(RightsOf("101").isEmpty()); // nothing is saved on each click
        // Leaving 101 is what writes its rights: the group 0201 and its three entries.
        Select(w, "000");
        QCOMPARE(RightsOf("101"), QStringList({"0201", "020101", "020102", "020103"}));

        // The column holds a hash, so the password itself can only be tested through CheckSignOn.
        const QString stored =
            SelectValue("SELECT f_czykl FROM tb200301_czyda WHERE f_czybm = '101'").toString();
        QVERIFY(IsPasswordHash(stored));
        QCOMPARE(int(CheckSignOn("101", "101")), int(TSignOnResult::Accepted));

        // Back on 101 its rights are shown; changes are saved when the window closes.
        Select(w, "101");
        QCOMPARE(w.RightsTree().CheckedCaptions().size(), 4);
        // Clearing one entry leaves its group checked, so 0201 is still stored and only 020102
        // disappears.
        w.TreeItem(NodeOf(w.RightsTree(), "入库单查询"))->setCheckState(0, Qt::Unchecked);
        w.close();
        QCOMPARE(RightsOf("101"), QStringList({"0201", "020101", "020103"}));
    }

    // Operator 000 is guarded twice: the window disables its buttons and puts marks back, and the
    // store functions refuse on their own, whoever calls them.
    void operator000CannotBeChanged()
    {
        TFrmOpPower w;
        // Key shortcuts work only in an active window. Without the wait, Ctrl+D below could do
        // nothing for the wrong reason and the test would still pass.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Select(w, "000");
        // One less than the catalogue, because right 0803 has no menu entry and so no node. The
        // table does hold it, which is why the stored rights counted further down equal the full
        // catalogue.
        QCOMPARE(w.RightsTree().CheckedCaptions().size(), int(RightsCatalogue().size()) - 1);
        QVERIFY(!w.btnModify->isEnabled() && !w.btnDelete->isEnabled() && !w.btnClear->isEnabled());
        QTreeWidgetItem *item = w.TreeItem(NodeOf(w.RightsTree(), "入库单录入"));
        // The window restores the mark within this call, so the item reads as checked again right
        // after. The second attempt adds no further box.
        item->setCheckState(0, Qt::Unchecked);
        QCOMPARE(item->checkState(0), Qt::Checked);
        item->setCheckState(0, Qt::Unchecked);
        QCOMPARE(Prompt::Shown().size(), 1); // once per selection
        QCOMPARE(Prompt::Shown().at(0).text, QString("管理员的权限是系统保留的,不能修改!"));
        QCOMPARE(Prompt::Shown().at(0).title, QString("信息"));

        // Neither shortcuts nor double clicks nor the store reach it.
        QTest::keyClick(w.OpListView, Qt::Key_D, Qt::ControlModifier);
        // Emitting the signal runs the window's handler without having to find the line's position
        // for a real double click.
        emit w.OpListView->itemDoubleClicked(Line(w, "000"), 0);
        QCOMPARE(DialogRunner::Shown().size(), 0);
        QCOMPARE(int(ModifyOperator("000", "x", "")), int(TOperatorResult::Reserved));
        QCOMPARE(int(DeleteOperator("000")), int(TOperatorResult::Reserved));
        QCOMPARE(int(ClearOperatorPassword("000")), int(TOperatorResult::Reserved));
        // This call returns no result to compare. Had it been obeyed, the empty list would have
        // removed every right, so the full count in the table shows that it was ignored.
        SaveOperatorRights("000", {});
        QCOMPARE(RightsOf("000").size(), int(RightsCatalogue().size()));
        QCOMPARE(int(CheckSignOn("000", InitialOperatorPassword())), int(TSignOnResult::Accepted));
    }

    void codesCompareWithoutCase()
    {
        // AB1 is stored in capitals; every later call spells it differently and must still reach
        // the same operator. "admin" is refused because it collides with ADMIN.
        QCOMPARE(int(AddOperator("AB1", "甲", "")), int(TOperatorResult::Done));
        QCOMPARE(int(AddOperator("ab1", "乙", "")), int(TOperatorResult::Duplicate));
        QCOMPARE(int(AddOperator("admin", "丙", "")), int(TOperatorResult::Duplicate));
        // Two operators were there before and only AB1 was added, so neither refused call left a
        // row.
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czyda"), 3);
        SaveOperatorRights("ab1", {"入库单录入"});
        QCOMPARE(LoadOperatorRights("Ab1"), QStringList({"入库单录入"}));
        QCOMPARE(int(ModifyOperator("ab1", "丁", "")), int(TOperatorResult::Done));
        // Relies on the order of the list, in which AB1 comes second.
        QCOMPARE(LoadOperatorList().at(1).name, QString("丁"));
        // The bill names its maker in capitals while the question is asked in small letters; a
        // comparison by case would let the operator be deleted.
        AddBill("clck", "AB1");
        QVERIFY(!CanDeleteOperator("ab1"));
    }

    // One row for each bill table that counts as business. If the deletion check left one out,
    // just the row of that name would fail.
    void billMakersCannotBeDeleted_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *s : {"clkccsh", "clpd", "clsy", "clrk", "clck", "clyk"})
            QTest::newRow(s) << s;
    }
    // Tries both ways, the window's button and the store function, and expects operator and rights
    // to be untouched after each.
    void billMakersCannotBeDeleted()
    {
        QFETCH(QString, suffix);
        AddOperator("101", "张三", "");
        SaveOperatorRights("101", {"入库单录入"});
        AddBill(suffix, "101");
        TFrmOpPower w;
        Select(w, "101");
        w.btnDelete->trigger();
        // A single prompt means that the refusal comes at once, without first asking whether to
        // delete.
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().at(0).text, QString("无法删除已发生业务的操作员!"));
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czyda WHERE f_czybm = '101'"), 1);
        QCOMPARE(int(DeleteOperator("101")), int(TOperatorResult::InUse));
        QCOMPARE(RightsOf("101").size(), 1);
    }

    void deletingRemovesRightsAndDoesNotSaveThem()
    {
        QVERIFY(CreatePeriodTables("200212"));
        AddOperator("101", "张三", "");
        AddOperator("102", "李四", "");
        AddBill("clrk", "101", "200212"); // an earlier period does not count
        TFrmOpPower w;
        Select(w, "101");
        // Leaves an unsaved change on 101. Deleting must discard it, or leaving the line would
        // write rights for an operator who no longer exists.
        w.TreeItem(NodeOf(w.RightsTree(), "货物管理"))->setCheckState(0, Qt::Checked);
        Prompt::QueueAnswer(Prompt::Answer::No);
        w.btnDelete->trigger();
        QCOMPARE(Prompt::Shown().last().text, QString("删除101操作员吗?"));
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czyda WHERE f_czybm = '101'"), 1);
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.btnDelete->trigger();
        QVERIFY(!Line(w, "101"));
        // With no operator shown, closing the window has nothing to save; the empty rights table
        // below depends on that.
        QVERIFY(w.ShownOperator().isEmpty());
        w.close();
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czyda WHERE f_czybm = '101'"), 0);
        QVERIFY(RightsOf("101").isEmpty());

        // Rights left behind by an older program go with the operator too.
        SaveOperatorRights("102", {"入库单录入"});
        QCOMPARE(int(DeleteOperator("102")), int(TOperatorResult::Done));
        QVERIFY(RightsOf("102").isEmpty());
    }

    void modifyAndClearPassword()
    {
        ExecSql("INSERT INTO tb200301_ckda (f_ckbm, f_ckmc) VALUES ('01', '一库')");
        AddOperator("101", "张三", "");
        // Replaces the initial password, so that signing on with "101" at the end can only succeed
        // through the reset.
        ExecSql("UPDATE tb200301_czyda SET f_czykl = ? WHERE f_czybm = '101'", {HashPassword("x")});
        TFrmOpPower w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Select(w, "101");
        // An unknown store room is refused and the dialog stays open.
        DialogRunner::QueueScript([](QDialog &d) {
            // The script stays in one dialog throughout: the first click on the button is refused
            // and leaves it open, the second, with a store room that exists, closes it. The code
            // is read-only because it identifies the operator being changed.
            auto &edit = static_cast<TEditOpForm &>(d);
            QVERIFY(edit.OpNoEdit->isReadOnly());
            QCOMPARE(edit.OpNameEdit->text(), QString("张三"));
            edit.OpNameEdit->setText("张三丰");
            edit.Oplsdedit->setText("09");
            QTest::mouseClick(edit.BitBtn1, Qt::LeftButton);
            QVERIFY(edit.isVisible());
            QCOMPARE(Prompt::Shown().last().text, QString("无效的仓库编码！"));
            edit.Oplsdedit->setText("01");
            QTest::mouseClick(edit.BitBtn1, Qt::LeftButton);
        });
        // Returns only when the dialog has closed, so the changed name and store room can be read
        // from the list at once.
        QTest::keyClick(w.OpListView, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(Line(w, "101")->text(1), QString("张三丰"));
        QCOMPARE(Line(w, "101")->text(2), QString("01"));

        Prompt::QueueAnswer(Prompt::Answer::Yes);
        Select(w, "101");
        w.btnClear->trigger();
        QCOMPARE(Prompt::Shown().last().text, QString("将101操作员密码设为默认密码101吗?"));
        QCOMPARE(int(CheckSignOn("101", "101")), int(TSignOnResult::Accepted));
    }

    void storeRoomChosenInTheLookup()
    {
        // The lookup list comes from a factory shared by the whole program. It is taken out again
        // after the dialog, so that later tests run without it.
        InstallLinkDropDown();
        ExecSql("INSERT INTO tb200301_ckda (f_ckbm, f_ckmc) VALUES ('01', '一库'), ('02', '二库')");
        TFrmOpPower w;
        DialogRunner::QueueScript([](QDialog &d) {
            auto &edit = static_cast<TEditOpForm &>(d);
            QVERIFY(QTest::qWaitForWindowActive(&edit));
            QTest::keyClicks(edit.OpNoEdit, "102");
            // Return moves on to the next field, and the focus checks below follow that path from
            // code to name, store room and button.
            QTest::keyClick(edit.OpNoEdit, Qt::Key_Return);
            QTest::keyClicks(edit.OpNameEdit, "li");
            QTest::keyClick(edit.OpNameEdit, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), edit.Oplsdedit);
            // "0" begins both 01 and 02, so the list opens with two lines. Down moves from the
            // first to the second and Return takes it, which gives 02.
            QTest::keyClicks(edit.Oplsdedit, "0");
            QTest::keyClick(edit.Oplsdedit, Qt::Key_Return);
            auto *list = edit.findChild<TLinkListWidget *>();
            QVERIFY(list && list->isVisible());
            QCOMPARE(list->topLevelItemCount(), 2);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), edit.BitBtn1);
            QCOMPARE(edit.Oplsdedit->text(), QString("02"));
            QTest::keyClick(edit.BitBtn1, Qt::Key_Return);
        });
        w.btnAdd->trigger();
        TLink::SetListFactory({});
        QCOMPARE(SelectValue("SELECT f_ckbm FROM tb200301_czyda WHERE f_czybm = '102'").toString(),
                 QString("02"));
    }

    void savingFailureKeepsOldRights()
    {
        AddOperator("101", "张三", "");
        SaveOperatorRights("101", {"入库单录入", "出库单录入"});
        // Without this table the save cannot finish and throws. If it had already removed the old
        // rows for good, 101 would be left with no rights at all.
        ExecSql("ALTER TABLE tbqx RENAME TO tbqx_gone");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, SaveOperatorRights("101", {"入库单查询"}));
        ExecSql("ALTER TABLE tbqx_gone RENAME TO tbqx");
        // Both old codes are still there and 020102 is not, so the failed save changed nothing.
        QCOMPARE(RightsOf("101"), QStringList({"020101", "020201"}));
    }

    // The stored password is "pw". "PW" is refused, so case counts for an ordinary operator, and
    // "new " differs from "new" by its trailing blank, so the confirmation is compared untrimmed.
    void changeOwnPassword_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("result");
        QTest::newRow("changed") << "pw"
                                 << "new"
                                 << "new" << int(TPasswordChange::Changed);
        QTest::newRow("wrong old") << "PW"
                                   << "new"
                                   << "new" << int(TPasswordChange::WrongOld);
        QTest::newRow("mismatch") << "pw"
                                  << "new"
                                  << "new " << int(TPasswordChange::Mismatch);
    }
    void changeOwnPassword()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        AddOperator("ab1", "张三", "");
        ExecSql("UPDATE tb200301_czyda SET f_czykl = ? WHERE f_czybm = 'ab1'",
                {HashPassword("pw")});
        // ChangeOwnPassword takes the operator from this global and not from a parameter. The row
        // was added as "ab1", so the lookup must ignore case.
        g_sOperatorCode = "AB1"; // as sign-on keeps it
        QTEST(int(ChangeOwnPassword(oldPassword, newPassword, confirmation)), "result");
        // Checked for every row: the new password may work only in the row "changed", and whatever
        // the result, the column still holds a hash.
        const bool changed = CheckSignOn("ab1", "new") == TSignOnResult::Accepted;
        QCOMPARE(changed, QTest::currentDataTag() == QByteArray("changed"));
        const QString stored =
            SelectValue("SELECT f_czykl FROM tb200301_czyda WHERE f_czybm = 'ab1'").toString();
        QVERIFY(IsPasswordHash(stored));
    }

    // ADMIN keeps its password in the system parameter PWD and not in the operator table. A new
    // one is trimmed and put in capitals before it is hashed: " a1" signs on as "A1" and "b2" as
    // "B2", unlike the case rule for ordinary operators.
    void administratorChangesPwd()
    {
        g_sOperatorCode = "ADMIN";
        SetSysParam("PWD", QString());
        QCOMPARE(int(ChangeOwnPassword("QW487", "a1", "a1")), int(TPasswordChange::WrongOld));
        QCOMPARE(int(ChangeOwnPassword(" ", " a1", " a1")), int(TPasswordChange::Changed));
        QVERIFY(IsPasswordHash(GetSysParam("PWD")));
        QCOMPARE(int(CheckSignOn("ADMIN", "A1")), int(TSignOnResult::Accepted));
        QCOMPARE(int(ChangeOwnPassword("A1", "b2", "b2")), int(TPasswordChange::Changed));
        QCOMPARE(int(CheckSignOn("ADMIN", "A1")), int(TSignOnResult::WrongPassword));
        QCOMPARE(int(CheckSignOn("ADMIN", "B2")), int(TSignOnResult::Accepted));
    }

    void passwordWindowTriesThreeTimes()
    {
        g_sOperatorName = "管理员";
        // Builds a script for one try. It captures by value because the script runs later, when
        // the arguments of this call are gone.
        auto typeAndConfirm = [](const QString &old, const QString &fresh) {
            return [=](QDialog &d) {
                auto &w = static_cast<TFrmChangePassWord &>(d);
                QCOMPARE(w.windowTitle(), QString("修改用户管理员的密码"));
                QVERIFY(w.edtOldpassword->text().isEmpty());
                QTest::keyClicks(w.edtOldpassword, old);
                QTest::keyClick(w.edtOldpassword, Qt::Key_Return);
                // Focus can be tested only while the window is active, so an inactive one passes.
                QVERIFY(w.edtNewPassword->hasFocus() || !w.isActiveWindow());
                w.edtNewPassword->setText(fresh);
                w.edtAffirmPassWord->setText(fresh);
                QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
            };
        };
        // Queues one script more than the tries allowed: three dialogs shown out of four prepared
        // proves the limit.
        for (int i = 0; i < 4; ++i)
            DialogRunner::QueueScript(typeAndConfirm("bad", "n1"));
        QVERIFY(RunLauncher("OpenChangePassWord", QString()));
        QCOMPARE(DialogRunner::Shown().size(), 3);
        QCOMPARE(Prompt::Shown().at(0).text, QString("旧密码输入错误，请重新输入！"));

        // Drops the unused fourth script and the count of dialogs; otherwise "bad" would be typed
        // again before the right password.
        DialogRunner::Clear();
        DialogRunner::QueueScript(typeAndConfirm(InitialOperatorPassword(), "n1"));
        QVERIFY(RunLauncher("OpenChangePassWord", QString()));
        QCOMPARE(DialogRunner::Shown().size(), 1);
        QCOMPARE(int(CheckSignOn("000", "n1")), int(TSignOnResult::Accepted));
    }

    void launcherLogsEveryCall()
    {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        SetMdiArea(&area);
        // The clock is moved one minute between the two calls, so their log entries carry
        // different times.
        SetTestNow(QDateTime(QDate(2003, 1, 5), QTime(9, 30)));
        QVERIFY(RunLauncher("OpenOpPowerEdit", "0601"));
        SetTestNow(QDateTime(QDate(2003, 1, 5), QTime(9, 31)));
        QVERIFY(RunLauncher("OpenOpPowerEdit", "0601"));
        // The second call finds the window open and adds no other, yet the log has a row for each
        // call.
        QCOMPARE(area.subWindowList().size(), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_qxbm = '0601'"), 2);
        auto *w = static_cast<TFrmOpPower *>(FormVariable("TFrmOpPower"));
        w->btnExit->trigger();
        QVERIFY(!FormVariable("TFrmOpPower"));
        // The frame is removed by a deferred delete, which is not carried out while the test runs
        // no event loop; it has to be sent by hand before counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.subWindowList().size(), 0); // no empty frame left behind
        // Leaving the window fills in f_tcsj on one of the two rows only.
        QCOMPARE(Count("SELECT COUNT(*) FROM tb200301_czrz WHERE f_qxbm = '0601' AND f_tcsj <> ''"),
                 1);
        // The area is a local object, so the global pointer has to be cleared before it goes out
        // of scope.
        SetMdiArea(nullptr);
        SetTestNow({});
    }
};

PELLAM_DB_TEST(tst_OpPower)
#include "tst_OpPower.moc"
