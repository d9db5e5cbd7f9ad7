#include "frm_DataBackup.h"

#include "Registry.h"
#include "fun_PeriodBackup.h"
#include "fun_Prompt.h"
#include "gui_ArchivesShareFunction.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("提示");
} // namespace

TfrmDataBackup::TfrmDataBackup(QWidget *owner)
    : QDialog(owner, kSafekeepingDialogFlags), start(this, QStringLiteral("Start"), false),
      end(this, QStringLiteral("End"), false)
{
    SetUpSafekeepingDialog(this, QStringLiteral("frmDataBackup"), QStringLiteral("数据备份"));
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    btnBrowse = MakeButton(this, QStringLiteral("浏览"), "btnBrowse");
    ProgressBar1 = MakeProgressBar(this);
    BitBtn1 = MakeButton(this, QStringLiteral("确定"), "BitBtn1");
    BitBtn2 = MakeButton(this, QStringLiteral("退出"), "BitBtn2");

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("备份时间： "), this));
    range->addLayout(start.Row(QStringLiteral("年  第"), QStringLiteral("期至 ")));
    range->addLayout(end.Row(QStringLiteral("年  第 "), QStringLiteral("期 ")));
    range->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(FieldRow(this, QStringLiteral("备份数据路径： "), edtPath, btnBrowse));
    layout->addWidget(ProgressBar1);
    layout->addLayout(ButtonRow(BitBtn1, BitBtn2));

    new TFocusChain(this, {start.year, start.period, end.year, end.period, edtPath, BitBtn1},
                    false);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmDataBackup::btnBrowseClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDataBackup::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDataBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmDataBackup::FormShow()
{
    start.SetCode(g_sCurPeriod);
    end.SetCode(g_sCurPeriod);
    QString folder = Registry::ReadString(kBackupPathKey, kBackupPathValue);
    if (!Registry::ValueExists(kBackupPathKey, kBackupPathValue)) {
        folder = QDir::toNativeSeparators(DefaultSafekeepingFolder(QStringLiteral("备份")));
        Registry::WriteString(kBackupPathKey, kBackupPathValue, folder);
    }
    edtPath->setText(folder);
    start.year->setFocus();
}

void TfrmDataBackup::btnBrowseClick()
{
    QString folder;
    SelectFolder(QString(), QDir::homePath(), folder);
    if (!folder.isEmpty())
        edtPath->setText(folder);
    BitBtn1->setFocus();
}

void TfrmDataBackup::BitBtn1Click()
{
    const QString folder = edtPath->text().trimmed();
    if (folder.isEmpty()) {
        Prompt::Message(QStringLiteral("请选择备份数据路径！"), kTitle, Prompt::Icon::Information);
        edtPath->setFocus();
        return;
    }
    GuardSlot([&] {
        Registry::WriteString(kBackupPathKey, kBackupPathValue, folder);
        QString message;
        TRangeField field = TRangeField::None;
        const QStringList periods =
            BuildBackupPeriodList(start.Code(), end.Code(), &message, &field);
        if (periods.isEmpty()) {
            Prompt::Message(message, kTitle, Prompt::Icon::Information);
            (field == TRangeField::End ? end.year : start.year)->setFocus();
            return;
        }
        auto overwrite = [](const QString &period) {
            return Prompt::Ask(QStringLiteral("备份期") + period +
                                   QStringLiteral("的备份数据已存在，是否覆盖？"),
                               kTitle, Prompt::Buttons::YesNo, Prompt::Answer::No,
                               Prompt::Icon::Information) == Prompt::Answer::Yes;
        };
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        BitBtn1->setEnabled(false);
        const TBackupRun run = BackupPeriods(periods, QDir::fromNativeSeparators(folder), overwrite,
                                             ProgressTo(ProgressBar1));
        ProgressBar1->hide();
        BitBtn1->setEnabled(true);
        if (!run.message.isEmpty())
            Prompt::Message(run.message, kTitle, Prompt::Icon::Information);
        if (run.saved > 0)
            Prompt::Message(QStringLiteral("备份成功！"), kTitle, Prompt::Icon::Information);
    });
}
