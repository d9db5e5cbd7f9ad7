#pragma once
// Sign-on: the checks behind the login window and the sign-on loop. The
// administrator "ADMIN" signs on against the parameter PWD (or, while PWD is
// empty, the deployment's default password); every other operator against
// the password of their row in the current period's _czyda.
#include <QString>
#include <QStringList>
#include <functional>

struct TPrompter;

enum class TSignOnResult
{
    Accepted,      // the operator of the process-wide state is set
    WrongCode,     // "工号错误!"
    WrongPassword, // "密码错误!"
};

// Checks what was typed in the login window. Throws EDatabaseError.
TSignOnResult CheckSignOn(const QString &typedCode, const QString &typedPassword);

// The codes the login window offers: every operator of the current period
// except ADMIN, as stored. Throws EDatabaseError.
QStringList LoginOperatorCodes();
// FIRSTRUN is "1": the window offers operator 000 with its initial password.
bool ReadFirstRun();

// How the login window closed.
enum class TLoginAnswer
{
    Ok,
    Cancel,
    No
};
// The login window, installed by the windows.
void SetLoginWindow(std::function<TLoginAnswer()> window);

// The sign-on loop: parameters, data version, then the login window at most
// three times. What the checks before the window have to say goes to the
// prompter. Returns false when the version check ended the program.
// Database errors propagate.
bool UserLogin(const TPrompter &prompter);
