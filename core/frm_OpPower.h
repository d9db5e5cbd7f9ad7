#pragma once
// "操作员管理": the operators of the current period on the left, the rights
// of the selected one on the right as a tree of the main menu's commands.
// Rights changed in the tree are saved when another operator is selected or
// the window closes.
#include "fun_RightsTree.h"

#include <QWidget>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmOpPower : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmOpPower(QWidget *parent = nullptr);

    QTreeWidget *OpListView = nullptr;
    QTreeWidget *PowerTreeView = nullptr;
    QAction *btnAdd = nullptr;
    QAction *btnModify = nullptr;
    QAction *btnDelete = nullptr;
    QAction *btnClear = nullptr;
    QAction *btnExit = nullptr;

    // The operator whose rights the tree shows; empty at first.
    QString ShownOperator() const { return m_shown; }
    const TRightsTree &RightsTree() const { return m_tree; }
    // The tree item of a node of RightsTree().
    QTreeWidgetItem *TreeItem(int node) const { return m_items.value(node); }

    void LoadOperatorList();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnClearClick();
    void CloseWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildRightsTree();
    void LoadOperatorRights(const QString &code);
    void SaveOperatorRights(const QString &code);
    void ShowTreeChecks();
    QString SelectedCode() const;
    void OpListViewSelectItem();
    void PowerTreeViewChanged(QTreeWidgetItem *item);
    void PlaceInClient();

    TRightsTree m_tree;
    QList<QTreeWidgetItem *> m_items;
    QString m_shown;
    bool m_noticeArmed = false;
    bool m_syncing = false;
};
