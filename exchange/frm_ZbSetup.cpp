/*
 * Shows one check box for each data item that can be exchanged, grouped by direction, and keeps
 * the choice in the ini file. The boxes are ticked from the file when the dialog is built and
 * written back only on 确 定. The caller gets no list and has to read the file again.
 */
#include "frm_ZbSetup.h"

#include "cls_Com.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmZbSetup::TfrmZbSetup(const QString &commIni, QWidget *owner) : QDialog(owner), ini_(commIni)
{
    setObjectName(QStringLiteral("frmZbSetup"));
    setWindowTitle(QStringLiteral("传送数据设置"));
    auto *layout = new QVBoxLayout(this);
    // Each first string is the item's key in the ini file, in boxes_ and in the check box's object
    // name, so changing one loses the stored choice.
    const std::pair<const char *, const char *> head[] = {
        {"clda", "全部货物档案"}, {"gysda", "供应商档案"}, {"bmda", "部门档案"},
        {"ckda", "仓库档案"},     {"cwda", "仓位档案"},   {"clyda", "业务员档案"}};
    const std::pair<const char *, const char *> branch[] = {
        {"clrhj", "货物日合计"}, {"clyhj", "货物期初"}, {"clck", "货物出库明细"},
        {"clrk", "货物入库明细"}, {"clsy", "货物损溢明细"}};
    auto group = [&](const QString &title, const auto &items) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        int n = 0;
        for (const auto &[item, text] : items) {
            auto *check = new QCheckBox(QString::fromUtf8(text), box);
            check->setObjectName(QStringLiteral("chbox_") + QLatin1String(item));
            check->setChecked(IsCommItemChecked(ini_, QLatin1String(item)));
            boxes_[QLatin1String(item)] = check;
            // Three boxes to a row: the fifth item has n = 4 and lands in row 1, column 1.
            grid->addWidget(check, n / 3, n % 3);
            ++n;
        }
        layout->addWidget(box);
    };
    group(QStringLiteral("总部下发数据："), head);
    group(QStringLiteral("分仓库上传数据："), branch);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确 定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmZbSetup::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox *TfrmZbSetup::Box(const QString &item) const
{
    // An unknown item gives null.
    const auto it = boxes_.find(item);
    return it == boxes_.end() ? nullptr : it->second;
}

void TfrmZbSetup::Accept()
{
    // Unticked boxes are written as well, which clears items chosen earlier. This comes before
    // accept so that the file is up to date when the caller reads it.
    for (const auto &[item, box] : boxes_)
        WriteCommItem(ini_, item, box->isChecked());
    accept();
}
