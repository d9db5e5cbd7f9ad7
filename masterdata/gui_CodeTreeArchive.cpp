/*
 * Shows the records of an archive as a tree by code and keeps tree, input panel and table in step.
 * Commands of the tool bar and menu go through RunCommand, which runs them under Guard. Nodes are
 * read level by level: a group first gets an empty placeholder child, which LoadChildren replaces
 * by the real rows. Build must run before the window is shown, since FirstShow already uses the
 * tree. Walk follows a code downwards and leaves in m_found the levels it met, which Save relies
 * on. m_loading mutes the selection and expansion handlers while the code itself changes the tree.
 */
#include "gui_CodeTreeArchive.h"

#include "cls_DataSet.h"
#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "dmd_DataModule.h"
#include "gui_ArchivesShareFunction.h"
#include "gui_WaitCursor.h"
#include "gui_WholeTextEdit.h"
#include "var_GlobeUnit.h"
#include "gui_Launcher.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTreeTitle = QStringLiteral("提示");

QHash<QString, TArchiveImport> &Imports()
{
    // Made at the first call, so an import can be registered even while other static objects are
    // still being set up.
    static QHash<QString, TArchiveImport> imports;
    return imports;
}

void Info(const QString &text)
{
    Prompt::Message(text, kTreeTitle, Prompt::Icon::Information);
}

// Tree images: root, group and leaf, each plain and selected.
// Made once: a style builds a new icon at each request.
const QIcon &NodeIcon(int kind)
{
    static const QIcon root = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    static const QIcon group = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    static const QIcon leaf = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    switch (kind) {
    case TCodeTreeArchive::nkRoot: return root;
    case TCodeTreeArchive::nkGroup: return group;
    default: return leaf;
    }
}

// A tree node draws the image of its kind: the image is not stored per node,
// which keeps a level of thousands of nodes quick to build.
class TTreeNode : public QTreeWidgetItem
{
public:
    TTreeNode(const QString &text, int kind) : QTreeWidgetItem(QStringList{text}, UserType), m_kind(kind) {}
    QVariant data(int column, int role) const override
    {
        // The kind is answered from the member, so callers read it through data() as they would
        // from a plain item.
        if (column == 0 && role == TCodeTreeArchive::kNodeKind)
            return m_kind;
        // A placeholder has no image; it stands in the tree only until its group is read.
        if (column == 0 && role == Qt::DecorationRole && m_kind != TCodeTreeArchive::nkPlaceholder)
            return NodeIcon(m_kind);
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && role == TCodeTreeArchive::kNodeKind) {
            m_kind = value.toInt();
            // The base setData is bypassed here, so the tree must be told of the change; without
            // it a node turned from leaf to group would keep its old image on screen.
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    int m_kind;
};

} // namespace

void SetArchiveImport(const QString &windowClass, TArchiveImport import)
{
    // A second import for the same window class replaces the first.
    Imports().insert(windowClass, std::move(import));
}

TArchiveImport ArchiveImport(const QString &windowClass)
{
    // An unknown window class yields an empty import, which Import tests before it calls it.
    return Imports().value(windowClass);
}

// Sets only names and the period; the widgets come with Build or BuildEditing.
TCodeTreeArchive::TCodeTreeArchive(const TCodeTreeTexts &texts, bool editing, QWidget *parent)
    : QWidget(parent), m_texts(texts), m_editing(editing)
{
    setObjectName(texts.windowClass);
    setWindowTitle(texts.caption);
    g_sArchivePeriod = g_sCurPeriod;
}

