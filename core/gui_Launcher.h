#pragma once
// The one mechanism behind every launcher: check the right, create the window
// once (the launcher keeps it, as a form variable), write the operation-log
// entry when it creates it, show it as an MDI child or bring the open one to
// the front, or show a dialog modally; and when a logged window closes, write
// its exit time and forget it.
//
// Windows are created by class name ("Tfrminputstore") through factories the
// window libraries register at start-up, so a launcher does not depend on
// the library of the window it opens. A launcher is live when every window it
// opens is registered; the commands of launchers that are not live stay
// disabled.
//
// A window opened by a logging launcher writes no log entry of its own: the
// launcher writes the enter entry and the exit time.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

class QMdiArea;
class QMdiSubWindow;

// What a launcher hands the window it creates.
struct TWindowArgs
{
    // Condition dialogs: the date their date edits start with, "yyyy.mm.dd".
    QString date;
    // Result windows: the accepted condition dialog to run the query from.
    // The launcher frees it after the result window has been created.
    QDialog *condition = nullptr;
    // Bill browsers opened by a drill-down: the one saved bill to show, and
    // the period it was saved in. Empty when opened from the menu.
    QString drillPeriod;
    QString drillBillNo;
    bool IsDrillDown() const { return !drillBillNo.isEmpty(); }
};
using TWindowFactory = std::function<QWidget *(const TWindowArgs &args)>;

void RegisterWindow(const QString &windowClass, TWindowFactory create);
void UnregisterWindow(const QString &windowClass);
bool IsWindowRegistered(const QString &windowClass);
// The class names of the registered windows, sorted.
QStringList RegisteredWindows();
// Creates a registered window; throws std::logic_error for one not registered.
QWidget *CreateWindow(const QString &windowClass, const TWindowArgs &args = {});

// Launchers by name: the main window and the navigation window run them.
using TLauncher = std::function<void(const QString &rightCode)>;
void RegisterLauncher(const QString &name, TLauncher run, const QStringList &windows = {});
// A launcher unit registers all its launchers in one table, in this form:
// the name the commands use, the function, every window class it opens.
struct TLauncherEntry
{
    const char *name;
    void (*run)(const QString &rightCode);
    QStringList windows;
};
void RegisterLaunchers(std::initializer_list<TLauncherEntry> launchers);
// The window classes a registered launcher opens; empty for an unknown name.
QStringList LauncherWindows(const QString &name);
bool IsLauncherLive(const QString &name);
// Runs the launcher; false when there is none of that name or it is not live.
// Errors of the launcher (database errors) propagate.
bool RunLauncher(const QString &name, const QString &rightCode);
// Names of the registered launchers, live or not.
QStringList LauncherNames();

// The launchers of the core's launcher units (bills, queries, statistics,
// safekeeping, exchange); registering them again is harmless.
void RegisterCoreLaunchers();

// The registered windows and launchers and the kept windows as they stand
// when it is made, put back when it ends (windows kept since are deleted):
// a test suite leaves the registry as it found it.
class TLauncherRegistryKeeper
{
public:
    TLauncherRegistryKeeper();
    ~TLauncherRegistryKeeper();
    TLauncherRegistryKeeper(const TLauncherRegistryKeeper &) = delete;
    TLauncherRegistryKeeper &operator=(const TLauncherRegistryKeeper &) = delete;

private:
    struct TKept;
    std::unique_ptr<TKept> m_kept;
};

// The MDI client the children open in; the main window sets it.
void SetMdiArea(QMdiArea *area);
QMdiArea *MdiArea();

// The window a launcher keeps for a class (its form variable); nullptr while
// none is open.
QWidget *FormVariable(const QString &windowClass);
void SetFormVariable(const QString &windowClass, QWidget *window);

enum class TLogMode
{
    None,      // the launcher writes no entry
    OnCreate,  // an enter entry when it creates the window
    EveryCall, // an enter entry at every granted call
};

// What a launcher adds to the common steps of an MDI child.
struct TChildHooks
{
    std::function<void()> granted;          // after the right was granted
    std::function<void(QWidget *)> created; // right after a creation, before the log entry
};
// An MDI child kept once per class. Returns the window, nullptr when the
// right was refused.
QWidget *OpenMdiChild(const QString &rightCode, const QString &windowClass, TLogMode log,
                      const TChildHooks &hooks = {});
// Puts a created window into the MDI client as a child that frees itself when
// closed, and shows it.
QMdiSubWindow *ShowAsMdiChild(QWidget *window);
// A window's own commands come before the editing keys of its text fields
// (a line edit here takes Ctrl+U, Ctrl+D, Ctrl+E ... for itself): a Ctrl or
// Alt key that one of the window's enabled actions carries runs that action.
// ShowAsMdiChild does it for every MDI child; calling it again is harmless.
void GiveCommandKeysPriority(QWidget *window);
// An MDI child at its own size, centred in the MDI client (the bill windows).
void CentreInMdiClient(QWidget *window);
// An MDI child filling the MDI client from its top left corner.
void FillMdiClient(QWidget *window);
// A window's exit command: the MDI frame closes, asking the window first, so
// no empty frame stays over the client; a window outside the client closes.
void CloseWholeWindow(QWidget *window);
// Shows an MDI child again and in front of the others.
void BringToFront(QWidget *window);

// A dialog kept once per class (it may free itself when it closes), logged
// when created, shown modally at each call; the exit time after each showing.
void OpenModalOnce(const QString &rightCode, const QString &windowClass);
// A dialog shown modally with an enter entry before and the exit time after.
void OpenModalLogged(const QString &rightCode, const QString &windowClass);
// A dialog shown modally without log entries; checkRight false for the
// commands that need no right. Returns the dialog's result.
int OpenModal(const QString &rightCode, const QString &windowClass, const TWindowArgs &args = {},
              bool checkRight = true);

// A condition dialog with its dates set to date, then, on OK, a new result
// window (an MDI child) that runs its query from the dialog. No log entry.
void OpenQueryPair(const QString &rightCode, const QString &conditionClass,
                   const QString &resultClass, const QString &date);
// A statistics report: the open result window comes to the front; otherwise
// the criteria dialog and, on OK, the one result window. No log entry.
void OpenStatReport(const QString &rightCode, const QString &conditionClass,
                    const QString &resultClass);

// Today for a condition dialog's date edits: "yyyy.mm.dd" of GetServerNow.
QString ConditionDate();
