#pragma once
// "单据查询": a bill browser asks in it for the date range and, optionally,
// the bill number of the bills to show. The browser presets the three edits,
// runs the dialog and, unless Cancelled(), searches with BeginDate(),
// EndDate() and BillNo().
#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

class Tfrmsearchcondition : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmsearchcondition(QWidget *parent = nullptr);

    QLineEdit *edtDjrqBegin = nullptr;
    QLineEdit *edtDjrqEnd = nullptr;
    QLineEdit *edtBillNo = nullptr;
    QToolButton *btnDjrqBegin = nullptr;
    QToolButton *btnDjrqEnd = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 返回

    // Set by "返回" and Esc only: the close box searches as "确定" does.
    bool Cancelled() const { return m_cancelled; }
    // The dates as YYYYMMDD, cut from "yyyy.mm.dd".
    QString BeginDate() const;
    QString EndDate() const;
    QString BillNo() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void btnDjrqClick(QLineEdit *edit, QToolButton *button);
    // Both dates "yyyy.mm.dd"; else a message and the focus on the bad one.
    bool DatesValid();
    void BitBtn1Click();
    void BitBtn2Click();

    bool m_cancelled = false;
};
