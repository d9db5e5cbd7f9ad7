/*
 * Builds the whole window in the constructor: banner, program name, release and an OK button. The
 * texts are fetched once, so an instance that stays alive keeps the name of the edition set when
 * it was made.
 */
#include "frm_About.h"

#include "fun_ReConnected.h"
#include "fun_Startup.h"
#include "var_GlobeUnit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    // The banner: the program's title on the desktop colour.
    auto *banner = new QLabel(kApplicationTitle, this);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(70);
    banner->setStyleSheet(QStringLiteral("background-color: palette(highlight); "
                                         "color: palette(highlighted-text); font-size: 20px;"));
    lblName = new QLabel(AboutProgramName(g_iEdition), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblversion = new QLabel(ReleaseText(), this);
    lblversion->setObjectName(QStringLiteral("lblversion"));
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Enter presses this button, which closes the dialog with Accepted.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *version = new QHBoxLayout;
    version->addWidget(new QLabel(QStringLiteral("版本："), this));
    version->addWidget(lblversion, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(lblName);
    layout->addLayout(version);
    layout->addLayout(buttons);
    setFixedSize(360, 200);
    // The size has to be fixed first, because the dialog's own centre is subtracted from the
    // screen's. On a 1920x1080 screen at the origin, (959,539) less (179,99) puts the top left
    // corner at (780,440). Without a primary screen the position is left alone.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}
