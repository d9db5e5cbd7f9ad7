#include "frm_ExportPrintScheme.h"

#include "Registry.h"
#include "fun_PeriodBackup.h"
#include "fun_PrintSchemeExchange.h"
#include "fun_Prompt.h"
#include "gui_ArchivesShareFunction.h"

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
const QString kTitle = QStringLiteral("提示");
const QString kPathValue = QStringLiteral("BackupPath");
} // namespace

TfrmExportPrintScheme::TfrmExportPrintScheme(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmExportPrintScheme"));
    setWindowTitle(QStringLiteral("打印方案导出"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *group = new QGroupBox(QStringLiteral("导出类型"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("单据"), group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("报表"), group);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto *kinds = new QHBoxLayout(group);
    kinds->addWidget(CheckBox1);
    kinds->addWidget(CheckBox2);
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button(QStringLiteral("浏览"), "Button1");
    BitBtn1 = button(QStringLiteral("确定"), "BitBtn1");
    BitBtn2 = button(QStringLiteral("退出"), "BitBtn2");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();

    auto *path = new QHBoxLayout;
    path->addWidget(new QLabel(QStringLiteral("导出数据路径："), this));
    path->addWidget(edtPath, 1);
    path->addWidget(Button1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(path);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setFixedSize(420, 180);

    connect(Button1, &QPushButton::clicked, this, &TfrmExportPrintScheme::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmExportPrintScheme::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmExportPrintScheme::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmExportPrintScheme::FormShow()
{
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
        Prompt::Message(QStringLiteral("请选择导出数据路径！"), kTitle, Prompt::Icon::Information);
        edtPath->setFocus();
        return;
    }
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        Prompt::Message(QStringLiteral("请选择备份类型！"), kTitle, Prompt::Icon::Information);
        return;
    }
    Registry::WriteString(kPrintSchemeKey, kPathValue, folder);
    const QDate today = QDate::currentDate();
    auto progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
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
        Prompt::Message(text, kTitle, Prompt::Icon::Information);
    }
}
