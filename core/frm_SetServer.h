#pragma once
// The server dialog "设置数据库连接信息": the database server, the login and,
// when the database is still to be created ("创建数据库"), its start period
// and company.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TFrmSetServer : public QDialog
{
    Q_OBJECT
public:
    TFrmSetServer(bool createDatabase, QWidget *owner = nullptr);

    QLineEdit *edtDBServer = nullptr;
    QLineEdit *edtDBName = nullptr;
    QLineEdit *edtDBpath = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *edtUser = nullptr;
    QLineEdit *edtPwd = nullptr;
    QGroupBox *pnlStart = nullptr;
    QSpinBox *speQyn = nullptr;
    QSpinBox *speQyy = nullptr;
    QLineEdit *edtDWMC = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnOKClick();
    void SpeedButton1Click();
};
