/*
 * Takes the old password and the new one twice, hands the three texts to ChangeOwnPassword and
 * turns its answer into the dialog's result. A change ends in Accepted, Cancel in Rejected, and a
 * refusal or failure in ResultNo. Each showing starts with empty fields, and Enter leads from
 * field to field through the event filter before it reaches the OK button.
 */
#include "frm_ChangePassWord.h"

#include "gui_PasswordEcho.h"

#include "fun_OpPower.h"
#include "fun_Prompt.h"
#include "var_GlobeUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmChangePassWord::TFrmChangePassWord(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFrmChangePassWord"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Each tuple holds the address of a member pointer, so one loop body creates the three fields
    // and stores them in the class. Input stops at 12 characters.
    for (auto [edit, name, label] :
         {std::tuple{&edtOldpassword, "edtOldpassword", "原密码："},
          std::tuple{&edtNewPassword, "edtNewPassword", "新密码："},
          std::tuple{&edtAffirmPassWord, "edtAffirmPassWord", "确认新密码："}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QLatin1String(name));
        (*edit)->setMaxLength(12);
        SetPasswordEcho((*edit));
        (*edit)->installEventFilter(this);
        // The label must be added first: the next statement uses the same row and then raises it,
        // giving rows 0, 1 and 2.
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(*edit, row++, 1);
    }
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Keeps Enter from pressing Cancel, even while that button has the focus.
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(300, 160);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmChangePassWord::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmChangePassWord::FormShow()
{
    // Read at each showing, not in the constructor, so the title follows the operator signed on at
    // that time.
    setWindowTitle(QStringLiteral("修改用户") + g_sOperatorName + QStringLiteral("的密码"));
    for (QLineEdit *e : {edtOldpassword, edtNewPassword, edtAffirmPassWord})
        e->clear();
    edtOldpassword->setFocus();
}

void TFrmChangePassWord::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Enter in a field only moves the focus on. Returning true keeps the key from QDialog, which would
// otherwise press the default button while the later fields are still empty. From the last field
// the focus goes to OK, so a second Enter is needed to submit.
bool TFrmChangePassWord::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtOldpassword)
                edtNewPassword->setFocus();
            else if (watched == edtNewPassword)
                edtAffirmPassWord->setFocus();
            else
                BitBtn1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmChangePassWord::BitBtn1Click()
{
    TPasswordChange result = TPasswordChange::WrongOld;
    // When the guarded call fails, result may still hold its starting value, so it is not looked
    // at and the wrong-password message is not shown.
    if (!GuardSlot([&] {
            result = ChangeOwnPassword(edtOldpassword->text(), edtNewPassword->text(),
                                       edtAffirmPassWord->text());
        })) {
        done(ResultNo);
        return;
    }
    switch (result) {
    case TPasswordChange::Changed:
        accept();
        return;
    case TPasswordChange::WrongOld:
        Prompt::Message(QStringLiteral("旧密码输入错误，请重新输入！"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        break;
    case TPasswordChange::Mismatch:
        Prompt::Message(QStringLiteral("两次新密码输入不一致，请重新输入！"),
                        QStringLiteral("提示"), Prompt::Icon::Information);
        break;
    }
    // Both refusals come here after their message. The window closes with ResultNo instead of
    // staying open, and the typed texts are gone at the next showing.
    done(ResultNo);
}
