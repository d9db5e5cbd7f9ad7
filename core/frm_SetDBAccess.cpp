/*
 * Takes a year, a period number and a company name, and on confirmation puts the period code and
 * the name into g_sCurPeriod and g_sCompanyName. Cancelling leaves both globals as they were, so
 * the dialog result tells whether they were set here. The start date is filled from GetServerNow
 * and only displayed; it does not enter the result.
 */
#include "frm_SetDBAccess.h"

#include "fun_Bootstrap.h"
#include "fun_Public.h"
#include "gui_FocusChain.h"
#include "var_GlobeUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
QSpinBox *Spin(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range must be set before the value. A new QSpinBox runs from 0 to 99 and clamps what it
    // is given, so a year such as 2020 set first would end up as 99.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}
} // namespace

TFrmSetDBAccess::TFrmSetDBAccess(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSetDBAccess"));
    setWindowTitle(QStringLiteral("设置启用期"));
    const QDate today = GetServerNow().date();
    speYear = Spin(this, "speYear", 1900, 2100, today.year());
    // The period is not tied to the calendar: it starts at 1 whatever the current month and may go
    // up to 99, while the month box below stops at 12.
    SpeMonth = Spin(this, "SpeMonth", 1, 99, 1);
    SpinEdit1 = Spin(this, "SpinEdit1", 1900, 2100, today.year());
    SpinEdit2 = Spin(this, "SpinEdit2", 1, 12, today.month());
    SpinEdit3 = Spin(this, "SpinEdit3", 1, 31, today.day());
    for (QSpinBox *s : {SpinEdit1, SpinEdit2, SpinEdit3})
        s->setEnabled(false);
    edtDWMC = new QLineEdit(this);
    edtDWMC->setObjectName(QStringLiteral("edtDWMC"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("启 用 期："), this), 0, 0);
    grid->addWidget(speYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), this), 0, 2);
    grid->addWidget(SpeMonth, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("期"), this), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("启用日期："), this), 1, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(SpinEdit1);
    dates->addWidget(SpinEdit2);
    dates->addWidget(SpinEdit3);
    grid->addLayout(dates, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("单位名称："), this), 2, 0);
    grid->addWidget(edtDWMC, 2, 1, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    // Enter walks the fields the operator fills: the year, the period, the
    // company name, then "确定", which Enter presses (InstallEnterPressesButton).
    // The dialog names no default button: Enter in a field never creates the
    // database.
    new TFocusChain(this, {speYear, SpeMonth, edtDWMC, BitBtn1}, false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmSetDBAccess::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSetDBAccess::BitBtn1Click()
{
    // Both globals are filled before accept() ends the dialog, so they are ready when the caller
    // sees the accepted result.
    g_sCurPeriod = StartPeriodCode(speYear->value(), SpeMonth->value());
    g_sCompanyName = edtDWMC->text();
    accept();
}
