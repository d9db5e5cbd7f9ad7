#pragma once
// "新增套件": enters a new kit (mode 1) or renames the selected one (mode 2).
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmNewSetMeal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewSetMeal(QWidget *parent = nullptr);

    // Mode 2 shows the kit's code read-only and its name to change.
    void Prepare(int mode, const QString &code = QString(), const QString &name = QString());
    bool Succeeded() const { return m_success; }
    QString Code() const { return m_code; }
    QString Name() const { return m_name; }

    QLineEdit *edtTcbm, *edtTcmc;
    QPushButton *btnOK, *btnExit;

public Q_SLOTS:
    // Esc, "退出" and the close box: no kit.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Button1Click();

    int m_mode = 1;
    bool m_success = false;
    QString m_code, m_name;
};
