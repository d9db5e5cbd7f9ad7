/*
 * Shows coded master data as a tree that is read from the database level by level. The constructor
 * loads the first level under a root node, and AddNode gives each entry that has children an empty
 * placeholder child. Opening or clicking such a node brings tntClick, which swaps the placeholder
 * for the real children. Confirming stores the text of the current node as the result and accepts
 * the dialog.
 */
#include "frm_TreeHelpUnit.h"

#include "fun_HelpData.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmTreeHelp::TfrmTreeHelp(QWidget *owner, int kind) : QDialog(owner), m_kind(kind)
{
    setWindowTitle(HelpCaption(kind));
    resize(237, 340);
    tnt = new QTreeWidget(this);
    tnt->setObjectName(QStringLiteral("tnt"));
    tnt->setHeaderHidden(true);
    tnt->setIndentation(19);
    btnConfirm = new QPushButton(QStringLiteral("选取"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnCancel = new QPushButton(QStringLiteral("放弃"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tnt);
    layout->addLayout(buttons);

    connect(btnConfirm, &QPushButton::clicked, this, &TfrmTreeHelp::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tnt, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node, int) { tntClick(node); });
    connect(tnt, &QTreeWidget::itemExpanded, this, &TfrmTreeHelp::tntClick);

    auto *root = new QTreeWidgetItem(tnt, {HelpRootText(kind)});
    for (const THelpEntry &e : HelpTreeTop(kind))
        AddNode(root, e.code, e.name, e.hasChildren);
    // This emits itemExpanded for the root, which tntClick ignores because the root has no parent;
    // its children were added just above.
    root->setExpanded(true);
    tnt->setCurrentItem(root);
}

void TfrmTreeHelp::AddNode(QTreeWidgetItem *parent, const QString &code, const QString &name,
                           bool hasChildren)
{
    // The joining space keeps the text from ever being empty, so a real entry cannot be mistaken
    // for the placeholder.
    auto *node = new QTreeWidgetItem(parent, {code + u' ' + name});
    if (hasChildren)
        new QTreeWidgetItem(node, {QString()}); // placeholder until opened
}

// Loads the level below a node once: its only child is then the placeholder.
void TfrmTreeHelp::tntClick(QTreeWidgetItem *node)
{
    if (!node || !node->parent() || node->childCount() == 0 || !node->child(0)->text(0).isEmpty())
        return;
    TWaitCursor wait;
    GuardSlot([&] {
        // The code is the part before the first space, "0101" in "0101 Bolt", so codes must not
        // contain spaces. The query runs before the placeholder is removed: if it throws, the node
        // keeps its placeholder and the next click tries again.
        const QList<THelpEntry> children = HelpTreeChildren(m_kind, node->text(0).section(u' ', 0, 0));
        delete node->takeChild(0);
        for (const THelpEntry &e : children)
            AddNode(node, e.code, e.name, e.hasChildren);
    });
}

void TfrmTreeHelp::btnConfirmClick()
{
    QTreeWidgetItem *node = tnt->currentItem();
    if (!node)
        return;
    // Confirming the root is a valid choice, told apart from cancelling by the accepted dialog and
    // not by the empty text.
    m_result = node->parent() ? node->text(0) : QString();
    accept();
}
