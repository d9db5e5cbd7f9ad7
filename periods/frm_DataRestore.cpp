/*
 * Restores either a range of periods from a backup folder or the archive data alone from one file.
 * The check box chkArchivesOnly chooses the mode: ArchivesOnlyToggled enables the fields that
 * belong to it, and Restore branches on it to call RestoreArchives or RestorePeriods. BitBtn1Click
 * checks the input, runs Restore under GuardSlot, then resets the bar and button and tells the
 * result. Restore reports a busy database through its out parameter, so that the general failure
 * box is left out in that case.
 */
#include "frm_DataRestore.h"

#include "Registry.h"
#include "fun_DatabaseFailure.h"
#include "fun_PeriodRestore.h"
#include "fun_Prompt.h"
#include "gui_ArchivesShareFunction.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kRestoreTitle = QStringLiteral("提示");
// Compared with the start of the message a restore returns, so its wording must agree with the
// text produced there.
const QString kBadArchiveText = QStringLiteral("备份数据不正确，请检查！");
} // namespace

TfrmDataRestore::TfrmDataRestore(QWidget *owner)
    : TPeriodRangeDialog(owner, QStringLiteral("frmDataRestore"), QStringLiteral("数据恢复"), true)
{
    chkArchivesOnly = new QCheckBox(QStringLiteral("仅恢复挡案信息"), this);
    chkArchivesOnly->setObjectName(QStringLiteral("chkArchivesOnly"));
    chkEnvironment = new QCheckBox(QStringLiteral("是否环境恢复"), this);
    chkEnvironment->setObjectName(QStringLiteral("chkEnvironment"));
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    btnBrowseFile = MakeButton(this, QStringLiteral("浏览"), "btnBrowseFile");
    BitBtn1->setDefault(true);

    QVBoxLayout *layout = LayOutRange(QStringLiteral("恢复时间："), QStringLiteral("期至"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkArchivesOnly);
    checks->addWidget(chkEnvironment);
    checks->addStretch();
    layout->addLayout(checks);
    layout->addLayout(FieldRow(this, QStringLiteral("备份数据："), edtFile, btnBrowseFile));
    LayOutButtons(layout);

    new TFocusChain(this, {start.year, start.period, end.year, end.period, edtPath}, true);
    new TFocusChain(this, {edtPath, BitBtn1}, false);
    // The toggled signal fires on a change, not for the initial state, so the first enabling is
    // done by hand; without it the file edit would be usable in period mode.
    ArchivesOnlyToggled(false);
    connect(chkArchivesOnly, &QCheckBox::toggled, this, &TfrmDataRestore::ArchivesOnlyToggled);
    connect(btnBrowseFile, &QPushButton::clicked, this, &TfrmDataRestore::btnBrowseFileClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDataRestore::BitBtn1Click);
}

void TfrmDataRestore::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmDataRestore::FormShow()
{
    ShowCurrentPeriod();
    // A missing value is told but the dialog stays open: a folder can still be typed or a single
    // file chosen.
    if (Registry::ValueExists(kBackupPathKey, kBackupPathValue))
        edtPath->setText(Registry::ReadString(kBackupPathKey, kBackupPathValue));
    else
        Prompt::Message(QStringLiteral("没有备份的数据，无法恢复！"), kRestoreTitle,
                        Prompt::Icon::Information);
}

void TfrmDataRestore::ArchivesOnlyToggled(bool on)
{
    edtFile->setEnabled(on);
    btnBrowseFile->setEnabled(on);
    start.SetEnabled(!on);
    end.SetEnabled(!on);
    edtPath->setEnabled(!on);
    btnBrowse->setEnabled(!on);
    chkEnvironment->setEnabled(!on);
}

void TfrmDataRestore::btnBrowseFileClick()
{
    // A cancelled file dialog returns an empty string, and the file chosen before is then kept.
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), edtPath->text(), QStringLiteral("(*.Vrx)"));
    if (!file.isEmpty())
        edtFile->setText(QDir::toNativeSeparators(file));
}

void TfrmDataRestore::BitBtn1Click()
{
    if (chkEnvironment->isChecked() && edtPath->text().trimmed().isEmpty()) {
        Prompt::Message(QStringLiteral("请选择备份数据路径！"), kRestoreTitle, Prompt::Icon::Information);
        edtPath->setFocus();
        return;
    }
    if (chkArchivesOnly->isChecked() && edtFile->text().trimmed().isEmpty()) {
        Prompt::Message(QStringLiteral("请选择备份数！"), kRestoreTitle, Prompt::Icon::Information);
        edtFile->setFocus();
        return;
    }
    // Both start false, so if GuardSlot returns after an exception in Restore, the outcome counts
    // as a plain failure. Hiding the bar and freeing the button here, after the call, covers the
    // several ways out of Restore.
    bool ok = false, busy = false;
    GuardSlot([&] { ok = Restore(&busy); });
    ProgressBar1->hide();
    BitBtn1->setEnabled(true);
    if (ok) {
        Prompt::Message(QStringLiteral("恢复数据成功！"), kRestoreTitle, Prompt::Icon::Information);
        accept();
    } else if (!busy) {
        // The busy box is all there is to say: nothing was restored, and
        // repeating it is all it takes.
        Prompt::Message(QStringLiteral("恢复数据失败！"), kRestoreTitle, Prompt::Icon::Information);
    }
}

// Returns false for a refused range as well as for a failed run. The busy flag is written only
// when a failed run brings a message, so the caller has to set it beforehand; it is judged by the
// text BoxFor gives for the box, not by the raw message.
bool TfrmDataRestore::Restore(bool *busy)
{
    const auto progress = ProgressTo(ProgressBar1);
    TRestoreRun run;
    if (chkArchivesOnly->isChecked()) {
        ProgressBar1->show();
        BitBtn1->setEnabled(false);
        run = RestoreArchives(QDir::fromNativeSeparators(edtFile->text().trimmed()), progress);
    } else {
        const QString folder = QDir::fromNativeSeparators(edtPath->text().trimmed());
        QString message;
        TRangeField field = TRangeField::None;
        const QStringList periods =
            BuildRestorePeriodList(start.Code(), end.Code(), folder, &message, &field);
        if (periods.isEmpty()) {
            Prompt::Message(message, kRestoreTitle, Prompt::Icon::Information);
            if (field == TRangeField::End)
                end.year->setFocus();
            else
                start.period->setFocus();
            return false;
        }
        ProgressBar1->show();
        BitBtn1->setEnabled(false);
        run = RestorePeriods(periods, folder, chkEnvironment->isChecked(), progress);
    }
    // The box of a backup that is not one of ours has a title of its own,
    // with a trailing blank.
    if (!run.ok && !run.message.isEmpty()) {
        *busy = Prompt::BoxFor(run.message, kRestoreTitle, Prompt::Icon::Information).text ==
                DatabaseBusyText();
        // A prefix test, so a message that carries details after the fixed text still gets the
        // title with the blank.
        Prompt::Message(run.message,
                        run.message.startsWith(kBadArchiveText) ? QStringLiteral("提示 ")
                                                                : kRestoreTitle,
                        Prompt::Icon::Information);
    }
    return run.ok;
}
