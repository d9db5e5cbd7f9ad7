#pragma once
// The print-scheme import "打印方案导入": the layouts of one kind replaced
// from an exported archive.
#include "gui_PrintSchemeDialog.h"

class QRadioButton;

class TfrmInportPrintScheme : public TPrintSchemeDialog
{
    Q_OBJECT
public:
    explicit TfrmInportPrintScheme(QWidget *owner = nullptr);

    QRadioButton *RadioButton1 = nullptr; // 单据
    QRadioButton *RadioButton2 = nullptr; // 报表
    QLineEdit *Edit1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();
    void BitBtn1Click();

    QString m_lastChoice;
};
