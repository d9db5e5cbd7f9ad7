/*
 * Maintains kits, with the kits in a tree on the left and the contents of the selected one in a
 * grid on the right. Selecting a kit loads its rows; a single line edit, laid over the current
 * cell, takes the typing and copies it into the grid. Content changes stay in the grid until
 * Save() writes the rows and reloads them, while adding, renaming and deleting a kit reach the
 * database at once. Commands and key handling run inside GuardSlot, so a failure ends the step and
 * is shown.
 */
#include "frm_SetMealArchives.h"

#include "cls_SetMealArchives.h"
#include "dmd_POSDM.h"
#include "frm_NewSetMeal.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "gui_DialogRunner.h"
#include "gui_Laydex.h"
#include "gui_LinkList.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"
#include "gui_Launcher.h"

#include <QAction>
#include <algorithm>
#include <utility>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSetMealTitle = QStringLiteral("提示");
// Shown in the name column for contents whose material was deleted from the
// archive: the row stays, so the operator sees it and may delete it.
const QString kMissingGoods = QStringLiteral("（货物档案中已无此货物）");

QString Quantity(double value)
{
    return FormatByPrecision(pkQuantity, value);
}

} // namespace

TfrmSetMealArchives::TfrmSetMealArchives(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmSetMealArchives"));
    setWindowTitle(QStringLiteral("货物套件档案"));
    // The kit reads and writes below take their period from this global, so it has to be set
    // before the first ReadKits().
    g_sArchivePeriod = g_sCurPeriod;

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const struct { const char *caption; int tag; const char *key; } commands[] = {
        {"展开", tgExpand, "Ctrl+O"},  {"收缩", tgCollapse, "Ctrl+E"}, {"向上", tgUp, "PgUp"},
        {"向下", tgDown, "PgDown"},    {"增加", tgAdd, "Ctrl+I"},      {"修改", tgRename, "Ctrl+U"},
        {"删除", tgDelete, "Ctrl+T"},  {"保存", tgSave, "Ctrl+S"},     {"删行", tgDeleteRow, "Ctrl+D"},
        {"预览", tgPreview, "Ctrl+W"}, {"打印", tgPrint, "Ctrl+P"},    {"退出", tgExit, "Esc"},
    };
    for (const auto &c : commands) {
        QAction *a = toolBar->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QStringLiteral("tb%1").arg(c.tag));
        a->setShortcut(QKeySequence(QLatin1String(c.key)));
        // Together with addAction() on the window, this lets a shortcut work while the focus is in
        // the window or one of its children, and not from elsewhere in the program.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        const int tag = c.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            // The keys wait while the lookup list is open.
            if (!m_link.IsListOpen())
                RunCommand(tag);
        });
    }

    trvSetMeal = new QTreeWidget(this);
    trvSetMeal->setObjectName(QStringLiteral("trvSetMeal"));
    trvSetMeal->setHeaderHidden(true);
    // The root is the one node without a parent; Kit() tells it from the kits by that.
    trvSetMeal->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("所有套件")}));
    auto *menu = new QMenu(this);
    for (const auto &[caption, tag] : {std::pair{"增加货物套件", int(tgAdd)},
                                       std::pair{"修改货物套件", int(tgRename)},
                                       std::pair{"删除货物套件", int(tgDelete)}}) {
        const int t = tag;
        connect(menu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, t] { RunCommand(t); });
    }
    trvSetMeal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvSetMeal, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        // The menu commands act on the current node, so a right click selects the node under the
        // mouse first. On empty space the selection stays.
        if (QTreeWidgetItem *node = trvSetMeal->itemAt(p))
            trvSetMeal->setCurrentItem(node);
        menu->popup(trvSetMeal->viewport()->mapToGlobal(p));
    });
    // The slot fills the grid and the cell editor, so nothing may be selected before both exist;
    // the constructor makes its first selection at the very end.
    connect(trvSetMeal, &QTreeWidget::currentItemChanged, this,
            [this] { GuardSlot([this] { LoadKitContents(); }); });

    sgdInput = new TTitleStringGrid(this);
    sgdInput->setObjectName(QStringLiteral("sgdInput"));
    for (const char *caption : {"货物编码", "货物名称", "数量"})
        sgdInput->Columns().Add()->Title()->SetCaption(QString::fromUtf8(caption));
    sgdInput->SetColWidths(0, 140);
    sgdInput->SetColWidths(1, 260);
    sgdInput->SetColWidths(2, 100);
    sgdInput->SetColCount(3);
    sgdInput->SetRowCount(2);
    sgdInput->SetDefaultRowHeight(20);
    connect(sgdInput, &TTitleStringGrid::CellMouseDown, this, [this](int col, int row, Qt::MouseButton) {
        // Row 0 holds the titles. A quantity that does not parse keeps the editor in its cell, and
        // the click is ignored.
        if (row < 1 || !CommitCell(m_col))
            return;
        SetCurrentCell(col, row);
    });
    // After scrolling, the editor has to be moved back over its cell.
    connect(sgdInput, &TTitleStringGrid::TopLeftChanged, this, [this] { PlaceCellEditor(); });

    edtCells = new QLineEdit(sgdInput->viewport());
    edtCells->setObjectName(QStringLiteral("edtCells"));
    edtCells->setFrame(false);
    edtCells->installEventFilter(this);
    // textEdited is sent for typing but not for setText(), so PlaceCellEditor() can load the
    // editor without writing back to the grid. The grid therefore holds the raw text before
    // CommitCell() has checked it.
    connect(edtCells, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Kit())
            sgdInput->SetCells(m_col, m_row, text);
    });

    auto *splitter = new QSplitter(this);
    splitter->addWidget(trvSetMeal);
    splitter->addWidget(sgdInput);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter);

    m_print = std::make_unique<TLaydex>();
    SetCellEditorMode();
    // If the kits cannot be read, the window still opens, with at least the root node in the tree.
    GuardSlot([this] {
        CreatePOSDM();
        QTreeWidgetItem *root = trvSetMeal->topLevelItem(0);
        for (const TKit &k : ReadKits(g_sArchivePeriod))
            root->addChild(new QTreeWidgetItem(QStringList{k.code + u' ' + k.name}));
        root->setExpanded(true);
        // Selecting a node triggers the loading of the first kit. Without kits the root is
        // selected and the grid stays empty.
        trvSetMeal->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
    });
}

