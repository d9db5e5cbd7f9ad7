// The material and department archives, the goods browser and the goods
// search as an operator drives them, on both database kinds (PELLAM_DB_TEST).
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_DataSet.h"
#include "frm_DepartmentArchives.h"
#include "frm_GoodsSupplierArchives.h"
#include "frm_GoodsSearch.h"
#include "frm_MaterialArchives.h"
#include "frm_ScanMaterial.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_MainCommands.h"
#include "fun_Navigation.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_ArchivesShareFunction.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_MasterDataWindows.h"
#include "gui_MaterialPanel.h"
#include "gui_Laydex.h"
#include "var_GlobeUnit.h"

#include "../platform/PdfText.h"

#include <QtTest>
#include <QtWidgets>

namespace {

using W = TCodeTreeArchive;

// Gives level and leaf flag as one text, so a single comparison checks both: "1:1" is a leaf on
// level 1, "1:0" a group on level 1, "none" a code that is not stored. Table and column names
// cannot be bound as SQL values and go into the text; the code itself is bound.
QString Row(const char *suffix, const char *codeColumn, const QString &code)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jb, f_mj FROM %1 WHERE %2 = ?")
                              .arg(CurTable(QLatin1String(suffix)), QLatin1String(codeColumn)),
                          {code});
    return q.next() ? q.value(0).toString() + u':' + q.value(1).toString() : QStringLiteral("none");
}

// Questions are left out, so confirming something does not disturb a comparison with the exact
// list of messages. The list runs since the last Prompt::ClearShown(), which is why the tests
// clear it before the step they check.
QStringList Messages()
{
    QStringList t;
    for (const Prompt::TShown &s : Prompt::Shown())
        if (s.icon != Prompt::Icon::Question)
            t << s.text;
    return t;
}

// A missing node gives -1, so a comparison with a node kind fails with a readable value instead of
// reading through a null pointer.
int Kind(QTreeWidgetItem *node)
{
    return node ? node->data(0, W::kNodeKind).toInt() : -1;
}

// The parts of the two tree archives that the shared scenario drives.
struct TArchiveCase
{
    // Returns a new window that the caller owns; proposeSaveDelete() puts it straight into a
    // unique_ptr.
    std::function<W *()> create;
    // The two accessors cast the base pointer down without a check, so they may be given only a
    // window made by create of the same case.
    std::function<QLineEdit *(W *)> code;
    std::function<QLineEdit *(W *)> name;
    const char *suffix;
    const char *column;
    // The refusals are worded differently in each archive, so the expected texts travel with the
    // case.
    QString parentMissing;
    QString enterMisfit;
};

// The material fields sit on the window's panel, while the other two archives have them on the
// window itself. The accessors hide that difference from the shared scenario.
TArchiveCase MaterialCase()
{
    return {[] { return new TfrmMaterialArchives; },
            [](W *w) { return static_cast<TfrmMaterialArchives *>(w)->Panel()->edtClbm; },
            [](W *w) { return static_cast<TfrmMaterialArchives *>(w)->Panel()->edtclmc; },
            "clda", "f_clbm", QStringLiteral("输入货物编码的上级编码不存在！\r\n无法保存！"),
            QStringLiteral("输入货物的编码不符合编码级别定义！")};
}

TArchiveCase DepartmentCase()
{
    return {[] { return new TfrmDepartmentArchives; },
            [](W *w) { return static_cast<TfrmDepartmentArchives *>(w)->edtBmbm; },
            [](W *w) { return static_cast<TfrmDepartmentArchives *>(w)->edtBmmc; },
            "bmda", "f_bmbm", QStringLiteral("输入部门编码的上级编码不存在！\r\n无法保存！"),
            QStringLiteral("输入的部门编码不符合编码级别定义！")};
}

// Suppliers follow the same tree rules as the other two; what is special to them, the two lists
// and the payables, is tested in suppliers().
TArchiveCase SupplierCase()
{
    return {[] { return new TfrmGoodsSupplierArchives; },
            [](W *w) { return static_cast<TfrmGoodsSupplierArchives *>(w)->EdtGysbm; },
            [](W *w) { return static_cast<TfrmGoodsSupplierArchives *>(w)->EdtGysmc; },
            "gysda", "f_gysbm", QStringLiteral("输入供应商编码的上级编码不存在！\r\n无法保存！"),
            QStringLiteral("输入的商品供应商编码不符合编码级别定义！")};
}

// The supplier window with its list print open to the test.
class TSupplierWindow : public TfrmGoodsSupplierArchives
{
public:
    using TfrmGoodsSupplierArchives::OpenPrintList;
};

// The material window with its list print open to the test.
class TMaterialWindow : public TfrmMaterialArchives
{
public:
    using TfrmMaterialArchives::OpenPrintList;
    // The reference points into the window and is good only while the window lives. The captions
    // serve both as report headings and as texts to look for in the PDF.
    const QStringList &PrintCaptions() const { return m_texts.printCaptions; }
};

// The key goes to the widget passed in, whether or not it has the focus.
void Enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

