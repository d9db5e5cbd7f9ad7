/*
 * Lets the operator tick and reorder the columns of a grid in a list, and writes the choice back
 * to that grid. Each show refills the list from the grid, and the up and down buttons then change
 * the list alone. Apply copies the list to the grid; Save does the same and then stores the grid's
 * state under the two keys. Cancelling leaves the grid as it was. Columns are matched by their
 * captions throughout.
 */
#include "frm_chooseUnit.h"

#include "cls_GridColumns.h"
#include "fun_Prompt.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Without batch accounting the batch column is not offered; the dialog
// leaves its visibility alone.
const QString kBatchCaption = QStringLiteral("批次");
} // namespace

// No parent is passed, so the returned pointer is the sole owner of the dialog.
std::unique_ptr<TfrmChoose> TfrmChoose::CreateForGrid(IGridColumns &grid, const QString &orderKey,
                                                      const QString &visibilityKey)
{
    return std::make_unique<TfrmChoose>(grid, orderKey, visibilityKey);
}

// The dialog keeps a reference to the grid, not a copy, so the grid must outlive it.
TfrmChoose::TfrmChoose(IGridColumns &grid, const QString &orderKey, const QString &visibilityKey,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_grid(grid), m_orderKey(orderKey), m_visibilityKey(visibilityKey)
{
    setObjectName(QStringLiteral("frmChoose"));
    setWindowTitle(QStringLiteral("选择"));
    setFixedSize(276, 342);

    Lv = new QTreeWidget(this);
    Lv->setObjectName(QStringLiteral("Lv"));
    Lv->setColumnCount(2);
    Lv->setHeaderLabels({QStringLiteral("列名称"), QStringLiteral("顺序")});
    Lv->setColumnWidth(0, 120);
    Lv->setRootIsDecorated(false);
    Lv->setItemsExpandable(false);
    Lv->setUniformRowHeights(true);
    Lv->setAllColumnsShowFocus(true);
    Lv->setSelectionMode(QAbstractItemView::SingleSelection);
    Lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lv->header()->setSectionsMovable(false);

    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnApply = new QPushButton(QStringLiteral("应用"), this);
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    BtnClose = new QPushButton(QStringLiteral("放弃"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Without this, Enter pressed in the list would trigger one of these buttons, as QDialog does
    // with auto-default buttons.
    for (QPushButton *b : {BtnSave, BtnApply, BtnClose})
        b->setAutoDefault(false);

    auto *panel = new QVBoxLayout;
    panel->addWidget(btnUp);
    panel->addWidget(btnDown);
    panel->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(Lv);
    top->addLayout(panel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnApply);
    buttons->addWidget(BtnClose);
    auto *form = new QVBoxLayout(this);
    form->addLayout(top);
    form->addLayout(buttons);

    connect(btnUp, &QToolButton::clicked, this, &TfrmChoose::btnUpClick);
    connect(btnDown, &QToolButton::clicked, this, &TfrmChoose::btnDownClick);
    connect(BtnApply, &QPushButton::clicked, this, &TfrmChoose::BtnApplyClick);
    connect(BtnSave, &QPushButton::clicked, this, &TfrmChoose::BtnSaveClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChoose::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmChoose::FormShow()
{
    // The list is rebuilt on each show, so edits from an earlier showing that were not applied are
    // dropped.
    Lv->clear();
    for (int n = 0; n < m_grid.ColumnCount(); ++n) {
        const QString caption = m_grid.ColumnTitle(n);
        if (!g_bBatchAccounting && caption == kBatchCaption)
            continue;
        // The number is the one-based grid position and serves for display only; ApplyToGrid goes
        // by the order of the rows.
        auto *item = new QTreeWidgetItem(Lv, {caption, QString::number(n + 1)});
        // The check box in column 0 holds the visibility. Leaving out the drag and drop flags
        // means that rows move through the buttons alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_grid.ColumnVisible(n) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmChoose::MoveSelected(int step)
{
    QTreeWidgetItem *item = Lv->currentItem();
    if (item && item->isSelected()) {
        const int p = Lv->indexOfTopLevelItem(item);
        const int target = p + step;
        // The first row cannot go up nor the last one down; the list then stays unchanged.
        if (target < 0 || target >= Lv->topLevelItemCount())
            return;
        // Taking the row out first shifts the later ones up, and the target index still fits: in
        // A, B, C, moving A down leaves B, C, and inserting at 1 gives B, A, C.
        Lv->takeTopLevelItem(p);
        Lv->insertTopLevelItem(target, item);
        // Removing the row cost it the current mark and the selection, which the next press of a
        // button needs.
        Lv->setCurrentItem(item);
        // All rows are renumbered from 1, so the numbers match the order of the rows again.
        for (int k = 0; k < Lv->topLevelItemCount(); ++k)
            Lv->topLevelItem(k)->setText(1, QString::number(k + 1));
    }
    Lv->setFocus();
}

void TfrmChoose::ApplyToGrid()
{
    for (int k = 0; k < Lv->topLevelItemCount(); ++k) {
        const QTreeWidgetItem *item = Lv->topLevelItem(k);
        // The last column of that caption; column 0 when none has it.
        int found = 0;
        for (int i = 0; i < m_grid.ColumnCount(); ++i)
            if (m_grid.ColumnTitle(i) == item->text(0))
                found = i;
        // Visibility is set before the move, while the found index still points at this column.
        m_grid.SetColumnVisible(found, item->checkState(0) == Qt::Checked);
        // Rows are placed from the left, and the index is looked up anew for each row because
        // every move shifts other columns. With grid A, B, C and list C, A, B, C moves from 2 to
        // 0, after which A is already at 1 and B at 2. A batch column left out of the list ends up
        // behind the listed ones.
        m_grid.MoveColumn(found, k);
    }
}

void TfrmChoose::BtnApplyClick()
{
    ApplyToGrid();
    accept();
}

void TfrmChoose::BtnSaveClick()
{
    // The save reads order and visibility from the grid, not from the list, so the list must be
    // applied first.
    ApplyToGrid();
    if (!SaveGridOrderAndVisibility(m_grid, m_orderKey, m_visibilityKey))
        Prompt::Message(QStringLiteral("保存显示顺序出错！"), QStringLiteral("错误"),
                        Prompt::Icon::Error);
    // The dialog closes even after a failed save, since the grid already shows the new layout.
    accept();
}
