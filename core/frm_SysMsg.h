#pragma once
// "系统参数设置": the company's particulars, the period and start date (shown
// only), decimals, tax rate, coding levels and the yes/no switches of
// tbSysMsg. A save writes them all and reloads the process-wide state.
#include "fun_SysMsg.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

class TFrmSysMsg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSysMsg(QWidget *owner = nullptr);

    QTabWidget *PageControl1 = nullptr;
    // edtDWMC, edtDWBM, edtZH, edtKHH, edtSH, edtDZ, edtDH, edtCZ, edtWZ, edtDZXX
    std::array<QLineEdit *, kCompanyFieldCount> edtCompany{};
    QSpinBox *speDQQN = nullptr, *speDQQ = nullptr;
    QSpinBox *speQyn = nullptr, *speQyy = nullptr, *speQYR = nullptr;
    QLineEdit *edtSJKBBH = nullptr;
    QLineEdit *edtCLJB = nullptr, *edtBMJB = nullptr, *edtGYSJB = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    QSpinBox *speQssl = nullptr, *spesljd = nullptr, *speDJJD = nullptr, *speYXJD = nullptr;
    QSpinBox *spehsdjjd = nullptr;
    QComboBox *cmbcbhsff = nullptr;
    // The "是" and "否" buttons of each switch, in the order of TSwitch.
    std::array<QRadioButton *, kSwitchCount> rbnYes{}, rbnNo{};
    QWidget *pnlZDPC = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr;

    // What the fields hold now.
    TSysMsgValues Values() const;
    // Writes the fields; false (after the error box) when that failed.
    bool SaveParams();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *CompanyPage();
    QWidget *SystemPage();
    QWidget *OtherPage();
    void LoadParams();
    void Changed();
    void UpdateAutoBatchPanel();
    void EditLevels(QLineEdit *target, int maximum, const QString &suffix, const QString &kind);
    void btnOKClick();
    void btnApplyClick();
};
