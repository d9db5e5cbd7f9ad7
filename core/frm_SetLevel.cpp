/*
 * Lets the user divide a maximum length among several levels and writes the outcome into the line
 * edit the dialog was opened for. m_layout holds the values and the rules; a spin box passes its
 * change to it, and UpdateRemaining then redraws all boxes and the remainder from it. The line
 * edit is touched only when a layout that fits is confirmed.
 */
#include "frm_SetLevel.h"

#include "fun_Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TFrmSetLevel *TFrmSetLevel::CreateForEdit(QWidget *owner, QLineEdit *target, int maximum,
                                          const QString &suffix, const QString &kind)
{
    // The layout starts from the limit, the levels already in use for the suffix and the present
    // text of the edit.
    const TLevelLayout layout(maximum, LevelsInUse(suffix), target->text());
    return new TFrmSetLevel(owner, target, layout, kind);
}

TFrmSetLevel::TFrmSetLevel(QWidget *owner, QLineEdit *target, const TLevelLayout &layout,
                           const QString &kind)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_target(target), m_layout(layout)
{
    setObjectName(QStringLiteral("FrmSetLevel"));
    // The dialog deletes itself once closed, by accept() as well, so it must be created with new
    // and its pointer not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("设置") + kind + QStringLiteral("级别"));

    auto *grid = new QGridLayout;
    for (int i = 0; i < TLevelLayout::kLevels; ++i) {
        grid->addWidget(
            new QLabel(i == 0 ? QStringLiteral("级别:1") : QString::number(i + 1), this), 0, i,
            Qt::AlignCenter);
        spe[i] = new QSpinBox(this);
        spe[i]->setObjectName(QStringLiteral("spe%1").arg(i + 1));
        spe[i]->setRange(0, 9);
        grid->addWidget(spe[i], 1, i);
    }
    lblLimit = new QLabel(
        kind + QStringLiteral("级别最大长度为: ") + QString::number(m_layout.Maximum()), this);
    lblLimit->setObjectName(QStringLiteral("lblLimit"));
    lblRemaining = new QLabel(this);
    lblRemaining->setObjectName(QStringLiteral("lblRemaining"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblLimit);
    bottom->addStretch();
    bottom->addWidget(lblRemaining);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(grid);
    layoutBox->addLayout(bottom);

    for (int i = 0; i < TLevelLayout::kLevels; ++i)
        connect(spe[i], &QSpinBox::valueChanged, this, [this, i](int value) {
            m_layout.SetValue(i, value);
            UpdateRemaining();
        });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmSetLevel::BitBtn1Click);
    UpdateRemaining();
}

void TFrmSetLevel::UpdateRemaining()
{
    for (int i = 0; i < TLevelLayout::kLevels; ++i) {
        // Without the blocker, setValue would fire valueChanged and re-enter this method through
        // the handler. All boxes are refreshed because a change in one level can affect the
        // others.
        const QSignalBlocker block(spe[i]);
        spe[i]->setValue(m_layout.Value(i));
        spe[i]->setEnabled(m_layout.Enabled(i));
    }
    const int remaining = m_layout.Remaining();
    lblRemaining->setText(QStringLiteral("剩余长度：") + QString::number(remaining));
    // A negative remainder is only marked in red, so values can pass through it while being
    // edited; the refusal comes in BitBtn1Click.
    lblRemaining->setStyleSheet(remaining < 0 ? QStringLiteral("color: red")
                                              : QStringLiteral("color: black"));
}

void TFrmSetLevel::BitBtn1Click()
{
    // A layout that does not fit leaves the dialog open and the target text unchanged.
    if (!m_layout.Fits()) {
        Prompt::Message(QStringLiteral("级别之和大于") + QString::number(m_layout.Maximum()),
                        QStringLiteral("提示"), Prompt::Icon::Information);
        return;
    }
    m_target->setText(m_layout.Digits());
    accept();
}
