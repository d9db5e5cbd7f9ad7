/*
 * Asks whether to upgrade the database, runs the upgrade and shows its progress. Install registers
 * a function that opens the window and reports true only if it was accepted. BitBtn1 starts the
 * upgrade on the first press and, once m_done is set, confirms on the next.
 */
#include "frm_Update.h"

#include "fun_DataVersion.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUpdate::TfrmUpdate(const QString &storedVersion, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_storedVersion(storedVersion)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("数据库升级"));
    Label1 =
        new QLabel(QStringLiteral("当前程序的版本(") + g_sProgramVersion +
                       QStringLiteral(")与数据版本(") + storedVersion + QStringLiteral(")不一致"),
                   this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("是否升级系统数据？"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    // A range of 0 to 0 would turn the bar into a busy indicator; the qMax in setMaximum avoids
    // the same for an upgrade of 0 steps.
    pb->setRange(0, 1);
    pb->setValue(0);
    BitBtn1 = new QPushButton(QStringLiteral("升级"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter cancels by default, so an upgrade is not started by accident.
    BitBtn2->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(pb);
    layout->addWidget(Label3);
    layout->addLayout(buttons);
    setFixedSize(360, 160);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmUpdate::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUpdate::BitBtn1Click()
{
    if (m_done) {
        accept();
        return;
    }
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    TUpgradeProgress progress;
    progress.setMaximum = [this](int n) { pb->setRange(0, qMax(n, 1)); };
    progress.setPosition = [this](int n) {
        pb->setValue(n);
        // The upgrade runs inside this click, so the bar repaints only if events are processed
        // here. User input is held back to keep clicks from interfering with the run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString error;
    if (RunDataUpgrade(m_storedVersion, progress, &error)) {
        // Fills the bar even if the last reported step was below the maximum.
        pb->setValue(pb->maximum());
        Label3->setStyleSheet(QStringLiteral("color: blue;"));
        Label3->setText(QStringLiteral("完成升级！"));
        BitBtn1->setText(QStringLiteral("确定"));
        BitBtn1->setEnabled(true);
        m_done = true;
        return;
    }
    // BitBtn1 stays disabled, so this window offers no second attempt, only "取消". The cause is in
    // the tooltip of Label3.
    Label3->setStyleSheet(QStringLiteral("color: red;"));
    Label3->setText(QStringLiteral("升级失败！"));
    Label3->setToolTip(error);
    BitBtn2->setEnabled(true);
}

// The window lives on the stack for one call, so it must not be given WA_DeleteOnClose.
void TfrmUpdate::Install()
{
    SetUpgradeWindow([](const QString &storedVersion) {
        TfrmUpdate window(storedVersion, QApplication::activeWindow());
        return ExecDialog(&window) == QDialog::Accepted;
    });
}
