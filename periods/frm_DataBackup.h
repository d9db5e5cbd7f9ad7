#pragma once
// The backup dialog "数据备份": a range of periods into a folder, one archive
// per period.
#include "gui_SafekeepingParts.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmDataBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDataBackup(QWidget *owner = nullptr);

    TPeriodEnd start;
    TPeriodEnd end;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnBrowse = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnBrowseClick();
    void BitBtn1Click();
};
