/*
 * Drives the column chooser dialog against a small string grid and checks what reaches the grid
 * and what reaches the settings. A fixture builds the grid, points Registry at a settings file in
 * its own temporary folder and opens the dialog; the tests then click its buttons and compare two
 * text pictures, Entries() for the dialog's list and Layout() for the grid. Registry's file, the
 * prompt log and g_bBatchAccounting are global, so the fixture sets the first two anew and
 * cleanup() resets the flag.
 */
#include "TestRegistry.h"

#include "Registry.h"
#include "frm_chooseUnit.h"
#include "fun_Prompt.h"
#include "fun_SearchPublic.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Positions matter: the tests treat index 1 as the batch column, and the fixture hides index 3.
const QStringList kCaptions{"货物名称", "批次", "数量", "金额"};

// A grid whose row 1 holds each column's caption + "1", so moved cells show.
struct TChooseFixture
{
    QTemporaryDir dir;
    TTitleStringGrid grid;
    TTitleGridColumnList columns{grid};
    const QString orderKey = ColumnsKey("Vantry", "czrzcx") + "\\" + kColIndex;
    const QString visibilityKey = ColumnsKey("Vantry", "czrzcx") + "\\" + kColVisible;
    // Declared last so that it is destroyed first, while the grid and column list it was made from
    // still exist.
    std::unique_ptr<TfrmChoose> dialog;

    // At least four captions are needed, since the column at index 3 is hidden below.
    explicit TChooseFixture(const QStringList &captions = kCaptions)
    {
        // This redirects Registry for the whole process, so a second fixture takes the settings
        // away from the first.
        Registry::SetFile(dir.filePath("registry.ini"));
        Prompt::ClearShown();
        grid.SetRowCount(2);
        for (const QString &caption : captions) {
            TColumn *column = grid.Columns().Add();
            column->Title()->SetCaption(caption);
            grid.SetColWidths(column->Index(), 80);
            grid.SetCells(column->Index(), 1, caption + "1");
        }
        // One hidden column gives every list an unchecked entry to start from.
        grid.Columns()[3]->SetVisible(false);
    }

    // The fixture keeps ownership, so the reference is good until the next Open() or the fixture's
    // end.
    TfrmChoose &Open()
    {
        dialog = TfrmChoose::CreateForGrid(columns, orderKey, visibilityKey);
        dialog->show();
        return *dialog;
    }

    // "caption order" with a "-" in front of an unchecked entry.
    QStringList Entries() const
    {
        QStringList out;
        for (int i = 0; i < dialog->Lv->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = dialog->Lv->topLevelItem(i);
            out << QStringLiteral("%1%2 %3").arg(item->checkState(0) == Qt::Checked ? "" : "-",
                                                 item->text(0), item->text(1));
        }
        return out;
    }

    void Select(int entry) { dialog->Lv->setCurrentItem(dialog->Lv->topLevelItem(entry)); }
    void Check(int entry, bool on)
    {
        dialog->Lv->topLevelItem(entry)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }

    // Captions in grid order, "-" in front of hidden columns; the row-1 cell
    // must have moved along with its column.
    static QStringList Layout(const TTitleStringGrid &g)
    {
        QStringList out;
        for (int c = 0; c < g.Columns().Count(); ++c) {
            const TColumn *column = g.Columns()[c];
            const QString caption = column->Title()->Caption();
            out << (column->Visible() ? "" : "-") + caption;
            // A cell that stayed behind adds an extra "cell ..." item, so the comparison with the
            // expected captions fails and shows which cell it was.
            if (g.Cells(c, 1) != caption + "1")
                out << "cell " + g.Cells(c, 1);
        }
        return out;
    }
};

} // namespace

