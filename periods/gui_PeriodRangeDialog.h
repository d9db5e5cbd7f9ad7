#pragma once
// What the backup and restore dialogs share: the period range, the backup
// folder with its "浏览", the progress bar and "确定" / "退出".
#include "gui_SafekeepingParts.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class TPeriodRangeDialog : public QDialog
{
    Q_OBJECT
public:
    TPeriodEnd start;
    TPeriodEnd end;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnBrowse = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 退出

protected:
    // typedEnd: the end's period box also takes typed text.
    TPeriodRangeDialog(QWidget *owner, const QString &objectName, const QString &title,
                       bool typedEnd);
    // The range row ("<caption> year 年  第 nn <startTail> year 年  第 nn 期") and
    // the folder row, as the dialog's first rows.
    QVBoxLayout *LayOutRange(const QString &caption, const QString &startTail);
    // "确定" and "退出" under the progress bar, as the last rows.
    void LayOutButtons(QVBoxLayout *layout);
    // Both ends at the current period, the focus in the start year.
    void ShowCurrentPeriod();

private:
    void btnBrowseClick();
};
