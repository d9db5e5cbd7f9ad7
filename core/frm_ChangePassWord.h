#pragma once
// "更改密码": the signed-on operator changes their own password.
#include "MDISystemForm.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmChangePassWord : public QDialog
{
    Q_OBJECT
public:
    // The result of a refused change (neither OK nor Cancel): the launcher
    // shows the window again.
    static constexpr int ResultNo = kChangePasswordAgain;

    explicit TFrmChangePassWord(QWidget *owner = nullptr);

    // Refills the window for the signed-on operator; every showing does.
    void FormShow();

    QLineEdit *edtOldpassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtAffirmPassWord = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BitBtn1Click();
};