class tst_Choose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, even one that a failed check left early, so the flag cannot leak into
    // the next.
    void cleanup() { g_bBatchAccounting = false; }

    void listsTheGridColumns_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QStringList>("entries");
        // Without batch accounting the batch column is not offered, and the
        // numbers skip its place.
        QTest::newRow("batch accounting off")
            << false << QStringList{"货物名称 1", "数量 3", "-金额 4"};
        QTest::newRow("batch accounting on")
            << true << QStringList{"货物名称 1", "批次 2", "数量 3", "-金额 4"};
    }

    void listsTheGridColumns()
    {
        QFETCH(bool, batch);
        QFETCH(QStringList, entries);
        // Set before the dialog is created, so that its list is built under this value.
        g_bBatchAccounting = batch;
        TChooseFixture f;
        TfrmChoose &d = f.Open();
        QCOMPARE(d.windowTitle(), QString("选择"));
        QCOMPARE(d.Lv->headerItem()->text(0), QString("列名称"));
        QCOMPARE(d.Lv->headerItem()->text(1), QString("顺序"));
        QCOMPARE(f.Entries(), entries);
    }

    void applyMovesAndHidesColumns()
    {
        TChooseFixture f;
        TfrmChoose &d = f.Open();
        // The list starts as 货物名称 1, 数量 3, -金额 4. Moving the last entry up also renumbers the
        // entries without a gap, giving 1, 2, 3.
        f.Select(2);
        d.btnUp->click();
        QCOMPARE(f.Entries(), (QStringList{"货物名称 1", "-金额 2", "数量 3"}));
        // The moved entry stays current, so repeated presses carry the same column further.
        QCOMPARE(d.Lv->currentItem()->text(0), QString("金额"));
        f.Check(1, true);
        f.Check(2, false);
        d.BtnApply->click();

        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The unlisted batch column ends up after the listed ones.
        QCOMPARE(TChooseFixture::Layout(f.grid),
                 (QStringList{"货物名称", "金额", "-数量", "批次"}));
        // Column 1 is now 金额, which was hidden until the apply; it comes back with its width of
        // 80.
        QCOMPARE(f.grid.ColWidths(1), 80);
        // Applying changes the grid only; the order key gets no value.
        QVERIFY(Registry::ValueNames(f.orderKey).isEmpty());
    }

    void movesPastTheEndsChangeNothing()
    {
        TChooseFixture f;
        TfrmChoose &d = f.Open();
        const QStringList before = f.Entries();
        f.Select(0);
        d.btnUp->click();
        f.Select(2);
        d.btnDown->click();
        // clearSelection() leaves the current item as it is, so this press comes with nothing
        // selected but the last entry still current.
        d.Lv->clearSelection();
        d.btnDown->click();
        QCOMPARE(f.Entries(), before);
    }

    void saveWritesALayoutThatLoadsBack()
    {
        g_bBatchAccounting = true;
        TChooseFixture f;
        TfrmChoose &d = f.Open();
        // Two steps down turn 货物名称, 批次, 数量, -金额 into 批次, 数量, 货物名称, -金额. Entry 1 is then 数量, which
        // gets unchecked.
        f.Select(0);
        d.btnDown->click();
        d.btnDown->click();
        f.Check(1, false);
        d.BtnSave->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const QStringList layout{"批次", "-数量", "货物名称", "-金额"};
        QCOMPARE(TChooseFixture::Layout(f.grid), layout);
        // Stored positions count from 0, while the dialog's list counts from 1: third place is
        // saved as 2.
        QCOMPARE(Registry::ReadString(f.orderKey, "货物名称"), QString("2"));
        QCOMPARE(Registry::ReadString(f.orderKey, "金额"), QString("3"));
        QCOMPARE(Registry::ReadString(f.visibilityKey, "批次"), QString("1"));
        QCOMPARE(Registry::ReadString(f.visibilityKey, "数量"), QString("0"));

        // A grid built in the original order takes the saved layout.
        TChooseFixture fresh;
        // The constructor of fresh has just switched Registry to its own empty file, so the saved
        // one must be selected again before loading.
        Registry::SetFile(f.dir.filePath("registry.ini"));
        LoadGridLayout(fresh.columns, QString(), f.orderKey, f.visibilityKey);
        QCOMPARE(TChooseFixture::Layout(fresh.grid), layout);
        QVERIFY(Prompt::Shown().isEmpty());
    }

    void cancelLeavesGridAndSettingsAlone()
    {
        TChooseFixture f;
        const QStringList before = TChooseFixture::Layout(f.grid);
        TfrmChoose &d = f.Open();
        // Both a move and an uncheck are pending when the dialog closes, so either one leaking
        // through would show.
        f.Select(1);
        d.btnUp->click();
        f.Check(0, false);
        d.BtnClose->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(TChooseFixture::Layout(f.grid), before);
        QVERIFY(Registry::ValueNames(f.orderKey).isEmpty());
        QVERIFY(Registry::ValueNames(f.visibilityKey).isEmpty());
    }

    void failedSaveIsReportedAndKeepsTheAppliedLayout()
    {
        TChooseFixture f;
        // A settings file below a plain file can never be written.
        QFile blocker(f.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Must follow the fixture, whose constructor selects a writable file.
        Registry::SetFile(f.dir.filePath("blocker/registry.ini"));
        TfrmChoose &d = f.Open();
        f.Select(2);
        d.btnUp->click();
        d.BtnSave->click();
        // The fixture cleared the prompt log, so exactly one message means this save reported
        // once.
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().text, QString("保存显示顺序出错！"));
        QCOMPARE(Prompt::Shown().first().title, QString("错误"));
        // The failure does not keep the dialog open: the moved column is already in the grid, with
        // the unlisted batch column last.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(TChooseFixture::Layout(f.grid),
                 (QStringList{"货物名称", "-金额", "数量", "批次"}));
    }
};

PELLAM_TEST(tst_Choose)
#include "tst_Choose.moc"
