/*
 * Asks for an operator code and password and turns the outcome into a TLoginAnswer. Run refills
 * the boxes through FormShow and then shows the dialog; FormShow also picks the widget that
 * showEvent will focus. Enter moves from code to password to the OK button, whose click checks the
 * sign-on. One click settles the showing: success accepts, while a wrong code, a wrong password or
 * an error closes with ResultNo.
 */
#include "frm_Login.h"

#include "gui_PasswordEcho.h"

#include "fun_Password.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("操作员登陆");
}

TFrmLogin::TFrmLogin(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(kTitle);

    edtbm = new QComboBox(this);
    edtbm->setObjectName(QStringLiteral("edtbm"));
    edtbm->setEditable(true);
    // A code typed by hand must not join the list of operators when Enter is pressed.
    edtbm->setInsertPolicy(QComboBox::NoInsert);
    // The combo box holds the focus and hands keys to its inner edit without
    // passing them through that edit's filters: the filter sits on the box.
    edtbm->installEventFilter(this);
    edtKl = new QLineEdit(this);
    edtKl->setObjectName(QStringLiteral("edtKl"));
    SetPasswordEcho(edtKl);
    edtKl->setMaxLength(12);
    edtKl->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("确定 "), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("工号："), this), 0, 0);
    grid->addWidget(edtbm, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口令："), this), 1, 0);
    grid->addWidget(edtKl, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(280, 130);

    connect(btnOK, &QPushButton::clicked, this, &TFrmLogin::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TLoginAnswer TFrmLogin::Run()
{
    FormShow();
    // Cancel and the window's close button both end as Rejected. A refused sign-on ends with
    // ResultNo, 7, which is neither standard code and so lands in the default branch as No.
    switch (ExecDialog(this)) {
    case QDialog::Accepted:
        return TLoginAnswer::Ok;
    case QDialog::Rejected:
        return TLoginAnswer::Cancel;
    default:
        return TLoginAnswer::No;
    }
}

void TFrmLogin::FormShow()
{
    // Read before any widget is touched: if this throws, the boxes keep their former contents and
    // the dialog is not shown.
    const QStringList codes = LoginOperatorCodes();
    edtbm->clear();
    edtbm->addItems(codes);
    g_bFirstRun = ReadFirstRun();
    if (g_bFirstRun) {
        edtbm->setEditText(QStringLiteral("000"));
        // The built-in first password is offered; one the deployer set is
        // kept as a hash and typed by whoever was given it.
        const QString initial = InitialOperatorPassword();
        const bool offered = !IsPasswordHash(initial);
        edtKl->setText(offered ? initial : QString());
        // The focus goes to the first thing still to be done: OK when the password is already
        // filled in, otherwise the password box. The cast gives both branches of the conditional a
        // common type.
        m_firstFocus = offered ? static_cast<QWidget *>(btnOK) : edtKl;
    } else {
        edtbm->setEditText(QString());
        edtKl->clear();
        m_firstFocus = edtbm;
    }
}

void TFrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // "确定" is no default button: its focus frame shows where Enter goes.
    if (m_firstFocus == btnOK)
        setAttribute(Qt::WA_KeyboardFocusChange);
    // FormShow runs while the window is still hidden, so it only records the target and the focus
    // is set here, at each showing.
    if (m_firstFocus)
        m_firstFocus->setFocus(Qt::TabFocusReason);
}

void TFrmLogin::btnOKClick()
{
    // The starting value is never reported: if CheckSignOn throws, the method leaves before the
    // switch.
    TSignOnResult result = TSignOnResult::WrongCode;
    // Nobody is signed on after a failure; say why instead of closing as if
    // all went well.
    if (!GuardSlot([&] { result = CheckSignOn(edtbm->currentText(), edtKl->text()); }, kTitle)) {
        done(ResultNo);
        return;
    }
    switch (result) {
    case TSignOnResult::Accepted:
        accept();
        return;
    case TSignOnResult::WrongCode:
        Prompt::Message(QStringLiteral("工号错误!           "), kTitle, Prompt::Icon::Error);
        break;
    case TSignOnResult::WrongPassword:
        Prompt::Message(QStringLiteral("密码错误!            "), kTitle, Prompt::Icon::Error);
        break;
    }
    // Both refusals arrive here after their message. The dialog does not stay open for another
    // try; whoever called Run gets No and decides.
    done(ResultNo);
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == edtbm) {
            edtKl->setFocus();
            // Swallowing the key keeps Enter from also reaching the dialog, where it could press a
            // button before the password is typed.
            return true;
        }
        if (enter && watched == edtKl) {
            setAttribute(Qt::WA_KeyboardFocusChange);
            btnOK->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