TfrmSetMealArchives::~TfrmSetMealArchives() = default;

void TfrmSetMealArchives::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FillMdiClient(this);
    // The calls from the constructor came before the window was visible, when PlaceCellEditor()
    // leaves the focus alone.
    PlaceCellEditor();
}

// The node text is the only store of code and name: "0012 Gift box" gives the code "0012". This
// works because the code has no space in it. A null node gives an empty string.
QString TfrmSetMealArchives::KitCode(const QTreeWidgetItem *node)
{
    return node ? node->text(0).section(u' ', 0, 0) : QString();
}

// Takes everything after the first space, so names may contain spaces: "0012 Gift box" gives "Gift
// box".
QString TfrmSetMealArchives::KitName(const QTreeWidgetItem *node)
{
    return node ? node->text(0).section(u' ', 1) : QString();
}

// Returns null when nothing or the root is selected; the kit commands use that as their sign to do
// nothing.
QTreeWidgetItem *TfrmSetMealArchives::Kit() const
{
    QTreeWidgetItem *node = trvSetMeal->currentItem();
    return node && node->parent() ? node : nullptr;
}

// Rows without the title row. The code keeps this at 1 or more, which SetCurrentCell() depends on.
int TfrmSetMealArchives::ContentRows() const
{
    return sgdInput->RowCount() - 1;
}

// The one entry for toolbar, shortcuts and context menu. An exception from any command ends here
// in the guard instead of leaving the slot.
void TfrmSetMealArchives::RunCommand(int tag)
{
    GuardSlot([this, tag] {
        QTreeWidgetItem *node = trvSetMeal->currentItem();
        switch (tag) {
        case tgExpand:
            if (node)
                node->setExpanded(true);
            break;
        case tgCollapse: trvSetMeal->collapseAll(); break;
        case tgUp:
            if (QTreeWidgetItem *above = node ? trvSetMeal->itemAbove(node) : nullptr) {
                above->setExpanded(false);
                trvSetMeal->setCurrentItem(above);
            }
            break;
        case tgDown:
            if (QTreeWidgetItem *below = node ? trvSetMeal->itemBelow(node) : nullptr) {
                below->setExpanded(true);
                trvSetMeal->setCurrentItem(below);
            }
            break;
        case tgAdd: AddOrRename(1); break;
        case tgRename: AddOrRename(2); break;
        case tgDelete: DeleteKit(); break;
        case tgSave: Save(); break;
        case tgDeleteRow: DeleteRow(); break;
        case tgPreview: PrintKit(0); break;
        case tgPrint: PrintKit(1); break;
        case tgExit: CloseWindow(); break;
        default: break;
        }
    });
}

