#pragma once
// The paper bill: the white panel an entry window, a browser and the
// opening-stock window lay a bill out on, with its title, the date as year,
// month and day labels (with the calendar button where the date is chosen)
// and the header fields as caption and control pairs on a grid of lines. The
// window adds its grid, totals and remark below (Body).
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

class TPaperBill : public QWidget
{
    Q_OBJECT
public:
    TPaperBill(const QString &title, QWidget *parent);

    QVBoxLayout *Body() const { return m_body; }
    QGridLayout *Fields() const { return m_fields; }

    // The date labels labnian, labyue and labri with 年, 月 and 日, and a
    // calendar button of that object name when buttonName is not empty.
    // Returns the group, for the caller to place (AddField).
    QWidget *MakeDate(const QString &buttonName = QString());
    // "YYYYMMDD" into the date labels.
    void ShowDate(const QString &yyyymmdd);

    // A caption and a control at place column (from 0) of header line line.
    void AddField(const QString &caption, QWidget *control, int line, int column);
    // A caption and a new edit named name there; the edit is returned.
    QLineEdit *AddEdit(const QString &caption, const QString &name, int line, int column,
                       int maxLength = 0);

    QLabel *labTitle = nullptr;
    QLabel *labnian = nullptr, *labyue = nullptr, *labri = nullptr;
    QToolButton *dateButton = nullptr;

private:
    QVBoxLayout *m_body = nullptr;
    QGridLayout *m_fields = nullptr;
};
