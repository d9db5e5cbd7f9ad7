#pragma once
// The carry-over dialog "系统结转": closes the current period at a carry date
// and opens the next one, or returns to the previous period.
#include "fun_PeriodTotals.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFrmCarry : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCarry(QWidget *owner = nullptr);

    QLineEdit *edtCurPhase = nullptr;
    QLineEdit *edtNextPhase = nullptr;
    QLineEdit *edtCarryDate = nullptr;
    QToolButton *sptDate = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QProgressBar *pb = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void sptDateClick();
    void BitBtn1Click();
    void BitBtn3Click();
    void StartCarryOver();
    void ReturnToPrevious();
    void ShowStatus(const QString &text, const char *colour);
    void SetRunning(bool running);
    // Tells a run that ended at the bound of a wait on another workstation.
    bool Busy(const TPeriodResult &result);
    TPeriodProgress Progress();

    QString m_from;
    bool m_done = false;
};
