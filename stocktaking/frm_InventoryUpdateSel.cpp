/*
 * Asks for one bill number in a small modal dialog and hands it back as text. The constructor
 * fills the field with the proposed number and ties the two buttons to accept and reject; BillNo
 * afterwards reads the dialog result and the field, so it is meant to be called once the dialog
 * has closed.
 */
#include "frm_InventoryUpdateSel.h"

#include "gui_WholeTextEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInventoryUpdateSel::TfrmInventoryUpdateSel(const QString &billNo, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInventoryUpdateSel"));
    setWindowTitle(QStringLiteral("选择盘点单据号"));
    setFixedSize(268, 155);

    auto *box = new QGroupBox(QStringLiteral("请输入盘点单据号"), this);
    auto *row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("单据号："), box));
    // The proposed number is selected: a number typed there replaces it.
    edtdjh = new TWholeTextEdit(billNo, box);
    edtdjh->setObjectName(QStringLiteral("edtdjh"));
    edtdjh->setMaxLength(12);
    row->addWidget(edtdjh);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in the number confirms it.
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

QString TfrmInventoryUpdateSel::BillNo() const
{
    // Cancel, Esc and the title-bar close leave the result at Rejected and give an empty string.
    // An accepted field holding just blanks trims to an empty string too, so callers see both
    // cases alike.
    return result() == Accepted ? edtdjh->text().trimmed() : QString();
}
