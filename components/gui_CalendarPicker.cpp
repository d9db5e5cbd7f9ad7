/*
 * Lets the user pick a day from a month calendar and writes it into the caller's edit. The
 * calendar starts on the server's date; on showing, FormActivate moves the window onto the screen
 * and selects the edit's own date if it holds a full one. Choosing a day runs TakeDate, which
 * fills the edit and closes the dialog. The dialog deletes itself on closing, so it must be
 * created with new and not used afterwards.
 */
#include "gui_CalendarPicker.h"

#include "fun_Public.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TCalendarPicker::TCalendarPicker(QWidget *owner, QLineEdit *target, bool longFormat)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_target(target), m_longFormat(longFormat)
{
    setWindowTitle(QStringLiteral("日历"));
    setAttribute(Qt::WA_DeleteOnClose);
    mc = new QCalendarWidget(this);
    mc->setObjectName(QStringLiteral("mc"));
    mc->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and day names in Chinese, as the rest of the program, whatever
    // the desktop's language.
    mc->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // Title in the desktop colour, as the picker has always looked.
    mc->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background-color: palette(highlight); }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mc);
    mc->setSelectedDate(GetServerNow().date());
    // Enter and a double click both arrive as activated().
    connect(mc, &QCalendarWidget::activated, this, &TCalendarPicker::TakeDate);
}

void TCalendarPicker::SetClientSize(int width, int height)
{
    setFixedSize(QSize(width, height).expandedTo(mc->minimumSizeHint()));
}

void TCalendarPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
    mc->setFocus();
}

void TCalendarPicker::FormActivate()
{
    // A picker opened at the screen's edge is pulled back fully onto it.
    if (const QScreen *screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QRect frame = frameGeometry();
        QPoint pos = this->pos();
        // QRect::right() is the last pixel inside, hence the + 1: with the area ending at 1919 and
        // a frame 300 wide, x becomes 1620.
        if (frame.right() > area.right())
            pos.setX(area.right() + 1 - frame.width());
        if (frame.bottom() > area.bottom())
            pos.setY(area.bottom() + 1 - frame.height());
        if (pos != this->pos())
            move(pos);
    }
    // The guarded pointer turns null if the edit is destroyed while the picker is open.
    if (!m_target)
        return;
    const QString text = m_target->text();
    if (NormalizeDate(text, QStringLiteral(".")).isEmpty())
        return;
    QString shortForm = text;
    shortForm.replace(u'.', u'-');
    // "2024.03.05" is read as 2024-03-05. A text without a year does not parse, and the server's
    // date stays selected.
    const QDate date = QDate::fromString(shortForm, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        mc->setSelectedDate(date);
}

void TCalendarPicker::TakeDate(const QDate &date)
{
    if (m_target)
        m_target->setText(
            date.toString(m_longFormat ? QStringLiteral("yyyy.MM.dd") : QStringLiteral("MM.dd")));
    accept();
}

void TCalendarPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