// The tests build the real windows, press their commands through RunCommand or real key events,
// and then compare the tree, the input fields, the prompts shown and the stored rows. Questions
// are answered from a queue or by a backend, and dialogs are driven by queued scripts, so both
// must be set up before the command that needs them. The tests share one database, the prompt
// record and several global variables; init() empties the tables they fill and resets the prompts.
// Windows opened through launchers live in an MDI area that each such test sets and takes away
// again.
class tst_CodeTreeArchives : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        // From here on dialogs are worked by the scripts the tests queue, so no one has to sit at
        // the screen.
        DialogRunner::SetScripted(true);
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }
    void init()
    {
        Prompt::ClearShown();
        // A test that fails midway returns at once and may leave its own backend installed; this
        // takes it away before the next one.
        Prompt::SetBackend({});
        // Empty code tables are what make 001 the first proposal in every test. The log table czrz
        // is not among them, so tests of logging compare with a count taken beforehand.
        for (const char *t : {"clda", "bmda", "clck", "clyhj", "gysda", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
    }

    // Esc in an open drop-down list closes the list and nothing else: the
    // window, and the new supplier typed into it, stay. Esc in a field then
    // leaves the window as before.
    void escapeInAnOpenListClosesOnlyTheList()
    {
        std::unique_ptr<TfrmGoodsSupplierArchives> w(new TfrmGoodsSupplierArchives);
        w->show();
        w->activateWindow();
        // Focus and popups depend on an active window, so the test waits for it before it touches
        // the list.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->RunCommand(W::tgAdd);
        QCOMPARE(w->EdtGysbm->text(), QString("001"));
        w->CmbGyslx->setFocus();
        w->CmbGyslx->showPopup();
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QWidget *list = QApplication::focusWidget();
        // Makes sure that the key really goes to the open list. Sent to a widget outside the
        // popup, it would test the second case, where the window closes.
        QVERIFY(list && list->window() == QApplication::activePopupWidget());
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        QVERIFY(w->isVisible());
        QCOMPARE(w->EdtGysbm->text(), QString("001"));
        // With the list closed the same key in the same box now belongs to the window and closes
        // it.
        QTest::keyClick(w->CmbGyslx, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void proposeSaveDelete_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("materials") << 0;
        QTest::newRow("departments") << 1;
        QTest::newRow("suppliers") << 2;
    }
    // Under "333": the first proposal is 001, its first child 001001; a
    // child makes its parent a group and deleting it makes the parent a leaf
    // again; a save without the parent and a code of no level are refused.
    void proposeSaveDelete()
    {
        QFETCH(int, which);
        // Values 0 and 1 pick materials and departments, and anything else the suppliers, in step
        // with the rows of the data function.
        const TArchiveCase c = which == 0   ? MaterialCase()
                               : which == 1 ? DepartmentCase()
                                            : SupplierCase();
        std::unique_ptr<W> w(c.create());
        w->show();
        QLineEdit *code = c.code(w.get());
        QLineEdit *name = c.name(w.get());
        QTreeWidgetItem *root = w->Root();
        // A command to add works under the current node. With the root selected after opening, the
        // first proposal is a code of level 1.
        QCOMPARE(w->Tree()->currentItem(), root);

        w->RunCommand(W::tgAdd);
        QCOMPARE(code->text(), QString("001"));
        QCOMPARE(code->selectedText(), QString("001"));
        name->setText(QStringLiteral("五金"));
        w->RunCommand(W::tgSave);
        QCOMPARE(w->SaveResult(), 1);
        QCOMPARE(Row(c.suffix, c.column, "001"), QString("1:1"));
        QCOMPARE(code->text(), QString("002")); // the next sibling at once
        // Proposed codes are selected: the code typed replaces them, also
        // when the field takes the focus again after others had it.
        QCOMPARE(code->selectedText(), QString("002"));
        // Without an active window setFocus() would not bring the focus events that take the
        // selection away and give it back.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        name->setFocus();
        QCOMPARE(code->selectedText(), QString());
        code->setFocus();
        QCOMPARE(code->selectedText(), QString("002"));
        // Typed over the selection the three digits give 005; with the selection lost they would
        // be added to 002.
        QTest::keyClicks(code, QStringLiteral("005"));
        QCOMPARE(code->text(), QString("005"));
        // This pointer is used until after the child's deletion. The archive therefore has to
        // change the node in place; a rebuilt tree would leave the pointer hanging.
        QTreeWidgetItem *n001 = w->FindNode(QStringLiteral("001"));
        QVERIFY(n001);
        QCOMPARE(Kind(n001), int(W::nkLeaf));

        w->Tree()->setCurrentItem(n001);
        w->RunCommand(W::tgAdd);
        // The parent's code with the first free number behind it: 001 and 001 give 001001, a code
        // of level 2.
        QCOMPARE(code->text(), QString("001001"));
        name->setText(QStringLiteral("螺丝"));
        w->RunCommand(W::tgSave);
        // Saving the child changes two rows: the parent's leaf flag drops from 1 to 0, and the
        // child itself is stored as a leaf on level 2.
        QCOMPARE(Row(c.suffix, c.column, "001"), QString("1:0"));
        QCOMPARE(Row(c.suffix, c.column, "001001"), QString("2:1"));
        QCOMPARE(Kind(n001), int(W::nkGroup));
        QVERIFY(w->FindNode(QStringLiteral("001001")));
        QCOMPARE(code->text(), QString("001002")); // proposed under the parent
        QCOMPARE(code->selectedText(), QString("001002"));
        // The parent stays selected after the save, so the next child can be entered without going
        // back to the tree.
        QCOMPARE(w->Tree()->currentItem(), n001);

        // Saving an existing code renames its node and keeps level and flag.
        Prompt::QueueAnswer(Prompt::Answer::Yes); // save?
        Prompt::QueueAnswer(Prompt::Answer::Yes); // overwrite?
        // Typing a code that exists turns the save into an overwrite, whatever was proposed
        // before; the two answers queued above are used in the order the questions come.
        code->setText(QStringLiteral("001"));
        name->setText(QStringLiteral("五金件"));
        w->RunCommand(W::tgSave);
        // SaveResult() tells the two outcomes apart: 1 for a new code, as after the first save,
        // and 2 for one overwritten.
        QCOMPARE(w->SaveResult(), 2);
        QCOMPARE(n001->text(0), QString("001 五金件"));
        QCOMPARE(Row(c.suffix, c.column, "001"), QString("1:0"));

        // A group cannot be deleted; its only child can, and the group becomes a leaf.
        Prompt::ClearShown();
        w->Tree()->setCurrentItem(n001);
        w->RunCommand(W::tgDelete);
        // Only the number of messages is compared. The unchanged "1:0" on the next line shows that
        // the group is still stored.
        QCOMPARE(Messages().size(), 1);
        QCOMPARE(Row(c.suffix, c.column, "001"), QString("1:0"));
        w->Tree()->setCurrentItem(w->FindNode(QStringLiteral("001001")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w->RunCommand(W::tgDelete);
        QCOMPARE(Row(c.suffix, c.column, "001001"), QString("none"));
        // Removing the last child has to put the leaf flag back in the table as well as in the
        // tree, or the code would stay a group that cannot be deleted.
        QCOMPARE(Row(c.suffix, c.column, "001"), QString("1:1"));
        QCOMPARE(Kind(n001), int(W::nkLeaf));

        Prompt::ClearShown();
        // Six digits fit level 2, so the code passes the level check. It fails because 002 was
        // only proposed and never saved.
        code->setText(QStringLiteral("002001"));
        name->setText(QStringLiteral("孤儿"));
        w->RunCommand(W::tgSave);
        QCOMPARE(Messages(), QStringList{c.parentMissing});
        QCOMPARE(Row(c.suffix, c.column, "002001"), QString("none"));

        Prompt::ClearShown();
        // Under "333" valid codes have 3, 6 or 9 digits, so four fit no level. Enter alone brings
        // the refusal; no save is asked for.
        code->setText(QStringLiteral("0010"));
        Enter(code);
        QCOMPARE(Messages(), QStringList{c.enterMisfit});
        // The refused code is selected: the one typed next replaces it.
        QCOMPARE(code->selectedText(), QStringLiteral("0010"));

        // Refused before the save: no proposal, the typed values stay.
        Prompt::ClearShown();
        // The code is valid and free, which leaves the empty name as the only ground for refusal.
        // A proposal made afterwards would have replaced the 003 in the field.
        code->setText(QStringLiteral("003"));
        name->clear();
        w->RunCommand(W::tgSave);
        QCOMPARE(Messages(), QStringList{"输入信息不完整，请检查"});
        QCOMPARE(code->text(), QString("003"));
        QCOMPARE(Row(c.suffix, c.column, "003"), QString("none"));
    }

    // Groups come with a placeholder and load when opened; walking to a code
    // of level 3 opens levels 1 and 2 and shows the material.
    void lazyLevelsAndWalk()
    {
        const QString t = CurTable(QStringLiteral("clda"));
        // The rows are written past the window, so their flags have to be right by hand: both
        // codes with children carry leaf 0, the other two leaf 1.
        for (const auto &[code, level, leaf] :
             std::vector<std::tuple<QString, int, int>>{{"001", 1, 0}, {"001001", 2, 0},
                                                        {"001001001", 3, 1}, {"002", 1, 1}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES (?, ?, '', ?, ?)").arg(t),
                    {code, QStringLiteral("螺") + code, level, leaf});
        TfrmMaterialArchives w;
        w.show();
        QTreeWidgetItem *n001 = w.FindNode(QStringLiteral("001"));
        // One child would also be the count after real loading, since 001 has just one; the kind
        // on the next line shows that it is the placeholder.
        QCOMPARE(n001->childCount(), 1);
        QCOMPARE(Kind(n001->child(0)), int(W::nkPlaceholder));
        // FindNode() sees only nodes already in the tree, so a code that is stored but not yet
        // loaded is not found.
        QVERIFY(!w.FindNode(QStringLiteral("001001")));

        QVERIFY(w.LocateCode(QStringLiteral("001001001"), 3));
        QCOMPARE(W::NodeCodeOf(w.Tree()->currentItem()), QString("001001001"));
        QVERIFY(n001->isExpanded());
        QCOMPARE(w.Panel()->edtclmc->text(), QString("螺001001001"));

        // The browser follows only the levels already loaded.
        TfrmScanMaterial b;
        b.show();
        // The archive opened groups on its way to the same code. The browser returns false, yet
        // still selects 001, the nearest level it has, and shows its data.
        QVERIFY(!b.LocateCode(QStringLiteral("001001001"), 3));
        QCOMPARE(W::NodeCodeOf(b.Tree()->currentItem()), QString("001"));
        QCOMPARE(b.Panel()->edtclmc->text(), QString("螺001"));
    }

    // "螺" finds every material whose name holds it; "定位" walks the archive
    // to it, and after the archive closed "定位" does nothing.
    void goodsSearchLocates()
    {
        const QString t = CurTable(QStringLiteral("clda"));
        // Two of the four names hold the searched character and both lie on level 2, so locating
        // one has to open the group 001 first.
        for (const auto &[code, level, leaf, name] : std::vector<std::tuple<QString, int, int, QString>>{
                 {"001", 1, 0, "紧固件"}, {"001001", 2, 1, "螺母"}, {"001002", 2, 1, "螺栓"},
                 {"002", 1, 1, "垫片"}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES (?, ?, '', ?, ?)").arg(t),
                    {code, name, level, leaf});
        auto *archive = new TfrmMaterialArchives;
        archive->show();
        // The window is made here without its launcher, which would otherwise record it as the
        // target for locating.
        g_frmLocateArchive = archive;

        // Only queues the work; the dialog opens later, inside the tgQuery command. The text is
        // captured by value because the script runs after this function has returned.
        auto search = [](const QString &text) {
            DialogRunner::QueueScript([text](QDialog &d) {
                auto *s = qobject_cast<TfrmGoodsSearch *>(&d);
                s->checks.at(0)->setChecked(true);
                s->EdtSpmc->setText(text);
                s->BitBtn1->click();
            });
        };
        // The result list is a window of its own and outlasts the search command, so it is looked
        // for among the top-level windows. Hidden ones are passed over, so a list closed earlier
        // is not taken for the new one.
        auto result = [] {
            TfrmGoodsSearchResult *found = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *r = qobject_cast<TfrmGoodsSearchResult *>(w); r && r->isVisible())
                    found = r;
            return found;
        };
        search(QStringLiteral("螺"));
        archive->RunCommand(W::tgQuery);
        QCOMPARE(g_iLocateTarget, 1);
        TfrmGoodsSearchResult *r = result();
        QVERIFY(r);
        QCOMPARE(r->grid->rowCount(), 2);
        // The hits stand in the order of their codes: row 0 is 001001, row 1 is 001002.
        QCOMPARE(r->grid->item(1, 0)->text(), QString("001002"));
        // By keys: Tab leaves the list for 定位, Shift+Tab comes back, and
        // Enter on a row locates it.
        r->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r));
        r->grid->setFocus();
        QTest::keyClick(r->grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), r->BitBtn1);
        QTest::keyClick(r->BitBtn1, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), r->grid);
        QTest::keyClick(r->grid, Qt::Key_Down);
        // One step down reaches row 1, so the list had started on its first row.
        QCOMPARE(r->grid->currentRow(), 1);
        QTest::keyClick(r->grid, Qt::Key_Return);
        QCOMPARE(W::NodeCodeOf(archive->Tree()->currentItem()), QString("001002"));
        QVERIFY(!r->isVisible());
        // The test does not return to the event loop here, so deletions put off until then are
        // carried out by hand before the next search.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        search(QStringLiteral("螺"));
        archive->RunCommand(W::tgQuery);
        r = result();
        QVERIFY(r);
        // The archive goes while its result list is still open. The global pointer must become
        // null by itself, because the list's button looks at it next.
        delete archive;
        QVERIFY(g_frmLocateArchive.isNull());
        r->BitBtn1->click(); // nothing to walk: no crash
        // The code of the first row was still taken over, which shows that the click was handled
        // and only the walk left out.
        QCOMPARE(g_sLocateCode, QString("001001"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void materialChecks()
    {
        TfrmMaterialArchives w;
        w.show();
        TMaterialPanel *p = w.Panel();
        p->edtClbm->setText(QStringLiteral("001"));
        p->edtclmc->setText(QStringLiteral("螺丝"));
        // A second unit is named but its ratio is 0, which is refused; further down the same ratio
        // left empty, with no unit, is accepted.
        p->edtJldw2->setText(QStringLiteral("盒"));
        p->edtdwbl2->setText(QStringLiteral("0"));
        w.RunCommand(W::tgSave);
        QCOMPARE(Messages(), QStringList{"中包装率输入不合理，请检查！"});
        QCOMPARE(Row("clda", "f_clbm", "001"), QString("none"));

        // Empty ratios with empty units are stored as 0; the default tax rate
        // fills an empty one.
        Prompt::ClearShown();
        p->edtJldw2->clear();
        p->edtdwbl2->clear();
        p->edtClsl->clear();
        w.RunCommand(W::tgSave);
        QCOMPARE(Messages(), QStringList());
        // The table holds just the one material saved above, so the queries need no condition.
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_dwbl2 FROM %1").arg(CurTable(QStringLiteral("clda")))).toDouble(), 0.0);
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_clsl FROM %1").arg(CurTable(QStringLiteral("clda")))).toDouble(), 17.0);

        // A material with stock data cannot be deleted.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_qcsl) VALUES ('0001', '', '001', 3)")
                    .arg(CurTable(QStringLiteral("clyhj"))));
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        Prompt::ClearShown();
        // The deletion is confirmed, so only the stock row in clyhj can stop it. The code is a
        // leaf, which rules out the refusal for groups.
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(Messages(), QStringList{"此货物已有业务发生，不能删除此货物！"});
        QCOMPARE(Row("clda", "f_clbm", "001"), QString("1:1"));

        // "刷新" clears the store room with the other fields.
        p->FillStoreRooms({QStringLiteral("一号库")});
        p->cbo_ssck->setCurrentIndex(1);
        w.RunCommand(W::tgRefresh);
        QCOMPARE(p->cbo_ssck->currentText(), QString());
    }

    // Another workstation saves the same new code while the operator answers
    // a question: the save says so and writes nothing over it.
    void codeTakenMeanwhile()
    {
        const QString t = CurTable(QStringLiteral("clda"));
        // The stored material has the same name as the one about to be saved. That brings up the
        // question about an existing name, the moment at which the other workstation steps in.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES ('001', '螺丝', '', 1, 1)").arg(t));
        TfrmMaterialArchives w;
        w.show();
        // The backend runs in the middle of the save. By inserting 002 there, it takes the code
        // after the operator has entered it and before the save has written it.
        Prompt::SetBackend([t](const Prompt::TShown &s, Prompt::Buttons, Prompt::Answer def) {
            if (s.text.startsWith(QStringLiteral("输入的货物名称已存在"))) {
                ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES ('002', '别人的', '', 1, 1)").arg(t));
                return Prompt::Answer::Yes;
            }
            // Other questions are agreed to: a default of No is turned into Yes, and every other
            // default is returned as it is, so the save goes on to the write.
            return def == Prompt::Answer::No ? Prompt::Answer::Yes : def;
        });
        w.Panel()->edtClbm->setText(QStringLiteral("002"));
        w.Panel()->edtclmc->setText(QStringLiteral("螺丝"));
        w.RunCommand(W::tgSave);
        Prompt::SetBackend({});
        QCOMPARE(Messages().last(), QString("保存货物信息的过程中，出现异常错误。\r\n该编码002已被其他用户保存，请刷新后重试。"));
        // The other user's name is still stored, so the late save neither overwrote the row nor
        // mixed its values in.
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_clmc FROM %1 WHERE f_clbm = '002'").arg(t)).toString(),
                 QString("别人的"));
    }

    void departmentInUse()
    {
        ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES ('001', '生产部', 1, 1)")
                    .arg(CurTable(QStringLiteral("bmda"))));
        // This row in clck names department 001 and is the business that blocks the deletion. The
        // department is a leaf and the question is answered Yes, so nothing else stands in the
        // way.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, f_ckbm, "
                               "f_cwbm, f_dj, f_scbz) VALUES ('20030105', '001', '001', 0, 'C1', 1, '0001', '', 0, '1')")
                    .arg(CurTable(QStringLiteral("clck"))));
        TfrmDepartmentArchives w;
        w.show();
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(Messages(), QStringList{"部门编码：001已经发生业务，不能删除！"});
        QCOMPARE(Row("bmda", "f_bmbm", "001"), QString("1:1"));
    }

    // Every field and both lists round-trip; the list print spells out the
    // two lists; level 3 gets no children; a supplier with payables is kept.
    void suppliers()
    {
        TSupplierWindow w;
        w.show();
        QCOMPARE(w.EdtGysbm->maxLength(), 20);
        w.RunCommand(W::tgAdd);
        QCOMPARE(w.EdtGysbm->text(), QString("001"));
        const QList<QLineEdit *> edits{w.EdtGysmc, w.EdtZjf, w.EdtGyslb, w.EdtZczj, w.EdtZxcl,
                                       w.EdtYzbm, w.EdtDz, w.EdtDh, w.EdtCz, w.EdtHttp, w.EdtEMail,
                                       w.EdtKhh, w.EdtZh, w.EdtSh, w.EdtFr, w.EdtLxr};
        // Every field gets a text of its own, so two columns mixed up on saving or loading would
        // show. The text is up to four characters of the object's name after its first three:
        // EdtGysmc would give Gysm. The postcode field gets digits instead.
        for (QLineEdit *e : edits)
            e->setText(e == w.EdtYzbm ? QStringLiteral("100080") : e->objectName().mid(3, 4));
        // Positions 1 and 2 are neither the empty choice nor the first item, so a default cannot
        // pass for a value that was stored.
        w.CmbSnw->setCurrentIndex(1);
        w.CmbGyslx->setCurrentIndex(2);
        w.RunCommand(W::tgSave);
        QCOMPARE(w.SaveResult(), 1);
        // The next proposal comes with empty lists: stored as -1.
        QCOMPARE(w.EdtGysbm->text(), QString("002"));
        QCOMPARE(w.CmbSnw->currentIndex(), -1);
        w.EdtGysmc->setText(QStringLiteral("本地"));
        w.RunCommand(W::tgSave);
        // Both numbers are joined into one text, so one query checks them. The -1 keeps "nothing
        // chosen" apart from 0, the first item of a list.
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_snw || ',' || f_gyslx FROM %1 WHERE f_gysbm = '002'")
                                 .arg(CurTable(QStringLiteral("gysda")))).toString(),
                 QString("-1,-1"));

        // The fields had moved on to the next proposal. Selecting the node loads the supplier
        // again, so what is compared now comes from storage.
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        for (QLineEdit *e : edits)
            QCOMPARE(e->text(), e == w.EdtYzbm ? QStringLiteral("100080") : e->objectName().mid(3, 4));
        QCOMPARE(w.CmbSnw->currentText(), QString("省外"));
        QCOMPARE(w.CmbGyslx->currentText(), QString("进口"));

        TDataSet list;
        // Opens the list query that the print uses, without printing. The rows come in the order
        // of the codes, so 001 is read before 002.
        w.OpenPrintList(list, QString());
        QVERIFY(!list.Eof());
        QCOMPARE(list.Text("f_gysbm"), QString("001"));
        QCOMPARE(list.Text("name2"), QString("进口"));
        QCOMPARE(list.Text("name1"), QString("省外"));
        list.Next();
        QCOMPARE(list.Text("f_gysbm"), QString("002"));
        // Supplier 002 was stored with -1 in both lists. It must still appear in the print, with
        // empty texts instead of being dropped.
        QCOMPARE(list.Text("name2"), QString());
        QCOMPARE(list.Text("name1"), QString());

        // Three levels deep nothing more can be added.
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001")));
        // Each round goes one level down: under 001 comes 001001, and under that 001001001, the
        // last level of "333".
        w.RunCommand(W::tgAdd);
        w.EdtGysmc->setText(QStringLiteral("二级"));
        w.RunCommand(W::tgSave);
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001001")));
        w.RunCommand(W::tgAdd);
        QCOMPARE(w.EdtGysbm->text(), QString("001001001"));
        w.EdtGysmc->setText(QStringLiteral("三级"));
        w.RunCommand(W::tgSave);
        // The saves on the way down may have left prompts behind; after clearing, the list holds
        // only what the next command shows.
        Prompt::ClearShown();
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("001001001")));
        w.RunCommand(W::tgAdd);
        QCOMPARE(Messages(), QStringList{"已到供应商级别定义的最末级！\r\n不能增加下一级商品供应商！"});

        // Payables that round to nothing leave the supplier free; others keep it.
        const QString payables = QStringLiteral("INSERT INTO %1 (f_bmbm, f_gysbm, f_rkje) VALUES ('01', ?, ?)")
                                     .arg(CurTable(QStringLiteral("yfyhj")));
        // The amount 0.0000005 counts as nothing, so supplier 002 can go. The other one is
        // negative: -3.5 is still an open amount, and the sign must not let it through.
        ExecSql(payables, {QStringLiteral("002"), 0.0000005});
        ExecSql(payables, {QStringLiteral("001001001"), -3.5});
        Prompt::ClearShown();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        // The current node is still 001001001, chosen for the refused command to add, and the
        // deletion works on it.
        w.RunCommand(W::tgDelete);
        QCOMPARE(Messages(), QStringList{"此供应商已有业务发生，不能删除供应商！"});
        QCOMPARE(Row("gysda", "f_gysbm", "001001001"), QString("3:1"));
        w.Tree()->setCurrentItem(w.FindNode(QStringLiteral("002")));
        // Adding puts the unsaved code 002001 into the field while 002 stays selected in the tree.
        // The deletion has to follow the tree and remove 002.
        w.RunCommand(W::tgAdd);
        QCOMPARE(w.EdtGysbm->text(), QString("002001"));
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(W::tgDelete);
        QCOMPARE(Row("gysda", "f_gysbm", "002"), QString("none"));
    }

    // The contact block moves as it is laid out; the plain fields along the tab order.
    void supplierFieldMoves()
    {
        TfrmGoodsSupplierArchives w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        struct TMove { QWidget *from; Qt::Key key; QWidget *to; };
        // Each entry is a start field, a key and the field that must have the focus afterwards.
        // The moves do not build on each other, as the loop sets the focus anew each time.
        const TMove moves[] = {
            {w.EdtGysmc, Qt::Key_Return, w.EdtGyslb}, {w.EdtGyslb, Qt::Key_Up, w.EdtGysmc},
            {w.EdtEMail, Qt::Key_Down, w.EdtDh},      {w.EdtDh, Qt::Key_Down, w.EdtYzbm},
            {w.EdtCz, Qt::Key_Left, w.EdtDh},         {w.EdtCz, Qt::Key_Up, w.EdtEMail},
            {w.EdtYzbm, Qt::Key_Down, w.EdtFr},       {w.EdtFr, Qt::Key_Up, w.EdtYzbm},
            {w.EdtLxr, Qt::Key_Left, w.EdtFr},
        };
        // No text has been typed yet, so the cursor is at the start and the end of a field at
        // once, and Left can leave it straight away.
        for (const TMove &m : moves) {
            m.from->setFocus();
            QTest::keyClick(m.from, m.key);
            QCOMPARE(QApplication::focusWidget(), m.to);
        }
        // Right leaves a field only from the end of its text.
        w.EdtDh->setText(QStringLiteral("12"));
        w.EdtDh->setFocus();
        // The text has two characters. From position 0 the first Right goes to 1 and the second to
        // 2, both inside the field; only the third, at the end, moves on to EdtCz.
        w.EdtDh->setCursorPosition(0);
        QTest::keyClick(w.EdtDh, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), w.EdtDh);
        QTest::keyClick(w.EdtDh, Qt::Key_Right);
        QTest::keyClick(w.EdtDh, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), w.EdtCz);
        // Entering a list drops it down on its first item.
        w.EdtFr->setFocus();
        QTest::keyClick(w.EdtFr, Qt::Key_Left);
        QVERIFY(w.CmbSnw->view()->isVisible());
        QCOMPARE(w.CmbSnw->currentIndex(), 0);
        // Closes the list again, since an open popup would take the keys meant for the next step.
        w.CmbSnw->hidePopup();
        // Enter in the dropped-down list chooses and moves on at once.
        // (The window's own focus: a closed popup leaves no window active on
        // this platform.)
        w.CmbGyslx->setCurrentIndex(-1);
        // The box was set to no choice just before, so index 0 at the end can only come from
        // opening and choosing. The focus is given as if by Tab, the way an operator enters the
        // box.
        w.CmbGyslx->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.CmbGyslx->view()->isVisible());
        QTest::keyClick(w.CmbGyslx->view(), Qt::Key_Return);
        QTRY_COMPARE(w.focusWidget(), w.EdtGysmc);
        QCOMPARE(w.CmbGyslx->currentIndex(), 0);
        QVERIFY(!w.CmbGyslx->view()->isVisible());
    }

    // The launcher creates the archive once, logs it once, records it as the
    // locate target, and a new one after it closed.
    void launchers()
    {
        // The launchers can open these windows only after they have been registered, so this comes
        // before the first RunLauncher().
        RegisterMasterDataWindows();
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        // The area is a local variable whose address is kept globally; the test has to take it
        // back before the area goes out of scope.
        SetMdiArea(&area);
        g_sOperatorCode = QStringLiteral("ADMIN");
        g_sOperatorName = QStringLiteral("测试员");
        auto logged = [] {
            return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = '050101'")
                                   .arg(CurTable(QStringLiteral("czrz"))))
                .toInt();
        };
        // The log is not emptied between tests, so only the growth from here on is meaningful.
        const int before = logged();
        QVERIFY(RunLauncher(QStringLiteral("OpenMaterialArchives"), QStringLiteral("050101")));
        // The second run also reports success, but it goes to the window already open: there is
        // still one subwindow and one new log entry.
        QVERIFY(RunLauncher(QStringLiteral("OpenMaterialArchives"), QStringLiteral("050101")));
        QCOMPARE(area.subWindowList().size(), 1);
        QCOMPARE(logged(), before + 1);
        QWidget *first = area.subWindowList().first()->widget();
        QCOMPARE(g_frmLocateArchive.data(), static_cast<QObject *>(first));
        area.subWindowList().first()->close();
        // Closing may only schedule the deletion. It is carried out here, so that the global
        // pointer is null and the next launch has to make a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(g_frmLocateArchive.isNull());
        QVERIFY(RunLauncher(QStringLiteral("OpenMaterialArchives"), QStringLiteral("050101")));
        QCOMPARE(logged(), before + 2);
        QVERIFY(!g_frmLocateArchive.isNull());
        QVERIFY(RunLauncher(QStringLiteral("OpenDepartmentArchives"), QStringLiteral("0503")));
        QVERIFY(RunLauncher(QStringLiteral("OpenScanMaterial"), QStringLiteral("050102")));
        // The reopened material archive, the departments and the browser.
        QCOMPARE(area.subWindowList().size(), 3);
        // The position archive has one size: no maximise button.
        QVERIFY(RunLauncher(QStringLiteral("OpenStoreRoomPositionArchives"), QStringLiteral("0505")));
        QVERIFY(!(area.activeSubWindow()->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The windows are closed and deleted while the area is still set, so nothing of them is
        // left for a later test.
        for (QMdiSubWindow *s : area.subWindowList())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMdiArea(nullptr);
    }

    // Every master-data command of the main window and of the navigation
    // picture opens its window and logs it for an operator with the right;
    // for one without it opens nothing and logs nothing.
    void everyArchiveCommand_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<bool>("granted");
        QTest::newRow("with the right") << "000" << true;
        QTest::newRow("without it") << "101" << false;
    }
    void everyArchiveCommand()
    {
        QFETCH(QString, operatorCode);
        QFETCH(bool, granted);
        RegisterMasterDataWindows();
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        SetMdiArea(&area);
        g_sOperatorCode = operatorCode;
        g_sOperatorName = QStringLiteral("测试员");
        const QStringList archives{"OpenMaterialArchives", "OpenScanMaterial", "OpenGoodsSupplierArchives",
                                   "OpenDepartmentArchives", "OpenStoreRoomArchives",
                                   "OpenStoreRoomPositionArchives", "OpenMaterialManArchives",
                                   "OpenInStoreRoomStyleArchives", "OpenOutStoreRoomStyleArchives",
                                   "OpenSetMealArchives", "OpenStockGoodsInit"};
        // A list of pairs, because a launcher can be offered both by the main window and by the
        // navigation picture, and each of the two commands has to be tried.
        QList<QPair<QString, QString>> commands; // launcher, right code
        for (const TCommandDef &c : MainCommands())
            if (archives.contains(QLatin1String(c.launcher)))
                commands << qMakePair(QString::fromLatin1(c.launcher), QString::fromLatin1(c.rightCode));
        for (const TNavCommandDef &c : NavigationCommands())
            if (archives.contains(QLatin1String(c.launcher)))
                commands << qMakePair(QString::fromLatin1(c.launcher), QString::fromLatin1(c.rightCode));
        // The 16 guard the filter above: a launcher renamed in a command table would otherwise
        // drop out unseen, and the loop would test fewer commands.
        QCOMPARE(commands.size(), 11 + 5);
        const QString log = CurTable(QStringLiteral("czrz"));
        for (const auto &[launcher, right] : std::as_const(commands)) {
            // The opening-stock window comes with the stock documents.
            if (!IsLauncherLive(launcher))
                continue;
            // Counted for this command's own right code, so entries made by the other commands do
            // not blur the difference.
            const int before = SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = ?").arg(log), {right}).toInt();
            RunLauncher(launcher, right);
            // The window is recognised by its object name, which has to equal the first class name
            // registered for the launcher.
            const QString windowClass = LauncherWindows(launcher).first();
            QMdiSubWindow *open = nullptr;
            for (QMdiSubWindow *sub : area.subWindowList())
                if (sub->widget() && sub->widget()->objectName() == windowClass)
                    open = sub;
            // One comparison covers both operators: the window must be there with the right and
            // must be missing without it.
            QVERIFY2(bool(open) == granted, qPrintable(launcher));
            QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = ?").arg(log), {right}).toInt(),
                     before + (granted ? 1 : 0));
            if (open) {
                // A launcher does not log a second time for a window that is still open. A later
                // command with the same launcher would then miss its entry, so each window is
                // removed before the next turn.
                open->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        // Without the right the operator must be told something; opening nothing in silence is not
        // enough.
        if (!granted)
            QVERIFY(!Prompt::Shown().isEmpty());
        SetMdiArea(nullptr);
    }

    // The material list prints every header and every value whole, a long
    // name and a long model-and-size text too, on a page as wide as it needs.
    void materialListPrintsWholeHeadersAndValues()
    {
        const QString name = QStringLiteral("不锈钢六角头全螺纹螺栓（加长型，带平垫圈及弹簧垫圈）");
        const QString model = QStringLiteral("M12×180mm 8.8级 热镀锌 GB/T5783-2016 粗牙");
        // Every printed column gets a value, and the name and model are far longer than usual, so
        // a column of fixed width would have to cut them.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clhh, f_clmc, f_cltm, f_clcd, f_ggxh, "
                               "f_jldw1, f_jldw2, f_dwbl2, f_jldw3, f_dwbl3, f_zhjj, f_jhcb, "
                               "f_zgkc, f_zdkc, f_jb, f_mj) VALUES ('001', 'HH-2003-0001', ?, "
                               "'6901234567892', '江苏省无锡市惠山区', ?, '个', '盒', 100, '箱', "
                               "2000, 1234.5678, 1200, 100000, 10, 1, 1)")
                    .arg(CurTable(QStringLiteral("clda"))),
                {name, model});
        TMaterialWindow w;
        TDataSet list;
        w.OpenPrintList(list, QString());
        // The report is built from the window's own query and captions, so the test prints the
        // same columns the operator gets.
        const std::optional<TReportData> report = TLaydex::FromQuery(list, w.PrintCaptions());
        QVERIFY(report);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("materials.pdf"));
        // An empty text means that the output succeeded; otherwise the comparison shows the error.
        QCOMPARE(PrintLayer::OutputReport(*report, QSqlDatabase(),
                                          PrintLayer::TPrintTarget::ToPdf(pdf)),
                 QString());
        QString error;
        const QStringList pages = PdfText::Pages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The whole width has to fit on one page; columns carried over to a second one would fail
        // here.
        QCOMPARE(pages.size(), 1);
        // pdftotext spaces the words of a line apart.
        const QString text = QString(pages.first()).remove(QRegularExpression(QStringLiteral("\\s")));
        QStringList expected = w.PrintCaptions();
        // The price must keep its four decimals, and 100000 must appear without separators or an
        // exponent.
        expected << name << QString(model).remove(u' ') << QStringLiteral("江苏省无锡市惠山区")
                 << QStringLiteral("6901234567892") << QStringLiteral("HH-2003-0001")
                 << QStringLiteral("1234.5678") << QStringLiteral("100000");
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(t + u'\n' + pages.first()));
        // U+2026 is the ellipsis, the usual mark of a text cut to fit its column. Even one on the
        // page means that something was not printed whole.
        QVERIFY(!text.contains(QChar(0x2026)));
    }

    void inputQuery()
    {
        // The variable goes in as the value to edit and comes back as the result, so it shows
        // whether the dialog wrote to it.
        QString value = QStringLiteral("原值");
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("新值"));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        // The new text was already in the field when Esc came. The call must return false and
        // leave the caller's value alone, so the typed text may be copied out only on confirming.
        QVERIFY(!InputQueryDlg(QStringLiteral("输入单据号"), QStringLiteral("单据号："), value));
        QCOMPARE(value, QString("原值"));
        // The same entry, this time confirmed with the button. Each call of the dialog needs a
        // script of its own, queued beforehand.
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("新值"));
            d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        QVERIFY(InputQueryDlg(QStringLiteral("输入单据号"), QStringLiteral("单据号："), value));
        QCOMPARE(value, QString("新值"));
    }
};

PELLAM_DB_TEST(tst_CodeTreeArchives)
#include "tst_CodeTreeArchives.moc"
