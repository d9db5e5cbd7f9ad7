#pragma once
// The start-period dialog "设置启用期" of a new desktop database: the first
// accounting period and the company name.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

class TFrmSetDBAccess : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSetDBAccess(QWidget *owner = nullptr);

    QSpinBox *speYear = nullptr;
    QSpinBox *SpeMonth = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QSpinBox *SpinEdit2 = nullptr;
    QSpinBox *SpinEdit3 = nullptr;
    QLineEdit *edtDWMC = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

private:
    void BitBtn1Click();
};
