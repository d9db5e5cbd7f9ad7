/*
 * Collects the server, the login and, for a database still to be created, the start period and
 * company. The constructor fills the fields with defaults, not with stored settings; btnOKClick
 * passes them all to StoreServerSettings and closes with accept. Nothing is connected or created
 * here: the caller acts on the dialog's result. eventFilter moves the focus from field to field by
 * Enter and the arrow keys.
 */
#include "frm_SetServer.h"

#include "gui_PasswordEcho.h"
#include "gui_WholeTextEdit.h"

#include "fun_Bootstrap.h"
#include "fun_Public.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

// createDatabase changes only the title and whether pnlStart shows. The fields exist in both
// modes, so btnOKClick can read them without a check.
TFrmSetServer::TFrmSetServer(bool createDatabase, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSetServer"));
    setWindowTitle(createDatabase ? QStringLiteral("创建数据库")
                                  : QStringLiteral("设置数据库连接信息"));
    QDir().mkpath(DatabaseFolder());

    // Edits made here report their key presses to eventFilter; one built without the lambda would
    // drop out of the keyboard walk.
    auto edit = [this](const char *name, const QString &text) {
        auto *e = new TWholeTextEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        return e;
    };
    edtDBServer = edit("edtDBServer", GetLocalComputerName());
    edtDBName = edit("edtDBName", QStringLiteral("OrvaneCK"));
    edtDBName->setEnabled(false);
    edtDBpath = edit(
        "edtDBpath",
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("Database")) +
            u'/');
    edtDBpath->setEnabled(false);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    // The database server's own administrator login.
    edtUser = edit("edtUser", QStringLiteral("postgres"));
    edtPwd = edit("edtPwd", QString());
    SetPasswordEcho(edtPwd);

    // Clamped to the range of the box: a clock in 2060 gives 2050, one in 1970 gives 1980.
    const int year = GetServerNow().date().year();
    speQyn = new QSpinBox(this);
    speQyn->setObjectName(QStringLiteral("speQyn"));
    speQyn->setRange(1980, 2050);
    speQyn->setValue(qBound(1980, year, 2050));
    speQyy = new QSpinBox(this);
    speQyy->setObjectName(QStringLiteral("speQyy"));
    // Two digits at most, since StartPeriodCode pads the period to two places: 2024 and 3 become
    // "202403".
    speQyy->setRange(1, 99);
    speQyy->setValue(1);
    speQyn->installEventFilter(this);
    speQyy->installEventFilter(this);
    edtDWMC = edit("edtDWMC", QString());

    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器名："), edtDBServer);
    form->addRow(QStringLiteral("数据库名："), edtDBName);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edtDBpath);
    pathRow->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("存放路径："), pathRow);
    form->addRow(QStringLiteral("用 户 名："), edtUser);
    form->addRow(QStringLiteral("口    令："), edtPwd);

    pnlStart = new QGroupBox(this);
    pnlStart->setObjectName(QStringLiteral("pnlStart"));
    auto *startForm = new QFormLayout(pnlStart);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(speQyn);
    periodRow->addWidget(new QLabel(QStringLiteral("年"), pnlStart));
    periodRow->addWidget(speQyy);
    periodRow->addWidget(new QLabel(QStringLiteral("期"), pnlStart));
    startForm->addRow(QStringLiteral("启 用 期："), periodRow);
    startForm->addRow(QStringLiteral("单位名称："), edtDWMC);
    // startForm has made edtDWMC a child of the panel, so hiding the panel hides it too;
    // eventFilter relies on that.
    pnlStart->setVisible(createDatabase);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(pnlStart);
    layout->addLayout(buttons);
    // The window follows the size of its visible contents, so it shrinks when pnlStart is hidden,
    // and it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TFrmSetServer::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmSetServer::SpeedButton1Click);
}

// Hidden fields are read as well: without pnlStart the period is still the constructor's default
// and the company is empty. OpenServerDatabase asks for the start afterwards if the database then
// proves missing.
void TFrmSetServer::btnOKClick()
{
    TServerSettings s;
    s.server = edtDBServer->text();
    s.database = edtDBName->text();
    s.user = edtUser->text();
    s.password = edtPwd->text();
    s.path = edtDBpath->text();
    s.year = speQyn->value();
    s.period = speQyy->value();
    s.company = edtDWMC->text();
    StoreServerSettings(s);
    accept();
}

void TFrmSetServer::SpeedButton1Click()
{
    QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("选择数据库文件存放目录:"), edtDBpath->text());
    // Empty means the choice was cancelled; the old path stays.
    if (folder.isEmpty())
        return;
    // "/data/db" becomes "/data/db/", while the root "/" already ends in a slash and stays as it
    // is.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    edtDBpath->setText(folder);
}

// Returning true consumes the key, so QDialog does not also take Enter as a press of its default
// button. Keys without a target go on to the base class.
bool TFrmSetServer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QWidget *next = nullptr;
    if (watched == edtDBServer || watched == edtDBName) {
        if (enter || key == Qt::Key_Down)
            next = edtUser;
    } else if (watched == edtUser) {
        if (enter || key == Qt::Key_Down)
            next = edtPwd;
        else if (key == Qt::Key_Up)
            next = edtDBServer;
    } else if (watched == edtPwd) {
        // isVisibleTo ignores whether the dialog itself is on screen and tests only the panel:
        // with pnlStart hidden, Enter goes straight to btnOK.
        if (enter)
            next = edtDWMC->isVisibleTo(this) ? static_cast<QWidget *>(edtDWMC) : btnOK;
        else if (key == Qt::Key_Up)
            next = edtUser;
    } else if (watched == speQyn) {
        // The start period as in "设置启用期": Enter moves on, never confirms.
        if (enter)
            next = speQyy;
    } else if (watched == speQyy) {
        if (enter)
            next = edtDWMC;
    } else if (watched == edtDWMC) {
        if (enter)
            next = btnOK;
    }
    if (!next)
        return QDialog::eventFilter(watched, event);
    // A move by the keyboard: "确认" shows its focus frame, where Enter goes.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // With the Tab reason an edit selects its whole text on arrival, so typing replaces it.
    next->setFocus(Qt::TabFocusReason);
    return true;
}
