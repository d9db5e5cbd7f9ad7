/*
 * Replaces the layouts of one kind, bills or reports, from an archive file the user picks. Button1
 * chooses the file, and BitBtn1 checks its name against the selected kind before passing it to
 * ImportScheme. The path is shown with native separators and converted back for the import.
 */
#include "frm_InportPrintScheme.h"

#include "fun_PrintSchemeExchange.h"
#include "fun_Prompt.h"
#include "gui_SafekeepingParts.h"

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
const QString kImportTitle = QStringLiteral("提示");
} // namespace

TfrmInportPrintScheme::TfrmInportPrintScheme(QWidget *owner)
    : TPrintSchemeDialog(owner, QStringLiteral("frmInportPrintScheme"),
                         QStringLiteral("打印方案导入"))
{
    RadioButton1 = new QRadioButton(QStringLiteral("单据"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("报表"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    LayOut(QStringLiteral("导入类型"), RadioButton1, RadioButton2, QStringLiteral("导入方案："),
           Edit1);
    connect(Button1, &QPushButton::clicked, this, &TfrmInportPrintScheme::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmInportPrintScheme::BitBtn1Click);
}

void TfrmInportPrintScheme::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts at bills again, whatever was selected before.
    RadioButton1->setChecked(true);
}

void TfrmInportPrintScheme::Button1Click()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("(*.Vrx)"));
    // A cancelled file dialog returns an empty string, so the last choice is kept and put back
    // into the edit, replacing text typed there by hand.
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
    // The first reason that applies is the one told, with the empty path tested first. For
    // example, D:/报表/单据.Vrx passes as bills and is refused as reports, because only 单据.Vrx is
    // searched.
    QString refusal;
    if (path.isEmpty())
        refusal = QStringLiteral("请选择导入方案！");
    else if (bill && !name.contains(QStringLiteral("单据")))
        refusal = QStringLiteral("请选择合适的单据导入方案！");
    else if (!bill && !name.contains(QStringLiteral("报表")))
        refusal = QStringLiteral("请选择合适的报表导入方案！");
    if (!refusal.isEmpty()) {
        Prompt::Message(refusal, kImportTitle, Prompt::Icon::Information);
        Edit1->setFocus();
        return;
    }
    // Reset before it is shown, so the bar does not appear with the previous run's position.
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const TFileResult r = ImportScheme(bill ? TSchemeKind::Bill : TSchemeKind::Report,
                                       QDir::fromNativeSeparators(path), ProgressTo(ProgressBar1));
    ProgressBar1->hide();
    QString text = r ? (bill ? QStringLiteral("导入单据打印方案成功！")
                             : QStringLiteral("导入报表打印方案成功！"))
                     : (bill ? QStringLiteral("导入单据打印方案失败！")
                             : QStringLiteral("导入报表打印方案失败！"));
    // The error text goes on a second line, below the message for the kind.
    if (!r)
        text += QStringLiteral("\n") + r.error;
    Prompt::Message(text, kImportTitle, Prompt::Icon::Information);
}
