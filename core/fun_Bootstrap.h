#pragma once
// The database bootstrap and the account set: opens the one database of the
// installation at start, or creates it with every table and the seed data,
// on the desktop (a SQLite file) or on the database server (PostgreSQL); and
// deletes it again. The dialogs it needs are installed by the windows; what
// it has to tell goes to the prompter its caller hands.
#include "dmd_DataModule.h"

#include <QString>
#include <functional>

struct TPrompter;

enum class TBootstrapResult
{
    Opened,     // the database is open and its parameters are loaded
    EndProgram, // the program must end; the message has been shown
};

// The dialogs and the waiting the bootstrap asks the windows for.
struct TBootstrapUi
{
    // The start-period dialog: on OK it has set g_sCurPeriod and
    // g_sCompanyName. false when cancelled.
    std::function<bool()> askStartPeriod;
    // The server dialog; createDatabase shows its start-period panel. On OK it
    // has stored the settings (StoreServerSettings). false when cancelled.
    std::function<bool(bool createDatabase)> showServerSetup;
};
void SetBootstrapUi(TBootstrapUi ui);
// How the bootstrap waits between attempts on the server; by default a
// local message loop runs for the time. Tests wait not at all.
void SetBootstrapWait(std::function<void(int milliseconds)> wait);

// The one base folder of the desktop database: the working folder. The file,
// its backup copy and its deletion all go below it, in "database".
QString DatabaseFolder();
QString DesktopDatabaseFile(const QString &name = QStringLiteral("OrvaneCK"));

// PadZero(4, year) + PadZero(2, period number).
QString StartPeriodCode(int year, int period);

// The server as the settings name it: "host", "host:port", or a socket folder
// with ":port"; "[v6 address]:port" for an IPv6 address with a port.
TServerAddress ServerAddress(const QString &database);
// The same for a server, login and password given.
TServerAddress ServerAddressOf(const QString &server, const QString &user,
                               const QString &password, const QString &database);
// The database that every server has, reached before an account database exists.
inline const QString kMaintenanceDatabase = QStringLiteral("postgres");

// OpenDesktopDatabase or OpenServerDatabase by g_iEdition.
TBootstrapResult OpenOrCreateDatabase(const TPrompter &prompter);
// Opens the existing file, or asks the start period and creates it. A file
// that cannot be opened or set up ends the program after telling why.
TBootstrapResult OpenDesktopDatabase(const TPrompter &prompter);
TBootstrapResult OpenServerDatabase(const TPrompter &prompter);

// Reconnects DM.g_conn to the account database g_sDBName.
bool ConnectServerDatabase();
// Reaches the server itself (its maintenance database) with the stored
// login; on failure marks the database as still to be created.
bool ProbeServer();
// The stored server answers, and the account database is not there.
bool ServerDatabaseMissing();
// The server dialog; createDatabase shows its start-period panel.
bool ShowServerSetup(bool createDatabase);
bool CreateServerDatabase();

// What the server dialog stores on OK: the process-wide settings and the
// DBConfig values (the password sealed).
struct TServerSettings
{
    QString server;
    QString database;
    QString user;
    QString password;
    QString path;
    int year = 0;
    int period = 1;
    QString company;
};
void StoreServerSettings(const TServerSettings &settings);

// The desktop file copied to the same name with the extension ".000", through
// SQLite (never by opening the live file a second time, see the body). The
// copy is written under a work name beside it and takes the ".000" name only
// when whole; false, the previous copy as it was, when it fails on the way.
bool BackupDesktopDatabase();
// Drops the server database (ending its other sessions first) or deletes the
// desktop file (once no other workstation writes to it: "数据库正被其他工作站
// 使用，请稍后重试" when one goes on past the bound). Tells the prompter "无法删除数据库..." and returns false on
// failure; the database is then opened again so the program keeps working on it.
bool DeleteAccountSet(const QString &databaseName, const TPrompter &prompter);