void TfrmSetMealArchives::CloseWindow()
{
    CloseWholeWindow(this);
}

void TfrmSetMealArchives::ClearKitGrid()
{
    for (int row = 1; row <= ContentRows(); ++row)
        for (int col = 0; col < 3; ++col)
            sgdInput->SetCells(col, row, QString());
    // Title row plus one blank row, the smallest grid the cell editor can work on.
    sgdInput->SetRowCount(2);
}

// Replaces the whole grid with the stored contents of the selected kit, including rows typed but
// not saved.
void TfrmSetMealArchives::LoadKitContents()
{
    ClearKitGrid();
    QTreeWidgetItem *kit = Kit();
    if (!kit) {
        edtCells->clear();
        SetCurrentCell(0, 1);
        return;
    }
    const std::vector<TKitItem> items = ReadKitContents(g_sArchivePeriod, KitCode(kit));
    // Three items need 4 rows with the titles; no items still give 2, so there is a blank row to
    // type in.
    sgdInput->SetRowCount(std::max(2, int(items.size()) + 1));
    int row = 1;
    for (const TKitItem &i : items) {
        sgdInput->SetCells(0, row, i.goodsCode);
        sgdInput->SetCells(1, row, i.missing ? kMissingGoods : i.goodsName);
        sgdInput->SetCells(2, row, Quantity(i.quantity));
        ++row;
    }
    SetCurrentCell(0, 1);
}

void TfrmSetMealArchives::SetCurrentCell(int col, int row)
{
    m_col = std::clamp(col, 0, 2);
    // std::clamp needs a lower bound not above the upper one, so at least one content row must
    // exist here. Callers may pass a row or column outside the grid, as the arrow keys do at its
    // edges.
    m_row = std::clamp(row, 1, ContentRows());
    sgdInput->SetCurrentCell(m_col, m_row);
    // Must come before the editor is filled: coming from the code column, the limit of 20 would
    // still apply and setText() would cut a longer goods name.
    SetCellEditorMode();
    PlaceCellEditor();
}

void TfrmSetMealArchives::SetCellEditorMode()
{
    // The name is not typed but comes from the goods lookup. 32767 is the default limit of
    // QLineEdit.
    edtCells->setReadOnly(m_col == 1);
    edtCells->setMaxLength(m_col == 0 ? 20 : 32767);
}

void TfrmSetMealArchives::PlaceCellEditor()
{
    const QRect rect = sgdInput->CellRect(m_col, m_row);
    edtCells->setText(sgdInput->Cells(m_col, m_row));
    // An empty rectangle means the cell is scrolled out of view. The editor already has the cell's
    // text and comes back with the next placement.
    if (rect.isEmpty()) {
        edtCells->hide();
        return;
    }
    // CellRect is in the grid's coordinates; the editor lives on the viewport.
    edtCells->setGeometry(rect.translated(-sgdInput->viewport()->pos()));
    edtCells->show();
    edtCells->raise();
    edtCells->end(false);
    // While the operator moves through the tree, each kit loaded ends up here; taking the focus
    // then would interrupt that.
    if (isVisible() && !trvSetMeal->hasFocus())
        edtCells->setFocus();
}

void TfrmSetMealArchives::AppendKitRow()
{
    sgdInput->SetRowCount(sgdInput->RowCount() + 1);
    for (int col = 0; col < 3; ++col)
        sgdInput->SetCells(col, sgdInput->RowCount() - 1, QString());
}

// Checks the quantity in the editor and writes it back formatted. It works on m_row and the
// editor's text, so it must run before the current cell changes. False means the caller has to
// stay in the cell; the code and name columns pass unchecked.
bool TfrmSetMealArchives::CommitCell(int col)
{
    if (col != 2 || !Kit())
        return true;
    const QString text = edtCells->text().trimmed();
    // An empty quantity is allowed here; Save() leaves such a row out.
    if (text.isEmpty()) {
        sgdInput->SetCells(2, m_row, QString());
        return true;
    }
    double quantity = 0;
    if (!ParseKitQuantity(text, quantity)) {
        Prompt::Message(QStringLiteral("数量输入有误，请检查！"), kSetMealTitle, Prompt::Icon::Information);
        edtCells->setFocus();
        return false;
    }
    sgdInput->SetCells(2, m_row, Quantity(quantity));
    edtCells->setText(Quantity(quantity));
    return true;
}

