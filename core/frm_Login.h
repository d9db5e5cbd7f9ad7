#pragma once
// The login window "操作员登陆": an operator code (typed or picked) and a
// password. Created once and reused; every showing refills it.
#include "fun_Login.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFrmLogin : public QDialog
{
    Q_OBJECT
public:
    // The result of a refused sign-on (neither OK nor Cancel).
    static constexpr int ResultNo = 7;

    explicit TFrmLogin(QWidget *owner = nullptr);

    // Refills the window and shows it modally. Throws EDatabaseError when the
    // operator list cannot be read.
    TLoginAnswer Run();

    QComboBox *edtbm = nullptr;
    QLineEdit *edtKl = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnOKClick();

    QWidget *m_firstFocus = nullptr;
};
