/*
 * Runs the operator window, in which a list of operators and a tree of rights are kept in step
 * through m_shown, the operator whose marks the tree holds. Selecting a line writes the marks of
 * the previous operator before it loads those of the new one; closing the window writes the last
 * set. A mark the user changes goes into m_tree, which works out what else changes, and the items
 * are then redrawn from it. Adding, modifying and deleting go through a database call first and
 * reload the list only when it succeeded.
 */
#include "frm_OpPower.h"

#include "dmd_DataModule.h"
#include "frm_EditOp.h"
#include "frm_MDIMain.h"
#include "fun_OpPower.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SeedData.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kRightsLoadFailed = QStringLiteral("操作员权限初始化失败!");
const QString kRightsSaveFailed = QStringLiteral("操作员权限保存失败!");

// GuardSlot, with the window's own text for a database failure.
bool GuardedWith(const QString &failure, const std::function<void()> &body)
{
    // The exception is replaced inside the GuardSlot body, so GuardSlot meets the window's own
    // text instead of the database's. Other exception types pass through unchanged. The result is
    // GuardSlot's own, which LoadOperatorList reads as "the body went through".
    return GuardSlot([&] {
        try {
            body();
        } catch (const EDatabaseError &) {
            throw EDatabaseError(failure);
        }
    });
}

// A click on the text of the item that is already selected toggles its
// check mark; a click on the check mark itself toggles it once, as usual.
class TPowerTreeView : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The item and its mark are noted before the base handler runs, because that handler makes
        // the clicked item the current one. Read afterwards, the first click on a line would
        // already look like a click on the selected line and toggle it.
        QTreeWidgetItem *item = itemAt(event->position().toPoint());
        m_pressed = item && item == currentItem() ? item : nullptr;
        m_stateAtPress = item ? item->checkState(0) : Qt::Unchecked;
        QTreeWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTreeWidgetItem *pressed = m_pressed;
        m_pressed = nullptr;
        // The base handler goes first because it toggles the mark when the click hit the box
        // itself. The state then differs from m_stateAtPress and the toggle below is skipped;
        // without that comparison a box click would go from checked to unchecked and straight
        // back.
        QTreeWidget::mouseReleaseEvent(event);
        if (pressed && pressed == itemAt(event->position().toPoint()) &&
            pressed->checkState(0) == m_stateAtPress &&
            (pressed->flags() & Qt::ItemIsUserCheckable))
            pressed->setCheckState(0, m_stateAtPress == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

private:
    QTreeWidgetItem *m_pressed = nullptr;
    Qt::CheckState m_stateAtPress = Qt::Unchecked;
};

QAction *AddToolButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint,
                       const QKeySequence &key, QWidget *window)
{
    QAction *a = bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The shortcut works only while the focus is in the window or one of its children. The
        // action must therefore belong to the window as well; with the tool bar as its only
        // widget, Ctrl+A would do nothing while the list or the tree has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window->addAction(a);
    }
    if (QWidget *button = bar->widgetForAction(a))
        button->setObjectName(QLatin1String(name));
    return a;
}
} // namespace

