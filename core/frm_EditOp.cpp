/*
 * Lets the user enter an operator's number, name and store room, and accepts them only after
 * checking. Enter walks from number to name to store room, where it starts the store room lookup.
 * The lookup fills m_store and passes the focus to BitBtn1, and that focus change copies the
 * chosen code into the box. A change of the box's text empties m_store again. Confirming checks
 * the store room first, then the two required fields.
 */
#include "frm_EditOp.h"

#include "fun_OpPower.h"
#include "fun_Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TEditOpForm::TEditOpForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("EditOpForm"));
    setWindowTitle(QStringLiteral("编辑操作员"));

    OpNoEdit = new QLineEdit(this);
    OpNoEdit->setObjectName(QStringLiteral("OpNoEdit"));
    OpNoEdit->setMaxLength(12);
    // The pattern also matches an empty text, so a missing number is caught only in BitBtn1Click.
    // The digits stay text: "007" keeps its zeros.
    OpNoEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), OpNoEdit));
    OpNameEdit = new QLineEdit(this);
    OpNameEdit->setObjectName(QStringLiteral("OpNameEdit"));
    OpNameEdit->setMaxLength(16);
    Oplsdedit = new QLineEdit(this);
    Oplsdedit->setObjectName(QStringLiteral("Oplsdedit"));
    Oplsdedit->setMaxLength(12);
    BitBtn1 = new QPushButton(QStringLiteral("确认(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter belongs to eventFilter, which uses it to move on; an auto-default button could be
    // pressed by it instead.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员工号："), this), 0, 0);
    grid->addWidget(OpNoEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名："), this), 1, 0);
    grid->addWidget(OpNameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("所属仓库："), this), 2, 0);
    grid->addWidget(Oplsdedit, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(300, 170);

    for (QWidget *w : {static_cast<QWidget *>(OpNoEdit), static_cast<QWidget *>(OpNameEdit),
                       static_cast<QWidget *>(Oplsdedit), static_cast<QWidget *>(BitBtn1)})
        w->installEventFilter(this);
    connect(Oplsdedit, &QLineEdit::textChanged, this, [this] { m_store = TCangKuInfo(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TEditOpForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TEditOpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == BitBtn1) {
        // The lookup moved the focus here: the chosen store room goes into the box.
        if (!m_store.ckbm.isEmpty()) {
            // The copy is needed because setText fires textChanged, whose handler resets m_store
            // while its ckbm would still be in use.
            const TCangKuInfo chosen = m_store;
            Oplsdedit->setText(chosen.ckbm);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == OpNoEdit) {
        OpNameEdit->setFocus();
        return true;
    }
    if (watched == OpNameEdit) {
        Oplsdedit->setFocus();
        return true;
    }
    if (watched == Oplsdedit) {
        LookupStoreRoom();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEditOpForm::LookupStoreRoom()
{
    GuardSlot([this] {
        // The position passed is the box's lower left corner in dialog coordinates: a box at y 70
        // that is 20 high gives y 90.
        m_link.LookupStoreRoom(0, Oplsdedit->text(), m_ds, this, Oplsdedit->x(),
                               Oplsdedit->y() + Oplsdedit->height(), 185, 0, m_store, Oplsdedit,
                               BitBtn1, 0xFFCC99);
    });
}

void TEditOpForm::BitBtn1Click()
{
    const QString store = Oplsdedit->text();
    bool storeValid = true;
    // An empty store room is allowed and skips the query. If the check itself fails, storeValid
    // says nothing, so the dialog stays open with its entries kept.
    if (!GuardSlot([&] { storeValid = store.isEmpty() || StoreRoomExists(store); }))
        return;
    if (!storeValid) {
        Prompt::Message(QStringLiteral("无效的仓库编码！"), QStringLiteral("信息"),
                        Prompt::Icon::Information);
        Oplsdedit->setFocus();
        return;
    }
    // Trimming makes a name of blanks count as empty, while the texts in the boxes stay as typed.
    if (OpNoEdit->text().trimmed().isEmpty() || OpNameEdit->text().trimmed().isEmpty()) {
        Prompt::Message(QStringLiteral("操作员编码和名称均不能为空!"), QStringLiteral("提示"),
                        Prompt::Icon::Warning);
        return;
    }
    accept();
}
