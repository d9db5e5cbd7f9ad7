#pragma once
// A dialog of two dates ("yyyy.mm.dd") with a calendar button beside each
// and 确定/取消, the base of the log query's condition window and of the
// log-deletion dialog.
#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

class TDateRangeDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *edtbegindate = nullptr;
    QLineEdit *edtenddate = nullptr;
    QToolButton *btnbegindate = nullptr;
    QToolButton *btnenddate = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // Both dates filled; else "起始日期或结束日期不能为空值!" and false.
    bool CheckDatesFilled() const;
    // The dates as YYYYMMDD.
    QString BeginDate() const;
    QString EndDate() const;

protected:
    TDateRangeDialog(const QString &objectName, const QString &caption, QWidget *parent);
    // The grid the dialog's own rows go into; the dates take rows 0 and 1.
    QGridLayout *Grid() const { return m_grid; }
    virtual void btnOkClick() = 0;

private:
    void PickDate(QLineEdit *edit, QToolButton *button);

    QGridLayout *m_grid = nullptr;
};
