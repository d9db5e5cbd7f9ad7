#pragma once
// The restore dialog "数据恢复": a range of periods from their archives, with
// or without the environment, or the archive tables of one archive.
#include "gui_SafekeepingParts.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmDataRestore : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDataRestore(QWidget *owner = nullptr);

    TPeriodEnd start;
    TPeriodEnd end;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnBrowse = nullptr;
    QCheckBox *chkArchivesOnly = nullptr; // "仅恢复挡案信息"
    QCheckBox *chkEnvironment = nullptr;  // "是否环境恢复"
    QLineEdit *edtFile = nullptr;
    QPushButton *btnBrowseFile = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ArchivesOnlyToggled(bool on);
    void btnBrowseClick();
    void btnBrowseFileClick();
    void BitBtn1Click();
    bool Restore();
};