bool TfrmSetMealArchives::CheckDuplicateGoods()
{
    QStringList codes;
    for (int row = 1; row <= ContentRows(); ++row)
        codes << sgdInput->Cells(0, row).trimmed();
    const QString code = FirstDuplicateGoods(codes);
    if (code.isEmpty())
        return true;
    Prompt::Message(QStringLiteral("存在重复的商品编码") + code + QStringLiteral("，请检查！"), kSetMealTitle,
                    Prompt::Icon::Information);
    return false;
}

// Collects and checks the rows, asks, then writes and reloads. The cell being edited is committed
// first, so its last typing takes part in the checks.
void TfrmSetMealArchives::Save()
{
    QTreeWidgetItem *kit = Kit();
    if (!kit || !CommitCell(m_col) || !CheckDuplicateGoods())
        return;
    std::vector<TKitItem> items;
    for (int row = 1; row <= ContentRows(); ++row) {
        const QString code = sgdInput->Cells(0, row).trimmed();
        const QString text = sgdInput->Cells(2, row).trimmed();
        // Incomplete rows are left out without a message. Of the rows (1001, 2), (1002, empty) and
        // (empty, 5) only the first is saved, and the reload removes the other two from the grid.
        if (code.isEmpty() || text.isEmpty())
            continue;
        TKitItem item{code, QString(), 0, false};
        // The rows are parsed before anything is written, so one bad quantity stops the whole save
        // and its cell becomes current.
        if (!ParseKitQuantity(text, item.quantity)) {
            Prompt::Message(QStringLiteral("数量输入有误，请检查！"), kSetMealTitle, Prompt::Icon::Information);
            SetCurrentCell(2, row);
            return;
        }
        items.push_back(item);
    }
    const QString code = KitCode(kit);
    if (Prompt::Ask(QStringLiteral("确定要保存编码为") + code + QStringLiteral("的套件内容吗？"), kSetMealTitle,
                    Prompt::Buttons::YesNo, Prompt::Answer::Yes, Prompt::Icon::Information)
        != Prompt::Answer::Yes)
        return;
    // A failure is shown by the slot guard; the grid keeps what was typed.
    SaveKitContents(g_sArchivePeriod, code, items);
    LoadKitContents();
}

// Has the same name as the database function, which is why that one is called with a leading "::".
// Without it the call would look up this method.
void TfrmSetMealArchives::DeleteKit()
{
    QTreeWidgetItem *kit = Kit();
    if (!kit)
        return;
    if (Prompt::Ask(QStringLiteral("确定要删除编码为") + KitCode(kit) + QStringLiteral("的套件吗？"),
                    kSetMealTitle, Prompt::Buttons::YesNo, Prompt::Answer::No, Prompt::Icon::Information)
        != Prompt::Answer::Yes)
        return;
    ::DeleteKit(g_sArchivePeriod, KitCode(kit));
    // Reached only if the database delete did not throw, so a failed delete leaves the kit in the
    // tree.
    QTreeWidgetItem *root = trvSetMeal->topLevelItem(0);
    // Deleting the item also takes it out of the tree, so kit must not be used after this.
    delete kit;
    trvSetMeal->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
}

void TfrmSetMealArchives::AddOrRename(int mode)
{
    QTreeWidgetItem *kit = Kit();
    if (mode == 2 && !kit)
        return;
    // Created on first use and then reused; the window owns it as its parent.
    if (!m_newKit)
        m_newKit = new TfrmNewSetMeal(this);
    // For mode 1 kit may be null; the two helpers then give empty strings, and Prepare() ignores
    // them.
    m_newKit->Prepare(mode, KitCode(kit), KitName(kit));
    ExecDialog(m_newKit);
    if (!m_newKit->Succeeded())
        return;
    const QString text = m_newKit->Code() + u' ' + m_newKit->Name();
    if (mode == 1) {
        // The new kit goes to the end of the list, whatever its code, and selecting it loads its
        // still empty contents.
        auto *node = new QTreeWidgetItem(QStringList{text});
        trvSetMeal->topLevelItem(0)->addChild(node);
        trvSetMeal->setCurrentItem(node);
    } else {
        kit->setText(0, text);
        // Selecting the current node again sends no change signal, so the selection goes to the
        // root and back to load the kit afresh.
        trvSetMeal->setCurrentItem(trvSetMeal->topLevelItem(0));
        trvSetMeal->setCurrentItem(kit);
    }
}

// Removes the row from the grid alone; the stored contents change with the next Save().
void TfrmSetMealArchives::DeleteRow()
{
    if (!Kit())
        return;
    sgdInput->RemoveRow(m_row);
    if (ContentRows() < 1)
        sgdInput->SetRowCount(2);
    // Goes to the row above: deleting row 3 leads to row 2, deleting row 1 stays at 1.
    SetCurrentCell(m_col, m_row > 1 ? m_row - 1 : 1);
}

