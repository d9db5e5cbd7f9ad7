/*
 * Builds the widgets and rows that dialogs working on a range of periods have in common. A derived
 * dialog calls LayOutRange first, may add rows of its own to the layout it returns, and hands that
 * layout to LayOutButtons. The confirm button is created here but not connected, whereas browse
 * and exit are.
 */
#include "gui_PeriodRangeDialog.h"

#include "gui_ArchivesShareFunction.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TPeriodRangeDialog::TPeriodRangeDialog(QWidget *owner, const QString &objectName,
                                       const QString &title, bool typedEnd)
    : QDialog(owner, kSafekeepingDialogFlags), start(this, QStringLiteral("Start"), false),
      end(this, QStringLiteral("End"), typedEnd)
{
    SetUpSafekeepingDialog(this, objectName, title);
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    btnBrowse = MakeButton(this, QStringLiteral("浏览"), "btnBrowse");
    ProgressBar1 = MakeProgressBar(this);
    BitBtn1 = MakeButton(this, QStringLiteral("确定"), "BitBtn1");
    BitBtn2 = MakeButton(this, QStringLiteral("退出"), "BitBtn2");
    connect(btnBrowse, &QPushButton::clicked, this, &TPeriodRangeDialog::btnBrowseClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Installs the dialog's top-level layout, and a widget takes just one, so this is to be called
// once.
QVBoxLayout *TPeriodRangeDialog::LayOutRange(const QString &caption, const QString &startTail)
{
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(caption, this));
    range->addLayout(start.Row(QStringLiteral("年  第"), startTail));
    range->addLayout(end.Row(QStringLiteral("年  第 "), QStringLiteral("期 ")));
    range->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(FieldRow(this, QStringLiteral("备份数据路径： "), edtPath, btnBrowse));
    return layout;
}

void TPeriodRangeDialog::LayOutButtons(QVBoxLayout *layout)
{
    layout->addWidget(ProgressBar1);
    layout->addLayout(ButtonRow(BitBtn1, BitBtn2));
}

// Both ends need their widgets, which the constructor's initializer list has already made.
void TPeriodRangeDialog::ShowCurrentPeriod()
{
    start.SetCode(g_sCurPeriod);
    end.SetCode(g_sCurPeriod);
    start.year->setFocus();
}

void TPeriodRangeDialog::btnBrowseClick()
{
    QString folder;
    SelectFolder(QString(), QDir::homePath(), folder);
    // An empty folder means that none was chosen, and the path typed so far is kept. The focus
    // moves to the confirm button in either case.
    if (!folder.isEmpty())
        edtPath->setText(folder);
    BitBtn1->setFocus();
}
