// Program entry: the edition this executable was built as, the message boxes,
// the feedback library, the main window, and the message loop. The main
// window's first activation opens or creates the database and signs an
// operator on.
#include "frm_MDIMain.h"
#include "fun_Feedback.h"
#include "fun_Startup.h"
#include "gui_LinkList.h"
#include "gui_PromptBackend.h"
#include "gui_SystemWindowsI.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QFont>

#ifndef PELLAM_EDITION
#define PELLAM_EDITION 0
#endif

namespace {
// The windows the launchers open, by class name: each window library
// registers its windows here (RegisterWindow) as it is built. Until then the
// commands that open them stay disabled.
void RegisterProgramWindows()
{
    RegisterSystemWindowsI();
}
} // namespace

int main(int argc, char **argv)
{
    g_iEdition = PELLAM_EDITION;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellam"));
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    QApplication::setFont(font);

    InstallPromptBackend();
    InstallLinkDropDown();
    // Leaves the message loop once the step that asked for the end returns.
    SetProgramEndHandler([] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    TFeedbackLibrary feedback(QCoreApplication::applicationDirPath());
    RegisterProgramWindows();

    TFrmOrvaneTessik mainWindow;
    mainWindow.showMaximized();
    return app.exec();
}
