#pragma once
// The ledger rebuild dialog "数据重新登帐": rebuilds the stock totals of a
// chosen period from its bills.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;

class TfrmAfreshAccount : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAfreshAccount(QWidget *owner = nullptr);

    QComboBox *cbxPhaseNo = nullptr;
    QCheckBox *cbxrk = nullptr;
    QCheckBox *cbxll = nullptr;
    QCheckBox *cbxyk = nullptr;
    QCheckBox *cbxsy = nullptr;
    QCheckBox *cbokcclcsh = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QProgressBar *ggProgress = nullptr;

private:
    void FillPeriodList();
    void BitBtn1Click();
    void Rebuild();
    void BitBtn3Click();
};
