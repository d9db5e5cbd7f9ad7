#pragma once
// "重新连接数据库": another database-server login. Closing with 确定 tests it
// on a connection of its own and stores it; a login that does not connect
// keeps the dialog open.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmReConnected : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReConnected(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // server
    QLineEdit *Edit2 = nullptr; // user
    QLineEdit *Edit3 = nullptr; // password
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The check behind 确定: true when the login connects and was stored.
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
