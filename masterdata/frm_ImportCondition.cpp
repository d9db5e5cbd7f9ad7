/*
 * Builds a small question with two options for codes that are already present. Its buttons merely
 * end the dialog with accept or reject, so a caller looks at the dialog result first and then asks
 * Mode(), which reads the radio buttons at that moment and stores nothing.
 */
#include "frm_ImportCondition.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmImportCondition::TfrmImportCondition(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImportCondition"));
    setWindowTitle(QStringLiteral("导入选项"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Both radio buttons have the dialog as parent, so Qt treats them as one exclusive group:
    // checking one unchecks the other.
    rbSkip = new QRadioButton(QStringLiteral("编号重复时跳过"), this);
    rbSkip->setObjectName(QStringLiteral("rbSkip"));
    rbSkip->setChecked(true);
    rbCover = new QRadioButton(QStringLiteral("编号重复时覆盖"), this);
    rbCover->setObjectName(QStringLiteral("rbCover"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rbSkip);
    layout->addWidget(rbCover);
    layout->addLayout(buttons);
}

TImportMode TfrmImportCondition::Mode() const
{
    // Whatever is not a checked rbCover counts as Skip, so overwriting takes an explicit choice.
    return rbCover->isChecked() ? TImportMode::Overwrite : TImportMode::Skip;
}
