#include "frm_InportPrintScheme.h"

#include "fun_PrintSchemeExchange.h"
#include "fun_Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("提示");
} // namespace

TfrmInportPrintScheme::TfrmInportPrintScheme(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInportPrintScheme"));
    setWindowTitle(QStringLiteral("打印方案导入"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *group = new QGroupBox(QStringLiteral("导入类型"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("单据"), group);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("报表"), group);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto *kinds = new QHBoxLayout(group);
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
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
    path->addWidget(new QLabel(QStringLiteral("导入方案："), this));
    path->addWidget(Edit1, 1);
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

    connect(Button1, &QPushButton::clicked, this, &TfrmInportPrintScheme::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmInportPrintScheme::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInportPrintScheme::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RadioButton1->setChecked(true);
}

void TfrmInportPrintScheme::Button1Click()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("(*.Vrx)"));
    if (!file.isEmpty())
        m_lastChoice = QDir::toNativeSeparators(file);
    Edit1->setText(m_lastChoice);
}

void TfrmInportPrintScheme::BitBtn1Click()
{
    const QString path = Edit1->text().trimmed();
    const bool bill = RadioButton1->isChecked();
    // The kind is judged by the archive's own name, not by the folders above it.
    const QString name = QFileInfo(path).fileName();
    QString refusal;
    if (path.isEmpty())
        refusal = QStringLiteral("请选择导入方案！");
    else if (bill && !name.contains(QStringLiteral("单据")))
        refusal = QStringLiteral("请选择合适的单据导入方案！");
    else if (!bill && !name.contains(QStringLiteral("报表")))
        refusal = QStringLiteral("请选择合适的报表导入方案！");
    if (!refusal.isEmpty()) {
        Prompt::Message(refusal, kTitle, Prompt::Icon::Information);
        Edit1->setFocus();
        return;
    }
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const TFileResult r =
        ImportScheme(bill ? TSchemeKind::Bill : TSchemeKind::Report,
                     QDir::fromNativeSeparators(path), [this](int percent) {
                         ProgressBar1->setValue(percent);
                         QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                     });
    ProgressBar1->hide();
    QString text = r ? (bill ? QStringLiteral("导入单据打印方案成功！")
                             : QStringLiteral("导入报表打印方案成功！"))
                     : (bill ? QStringLiteral("导入单据打印方案失败！")
                             : QStringLiteral("导入报表打印方案失败！"));
    if (!r)
        text += QStringLiteral("\n") + r.error;
    Prompt::Message(text, kTitle, Prompt::Icon::Information);
}
