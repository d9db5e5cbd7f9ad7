/*
 * Stacks a bill's title over a grid of caption and control pairs; what a caller adds to the body
 * later falls below both. The date group is built apart and stays out of the grid until the caller
 * places it, and its labels can be filled only once it was made.
 */
#include "gui_PaperBill.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TPaperBill::TPaperBill(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlBill"));
    // Without this the panel paints no background of its own and the white set below would not
    // show.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_body = new QVBoxLayout(this);

    labTitle = new QLabel(title, this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    QFont big = labTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    labTitle->setFont(big);
    labTitle->setAlignment(Qt::AlignCenter);
    m_body->addWidget(labTitle);

    m_fields = new QGridLayout;
    m_body->addLayout(m_fields);
}

QWidget *TPaperBill::MakeDate(const QString &buttonName)
{
    auto *date = new QWidget(this);
    auto *row = new QHBoxLayout(date);
    row->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const char *name) {
        auto *l = new QLabel(date);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    labnian = label("labnian");
    labyue = label("labyue");
    labri = label("labri");
    row->addWidget(labnian);
    row->addWidget(new QLabel(QStringLiteral("年"), date));
    row->addWidget(labyue);
    row->addWidget(new QLabel(QStringLiteral("月"), date));
    row->addWidget(labri);
    row->addWidget(new QLabel(QStringLiteral("日"), date));
    if (!buttonName.isEmpty()) {
        dateButton = new QToolButton(date);
        dateButton->setObjectName(buttonName);
        dateButton->setText(QStringLiteral("…"));
        // Neither Tab nor a click moves the focus here, so the edit in use keeps it.
        dateButton->setFocusPolicy(Qt::NoFocus);
        row->addWidget(dateButton);
    }
    row->addStretch(1);
    return date;
}

void TPaperBill::ShowDate(const QString &yyyymmdd)
{
    // Without a date group there are no labels, and the call does nothing.
    if (!labnian)
        return;
    // Cut by position: 20010203 shows as 2001, 02 and 03, and a shorter text leaves the missing
    // parts blank.
    labnian->setText(yyyymmdd.mid(0, 4));
    labyue->setText(yyyymmdd.mid(4, 2));
    labri->setText(yyyymmdd.mid(6, 2));
}

void TPaperBill::AddField(const QString &caption, QWidget *control, int line, int column)
{
    // A place takes two grid columns: place 0 fills columns 0 and 1, place 1 fills 2 and 3.
    m_fields->addWidget(new QLabel(caption, this), line, column * 2,
                        Qt::AlignRight | Qt::AlignVCenter);
    m_fields->addWidget(control, line, column * 2 + 1);
}

QLineEdit *TPaperBill::AddEdit(const QString &caption, const QString &name, int line, int column,
                               int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    // 0 leaves Qt's own limit; passed on, it would let nothing be typed.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    AddField(caption, edit, line, column);
    return edit;
}
