/*
 * Asks for the code and name of a kit and writes them to the database itself. The owner calls
 * Prepare() before each opening, runs the dialog and then checks Succeeded() before using Code()
 * and Name(). The mode set by Prepare() decides between insert and rename. Input mistakes keep the
 * dialog open with the focus on the field concerned, whereas a failed write closes it with
 * Succeeded() false.
 */
#include "frm_NewSetMeal.h"

#include "cls_SetMealArchives.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_Prompt.h"
#include "gui_MaterialPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmNewSetMeal::TfrmNewSetMeal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmNewSetMeal"));
    setWindowTitle(QStringLiteral("新增套件"));
    edtTcbm = new QLineEdit(this);
    edtTcbm->setObjectName(QStringLiteral("edtTcbm"));
    edtTcbm->setMaxLength(8);
    edtTcmc = new QLineEdit(this);
    edtTcmc->setObjectName(QStringLiteral("edtTcmc"));
    edtTcmc->setMaxLength(40);
    DropApostrophe(edtTcmc);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("套件编码："), this), 0, 0);
    grid->addWidget(edtTcbm, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("套件名称："), this), 1, 0);
    grid->addWidget(edtTcmc, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    grid->addLayout(buttons, 2, 0, 1, 2);
    edtTcbm->installEventFilter(this);
    edtTcmc->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewSetMeal::Button1Click);
    connect(btnExit, &QPushButton::clicked, this, &TfrmNewSetMeal::reject);
}

// Resets the fields for reuse of the same dialog object. Code() and Name() are not reset and may
// still hold the values of an earlier run, so they count only after a success.
void TfrmNewSetMeal::Prepare(int mode, const QString &code, const QString &name)
{
    m_mode = mode;
    m_success = true;
    if (mode == 1) {
        edtTcbm->clear();
        edtTcmc->clear();
        edtTcbm->setReadOnly(false);
        edtTcbm->setFocus();
    } else {
        edtTcbm->setText(code);
        edtTcmc->setText(name);
        edtTcbm->setReadOnly(true);
        edtTcmc->setFocus();
        // Puts the cursor behind the old name without selecting it, so typing adds to the name
        // instead of replacing it.
        edtTcmc->end(false);
    }
}

bool TfrmNewSetMeal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter walks from code to name to the OK button. The key is consumed, so the dialog does not
    // treat it as a press of its default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == edtTcbm)
            edtTcmc->setFocus();
        else
            btnOK->setFocus();
        return true;
    }
    // The code takes digits only; control keys (editing, moving) pass.
    const QString text = key->text();
    // Backspace and similar keys carry no text or a control character, which is not printable, and
    // so get through; "a" or a space is swallowed.
    if (watched == edtTcbm && !text.isEmpty() && text.at(0).isPrint()
        && !(text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9'))
        return true;
    return false;
}

void TfrmNewSetMeal::Button1Click()
{
    const QString title = QStringLiteral("提示");
    const QString code = edtTcbm->text().trimmed();
    const QString name = edtTcmc->text().trimmed();
    if (code.isEmpty()) {
        Prompt::Message(QStringLiteral("请输入套件编码！"), title, Prompt::Icon::Information);
        edtTcbm->setFocus();
        return;
    }
    if (name.isEmpty()) {
        Prompt::Message(QStringLiteral("请输入套件名称！"), title, Prompt::Icon::Information);
        edtTcmc->setFocus();
        return;
    }
    bool exists = false;
    // Only a new kit is looked up, since a rename keeps its existing code. If the lookup itself
    // fails, the dialog stays open with the input intact.
    if (!GuardSlot([&] { exists = m_mode == 1 && KitExists(g_sArchivePeriod, code); }))
        return;
    if (exists) {
        Prompt::Message(QStringLiteral("套件编码") + code + QStringLiteral("已存在，请检查！"), title,
                        Prompt::Icon::Information);
        edtTcbm->setFocus();
        edtTcbm->end(false);
        return;
    }
    // A failed write is shown; the dialog then closes without a kit.
    m_success = GuardSlot([&] {
        if (m_mode == 1)
            InsertKit(g_sArchivePeriod, code, name);
        else
            RenameKit(g_sArchivePeriod, code, name);
        // Set after the write, so an exception there skips both assignments.
        m_code = code;
        m_name = name;
    });
    accept();
}

void TfrmNewSetMeal::reject()
{
    // Needed because Prepare() starts with true; without it a cancelled dialog would count as a
    // success.
    m_success = false;
    QDialog::reject();
}
