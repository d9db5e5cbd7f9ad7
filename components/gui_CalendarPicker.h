#pragma once
// The month-calendar date picker shared by the two picker windows: it writes
// the chosen date into the caller's date edit and frees itself on close.
#include <QDialog>
#include <QPointer>

class QCalendarWidget;
class QLineEdit;

class TCalendarPicker : public QDialog
{
    Q_OBJECT
public:
    // The edit receives "yyyy.mm.dd" with longFormat, "mm.dd" without.
    TCalendarPicker(QWidget *owner, QLineEdit *target, bool longFormat);

    QCalendarWidget *mc = nullptr;

protected:
    // The picker's client size, widened where the month does not fit in it
    // with the fonts at hand (a cut-off Sunday column or last week).
    void SetClientSize(int width, int height);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormActivate();
    void TakeDate(const QDate &date);

    QPointer<QLineEdit> m_target;
    bool m_longFormat = false;
};
