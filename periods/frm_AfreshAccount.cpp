/*
 * Lets the user pick a period and the parts to rebuild, then has RebuildPeriod do the work and
 * shows how far it is. The constructor builds the controls and fills the period list last, because
 * that step selects an entry in the finished combo box. A click on BitBtn1 goes through GuardSlot
 * to Rebuild, which copies the controls into a TRebuildChoice and passes a callback that moves the
 * bar. The rebuild is called on the GUI thread, so the bar moves during the run because that
 * callback lets events through.
 */
#include "frm_AfreshAccount.h"

#include "fun_AfreshAccount.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAfreshAccount::TfrmAfreshAccount(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAfreshAccount"));
    setWindowTitle(QStringLiteral("数据重新登帐"));

    auto *phase = new QGroupBox(QStringLiteral("期号"), this);
    // Not editable: only a listed period can be chosen.
    cbxPhaseNo = new QComboBox(phase);
    cbxPhaseNo->setObjectName(QStringLiteral("cbxPhaseNo"));
    cbxPhaseNo->setEditable(false);
    auto *phaseLayout = new QHBoxLayout(phase);
    phaseLayout->addWidget(new QLabel(QStringLiteral("期号："), phase));
    phaseLayout->addWidget(cbxPhaseNo, 1);

    auto *content = new QGroupBox(QStringLiteral("内容"), this);
    auto box = [content](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, content);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    cbxrk = box("cbxrk", QStringLiteral("入库"));
    cbxll = box("cbxll", QStringLiteral("领料"));
    cbxyk = box("cbxyk", QStringLiteral("移库"));
    cbxsy = box("cbxsy", QStringLiteral("损溢"));
    cbokcclcsh = box("cbokcclcsh", QStringLiteral("库存材料初始化"));
    auto *contentLayout = new QGridLayout(content);
    contentLayout->addWidget(cbxrk, 0, 0);
    contentLayout->addWidget(cbxll, 0, 1);
    contentLayout->addWidget(cbxyk, 1, 0);
    contentLayout->addWidget(cbxsy, 1, 1);
    contentLayout->addWidget(cbokcclcsh, 2, 0, 1, 2);

    ggProgress = new QProgressBar(this);
    ggProgress->setObjectName(QStringLiteral("ggProgress"));
    ggProgress->setRange(0, 100);
    ggProgress->setValue(0);
    QPalette green = ggProgress->palette();
    green.setColor(QPalette::Highlight, QColor(0, 128, 0));
    ggProgress->setPalette(green);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a dialog are auto-default; switching this off here and on BitBtn3 keeps
    // Enter on BitBtn1 even while one of these two has the focus.
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(QStringLiteral("全选"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(phase);
    layout->addWidget(content);
    layout->addWidget(ggProgress);
    layout->addLayout(buttons);
    setFixedSize(320, 260);

    setTabOrder(cbokcclcsh, BitBtn3);
    setTabOrder(BitBtn3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAfreshAccount::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmAfreshAccount::BitBtn3Click);
    FillPeriodList();
}

void TfrmAfreshAccount::FillPeriodList()
{
    // This runs from the constructor and not under GuardSlot, so a failed query is caught and told
    // here, and the dialog still gets built.
    try {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq FROM tbxtjzq ORDER BY f_jzq"));
        while (q.next())
            cbxPhaseNo->addItem(q.value(0).toString().trimmed());
        // findText gives -1 when the current period is not listed; index -1 clears the selection,
        // and Rebuild then returns on the empty text.
        cbxPhaseNo->setCurrentIndex(cbxPhaseNo->findText(GetSysParam(QStringLiteral("DQYWQ"))));
    } catch (const std::exception &) {
        Prompt::Message(QStringLiteral("找不到当前期！!"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
    }
}

void TfrmAfreshAccount::BitBtn3Click()
{
    // Sets and never toggles, so a second click changes nothing; the rebuild still waits for
    // BitBtn1.
    for (QCheckBox *b : {cbxrk, cbxll, cbxyk, cbxsy, cbokcclcsh})
        b->setChecked(true);
}

void TfrmAfreshAccount::BitBtn1Click()
{
    GuardSlot([this] { Rebuild(); });
}

void TfrmAfreshAccount::Rebuild()
{
    const QString period = cbxPhaseNo->currentText();
    if (period.isEmpty())
        return;
    TRebuildChoice choice;
    choice.stockIn = cbxrk->isChecked();
    choice.stockOut = cbxll->isChecked();
    choice.transfer = cbxyk->isChecked();
    choice.profitLoss = cbxsy->isChecked();
    choice.openings = cbokcclcsh->isChecked();
    TPeriodProgress progress;
    progress.position = [this](int value) {
        ggProgress->setValue(value);
        // RebuildPeriod holds the GUI thread, so without this the bar might not be redrawn until
        // the end. Leaving out user input keeps clicks and keys from starting something else in
        // the middle of the run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    BitBtn1->setEnabled(false);
    QString error;
    const bool ok = RebuildPeriod(period, choice, progress, &error);
    BitBtn1->setEnabled(true);
    if (ok) {
        Prompt::Message(QStringLiteral("更新数据成功！!"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        // The bar goes back to 0 only on success. A failure leaves it at the last position
        // reported and puts the error text in its tooltip.
        ggProgress->setValue(0);
    } else {
        ggProgress->setToolTip(error);
        Prompt::TellFailure(QStringLiteral("更新数据失败！!"), error, QStringLiteral("提示"),
                            Prompt::Icon::Warning);
    }
}
