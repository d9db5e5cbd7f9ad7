#pragma once
// The tree picker of materials, departments and suppliers: the entries as a
// tree of their code levels under a root node, each level loaded when its
// node is opened or clicked.
#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmTreeHelp : public QDialog
{
    Q_OBJECT
public:
    // kind: hkGoods, hkDepartment or hkSupplier. Throws EDatabaseError.
    TfrmTreeHelp(QWidget *owner, int kind);

    // "code name" of the confirmed node; empty for the root node.
    QString Result() const { return m_result; }

    QTreeWidget *tnt;
    QPushButton *btnConfirm;
    QPushButton *btnCancel;

private:
    void tntClick(QTreeWidgetItem *node);
    void btnConfirmClick();
    void AddNode(QTreeWidgetItem *parent, const QString &code, const QString &name,
                 bool hasChildren);

    int m_kind;
    QString m_result;
};