void TCodeTreeArchive::Build(QWidget *panel, const QList<TTreeCommand> &commands,
                             const QList<QPair<QString, int>> &menu)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const TTreeCommand &c : commands) {
        QAction *a = m_toolBar->addAction(c.caption);
        a->setObjectName(c.tag == tgImport ? QStringLiteral("btn_dr")
                                           : QStringLiteral("tb%1").arg(c.tag));
        a->setToolTip(c.hint);
        a->setData(c.tag);
        if (!c.key.isEmpty()) {
            a->setShortcut(c.key);
            // The window sees its keys first, whichever control has the focus.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // The window itself must own the action as well: with this shortcut context a key
            // works only while the focus is in a widget that holds the action or in one of its
            // children, and the input fields are not children of the tool bar.
            addAction(a);
        }
        // Copied for the lambda, which outlives the loop and its reference c.
        const int tag = c.tag;
        connect(a, &QAction::triggered, this, [this, tag] { RunCommand(tag); });
    }

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("trvTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(19);
    // The root is the only top-level item, at index 0, where Root() looks for it. It has no
    // placeholder, so the loading code treats a root without children as not yet read.
    m_tree->addTopLevelItem(NewNode(m_texts.rootText, nkRoot));
    if (!menu.isEmpty()) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("pmnuTree"));
        for (const auto &item : menu) {
            QAction *a = m_menu->addAction(item.first);
            const int tag = item.second;
            connect(a, &QAction::triggered, this, [this, tag] { RunCommand(tag); });
        }
        m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            // A right click first selects the node under the pointer, so that the menu command
            // acts on that node; over empty space the selection stays.
            if (QTreeWidgetItem *node = m_tree->itemAt(p))
                m_tree->setCurrentItem(node);
            m_menu->popup(m_tree->viewport()->mapToGlobal(p));
        });
    }
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TCodeTreeArchive::NodeExpanded);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(splitter);
}

void TCodeTreeArchive::BuildEditing(QWidget *panel, const QList<QWidget *> &fields,
                                    const QList<QPair<QString, int>> &menu, bool withQuery)
{
    auto key = [](const char *k) { return QKeySequence(QLatin1String(k)); };
    QList<TTreeCommand> commands{
        {QStringLiteral("展开"), tgExpand, QStringLiteral("Ctrl+O"), key("Ctrl+O")},
        {QStringLiteral("收缩"), tgCollapse, QStringLiteral("Ctrl+E"), key("Ctrl+E")},
        {QStringLiteral("向上"), tgUp, QString(), QKeySequence(Qt::Key_PageUp)},
        {QStringLiteral("向下"), tgDown, QString(), QKeySequence(Qt::Key_PageDown)},
        {QStringLiteral("增加"), tgAdd, QStringLiteral("Ctrl+I"), key("Ctrl+I")},
        {QStringLiteral("删除"), tgDelete, QStringLiteral("Ctrl+D"), key("Ctrl+D")},
        {QStringLiteral("保存"), tgSave, QStringLiteral("Ctrl+S"), key("Ctrl+S")},
        {QStringLiteral("刷新"), tgRefresh, QStringLiteral("Ctrl+R"), key("Ctrl+R")},
        {QStringLiteral("预览"), tgPreview, QStringLiteral("Ctrl+W"), key("Ctrl+W")},
        {QStringLiteral("打印"), tgPrint, QStringLiteral("Ctrl+P"), key("Ctrl+P")},
        {QStringLiteral("导入"), tgImport, QString(), QKeySequence()},
        {QStringLiteral("退出"), tgExit, QStringLiteral("ESC"), QKeySequence(Qt::Key_Escape)}};
    // Position 6 is that of the save command (expand 0, collapse 1, up 2, down 3, add 4, delete
    // 5), so the query lands between delete and save.
    if (withQuery)
        commands.insert(6, {QStringLiteral("查询"), tgQuery, QStringLiteral("Ctrl+Q"),
                            key("Ctrl+Q")});
    Build(panel, commands, menu);
    WireFields(fields);
}

QTreeWidgetItem *TCodeTreeArchive::Root() const
{
    return m_tree->topLevelItem(0);
}

void TCodeTreeArchive::Guard(const std::function<void()> &body)
{
    GuardSlot(body);
}

