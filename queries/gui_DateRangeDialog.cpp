/*
 * Builds the two read-only date fields with their calendar buttons and keeps a grid that a derived
 * dialog extends with its own rows. Both fields start at the server's date, and the calendar
 * changes them afterwards. A click on the OK button goes to the derived btnOkClick(), which can
 * call CheckDatesFilled() before it reads BeginDate() and EndDate().
 */
#include "gui_DateRangeDialog.h"

#include "frm_Calendar.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "gui_DialogRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TDateRangeDialog::TDateRangeDialog(const QString &objectName, const QString &caption,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    const QString today = GetServerNow().date().toString(QStringLiteral("yyyy.MM.dd"));
    auto dateRow = [this](const char *edit, const char *button, QLineEdit **e, QToolButton **b) {
        *e = new QLineEdit(this);
        (*e)->setObjectName(QLatin1String(edit));
        (*e)->setReadOnly(true);
        *b = new QToolButton(this);
        (*b)->setObjectName(QLatin1String(button));
        (*b)->setText(QStringLiteral("..."));
        // The lambda keeps the addresses of the two member pointers, not of locals, so they stay
        // valid as long as the dialog does and are read at the click.
        connect(*b, &QToolButton::clicked, this, [this, e, b] { PickDate(*e, *b); });
    };
    dateRow("edtbegindate", "btnbegindate", &edtbegindate, &btnbegindate);
    dateRow("edtenddate", "btnenddate", &edtenddate, &btnenddate);
    edtbegindate->setText(today);
    edtenddate->setText(today);

    m_grid = new QGridLayout;
    m_grid->addWidget(new QLabel(QStringLiteral("开始日期："), this), 0, 0);
    m_grid->addWidget(edtbegindate, 0, 1);
    m_grid->addWidget(btnbegindate, 0, 2);
    m_grid->addWidget(new QLabel(QStringLiteral("结束日期："), this), 1, 0);
    m_grid->addWidget(edtenddate, 1, 1);
    m_grid->addWidget(btnenddate, 1, 2);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // btnOkClick() is pure virtual here; the call is resolved at the click, when the derived
    // dialog is fully built.
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardSlot([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addLayout(buttons);
}

void TDateRangeDialog::PickDate(QLineEdit *edit, QToolButton *button)
{
    auto *picker = new TfrmCalendar(this, edit, true);
    picker->move(button->mapToGlobal(QPoint(0, button->height())));
    ExecDialog(picker);
}

// Tests for emptiness alone: a begin date after the end date passes, so a caller that needs them
// in order must compare them itself.
bool TDateRangeDialog::CheckDatesFilled() const
{
    if (edtbegindate->text().trimmed().isEmpty() || edtenddate->text().trimmed().isEmpty()) {
        Prompt::Message(QStringLiteral("起始日期或结束日期不能为空值!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        return false;
    }
    return true;
}

// The separator passed must match the format the constructor writes: "2024.03.05" gives
// "20240305".
QString TDateRangeDialog::BeginDate() const
{
    return NormalizeDate(edtbegindate->text().trimmed(), QStringLiteral("."));
}

QString TDateRangeDialog::EndDate() const
{
    return NormalizeDate(edtenddate->text().trimmed(), QStringLiteral("."));
}
