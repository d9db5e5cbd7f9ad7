// Program entry: the edition this executable was built as, the feedback
// library, the windows, the main window with the program's hooks, and the
// message loop. The main
// window's first activation opens or creates the database and signs an
// operator on.
#include "frm_MDIMain.h"
#include "gui_EnterPressesButton.h"
#include "frm_StockGoodsInit.h"
#include "gui_BillBrowserWindows.h"
#include "gui_BillWindows.h"
#include "gui_ExchangeWindows.h"
#include "gui_LinkList.h"
#include "fun_Feedback.h"
#include "fun_Startup.h"
#include "gui_MasterDataWindows.h"
#include "gui_OutStoreWindows.h"
#include "gui_PeriodWindows.h"
#include "gui_ProgramApplication.h"
#include "gui_ProgramHooks.h"
#include "gui_QtTranslations.h"
#include "gui_QueriesWindows.h"
#include "gui_StatWindows.h"
#include "gui_StocktakingWindows.h"
#include "gui_SystemWindowsI.h"
#include "gui_StocktakingWindows.h"
#include "gui_SystemWindowsII.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QTimer>

#include <memory>

#ifndef PELLAM_EDITION
#define PELLAM_EDITION 0
#endif

namespace {
// The windows the launchers open, by class name: each window library
// registers its windows here (RegisterWindow) as it is built. Until then the
// commands that open them stay disabled.
void RegisterProgramWindows()
{
    RegisterSystemWindowsII();
    RegisterMasterDataWindows();
    RegisterBillWindows();
    RegisterOutStoreWindows();
    RegisterPeriodWindows();
    RegisterSystemWindowsI();
    RegisterStockGoodsInitWindows();
    RegisterBillBrowserWindows();
    RegisterStocktakingWindows();
    RegisterQueriesWindows();
    RegisterStatWindows();
    RegisterExchangeWindows();
    RegisterStocktakingWindows();
}
} // namespace

// The running program's parts, alive while its message loop runs.
struct TProgram
{
    explicit TProgram(const QString &folder) : feedback(folder) {}
    TFeedbackLibrary feedback;
    TFrmOrvaneTessik mainWindow;
    TProgramHooks hooks{mainWindow, TProgramHooks::Scope::Program, &MakeLinkDropDown};
};

// The program's start up to its message loop (below main); tests/app runs it.
std::unique_ptr<TProgram> StartProgram(QApplication &app);

int main(int argc, char **argv)
{
    g_iEdition = PELLAM_EDITION;
    TProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellam"));
    QApplication::setApplicationDisplayName(kApplicationTitle);
    const std::unique_ptr<TProgram> program = StartProgram(app);
    return app.exec();
}

// The translations, the key rules of every window, the font, the feedback
// library, the windows, the main window with the program's hooks, shown, and
// its start-up steps queued.
std::unique_ptr<TProgram> StartProgram(QApplication &app)
{
    InstallQtTranslations(app);
    InstallEnterPressesButton(app);
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    QApplication::setFont(font);

    // The windows first: the main window enables the commands whose windows
    // are registered.
    RegisterProgramWindows();
    auto program = std::make_unique<TProgram>(QCoreApplication::applicationDirPath());
    TFrmOrvaneTessik &mainWindow = program->mainWindow;
    // Maximising is the window manager's work; without one the frame would
    // keep its natural size, so it starts as large as the screen.
    if (QScreen *screen = mainWindow.screen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    // The start-up steps run as soon as the loop turns, not on the window's
    // first activation alone: without a window manager nothing activates it.
    mainWindow.activateWindow();
    QTimer::singleShot(0, &mainWindow, &TFrmOrvaneTessik::FirstActivation);
    return program;
}