TFrmOpPower::TFrmOpPower(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrmOpPower"));
    setWindowTitle(QStringLiteral("操作员管理"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnAdd =
        AddToolButton(bar, "btnAdd", QStringLiteral("新增"), QStringLiteral("增加操作员 Ctrl+A"),
                      QKeySequence(Qt::CTRL | Qt::Key_A), this);
    btnModify =
        AddToolButton(bar, "btnModify", QStringLiteral("修改"), QStringLiteral("修改操作员 Ctrl+M"),
                      QKeySequence(Qt::CTRL | Qt::Key_M), this);
    btnDelete =
        AddToolButton(bar, "btnDelete", QStringLiteral("删除"), QStringLiteral("删除操作员 Ctrl+D"),
                      QKeySequence(Qt::CTRL | Qt::Key_D), this);
    btnClear = AddToolButton(bar, "btnClear", QStringLiteral("清口令"),
                             QStringLiteral("将操作员口令清空 Ctrl+C"),
                             QKeySequence(Qt::CTRL | Qt::Key_C), this);
    bar->addSeparator();
    btnExit =
        AddToolButton(bar, "btnExit", QStringLiteral("退出"), QString(), QKeySequence(), this);

    OpListView = new QTreeWidget(this);
    OpListView->setObjectName(QStringLiteral("OpListView"));
    OpListView->setHeaderLabels(
        {QStringLiteral("操作员编码"), QStringLiteral("操作员名称"), QStringLiteral("所属仓库")});
    OpListView->setRootIsDecorated(false);
    OpListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OpListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    OpListView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Grid lines between the cells; a selected line keeps the selection colours.
    OpListView->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: palette(highlight); color: "
        "palette(highlighted-text); }"));
    OpListView->header()->setStretchLastSection(true);
    OpListView->installEventFilter(this);

    PowerTreeView = new TPowerTreeView(this);
    PowerTreeView->setObjectName(QStringLiteral("PowerTreeView"));
    PowerTreeView->setHeaderHidden(true);
    PowerTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("权限选择"), right));
    rightLayout->addWidget(PowerTreeView);
    auto *split = new QSplitter(this);
    split->addWidget(OpListView);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split);

    connect(btnAdd, &QAction::triggered, this, &TFrmOpPower::btnAddClick);
    connect(btnModify, &QAction::triggered, this, &TFrmOpPower::btnModifyClick);
    connect(btnDelete, &QAction::triggered, this, &TFrmOpPower::btnDeleteClick);
    connect(btnClear, &QAction::triggered, this, &TFrmOpPower::btnClearClick);
    connect(btnExit, &QAction::triggered, this, &TFrmOpPower::CloseWindow);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFrmOpPower::CloseWindow);
    connect(OpListView, &QTreeWidget::itemSelectionChanged, this,
            &TFrmOpPower::OpListViewSelectItem);
    connect(OpListView, &QTreeWidget::itemDoubleClicked, this, &TFrmOpPower::btnModifyClick);
    // itemChanged also fires for changes made by code, not just for clicks. Code that writes to
    // the items must therefore block the tree's signals, as BuildRightsTree does, or set
    // m_syncing, as ShowTreeChecks does.
    connect(PowerTreeView, &QTreeWidget::itemChanged, this, &TFrmOpPower::PowerTreeViewChanged);

    // The catalogue is rebuilt from the program first, so the tree's names
    // all have their rights and operator "000" holds every one of them.
    GuardSlot([] {
        // Commit is reached only when the rebuild has run to its end. The result of GuardSlot is
        // not used, so the window is still built after a failure here.
        TTransaction t;
        RebuildRightsList();
        t.Commit();
    });
    LoadOperatorList();
    BuildRightsTree();
    PowerTreeView->expandAll();
    PowerTreeView->scrollToTop();
    // Marks mean something only once an operator is shown.
    PowerTreeView->setEnabled(false);
}

void TFrmOpPower::LoadOperatorList()
{
    QList<TOperatorRow> rows;
    // The rows are read into a local list first, so a failed read returns with the old lines still
    // on screen. The :: picks the free function; without it the name would mean this method.
    if (!GuardedWith(QStringLiteral("操作员列表初始化失败!"), [&] { rows = ::LoadOperatorList(); }))
        return;
    // Clearing the list would otherwise report a selection change. After a reload no line is
    // selected, yet m_shown keeps its operator, so the marks in the tree are still saved under the
    // right code later.
    const QSignalBlocker block(OpListView);
    OpListView->clear();
    for (const TOperatorRow &r : rows) {
        auto *item = new QTreeWidgetItem(OpListView, {r.code, r.name, r.store});
        item->setData(0, Qt::UserRole, r.code);
    }
}

void TFrmOpPower::BuildRightsTree()
{
    TFrmOrvaneTessik *main = FrmOrvaneTessik();
    // The test is false only for an action that exists and is hidden. A name without an action, or
    // a missing main window, counts as visible.
    m_tree = TRightsTree::FromMainMenu([main](const QString &action) {
        QAction *a = main ? main->Action(action) : nullptr;
        return !a || a->isVisible();
    });
    const QSignalBlocker block(PowerTreeView);
    PowerTreeView->clear();
    m_items.clear();
    for (int i = 0; i < m_tree.Size(); ++i) {
        const TRightsNode &node = m_tree.Node(i);
        // A parent has to come before its children in m_tree, since its item is looked up in
        // m_items by index: a node 5 with parent 2 needs m_items[2] to exist already. A negative
        // parent makes a top-level item.
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(PowerTreeView)
                                                : new QTreeWidgetItem(m_items.at(node.parent));
        item->setText(0, node.caption);
        // The node index stored here leads from an item back to m_tree, and m_items leads the
        // other way. Both rely on items being appended in node order, one for each node.
        item->setData(0, Qt::UserRole, i);
        if (node.checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Giving the item a state is what makes its check box appear.
            item->setCheckState(0, Qt::Unchecked);
        }
        m_items.append(item);
    }
}

