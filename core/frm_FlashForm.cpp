/*
 * Hosts the navigation picture and sends the command numbers it reports to their launchers, using
 * the same command table to tell the picture which numbers are live.
 */
#include "frm_FlashForm.h"

#include "fun_Navigation.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Startup.h"
#include "gui_Launcher.h"
#include "gui_NavigationPicture.h"

#include <QVBoxLayout>

TFlashForm::TFlashForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FlashForm"));
    setWindowTitle(QStringLiteral("导航窗口"));
    Flash = new TNavigationPicture(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Flash);
    // Exit has no need of a live launcher; an unknown number counts as dead.
    Flash->SetLivePredicate([](int number) {
        const TNavCommandDef *c = FindNavCommand(number);
        return c && (c->number == kNavExit || IsLauncherLive(QLatin1String(c->launcher)));
    });
    connect(Flash, &TNavigationPicture::FSCommand, this, &TFlashForm::FlashFSCommand);
}

void TFlashForm::FlashFSCommand(const QString &command, const QString &)
{
    GuardSlot([&] { Dispatch(NavCommandNumber(command)); }, kApplicationTitle);
}

void TFlashForm::Dispatch(int number)
{
    const TNavCommandDef *c = FindNavCommand(number);
    if (!c)
        return;
    if (c->number == kNavExit) {
        // window() looks past the MDI child to the top-level frame, so a confirmed exit closes the
        // main window and not just the picture.
        if (ConfirmExitSystem(BoxPrompter()))
            window()->close();
        return;
    }
    RunLauncher(QLatin1String(c->launcher), QLatin1String(c->rightCode));
}
