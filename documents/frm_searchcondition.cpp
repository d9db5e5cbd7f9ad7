/*
 * Asks for a date range and a bill number and hands them back as search text. Enter leads from the
 * first date to the second, then to the bill number, where it confirms. Confirming and the close
 * box both require DatesValid(); "返回" and Esc skip that check and raise m_cancelled. The caller
 * has to go by Cancelled(), since the close box ends in a rejection too.
 */
#include "frm_searchcondition.h"

#include "frm_InputCalendar.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "gui_DialogRunner.h"
#include "gui_WholeTextEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The browser searches on text columns, so a date edit must hold a real
// "yyyy.mm.dd": anything else, cut at the fixed positions, would quietly
// give a wrong range.
QString DateOf(const QLineEdit *edit)
{
    // An empty result means the date is not valid. "2003.1.31" has only nine characters and fails
    // here, because the later cutting relies on two-digit months and days.
    const QString text = edit->text().trimmed();
    if (text.size() != 10 || text.at(4) != u'.' || text.at(7) != u'.')
        return QString();
    return NormalizeDate(text, QStringLiteral("."));
}
} // namespace

Tfrmsearchcondition::Tfrmsearchcondition(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmsearchcondition"));
    setWindowTitle(QStringLiteral("单据查询"));
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);

    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(4);
    // Builds one caption, edit and button row and stores the two widgets in the members passed by
    // address. It captures by reference, which is fine because it is called only inside this
    // constructor.
    auto dateRow = [&](int row, const QString &caption, const char *editName,
                       const char *buttonName, QLineEdit **edit, QToolButton **button) {
        *edit = new TWholeTextEdit(box);
        (*edit)->setObjectName(QLatin1String(editName));
        *button = new QToolButton(box);
        (*button)->setObjectName(QLatin1String(buttonName));
        (*button)->setText(QStringLiteral("..."));
        (*button)->setAutoRaise(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(*edit, row, 1);
        grid->addWidget(*button, row, 2);
        // The click handler runs long after this call has ended, so it takes copies of the two
        // pointers and not the lambda's own parameters.
        QLineEdit *e = *edit;
        QToolButton *b = *button;
        connect(b, &QToolButton::clicked, this, [this, e, b] { btnDjrqClick(e, b); });
    };
    dateRow(0, QStringLiteral("起始日期："), "edtDjrqBegin", "btnDjrqBegin", &edtDjrqBegin,
            &btnDjrqBegin);
    dateRow(1, QStringLiteral("终止日期："), "edtDjrqEnd", "btnDjrqEnd", &edtDjrqEnd,
            &btnDjrqEnd);
    edtBillNo = new TWholeTextEdit(box);
    edtBillNo->setObjectName(QStringLiteral("edtBillNo"));
    grid->addWidget(new QLabel(QStringLiteral("单 据 号："), box), 2, 0);
    grid->addWidget(edtBillNo, 2, 1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        // Push buttons in a dialog are auto-default unless told otherwise; switched off, neither
        // becomes the default button, and Enter in an edit is left to keyPressEvent.
        b->setAutoDefault(false);
        b->setFixedSize(64, 22);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmsearchcondition::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmsearchcondition::BitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(12);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(box);
    layout->addLayout(buttons);
    setFixedSize(249, 128);
}

// Joins characters 0-3, 5-6 and 8-9, so "2003.01.31" gives "20030131". The separators are skipped,
// not checked.
QString Tfrmsearchcondition::BeginDate() const
{
    const QString t = edtDjrqBegin->text();
    return t.mid(0, 4) + t.mid(5, 2) + t.mid(8, 2);
}

QString Tfrmsearchcondition::EndDate() const
{
    const QString t = edtDjrqEnd->text();
    return t.mid(0, 4) + t.mid(5, 2) + t.mid(8, 2);
}

// An edit holding nothing but blanks counts as no bill number.
QString Tfrmsearchcondition::BillNo() const
{
    return edtBillNo->text().trimmed();
}

void Tfrmsearchcondition::btnDjrqClick(QLineEdit *edit, QToolButton *button)
{
    auto *picker = new TfrmInputCalendar(this, edit, true);
    // Opens the calendar at the screen position of the button's top left corner.
    picker->move(button->mapToGlobal(QPoint(0, 0)));
    ExecDialog(picker);
}

bool Tfrmsearchcondition::DatesValid()
{
    // Stops at the first bad date, so the operator gets one message at a time and the focus lands
    // on the edit it is about.
    for (QLineEdit *edit : {edtDjrqBegin, edtDjrqEnd}) {
        if (DateOf(edit).isEmpty()) {
            Prompt::Message(QStringLiteral("日期格式不正确，请按“年.月.日”输入，如 2003.01.31！"),
                            QStringLiteral("提示"), Prompt::Icon::Warning);
            FocusWhole(edit);
            return false;
        }
    }
    return true;
}

void Tfrmsearchcondition::BitBtn1Click()
{
    if (DatesValid())
        accept();
}

void Tfrmsearchcondition::closeEvent(QCloseEvent *event)
{
    // The close box searches as "确定" does, so it checks the dates as well.
    if (!m_cancelled && result() != QDialog::Accepted && !DatesValid()) {
        // Ignoring the event keeps the dialog open for the date to be corrected.
        event->ignore();
        return;
    }
    // While the dialog is visible, QDialog answers a close with reject(), so the result code looks
    // the same as after "返回"; only m_cancelled tells them apart.
    QDialog::closeEvent(event);
}

void Tfrmsearchcondition::BitBtn2Click()
{
    // Raised before reject(), so closeEvent would let the dialog go whatever the dates hold.
    // Nothing lowers it again: each search needs a new dialog.
    m_cancelled = true;
    reject();
}

void Tfrmsearchcondition::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Only the bill number confirms, and a date edit hands on to the
        // next field (a focused button takes Enter before the dialog sees it).
        if (focusWidget() == edtBillNo)
            BitBtn1Click();
        else if (focusWidget() == edtDjrqBegin)
            edtDjrqEnd->setFocus(Qt::TabFocusReason);
        else if (focusWidget() == edtDjrqEnd)
            edtBillNo->setFocus(Qt::TabFocusReason);
        // Enter ends here wherever the focus is, and QDialog's own handling of it never runs.
        return;
    }
    // QDialog would answer Esc with a plain reject() and leave m_cancelled false, which the caller
    // would take for a search.
    if (key == Qt::Key_Escape) {
        BitBtn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