// Opens the goods list for the typed code and waits until it closes. The choice arrives in
// m_goods, where an empty clbm means that nothing was picked and the row stays as it is.
void TfrmSetMealArchives::LookupGoods()
{
    const QRect rect = edtCells->geometry();
    const QPoint below = edtCells->parentWidget()->mapTo(this, rect.bottomLeft());
    // The list opens under the cell in the pale yellow of tool tips.
    m_link.LookupMaterial(TLink::lmCode, edtCells->text().trimmed(), m_lookupData, this, below.x(),
                          below.y() + 1, 200, 200, m_goods, edtCells, edtCells, 0xFFFFE1);
    WaitForLinkList(m_link);
    if (m_goods.clbm.isEmpty()) {
        edtCells->setFocus();
        return;
    }
    sgdInput->SetCells(0, m_row, m_goods.clbm);
    sgdInput->SetCells(1, m_row, m_goods.clmc);
    // Emptied so that the next lookup closed without a choice does not take over this one.
    m_goods = {};
    SetCurrentCell(2, m_row);
}

// Moves between the cells and returns true for the keys it used. Enter follows the order of entry:
// code with lookup, then quantity, then the code of the next row. The moves out of a cell by arrow
// or Tab commit it first and stay put if the quantity is refused.
bool TfrmSetMealArchives::CellKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_col == 0) {
            LookupGoods();
        } else if (m_col == 1) {
            SetCurrentCell(2, m_row);
        } else if (CommitCell(2)) {
            // Enter in the last quantity adds a row first; in row 3 of 3 it creates row 4 and goes
            // to its code cell. Without the new row the clamp would hold the cursor in row 3.
            if (m_row == ContentRows())
                AppendKitRow();
            SetCurrentCell(0, m_row + 1);
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // At the first and last row SetCurrentCell() limits the target, so the cursor stays in its
        // row.
        if (CommitCell(m_col))
            SetCurrentCell(m_col, m_row + (key == Qt::Key_Up ? -1 : 1));
        return true;
    // Tab and Shift+Tab move between the cells as the arrows do: leaving
    // the cell editor for the grid would take the keyboard out of the cells.
    case Qt::Key_Tab:
    case Qt::Key_Right:
        // In the last column the quantity is still checked and formatted, but the cursor does not
        // wrap to the next row.
        if (CommitCell(m_col) && m_col < 2)
            SetCurrentCell(m_col + 1, m_row);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
        if (CommitCell(m_col) && m_col > 0)
            SetCurrentCell(m_col - 1, m_row);
        return true;
    default: return false;
    }
}

bool TfrmSetMealArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edtCells || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl and Alt combinations skip this block, so copy, paste and the command shortcuts keep
    // working in the cell.
    if (!key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
        // Without a kit there is nothing to edit, so typing is swallowed. Esc, PageUp and PageDown
        // pass because they belong to the window's commands.
        if (!Kit())
            return key->key() != Qt::Key_Escape && key->key() != Qt::Key_PageUp
                   && key->key() != Qt::Key_PageDown;
        bool handled = false;
        if (GuardSlot([&] { handled = CellKey(key->key()); }) && handled)
            return true;
        // Codes and quantities take digits, "." and "-" only.
        const QString text = key->text();
        // Keys such as Backspace have no printable text and get through. Only single characters
        // are checked here; whether "1-2" is a number is decided by ParseKitQuantity() on commit.
        if (m_col != 1 && !text.isEmpty() && text.at(0).isPrint()
            && !(text.size() == 1 && (text.at(0).isDigit() || text == u"." || text == u"-")))
            return true;
    }
    return false;
}

// Prints what the grid shows, so changes not yet saved appear on paper. The open cell is committed
// first, and a refused quantity cancels the print.
void TfrmSetMealArchives::PrintKit(int flag)
{
    QTreeWidgetItem *kit = Kit();
    if (!kit)
        return;
    if (!CommitCell(m_col))
        return;
    m_print->AddTitle(QStringLiteral("商品套件"), 1, 1);
    m_print->AddTitle(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    m_print->AddTitle(QStringLiteral("套件编码：") + KitCode(kit) + QStringLiteral("   套件名称：")
                          + KitName(kit),
                      3, 0);
    m_print->PrintTitleGrid(*sgdInput, flag, -1);
}
