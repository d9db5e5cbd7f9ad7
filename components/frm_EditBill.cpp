/*
 * Builds a small fixed-size dialog with one input field and turns Enter and Esc into its result.
 * The field is a child widget and is destroyed with the dialog, so its text must be read while the
 * dialog still exists.
 */
#include "frm_EditBill.h"

#include "gui_WholeTextEdit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

TfrmEditBill::TfrmEditBill(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmEditBill"));
    setWindowTitle(QStringLiteral("查单"));
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(242, 63);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *label = new QLabel(QStringLiteral("输入单据号："), panel);
    label->setFixedHeight(13);
    // The proposed number is selected: a number typed there replaces it.
    edtdjh = new TWholeTextEdit(panel);
    edtdjh->setObjectName(QStringLiteral("edtdjh"));
    edtdjh->setFixedWidth(120);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(label);
    row->addWidget(edtdjh);
    row->addStretch();
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(panel);

    // The size was fixed above, so rect() is final here and the dialog lands in the middle of the
    // usable screen area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The dialog has no buttons, so the base class would find no default button to press on Enter; the
// key is therefore handled here.
void TfrmEditBill::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
