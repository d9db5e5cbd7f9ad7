#pragma once
// "编辑操作员": enters a new operator or changes one's name and store room.
#include "cls_LinkUnit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TEditOpForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditOpForm(QWidget *owner = nullptr);

    QLineEdit *OpNoEdit = nullptr;
    QLineEdit *OpNameEdit = nullptr;
    QLineEdit *Oplsdedit = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The store room last chosen in the lookup (empty once the box changes).
    const TCangKuInfo &ChosenStoreRoom() const { return m_store; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LookupStoreRoom();
    void BitBtn1Click();

    TLink m_link;
    TDataSet m_ds;
    TCangKuInfo m_store;
};
