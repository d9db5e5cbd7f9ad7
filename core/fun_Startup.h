#pragma once
// Start-up and shutdown without the windows: the first activation's steps in
// their order, the status-bar texts, the two schema fix-ups, and the doors
// through which GUI-free code asks the program to end or the main window to
// refresh its status bar.
#include <QString>
#include <functional>

struct TPrompter;

// Date and time formats of the program (dates "-"-separated, times ":").
inline const QString kShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kLongDateFormat = QStringLiteral("yyyy'年'MM'月'dd'日'");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Ending the program. The program's entry installs the handler that leaves
// the message loop; tests install one that records the request.
void SetProgramEndHandler(std::function<void()> handler);
void EndProgram();

// The program's title, also the title of its error box.
inline const QString kApplicationTitle = QStringLiteral("Orvane仓储管理软件");
// The application's error box: an error a command did not handle itself.
void ShowApplicationError(const QString &text, const TPrompter &prompter);
// "请确认是否退出系统？" (OK/Cancel); true for OK.
bool ConfirmExitSystem(const TPrompter &prompter);
// Tells what was wrong with the settings file (see Registry::TFileProblem),
// once per start; nothing when it is sound.
void ReportSettingsFileProblem(const TPrompter &prompter);

// The main window's status bar, refreshed by the sign-on loop, carry-over,
// return and restore.
void SetStatusBarRefresher(std::function<void()> refresher);
void RefreshMainStatusBar();

// The four status-bar panels as the process-wide state gives them.
struct TStatusTexts
{
    QString ready;
    QString company;
    QString period;
    QString operatorName;
};
TStatusTexts StatusBarTexts();
// Pads with blanks to the given length in GB2312 bytes (a Chinese character
// counts two); a longer text is left whole.
QString PadToGbBytes(const QString &text, int bytes);

// The two fix-ups every start applies: the column f_ssck of the current
// period's _clda, and the length 12 of tbczyqx.f_CzyBm. Throws EDatabaseError.
void FixSchema();

// What the first activation of the main window leaves behind.
enum class TStartupOutcome
{
    Ready,      // every step ran
    EndProgram, // a step ended the program (its message was shown)
    Stopped,    // a step failed; error holds its text, the program stays open
};
struct TStartupResult
{
    TStartupOutcome outcome = TStartupOutcome::Ready;
    QString error;
};

// Result of the database bootstrap, see fun_Bootstrap.h.
enum class TBootstrapResult;

// The steps of the first activation that belong to windows.
struct TStartupSteps
{
    std::function<void()> createNavigation;
    std::function<TBootstrapResult()> openOrCreateDatabase;
    // false: the program must end (the version check said so)
    std::function<bool()> checkDataVersion;
    // false: the program must end; the step has called EndProgram
    std::function<bool()> signOnIfNeeded;
};

// Runs the first activation: the settings file's problem told to the
// prompter, navigation window, database, version check, sign-on,
// parameters, fix-ups. The first failing step ends the sequence.
TStartupResult RunFirstActivation(const TStartupSteps &steps, const TPrompter &prompter);

// Which account-set command is offered: "新建核算单位" while there is no
// database, "删除本单位帐套" while there is one.
bool CanCreateAccountSet();
bool CanDeleteAccountSet();
