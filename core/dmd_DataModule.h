#pragma once
// The shared data module: owns the program's single database connection.
// Every statement of the main program runs on DM.g_conn.
#include <QSqlDatabase>
#include <QString>

// Where a database server is reached. host may be a name, an address or the
// folder of a local socket.
struct TServerAddress
{
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
};

class TDM
{
public:
    static constexpr int kDesktop = 0;
    static constexpr int kServer = 1;

    QSqlDatabase g_conn;

    // Opens (creating when missing) the desktop database file.
    bool OpenDesktop(const QString &file, QString *error = nullptr);
    // Opens a database on the server.
    bool OpenServer(const TServerAddress &address, QString *error = nullptr);
    // Closes the connection; the data module stays.
    void Close();
    bool IsOpen() const;
    // True while there is a connection to work on: an open one, or a server
    // connection that broke (a restart, the session ended on the server),
    // which the next statement opens again. Not IsOpen: the server driver
    // takes a broken connection for a closed one.
    bool InUse() const { return IsOpen() || ConnectionBroken(); }
    // True when the server connection opened last broke (or its reopening
    // failed) and was not closed on purpose since.
    bool ConnectionBroken() const;
    // Opens the server connection again with the settings of the last
    // OpenServer; false, with the driver's text, when the server cannot be
    // reached (ConnectionBroken stays true, so a later operation tries again).
    bool Reconnect(QString *error = nullptr);
    // The kind of the open connection: kDesktop or kServer.
    int Kind() const { return m_kind; }

private:
    int m_kind = kDesktop;
    TServerAddress m_server;
    bool m_lost = false;      // the last reopening failed
};

extern TDM DM;
