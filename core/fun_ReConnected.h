#pragma once
// Pointing the program at another database-server login: testing the server,
// login and password on a connection of its own, storing them, then opening
// the database again under a new sign-on; and the About box's texts.
#include <QString>
#include <functional>

struct TPrompter;

// Whether the server (as the settings name it: "host", "host:port" or a
// socket folder) accepts the login. The test connects to the server's
// maintenance database and never touches DM.g_conn.
bool TestConnection(const QString &user, const QString &password, const QString &server);

// Writes DBServerName, UserName and UserPassword (sealed) into DBConfig and
// reads the connection settings back into the process-wide state.
void StoreConnectionSettings(const QString &server, const QString &user, const QString &password);

// After the dialog was confirmed: close the child windows (the caller's
// step), open the database again, sign the operator off, refresh the status
// bar and run the sign-on; what the steps have to tell goes to the prompter.
// Returns false when the program must end. Database errors propagate.
bool RunReconnectSteps(const std::function<void()> &closeChildWindows, const TPrompter &prompter);

// The About box: the program's name by edition, and the release text.
QString AboutProgramName(int edition);
QString ReleaseText();
