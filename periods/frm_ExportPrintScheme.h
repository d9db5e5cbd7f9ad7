#pragma once
// The print-scheme export "打印方案导出": the bill layouts, the report
// layouts or both into archives in a chosen folder.
#include "gui_PrintSchemeDialog.h"

class QCheckBox;

class TfrmExportPrintScheme : public TPrintSchemeDialog
{
    Q_OBJECT
public:
    explicit TfrmExportPrintScheme(QWidget *owner = nullptr);

    QCheckBox *CheckBox1 = nullptr; // 单据
    QCheckBox *CheckBox2 = nullptr; // 报表
    QLineEdit *edtPath = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();
    void BitBtn1Click();
};
