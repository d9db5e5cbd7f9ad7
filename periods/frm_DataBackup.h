#pragma once
// The backup dialog "数据备份": a range of periods into a folder, one archive
// per period.
#include "gui_PeriodRangeDialog.h"

class TfrmDataBackup : public TPeriodRangeDialog
{
    Q_OBJECT
public:
    explicit TfrmDataBackup(QWidget *owner = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
};
