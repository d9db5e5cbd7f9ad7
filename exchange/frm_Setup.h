#pragma once
// The settings dialog "通讯设置": transport, one partner or all, the partner
// and its address, the dates; at a branch the head office's address and
// telephone.
#include "cls_Com.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TConnectionLine;
class TLamp;

class TfrmSetup : public QDialog
{
    Q_OBJECT
public:
    TfrmSetup(TExchangeState &state, const QString &commIni, const QString &ownCode,
              QWidget *owner = nullptr);

    TLamp *lampModem = nullptr;
    TLamp *lampTcp = nullptr;
    TLamp *lampOne = nullptr;
    TLamp *lampAll = nullptr;
    QComboBox *cbxName = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtIp = nullptr;
    QLineEdit *edtTel = nullptr;
    // The dates as the bill windows take them: typed whole ("2026.02.05" or
    // "20260205") or picked with the button beside them.
    QLineEdit *edtStart = nullptr;
    QLineEdit *edtEnd = nullptr;
    QToolButton *btnStart = nullptr;
    QToolButton *btnEnd = nullptr;
    QPushButton *btnItems = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnBack = nullptr;
    TConnectionLine *pnlLine = nullptr;

    void ChooseModem();
    void ChooseOne();
    void ChooseAll();
    void Confirm();

protected:
    void done(int result) override;

private:
    // A date field's date as YYYYMMDD; empty (the operator told, the field
    // focused) when it holds no date.
    QString DateOf(QLineEdit *edit);
    void FillPartners();
    void ShowPartner(int index);
    TExchangeState &state_;
    QString ini_;
    QString ownCode_;
    std::vector<int> shown_; // partner index of each name in the list
};
