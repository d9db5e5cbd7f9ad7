/*
 * Asks for a server, a user and a password, and stays open until they connect or the user cancels.
 * Each showing starts from the current global settings, so entries from a cancelled attempt do not
 * return. Confirming runs FormCloseQuery, which stores the entries only after the test connection
 * succeeded. An event filter on the three fields turns Enter into a step to the next one.
 */
#include "frm_ReConnected.h"

#include "gui_PasswordEcho.h"

#include "fun_Prompt.h"
#include "fun_ReConnected.h"
#include "var_GlobeUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReConnected::TfrmReConnected(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReConnected"));
    setWindowTitle(QStringLiteral("重新连接数据库"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        return e;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    SetPasswordEcho(Edit3);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // Stays false when FormCloseQuery ends in an exception, so the dialog is accepted only
        // after a completed test and store.
        bool ok = false;
        GuardSlot([&] { ok = FormCloseQuery(); });
        if (ok)
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), Edit1);
    form->addRow(QStringLiteral("用户名："), Edit2);
    form->addRow(QStringLiteral("密  码："), Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void TfrmReConnected::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setText(g_sDBServer);
    Edit2->setText(g_sDBUser);
    Edit3->setText(g_sDBPassword);
    Edit1->setFocus();
}

bool TfrmReConnected::FormCloseQuery()
{
    // The argument order differs between the two calls: user, password, server here, but server,
    // user, password in StoreConnectionSettings. All are strings, so the compiler does not notice
    // a mix-up.
    if (!TestConnection(Edit2->text(), Edit3->text(), Edit1->text())) {
        Prompt::Message(QStringLiteral("无效的连接参数！"), QStringLiteral("信息"),
                        Prompt::Icon::Information);
        return false;
    }
    StoreConnectionSettings(Edit1->text(), Edit2->text(), Edit3->text());
    return true;
}

bool TfrmReConnected::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit2->setFocus();
            else if (watched == Edit2)
                Edit3->setFocus();
            else if (watched == Edit3)
                BitBtn1->setFocus();
            // Swallowing the key keeps QDialog from pressing a button on Enter while a field has
            // the focus. The buttons have no filter and handle Enter themselves.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
