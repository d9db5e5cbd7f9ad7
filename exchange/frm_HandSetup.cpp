/*
 * Asks which tables and which days a hand-carried package should hold and returns the answers as
 * one THandDownload. The constructor builds the controls and Choice reads them, so a caller runs
 * the dialog, checks that it was accepted and calls Choice while the dialog still exists.
 */
#include "frm_HandSetup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHandSetup::TfrmHandSetup(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHandSetup"));
    setWindowTitle(QStringLiteral("分店下载数据项选择"));
    auto *layout = new QVBoxLayout(this);
    // Each call appends to the layout, so the order of the calls is the order on the screen.
    auto box = [&](const QString &text) {
        auto *b = new QCheckBox(text, this);
        layout->addWidget(b);
        return b;
    };
    chkDayTotals = box(QStringLiteral("货物日合计"));
    chkPeriodTotals = box(QStringLiteral("货物期初"));
    chkOutLines = box(QStringLiteral("货物出库明细"));
    chkInLines = box(QStringLiteral("货物入库明细"));
    chkProfitLoss = box(QStringLiteral("货物损溢明细"));
    auto *dates = new QFormLayout;
    // Both dates start at today, so an untouched dialog covers a single day.
    dtpStart = new QDateEdit(QDate::currentDate(), this);
    dtpEnd = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dates->addRow(QStringLiteral("起始日期"), dtpStart);
    dates->addRow(QStringLiteral("结束日期"), dtpEnd);
    layout->addLayout(dates);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    chkDayTotals->setFocus();
}

// Takes the controls as they stand: the dates may be in either order and all boxes may be empty,
// so whoever uses the result must cope with both.
THandDownload TfrmHandSetup::Choice() const
{
    THandDownload c;
    c.dayTotals = chkDayTotals->isChecked();
    c.periodTotals = chkPeriodTotals->isChecked();
    c.outLines = chkOutLines->isChecked();
    c.inLines = chkInLines->isChecked();
    c.profitLoss = chkProfitLoss->isChecked();
    c.start = dtpStart->date();
    c.end = dtpEnd->date();
    return c;
}
