/*
 * Drives the tree and list pickers against a newly created test database, both as plain dialog
 * objects and through the Pick functions that run them modally. The direct cases read the dialog's
 * public widgets. The modal ones queue an action with WhenShown first, because a Pick call does
 * not return until its dialog closes. A Pick function is given the present value, hands it back on
 * cancel and returns the chosen entry on confirm. The expected rows come from test data inserted
 * once, before the first case.
 */
#include "LinkTestData.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "frm_ListHelpUnit.h"
#include "frm_TreeHelpUnit.h"
#include "fun_HelpData.h"
#include "fun_Prompt.h"
#include "gui_SearchPublic.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QStringList Texts(const QTreeWidgetItem *node)
{
    QStringList t;
    for (int i = 0; i < node->childCount(); ++i)
        t << node->child(i)->text(0);
    return t;
}

QStringList Codes(const QTreeWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        t << list->topLevelItem(i)->text(0);
    return t;
}

// Runs once the modal picker is up: acts on it as the operator would.
template <class Dialog>
void WhenShown(std::function<void(Dialog *)> act)
{
    // Nothing runs here yet: the queued call waits for the event loop that the modal dialog
    // starts, so WhenShown has to come before the Pick call. The lambda copies act because the
    // parameter is gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [act] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            // QVERIFY leaves only the lambda. It keeps act from getting a null pointer when the
            // active modal widget is of another type.
            QVERIFY(d);
            act(d);
        },
        Qt::QueuedConnection);
}

} // namespace

class tst_Pickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        LinkTestData::Insert();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }
    // Prompts are recorded across cases, so a case that counts them needs an empty record to start
    // from.
    void init() { Prompt::ClearShown(); }

    void treeLoadsEachLevelOnce()
    {
        TfrmTreeHelp dialog(nullptr, hkGoods);
        QCOMPARE(dialog.windowTitle(), QString("货物帮助"));
        QTreeWidgetItem *root = dialog.tnt->topLevelItem(0);
        QCOMPARE(root->text(0), QString("所有货物"));
        QCOMPARE(Texts(root), QStringList({"001 电子产品", "002 办公用品", "003 100%纯棉毛巾",
                                           "005 1000克大米"}));
        QTreeWidgetItem *group = root->child(0);
        QCOMPARE(Texts(group), QStringList({""})); // the placeholder
        QCOMPARE(root->child(1)->childCount(), 0); // nothing below: cannot be opened

        // Expanding swaps the placeholder for the real children; a child with entries below it
        // gets a placeholder of its own.
        group->setExpanded(true);
        QCOMPARE(Texts(group), QStringList({"001001 手机", "001002 电脑"}));
        QCOMPARE(Texts(group->child(0)), QStringList({""}));
        // Opening or clicking a loaded group again must not append its children a second time: the
        // count stays 2, not 4.
        group->setExpanded(false);
        group->setExpanded(true);
        Q_EMIT dialog.tnt->itemClicked(group, 0);
        QCOMPARE(group->childCount(), 2);

        // A click loads a level too: 001002 was not expanded before, yet its child is there
        // afterwards.
        Q_EMIT dialog.tnt->itemClicked(group->child(1), 0);
        QCOMPARE(Texts(group->child(1)), QStringList({"001002001 笔记本电脑"}));
    }

    void supplierTreeLoadsItsLevelsToo()
    {
        TfrmTreeHelp dialog(nullptr, hkSupplier);
        QTreeWidgetItem *north = dialog.tnt->topLevelItem(0)->child(0);
        QCOMPARE(north->text(0), QString("001 华北区"));
        north->setExpanded(true);
        QCOMPARE(Texts(north), QStringList({"001001 北京供应商", "001002 天津供应商"}));
    }

    void treePickerResults()
    {
        // The root node gives an empty result.
        WhenShown<TfrmTreeHelp>([](TfrmTreeHelp *d) { d->btnConfirm->click(); });
        // Confirming the root is not a cancel: the value passed in is replaced by an empty text.
        QCOMPARE(PickDepartment("002 门店"), QString());

        WhenShown<TfrmTreeHelp>([](TfrmTreeHelp *d) {
            d->tnt->setCurrentItem(d->tnt->topLevelItem(0)->child(1));
            d->btnConfirm->click();
        });
        QCOMPARE(PickDepartment(""), QString("002 门店"));

        // Escape counts as cancel, so the value passed in comes back unchanged.
        WhenShown<TfrmTreeHelp>([](TfrmTreeHelp *d) {
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(PickGoods("001 电子产品"), QString("001 电子产品"));
    }

    void selectTreeNodeWalksDownToTheCode()
    {
        TfrmTreeHelp dialog(nullptr, hkGoods);
        // The target lies on the third level and nothing below the first is loaded yet, so the
        // walk has to load 001 and then 001001 before it can select 001001002.
        SelectTreeNode(dialog.tnt, "001001002");
        QCOMPARE(dialog.tnt->currentItem()->text(0), QString("001001002 小米手机"));
        SelectTreeNode(dialog.tnt, "005");
        QCOMPARE(dialog.tnt->currentItem()->text(0), QString("005 1000克大米"));
    }

    void listPickers()
    {
        TfrmListHelp keepers(nullptr, "", hkKeeper);
        QCOMPARE(keepers.lv->headerItem()->text(0), QString("业务员编码"));
        QCOMPARE(keepers.lv->topLevelItemCount(), 5);

        // Each position code once, for every store room starting with 01.
        TfrmListHelp positions(nullptr, "01", hkPosition);
        QCOMPARE(Codes(positions.lv), QStringList({"A01", "A02"}));
        TfrmListHelp all(nullptr, "", hkPosition);
        QCOMPARE(Codes(all.lv), QStringList({"A01", "A02", "B01"}));

        WhenShown<TfrmListHelp>([](TfrmListHelp *d) {
            d->lv->setCurrentItem(d->lv->topLevelItem(2));
            d->btnOK->click();
        });
        QCOMPARE(PickStoreRoom(""), QString("02 分仓库"));

        WhenShown<TfrmListHelp>([](TfrmListHelp *d) { d->btnOK->click(); }); // first preselected
        // The store code 02 limits the list to B01; the old value X is not in it and is replaced.
        QCOMPARE(PickPosition("X", "02"), QString("B01"));

        WhenShown<TfrmListHelp>([](TfrmListHelp *d) { d->btnCancel->click(); });
        QCOMPARE(PickKeeper("01 张三"), QString("01 张三"));
    }

    void choosingFromAnEmptyListIsRefused()
    {
        // No store room code starts with 9, so the list is empty. The dialog is shown without a
        // modal loop, and its staying visible is what proves that OK did not accept.
        TfrmListHelp dialog(nullptr, "9", hkPosition);
        dialog.show();
        dialog.btnOK->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().text, QString("请选择一个仓位"));
        QCOMPARE(Prompt::Shown().first().title, QString("提示"));
    }
};

PELLAM_DB_TEST(tst_Pickers)
#include "tst_Pickers.moc"
