#pragma once
// "更改密码": the signed-on operator changes their own password.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmChangePassWord : public QDialog
{
    Q_OBJECT
public:
    // The result of a refused change (neither OK nor Cancel).
    static constexpr int ResultNo = 7;

    explicit TFrmChangePassWord(QWidget *owner = nullptr);

    // Refills the window for the signed-on operator.
    void FormShow();

    QLineEdit *edtOldpassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtAffirmPassWord = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BitBtn1Click();
};

// Shows the window modally until the change is made or cancelled, at most
// three times. Checks no right.
void OpenChangePassWord();
