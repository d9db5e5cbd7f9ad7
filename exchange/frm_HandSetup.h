#pragma once
// The branch's download dialog "分店下载数据项选择": which tables and which
// days go into a package carried by hand.
#include "fun_HandSetup.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;

class TfrmHandSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHandSetup(QWidget *owner = nullptr);

    QCheckBox *chkDayTotals = nullptr;
    QCheckBox *chkPeriodTotals = nullptr;
    QCheckBox *chkOutLines = nullptr;
    QCheckBox *chkInLines = nullptr;
    QCheckBox *chkProfitLoss = nullptr;
    QDateEdit *dtpStart = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    THandDownload Choice() const;
};
