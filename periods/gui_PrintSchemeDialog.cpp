/*
 * Holds the buttons, progress bar and arrangement common to the print-scheme dialogs. The
 * constructor makes the shared widgets, and the derived dialog then calls LayOut with its own kind
 * widgets and path field.
 */
#include "gui_PrintSchemeDialog.h"

#include "gui_SafekeepingParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TPrintSchemeDialog::TPrintSchemeDialog(QWidget *owner, const QString &objectName,
                                       const QString &title)
    : QDialog(owner, kSafekeepingDialogFlags)
{
    SetUpSafekeepingDialog(this, objectName, title);
    Button1 = MakeButton(this, QStringLiteral("浏览"), "Button1");
    BitBtn1 = MakeButton(this, QStringLiteral("确定"), "BitBtn1");
    BitBtn2 = MakeButton(this, QStringLiteral("退出"), "BitBtn2");
    ProgressBar1 = MakeProgressBar(this);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it once, after the derived dialog has created the widgets it passes, since it installs the
// top-level layout. The fixed size at the end leaves no room for further rows unless it is changed
// too.
void TPrintSchemeDialog::LayOut(const QString &groupCaption, QWidget *kind1, QWidget *kind2,
                                const QString &pathCaption, QLineEdit *path)
{
    auto *group = new QGroupBox(groupCaption, this);
    auto *kinds = new QHBoxLayout(group);
    kinds->addWidget(kind1);
    kinds->addWidget(kind2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(FieldRow(this, pathCaption, path, Button1));
    layout->addWidget(ProgressBar1);
    layout->addLayout(ButtonRow(BitBtn1, BitBtn2));
    setFixedSize(420, 180);
}