QString TCodeTreeArchive::NodeCode(const QTreeWidgetItem *node)
{
    // A node carries its code only in its text, as code, space, name: "0102 Paper" gives "0102".
    // Code that changes a node's text must keep this form, or the searches by code miss the node.
    return node ? GetDelimitedField(node->text(0), u' ', 1) : QString();
}

void TCodeTreeArchive::SetKind(QTreeWidgetItem *node, TNodeKind kind)
{
    node->setData(0, kNodeKind, int(kind));
}

QTreeWidgetItem *TCodeTreeArchive::NewNode(const QString &text, TNodeKind kind)
{
    return new TTreeNode(text, kind);
}

void TCodeTreeArchive::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the work starts, so a first show that fails is not repeated each time the window
    // is shown again.
    m_shown = true;
    Guard([this] { FirstShow(); });
}

void TCodeTreeArchive::FirstShow()
{
    // An MDI child starts at the top left of the client, as large as it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // The size kept in the globals is used if both sides are positive, otherwise that of the
        // MDI area's viewport.
        QSize size(g_iMdiWidth, g_iMdiHeight);
        if (sub->mdiArea() && (size.width() <= 0 || size.height() <= 0))
            size = sub->mdiArea()->viewport()->size();
        sub->setGeometry(0, 0, size.width(), size.height());
    }
    CreatePOSDM();
    g_sArchivePeriod = g_sCurPeriod;
    m_print = std::make_unique<TLaydex>();
    CodeEdit()->setFocus();
    ReadLayout();
    // Without a level layout no code can be assigned to a level, so the tree stays at its bare
    // root.
    if (m_levels.IsEmpty()) {
        Info(m_texts.layoutMissing);
        return;
    }
    m_tree->setCurrentItem(Root());
    // Selecting the root reads level 1 only where SelectionLoadsChildren allows it. This call
    // reads it in any case, and reads nothing again if children are already there.
    NodeExpanded(Root());
}

void TCodeTreeArchive::ReadLayout()
{
    m_levels = TCodeLevels::Read(m_texts.layoutParam);
    // One flag more than there are levels, so level 1 is index 1 and index 0 stays unused: three
    // levels give four flags. Each reading of the layout also clears the flags.
    m_found.assign(size_t(m_levels.Count() + 1), false);
}

void TCodeTreeArchive::closeEvent(QCloseEvent *event)
{
    // Print makes a new object when it finds none, so the window can still print after this.
    m_print.reset();
    QWidget::closeEvent(event);
}

void TCodeTreeArchive::RunCommand(int tag)
{
    Guard([this, tag] {
        switch (tag) {
        case tgExpand: Expand(); break;
        case tgCollapse: m_tree->collapseAll(); break;
        case tgUp: Up(); break;
        case tgDown: Down(); break;
        case tgAdd: AddChild(); break;
        case tgDelete: Delete(); break;
        case tgSave: SaveAndFollowUp(); break;
        case tgRefresh: RefreshTree(); break;
        case tgPreview: Print(0); break;
        case tgPrint: Print(1); break;
        case tgExit: CloseWindow(); break;
        case tgQuery: Query(); break;
        case tgImport: Import(); break;
        case tgAddSibling: AddSibling(false); break;
        case tgAddCopy: AddSibling(true); break;
        default: break;
        }
    });
}

void TCodeTreeArchive::CloseWindow()
{
    CloseWholeWindow(this);
}

void TCodeTreeArchive::SelectionChanged()
{
    if (m_loading)
        return;
    Guard([this] {
        QTreeWidgetItem *node = m_tree->currentItem();
        if (SelectionLoadsChildren() && node) {
            // The root has no placeholder for LoadChildren to recognise, so its first level is
            // requested directly.
            if (node == Root() && node->childCount() == 0 && !m_levels.IsEmpty())
                LoadLevel(1, node);
            else
                LoadChildren(node);
        }
        ShowNode(node);
    });
}