void TFrmOpPower::ShowTreeChecks()
{
    // While the flag is set, PowerTreeViewChanged ignores the signals these writes cause.
    // Otherwise each mark set here would be taken for a click, fed back into m_tree and start
    // another redraw.
    m_syncing = true;
    for (int i = 0; i < m_tree.Size(); ++i)
        if (m_tree.Node(i).checkable)
            m_items[i]->setCheckState(0, m_tree.Node(i).checked ? Qt::Checked : Qt::Unchecked);
    m_syncing = false;
}

void TFrmOpPower::LoadOperatorRights(const QString &code)
{
    QStringList names;
    GuardedWith(kRightsLoadFailed, [&] { names = ::LoadOperatorRights(code); });
    m_tree.ApplyRightNames(names);
    ShowTreeChecks();
}

void TFrmOpPower::SaveOperatorRights(const QString &code)
{
    // The marks come from m_tree, not from the items, and callers pass m_shown rather than the
    // selected code: when this runs on a selection change, the selection has already moved on.
    GuardedWith(kRightsSaveFailed, [&] { ::SaveOperatorRights(code, m_tree.CheckedCaptions()); });
}

QString TFrmOpPower::SelectedCode() const
{
    // The list allows a single selected line, so the first entry is the only one. An empty string
    // stands for no selection, and callers test for it.
    const QList<QTreeWidgetItem *> selected = OpListView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, Qt::UserRole).toString();
}

void TFrmOpPower::OpListViewSelectItem()
{
    const QString code = SelectedCode();
    if (code.isEmpty())
        return;
    // The save has to come before m_shown changes and before the load overwrites m_tree. Going
    // from "001" to "002" writes the marks under "001" and only then reads those of "002". Nothing
    // is written on the first selection, when m_shown is empty, or for a reserved operator.
    if (!m_shown.isEmpty() && !IsReservedOperator(m_shown))
        SaveOperatorRights(m_shown);
    m_shown = code;
    LoadOperatorRights(code);
    const bool reserved = IsReservedOperator(code);
    // Selecting a reserved operator arms the notice again, so it appears at most once for each
    // selection. The tree stays enabled for that operator too, which is how a click can reach the
    // notice.
    m_noticeArmed = reserved;
    PowerTreeView->setEnabled(true);
    for (QAction *a : {btnModify, btnDelete, btnClear})
        a->setEnabled(!reserved);
}

void TFrmOpPower::PowerTreeViewChanged(QTreeWidgetItem *item)
{
    if (m_syncing)
        return;
    const int node = item->data(0, Qt::UserRole).toInt();
    if (IsReservedOperator(m_shown)) {
        // The rights of "000" are the system's own: put the mark back.
        ShowTreeChecks();
        if (m_noticeArmed) {
            // Disarmed before the message opens; further clicks on the same operator just put the
            // mark back.
            m_noticeArmed = false;
            Prompt::Message(QStringLiteral("管理员的权限是系统保留的,不能修改!"),
                            QStringLiteral("信息"), Prompt::Icon::Information);
        }
        return;
    }
    // A partly checked mark counts as checked; the children follow.
    m_tree.SetChecked(node, item->checkState(0) != Qt::Unchecked);
    // The whole tree is redrawn because one change can alter the marks of other nodes. Nothing
    // reaches the database here; the save waits for the next selection or the close.
    ShowTreeChecks();
}

