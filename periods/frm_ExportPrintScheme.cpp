/*
 * Lets the user export bill layouts, report layouts or both into a chosen folder. Showing the
 * dialog fills the path from the registry, Button1 replaces it through a folder picker, and
 * BitBtn1 checks the input, stores the folder and calls ExportScheme for each ticked kind. The
 * registry value is what carries the folder from one showing to the next.
 */
#include "frm_ExportPrintScheme.h"

#include "Registry.h"
#include "fun_PeriodBackup.h"
#include "fun_PrintSchemeExchange.h"
#include "fun_Prompt.h"
#include "gui_ArchivesShareFunction.h"
#include "gui_SafekeepingParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kExportTitle = QStringLiteral("提示");
const QString kPathValue = QStringLiteral("BackupPath");
} // namespace

TfrmExportPrintScheme::TfrmExportPrintScheme(QWidget *owner)
    : TPrintSchemeDialog(owner, QStringLiteral("frmExportPrintScheme"),
                         QStringLiteral("打印方案导出"))
{
    CheckBox1 = new QCheckBox(QStringLiteral("单据"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("报表"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    LayOut(QStringLiteral("导出类型"), CheckBox1, CheckBox2, QStringLiteral("导出数据路径："),
           edtPath);
    connect(Button1, &QPushButton::clicked, this, &TfrmExportPrintScheme::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmExportPrintScheme::BitBtn1Click);
}

void TfrmExportPrintScheme::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmExportPrintScheme::FormShow()
{
    // The default is written only when the value is missing, so a stored folder is kept. The read
    // below therefore has a value to find in either case, and a path typed earlier but never
    // exported gives way to the stored one.
    if (!Registry::ValueExists(kPrintSchemeKey, kPathValue))
        Registry::WriteString(
            kPrintSchemeKey, kPathValue,
            QDir::toNativeSeparators(DefaultSafekeepingFolder(QStringLiteral("打印方案"))));
    edtPath->setText(Registry::ReadString(kPrintSchemeKey, kPathValue));
}

void TfrmExportPrintScheme::Button1Click()
{
    QString folder;
    SelectFolder(QString(), QDir::homePath(), folder);
    edtPath->setText(folder);
    BitBtn1->setFocus();
}

void TfrmExportPrintScheme::BitBtn1Click()
{
    const QString folder = edtPath->text().trimmed();
    if (folder.isEmpty()) {
        Prompt::Message(QStringLiteral("请选择导出数据路径！"), kExportTitle, Prompt::Icon::Information);
        edtPath->setFocus();
        return;
    }
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        Prompt::Message(QStringLiteral("请选择备份类型！"), kExportTitle, Prompt::Icon::Information);
        return;
    }
    // Stored only after both checks pass, but before the export, so the folder is remembered even
    // when the export fails.
    Registry::WriteString(kPrintSchemeKey, kPathValue, folder);
    // Taken once, so both kinds get the same date even if the run passes midnight.
    const QDate today = QDate::currentDate();
    const auto progress = ProgressTo(ProgressBar1);
    struct TKindTexts
    {
        QCheckBox *box;
        TSchemeKind kind;
        const char *done;
        const char *failed;
    };
    const TKindTexts kinds[] = {
        {CheckBox1, TSchemeKind::Bill, "导出单据打印方案成功！", "导出单据打印方案出现错误！"},
        {CheckBox2, TSchemeKind::Report, "导出报表打印方案成功！", "导出报表打印方案出现错误！"},
    };
    // The kinds run independently: with both boxes ticked, bills go first, and a failure there is
    // reported without stopping the reports. Each run ends in its own message.
    for (const TKindTexts &k : kinds) {
        if (!k.box->isChecked())
            continue;
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        const TFileResult r =
            ExportScheme(k.kind, QDir::fromNativeSeparators(folder), today, progress);
        ProgressBar1->hide();
        QString text = QString::fromUtf8(r ? k.done : k.failed);
        if (!r)
            text += QStringLiteral("\n") + r.error;
        Prompt::Message(text, kExportTitle, Prompt::Icon::Information);
    }
}