void TCodeTreeArchive::ShowNode(QTreeWidgetItem *node)
{
    // Cleared before the lookup, so a node whose record cannot be loaded leaves an empty panel and
    // not the values of the node before.
    ClearPanel();
    const QString code = NodeCode(node);
    if (code.isEmpty())
        return;
    std::unique_ptr<TCodeTreeDocuments> record = NewRecord();
    record->SetCode(code);
    if (record->Load() == 1)
        ShowRecord(*record);
}

// Reads the children of a node if needed, selects it and shows its record. Besides answering the
// tree's signal it is called directly by FirstShow, Expand and RefreshTree.
void TCodeTreeArchive::NodeExpanded(QTreeWidgetItem *node)
{
    if (m_loading || !node)
        return;
    Guard([this, node] {
        ClearPanel();
        {
            // Keeps SelectionChanged from running for this selection; the loading and ShowNode
            // below do its work once.
            const QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(node);
        }
        if (node == Root() && node->childCount() == 0 && !m_levels.IsEmpty())
            LoadLevel(1, node);
        else
            LoadChildren(node);
        ShowNode(node);
    });
}

void TCodeTreeArchive::LoadChildren(QTreeWidgetItem *node)
{
    // A first child of any other kind means the level was read before, and no children at all
    // means a leaf; both are left alone.
    if (!node || node->childCount() == 0
        || node->child(0)->data(0, kNodeKind).toInt() != nkPlaceholder)
        return;
    const TWaitCursor wait;
    // The placeholder must go before the rows are added, or it would remain as an empty first
    // child. takeChild hands over ownership, hence the delete.
    delete node->takeChild(0);
    // The children lie one level below the node: for a code of level 2, level 3 is read.
    LoadLevel(m_levels.LevelOf(NodeCode(node)) + 1, node);
}

// Reads the rows of one level under the parent and adds them as nodes. A level outside the layout
// counts as complete with nothing to read. False means that a code of the wrong length stopped the
// reading.
bool TCodeTreeArchive::LoadLevel(int level, QTreeWidgetItem *parent)
{
    if (level < 1 || level > m_levels.Count())
        return true;
    std::unique_ptr<TCodeTreeDocuments> record = NewRecord();
    const std::vector<TTreeRow> rows = record->ReadLevel(level, NodeCode(parent), m_levels.Length(level));
    const int length = m_levels.Length(level);
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(qsizetype(rows.size()));
    bool complete = true;
    for (const TTreeRow &r : rows) {
        // Length is that of the whole code down to this level. If it is 4 for level 2, a row
        // "01021" ends the loop; the nodes gathered before it are still added, but the root is not
        // opened.
        if (r.code.size() != length) {
            complete = false;
            Info(m_texts.loadMisfitLabel + r.code + QStringLiteral("不符合编码级别定义，请检查！"));
            break;
        }
        QTreeWidgetItem *node = NewNode(r.code + u' ' + r.name, r.group ? nkGroup : nkLeaf);
        // Gives the group its expand mark without reading its children, and tells LoadChildren
        // that they are still to be read.
        if (r.group)
            node->addChild(NewNode(QString(), nkPlaceholder));
        nodes.append(node);
    }
    // One insertion for the level: the tree lays itself out once.
    m_loading = true;
    m_tree->setUpdatesEnabled(false);
    parent->addChildren(nodes);
    // Opening the root emits itemExpanded, which NodeExpanded ignores while m_loading is set.
    if (complete && parent == Root())
        parent->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
    // The flag is cleared and not restored to an earlier value, so a caller must load first and
    // set m_loading afterwards, as Walk and Expand do.
    m_loading = false;
    return complete;
}

QTreeWidgetItem *TCodeTreeArchive::ChildByCode(QTreeWidgetItem *node, const QString &code) const
{
    // Looks only at children already in the tree. A placeholder has an empty text and so matches
    // no real code.
    for (int i = 0; i < node->childCount(); ++i)
        if (NodeCode(node->child(i)) == code)
            return node->child(i);
    return nullptr;
}

