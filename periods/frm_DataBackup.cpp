/*
 * Backs up a range of periods into a folder that is remembered in the registry. TPeriodRangeDialog
 * supplies the range, the folder edit, the start button and the bar; this class fills them on show
 * and reacts to BitBtn1. A click stores the folder, turns the range into a list of periods and
 * passes that list to BackupPeriods, with one callback to ask about overwriting and one for the
 * bar.
 */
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
    : TPeriodRangeDialog(owner, QStringLiteral("frmDataBackup"), QStringLiteral("数据备份"), false)
{
    LayOutButtons(LayOutRange(QStringLiteral("备份时间： "), QStringLiteral("期至 ")));
    new TFocusChain(this, {start.year, start.period, end.year, end.period, edtPath, BitBtn1},
                    false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDataBackup::BitBtn1Click);
}

void TfrmDataBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmDataBackup::FormShow()
{
    ShowCurrentPeriod();
    QString folder = Registry::ReadString(kBackupPathKey, kBackupPathValue);
    // Existence is tested, not emptiness, so a stored empty folder is kept. The default is written
    // at once, so the restore dialog, which reads the same value, finds it too.
    if (!Registry::ValueExists(kBackupPathKey, kBackupPathValue)) {
        folder = QDir::toNativeSeparators(DefaultSafekeepingFolder(QStringLiteral("备份")));
        Registry::WriteString(kBackupPathKey, kBackupPathValue, folder);
    }
    edtPath->setText(folder);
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
        // An empty list means the range was refused: message says why, and field tells which end
        // takes the focus.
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
        // The folder is shown and stored with native separators, while the backup is given Qt's
        // form: on Windows D:\Data becomes D:/Data.
        const TBackupRun run = BackupPeriods(periods, QDir::fromNativeSeparators(folder), overwrite,
                                             ProgressTo(ProgressBar1));
        ProgressBar1->hide();
        BitBtn1->setEnabled(true);
        // Both boxes can follow one run: with two periods saved and a message set, the message
        // comes first and then the success.
        if (!run.message.isEmpty())
            Prompt::Message(run.message, kTitle, Prompt::Icon::Information);
        if (run.saved > 0)
            Prompt::Message(QStringLiteral("备份成功！"), kTitle, Prompt::Icon::Information);
    });
}
