#pragma once
// Every hook the program plugs into the GUI-free units, installed together
// while this object lives and removed together when it goes: the message
// boxes (prompt), the lookup drop-down list, the program's end, and the main
// window's own (the MDI client of the launchers, the status bar, the sign-on
// of the rights check, the login window, the data-version upgrade window, the
// start-up dialogs of the bootstrap).
#include "cls_LinkUnit.h"

#include <memory>

class QObject;
class TFrmOrvaneTessik;

class TProgramHooks
{
public:
    enum class Scope
    {
        Program,    // everything: the running program
        MainWindow, // the main window's hooks only: tests answer the boxes themselves
    };
    // The main window must outlive this object. linkList makes the lookup
    // engines' lists (the drop-down of the components' library, which core
    // does not see); the program scope installs it.
    explicit TProgramHooks(TFrmOrvaneTessik &mainWindow, Scope scope = Scope::Program,
                           TLink::TListFactory linkList = {});
    ~TProgramHooks();
    TProgramHooks(const TProgramHooks &) = delete;
    TProgramHooks &operator=(const TProgramHooks &) = delete;

private:
    Scope m_scope;
    std::unique_ptr<QObject> m_focusKeeper;
};