QTreeWidgetItem *TCodeTreeArchive::FindNode(const QString &code) const
{
    QTreeWidgetItem *node = Root();
    const int level = m_levels.LevelOf(code);
    // Goes down by growing prefixes: with lengths 2 and 4, "0102" is looked up as "01" and then as
    // "0102". Nothing is loaded on the way, so a node in an unread group gives null.
    for (int i = 1; node && i <= level; ++i)
        node = ChildByCode(node, code.left(m_levels.Length(i)));
    // A code that fits no level skips the loop and would otherwise return the root.
    return level > 0 ? node : nullptr;
}

// Selects the node of the code, or its nearest ancestor in the tree, and tells whether the code
// itself was met. With lengths 2, 4 and 6, the code "010203" and only "01" and "0102" present,
// flags 1 and 2 are set, "0102" stays selected and the result is false.
bool TCodeTreeArchive::Walk(const QString &code, int level)
{
    // Takes the current layout and clears the flags of an earlier walk.
    ReadLayout();
    QTreeWidgetItem *node = Root();
    m_tree->setCurrentItem(node);
    if (node->childCount() == 0 && WalkLoadsChildren())
        LoadLevel(1, node);
    for (int i = 1; i <= level && i <= m_levels.Count(); ++i) {
        QTreeWidgetItem *child = ChildByCode(node, code.left(m_levels.Length(i)));
        if (!child)
            break;
        m_found[size_t(i)] = true;
        if (WalkLoadsChildren()) {
            LoadChildren(child);
            // Only the nodes above the target are opened; the target keeps its state. m_loading
            // stops NodeExpanded from selecting the node and showing its record for each step.
            if (i < level) {
                m_loading = true;
                child->setExpanded(true);
                m_loading = false;
            }
        }
        m_tree->setCurrentItem(child);
        node = child;
    }
    // The bounds are tested because ReadLayout has just resized the flags, and the caller's level
    // may come from a layout read earlier.
    return level >= 1 && level < int(m_found.size()) && m_found[size_t(level)];
}

bool TCodeTreeArchive::LocateCode(const QString &code, int level)
{
    // Stays false if the walk does not run to its end.
    bool found = false;
    Guard([&] { found = Walk(code, level); });
    return found;
}

void TCodeTreeArchive::CodeNotFound(const QString &code)
{
    // The walk may have left the record of the nearest ancestor in the panel, so it is emptied and
    // the typed code put back.
    ClearPanel();
    CodeEdit()->setText(code);
    CodeProposed();
}

void TCodeTreeArchive::WireFields(const QList<QWidget *> &fields)
{
    for (QWidget *f : fields)
        f->installEventFilter(this);
}

bool TCodeTreeArchive::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The code field is tested first, so Up and Down stay with the edit there; only Enter is
    // taken.
    if (watched == CodeEdit()) {
        if (!enter)
            return false;
        if (m_editing)
            CodeEntered();
        else
            focusNextChild();
        return true;
    }
    if (watched == SaveField() && enter) {
        // The save of the tool bar, with its guard: a key filter lets no
        // failure of the database pass.
        if (m_editing)
            RunCommand(tgSave);
        // Enter is consumed in a window without editing as well, where it does nothing.
        return true;
    }
    if (enter || key == Qt::Key_Down) {
        focusNextChild();
        return true;
    }
    if (key == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    return false;
}

void TCodeTreeArchive::CodeEntered()
{
    Guard([this] {
        const QString code = CodeEdit()->text().trimmed();
        const int level = m_levels.LevelOf(code);
        // Level 0 means that the code fits no level of the layout.
        if (level == 0) {
            Info(m_texts.enterMisfit);
            // The code typed next replaces the refused one.
            FocusWhole(CodeEdit());
            return;
        }
        if (!Walk(code, level))
            CodeNotFound(code);
        // Moves on whether the code was found or is a new one, so the operator continues with the
        // next field.
        focusNextChild();
    });
}