void TFrmOpPower::btnAddClick()
{
    TEditOpForm edit(this);
    if (ExecDialog(&edit) != QDialog::Accepted)
        return;
    const QString code = edit.OpNoEdit->text();
    TOperatorResult result = TOperatorResult::Done;
    if (!GuardSlot(
            [&] { result = AddOperator(code, edit.OpNameEdit->text(), edit.Oplsdedit->text()); }))
        return;
    // The dialog has already closed by now, so after this message the operator has to be entered
    // again from the start. The list is unchanged and needs no reload.
    if (result == TOperatorResult::Duplicate) {
        Prompt::Message(QStringLiteral("操作员编码") + code + QStringLiteral("已经存在!"),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        return;
    }
    LoadOperatorList();
}

void TFrmOpPower::btnModifyClick()
{
    const QList<QTreeWidgetItem *> selected = OpListView->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *line = selected.first();
    const QString code = line->data(0, Qt::UserRole).toString();
    // Needed although the button is disabled for a reserved operator: a double click on the line
    // calls this method directly.
    if (IsReservedOperator(code))
        return;
    TEditOpForm edit(this);
    edit.OpNoEdit->setText(code);
    // The code identifies the record to modify, so it is shown but cannot be edited; the call
    // below uses the code taken from the line.
    edit.OpNoEdit->setReadOnly(true);
    edit.OpNameEdit->setText(line->text(1).trimmed());
    edit.Oplsdedit->setText(line->text(2).trimmed());
    if (ExecDialog(&edit) != QDialog::Accepted)
        return;
    if (GuardSlot([&] { ModifyOperator(code, edit.OpNameEdit->text(), edit.Oplsdedit->text()); }))
        LoadOperatorList();
}

void TFrmOpPower::btnDeleteClick()
{
    const QString code = SelectedCode();
    if (code.isEmpty() || IsReservedOperator(code))
        return;
    bool allowed = false;
    // Asked before the question, so the user is not made to confirm a deletion that would be
    // refused.
    if (!GuardSlot([&] { allowed = CanDeleteOperator(code); }))
        return;
    const QString inUse = QStringLiteral("无法删除已发生业务的操作员!");
    if (!allowed) {
        Prompt::Message(inUse, QStringLiteral("信息"), Prompt::Icon::Information);
        return;
    }
    if (Prompt::Ask(QStringLiteral("删除") + code + QStringLiteral("操作员吗?"),
                    QStringLiteral("询问"), Prompt::Buttons::YesNo,
                    Prompt::Answer::No) != Prompt::Answer::Yes)
        return;
    TOperatorResult result = TOperatorResult::Done;
    if (!GuardSlot([&] { result = DeleteOperator(code); }))
        return;
    // DeleteOperator can still answer InUse although the check above passed, for instance when the
    // operator was used while the question stood open. The same message covers both cases.
    if (result == TOperatorResult::InUse) {
        Prompt::Message(inUse, QStringLiteral("信息"), Prompt::Icon::Information);
        return;
    }
    // Forgetting the deleted operator keeps the next selection or the close from saving rights
    // under its code. The comparison ignores case, so "a01" and "A01" count as the same operator.
    if (m_shown.compare(code, Qt::CaseInsensitive) == 0)
        m_shown.clear();
    LoadOperatorList();
}

void TFrmOpPower::btnClearClick()
{
    const QString code = SelectedCode();
    if (code.isEmpty() || IsReservedOperator(code))
        return;
    if (Prompt::Ask(QStringLiteral("将") + code + QStringLiteral("操作员密码设为默认密码") + code +
                        QStringLiteral("吗?"),
                    QStringLiteral("询问"), Prompt::Buttons::YesNo,
                    Prompt::Answer::No) != Prompt::Answer::Yes)
        return;
    // No reload follows, because the list shows only the code, the name and the store.
    GuardSlot([&] { ClearOperatorPassword(code); });
}

void TFrmOpPower::closeEvent(QCloseEvent *event)
{
    // The last operator shown has no later selection to trigger its save, so it happens here,
    // under the same condition as in OpListViewSelectItem.
    if (!m_shown.isEmpty() && !IsReservedOperator(m_shown))
        SaveOperatorRights(m_shown);
    QWidget::closeEvent(event);
}

void TFrmOpPower::CloseWindow()
{
    // In the MDI client the frame closes, and with it this window; closing
    // only this window would leave an empty frame over the client.
    CloseWholeWindow(this);
}

void TFrmOpPower::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Queued, so that the frame is changed after the current show event is finished and not in the
    // middle of it.
    QMetaObject::invokeMethod(this, &TFrmOpPower::PlaceInClient, Qt::QueuedConnection);
}

void TFrmOpPower::PlaceInClient()
{
    // A child without border that fills the MDI client.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // Changing the window flags hides a widget, hence the show() after it. That can bring another
    // show event and another queued call; the flag test is then false and only the geometry is set
    // again.
    if (!(sub->windowFlags() & Qt::FramelessWindowHint)) {
        sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
        sub->show();
    }
    sub->setGeometry(QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size()));
}

bool TFrmOpPower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == OpListView && event->type() == QEvent::Resize) {
        // The first two columns get a third each and the stretched last one takes the rest: a
        // viewport of 500 gives 166, 166 and 168.
        const int third = OpListView->viewport()->width() / 3;
        OpListView->setColumnWidth(0, third);
        OpListView->setColumnWidth(1, third);
    }
    return QWidget::eventFilter(watched, event);
}
