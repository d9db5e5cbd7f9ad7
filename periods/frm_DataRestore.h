#pragma once
// The restore dialog "数据恢复": a range of periods from their archives, with
// or without the environment, or the archive tables of one archive.
#include "gui_PeriodRangeDialog.h"

class QCheckBox;

class TfrmDataRestore : public TPeriodRangeDialog
{
    Q_OBJECT
public:
    explicit TfrmDataRestore(QWidget *owner = nullptr);

    QCheckBox *chkArchivesOnly = nullptr; // "仅恢复挡案信息"
    QCheckBox *chkEnvironment = nullptr;  // "是否环境恢复"
    QLineEdit *edtFile = nullptr;
    QPushButton *btnBrowseFile = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ArchivesOnlyToggled(bool on);
    void btnBrowseFileClick();
    void BitBtn1Click();
    // busy: the run ended for waiting on another workstation, told already.
    bool Restore(bool *busy);
};