void TCodeTreeArchive::Expand()
{
    if (QTreeWidgetItem *node = m_tree->currentItem()) {
        // The children are read first. The node is then opened with m_loading set, or the signal
        // would run NodeExpanded a second time.
        NodeExpanded(node);
        m_loading = true;
        node->setExpanded(true);
        m_loading = false;
    }
}

void TCodeTreeArchive::Up()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    QTreeWidgetItem *above = node ? m_tree->itemAbove(node) : nullptr;
    if (!above)
        return;
    // The node reached is closed on the way up, whereas Down opens the one it reaches.
    above->setExpanded(false);
    m_tree->setCurrentItem(above);
}

void TCodeTreeArchive::Down()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    QTreeWidgetItem *below = node ? m_tree->itemBelow(node) : nullptr;
    if (!below)
        return;
    m_tree->setCurrentItem(below);
    // For a closed group this fires NodeExpanded, which reads the children, so the next Down steps
    // into them.
    below->setExpanded(true);
}

void TCodeTreeArchive::AddChild()
{
    ClearPanel();
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    const QString code = NodeCode(node);
    // Concerns only a node without children, which would turn from leaf into group. The root and
    // existing groups are not asked.
    if (node != Root() && node->childCount() == 0 && InUseForChild(code)) {
        Info(m_texts.childInUse);
        m_tree->setCurrentItem(node);
        return;
    }
    ReadLayout();
    // The root counts as level 0, so its children get level 1.
    const int level = node == Root() ? 0 : m_levels.LevelOf(code);
    if (level >= m_levels.Count()) {
        Info(m_texts.lastLevel);
        m_tree->setCurrentItem(node);
        return;
    }
    std::unique_ptr<TCodeTreeDocuments> record = NewRecord();
    record->SetLevel(level + 1);
    // The new code belongs one level below the node, so the length of that level's own part is
    // passed, not that of the whole code. An empty result means that no code is left.
    const QString next = record->NextCode(code, m_levels.PartLength(level + 1));
    if (next.isEmpty()) {
        Info(m_texts.childExhausted);
        return;
    }
    ProposeCode(next);
    CodeProposed();
}

void TCodeTreeArchive::ProposeCode(const QString &code)
{
    ShowProposedCode(CodeEdit(), code);
    CodeEdit()->setFocus();
}

void TCodeTreeArchive::AddSibling(bool copy)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || node == Root())
        return;
    ReadLayout();
    QTreeWidgetItem *parent = node->parent();
    // Selecting the parent shows its record, so the panel is cleared after this and not before.
    m_tree->setCurrentItem(parent);
    ClearPanel();
    const QString parentCode = NodeCode(parent);
    const int level = (parent == Root() ? 0 : m_levels.LevelOf(parentCode)) + 1;
    std::unique_ptr<TCodeTreeDocuments> record = NewRecord();
    record->SetLevel(level);
    const QString next = record->NextCode(parentCode, m_levels.PartLength(level));
    if (next.isEmpty()) {
        Info(m_texts.siblingExhausted);
        return;
    }
    // Selecting the node again loads its record as the copy. This must precede ProposeCode, or the
    // old code would overwrite the proposed one.
    if (copy)
        m_tree->setCurrentItem(node); // its record fills the panel
    ProposeCode(next);
    if (!copy)
        CodeProposed();
}

