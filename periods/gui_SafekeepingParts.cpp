/*
 * Supplies the building blocks of the safekeeping dialogs: the year and number fields of a period,
 * the common dialog settings, buttons, progress bar and rows. TPeriodEnd translates between its
 * widgets and a period code of four year digits and two number digits. The widgets belong to the
 * owner passed in, while the rows come back as loose layouts for the caller to insert. ProgressTo
 * joins a long-running job to a bar made by MakeProgressBar.
 */
#include "gui_SafekeepingParts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

TPeriodEnd::TPeriodEnd(QWidget *owner, const QString &namePrefix, bool typedPeriod)
{
    year = new QLineEdit(owner);
    year->setObjectName(QStringLiteral("edt%1Year").arg(namePrefix));
    year->setMaxLength(4);
    year->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), year));
    year->setFixedWidth(60);
    auto arrow = [&](Qt::ArrowType type, const char *suffix) {
        auto *b = new QToolButton(owner);
        b->setObjectName(QStringLiteral("spn%1Year%2").arg(namePrefix, QLatin1String(suffix)));
        b->setArrowType(type);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        return b;
    };
    yearUp = arrow(Qt::UpArrow, "Up");
    yearDown = arrow(Qt::DownArrow, "Down");
    // The lambdas hold the address of this TPeriodEnd, so it must not be moved or copied while its
    // widgets live. With year as context the connections end when that field is destroyed.
    QObject::connect(yearUp, &QToolButton::clicked, year, [this] { Spin(-1); });
    QObject::connect(yearDown, &QToolButton::clicked, year, [this] { Spin(1); });

    period = new QComboBox(owner);
    period->setObjectName(QStringLiteral("cb%1Period").arg(namePrefix));
    // The numbers are padded to two digits, "01" to "99", so that SetCode finds the last two
    // characters of a code by exact text.
    for (int n = 1; n <= 99; ++n)
        period->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    period->setEditable(typedPeriod);
    // QComboBox hands the validator to its line edit, which exists only once the box is editable.
    if (typedPeriod)
        period->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,2}")), period));
    period->setMaxVisibleItems(12);
}

void TPeriodEnd::Spin(int by)
{
    if (year->text().isEmpty())
        return;
    // Stops at year 1: from "1" a step of -1 stays at "1", while "2003" with a step of 1 gives
    // "2004".
    year->setText(QString::number(std::max(1, year->text().toInt() + by)));
}

QString TPeriodEnd::Code() const
{
    // A typed "3" becomes "03", so year "2003" gives "200303". An empty or incomplete field yields
    // a shorter code without any complaint, so the caller has to check the result.
    QString number = period->currentText().trimmed();
    if (number.size() == 1)
        number.prepend(u'0');
    return year->text().trimmed() + number;
}

void TPeriodEnd::SetCode(const QString &code)
{
    year->setText(code.left(4));
    const int i = period->findText(code.mid(4, 2));
    // A number not in the list can be shown only by an editable box; otherwise setEditText does
    // nothing and the old selection stays.
    if (i >= 0)
        period->setCurrentIndex(i);
    else
        period->setEditText(code.mid(4, 2));
}

void TPeriodEnd::SetEnabled(bool enabled)
{
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(year), static_cast<QWidget *>(yearUp),
                       static_cast<QWidget *>(yearDown), static_cast<QWidget *>(period)})
        w->setEnabled(enabled);
}

// Places the existing widgets but makes new labels on every call, so it is meant to be used once
// for each end.
QHBoxLayout *TPeriodEnd::Row(const QString &yearCaption, const QString &periodCaption) const
{
    auto *spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(yearUp);
    spin->addWidget(yearDown);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(year);
    row->addLayout(spin);
    row->addWidget(new QLabel(yearCaption, year->parentWidget()));
    row->addWidget(period);
    row->addWidget(new QLabel(periodCaption, year->parentWidget()));
    return row;
}


void SetUpSafekeepingDialog(QDialog *dialog, const QString &objectName, const QString &title)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    // The dialog deletes itself when closed, by reject as well. It must therefore be created with
    // new, and its pointer is dead afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
}

QPushButton *MakeButton(QWidget *owner, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    // No automatic default button: Enter in a field would press the first
    // of them, "浏览". Enter on a button presses it (InstallEnterPressesButton).
    b->setAutoDefault(false);
    return b;
}

QProgressBar *MakeProgressBar(QWidget *owner)
{
    auto *bar = new QProgressBar(owner);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setRange(0, 100);
    // It keeps its place while hidden: shown for a run and hidden after it,
    // failed or not, it leaves the dialog's size as it was.
    QSizePolicy policy = bar->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    bar->setSizePolicy(policy);
    bar->hide();
    return bar;
}

std::function<void(int)> ProgressTo(QProgressBar *bar)
{
    // The bar is held as a bare pointer and must outlive the returned function. Processing events
    // repaints it during a run that blocks the event loop; user input is held back until later, so
    // a click cannot start a second run in the middle of the first.
    return [bar](int percent) {
        bar->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

QHBoxLayout *FieldRow(QWidget *owner, const QString &caption, QWidget *field, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, owner));
    // The stretch factor gives the field the spare width; the label and the button keep theirs.
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QHBoxLayout *ButtonRow(QPushButton *ok, QPushButton *exit)
{
    auto *row = new QHBoxLayout;
    // The stretch in front pushes both buttons to the end of the row.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    return row;
}