void TCodeTreeArchive::Delete()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || node == Root())
        return;
    // The placeholder counts as a child, so a group never opened is refused too, without reading
    // its rows.
    if (node->childCount() > 0) {
        Info(m_texts.hasChildren);
        return;
    }
    if (Prompt::Ask(m_texts.deleteQuestion, kTreeTitle, Prompt::Buttons::YesNo, Prompt::Answer::No)
        != Prompt::Answer::Yes)
        return;
    const QString code = NodeCode(node);
    if (InUseForDelete(code)) {
        m_tree->setCurrentItem(node);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    // Taken while the node is still in the tree. The root has no row of its own, so it needs no
    // flag.
    const bool lastChild = parent != Root() && parent->childCount() == 1;
    std::unique_ptr<TCodeTreeDocuments> record = NewRecord();
    record->SetCode(code);
    // The row and its parent's leaf flag go together.
    bool deleted = false;
    {
        TTransaction transaction;
        deleted = record->Delete();
        // Save sets this flag to true on a row that gains a child; here it goes back to false when
        // the last child is gone.
        if (deleted && lastChild)
            record->SetLeafFlag(NodeCode(parent), false);
        if (deleted)
            transaction.Commit();
    }
    if (!deleted) {
        Info(m_texts.deleteFailed);
        return;
    }
    // The node leaves the tree only after the commit, so a failed deletion still shows it.
    delete node;
    if (lastChild)
        SetKind(parent, nkLeaf);
}

void TCodeTreeArchive::SaveAndFollowUp()
{
    Save();
    // After a new row the saved node is selected, so AddSibling proposes the next code under the
    // same parent. A changed row gives another result and ends here.
    if (m_saveResult == 1 && g_bSaveAccepted)
        AddSibling(false);
}

void TCodeTreeArchive::Save()
{
    // -1 stands until the record is written. After that 0 is a failure, 1 a new row, and another
    // value a changed row.
    m_saveResult = -1;
    const QString code = CodeEdit()->text().trimmed();
    // The tests run from left to right and stop at the first failure, so the operator is asked to
    // confirm only when the input has passed.
    if (code.isEmpty() || !CheckInputFilled(NameEdit()) || !CheckBeforeSave() || !ConfirmSave()) {
        g_bSaveAccepted = false;
        return;
    }
    const QString table = PeriodTable(g_sArchivePeriod, m_texts.tableSuffix);
    // Noted before the questions are asked; the later checks compare it with the table to notice a
    // code that appeared in between.
    const bool isNew = !NewRecord()->CodeExists(code);
    if (!ConfirmOverwrite(table, m_texts.codeStem, code, BoxPrompter()))
        return;
    ReadLayout();
    const int level = m_levels.LevelOf(code);
    if (level == 0) {
        Info(m_texts.saveMisfit);
        CodeEdit()->setFocus();
        return;
    }
    // Walking may load nodes and so clear the panel: the record is taken first.
    std::unique_ptr<TCodeTreeDocuments> record = NewRecord();
    FillRecord(*record, code, level);
    Walk(code, level);
    // Each level above the code must exist: "010203" needs "01" and "0102". A code of level 1 has
    // nothing above it and passes.
    for (int i = 1; i < level; ++i) {
        if (!m_found[size_t(i)]) {
            Info(m_texts.parentMissing);
            CodeEdit()->setFocus();
            return;
        }
    }
    if (!ConfirmBeforeSave(*record))
        return;
    // A code the operator saves as new is never written over a row that
    // another workstation saved under it meanwhile.
    if (isNew && record->CodeExists(code)) {
        Info(CodeTakenMessage(code));
        return;
    }
    // Walk has left the code's own node selected, or its parent if the code is not in the tree,
    // since the levels above were checked.
    QTreeWidgetItem *selected = m_tree->currentItem();
    const bool found = m_found[size_t(level)];
    int result = 0;
    {
        TTransaction transaction;
        result = record->Save();
        if (result == 1 && selected != Root())
            record->SetLeafFlag(NodeCode(selected), true);
        // A result of 0 leaves the block without a commit; the leaf flag of the parent is
        // committed together with the row.
        if (result != 0)
            transaction.Commit();
    }
    m_saveResult = result;
    if (result == 0) {
        // Another workstation may have saved the same new code meanwhile.
        if (isNew && record->CodeExists(code))
            Info(CodeTakenMessage(code));
        else
            Info(m_texts.saveFailed);
    } else if (result == 1) {
        if (selected != Root() && !found)
            SetKind(selected, nkGroup);
        QTreeWidgetItem *node = found ? selected : nullptr;
        if (!node) {
            node = NewNode(code + u' ' + record->Name(), nkLeaf);
            selected->addChild(node);
        }
        // Opens the parent to bring the new node into view without NodeExpanded reacting.
        m_loading = true;
        selected->setExpanded(true);
        m_loading = false;
        m_tree->setCurrentItem(node);
    } else {
        QTreeWidgetItem *node = found ? selected : FindNode(code);
        if (node) {
            node->setText(0, code + u' ' + record->Name());
            // Selecting the node that is already current emits no signal. The detour over the root
            // makes SelectionChanged run and show the record as saved.
            m_tree->setCurrentItem(Root());
            m_tree->setCurrentItem(node);
        }
    }
    // Clears the flags but keeps their number, so no later step takes them for the result of its
    // own walk.
    m_found.assign(m_found.size(), false);
}

QString TCodeTreeArchive::CodeTakenMessage(const QString &code) const
{
    return m_texts.saveFailed + QStringLiteral("\r\n该编码") + code
           + QStringLiteral("已被其他用户保存，请刷新后重试。");
}

bool TCodeTreeArchive::RefreshTree()
{
    bool ok = true;
    Guard([&] {
        const TWaitCursor wait;
        QString error;
        ok = RebuildCodeLevelsInTransaction(PeriodTable(g_sArchivePeriod, m_texts.tableSuffix),
                                            m_texts.layoutParam, m_texts.codeStem, &error);
        // A failed rebuild is reported, yet the tree is still read anew from the table below.
        if (!ok)
            Prompt::Message(QStringLiteral("重建编码级别失败，已撤销：") + error,
                            QStringLiteral("错误"), Prompt::Icon::Error);
        QTreeWidgetItem *root = Root();
        {
            // Removing nodes can move the current item; with the signals blocked, SelectionChanged
            // does not react to nodes that are going away.
            const QSignalBlocker block(m_tree);
            qDeleteAll(root->takeChildren());
            m_tree->setCurrentItem(root);
        }
        ReadLayout();
        if (m_levels.IsEmpty()) {
            Info(m_texts.layoutMissing);
            return;
        }
        // The root is empty now, so this reads level 1 again; deeper levels follow when they are
        // opened.
        NodeExpanded(root);
    });
    return ok;
}

// The flag is 0 for the preview and 1 for printing, as RunCommand passes it.
void TCodeTreeArchive::Print(int flag)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node) {
        Info(m_texts.printNoSelection);
        m_tree->setFocus();
        return;
    }
    TDataSet data;
    OpenPrintList(data, NodeCode(node));
    if (!m_print)
        m_print = std::make_unique<TLaydex>();
    m_print->AddTitle(m_texts.printTitle, 1, 1);
    m_print->AddTitle(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    m_print->PrintQuery(data, m_texts.printCaptions, flag);
}

void TCodeTreeArchive::OpenPrintList(TDataSet &data, const QString &prefix)
{
    const QString column = QStringLiteral("f_") + m_texts.codeStem;
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(m_texts.printColumns.join(QStringLiteral(", ")),
                           PeriodTable(g_sArchivePeriod, m_texts.tableSuffix));
    QVariantList params;
    if (!prefix.isEmpty()) {
        // Compares the first characters of the code with the selected one, so the list holds the
        // node and all codes below it: "01" takes "01", "0102" and "010203", but not "0201". An
        // empty prefix lists the whole table.
        sql += QStringLiteral(" WHERE substr(%1, 1, ?) = ?").arg(column);
        params << int(prefix.size()) << prefix;
    }
    // Ordering by code puts a parent directly before its descendants, as a shorter code sorts
    // before the longer ones that begin with it.
    sql += QStringLiteral(" ORDER BY ") + column;
    data.Open(sql, params);
}

void TCodeTreeArchive::Import()
{
    const TArchiveImport import = ArchiveImport(m_texts.windowClass);
    // Only an import that reports success leads to a refresh, which also rebuilds the code levels
    // for the rows it brought in.
    if (import && import(this))
        RefreshTree();
}
