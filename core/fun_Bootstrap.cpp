#include "fun_Bootstrap.h"

#include "Registry.h"
#include "fun_CreateDatabase.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_Startup.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <filesystem>

#include <unistd.h>

namespace {

TBootstrapUi &Ui()
{
    static TBootstrapUi ui;
    return ui;
}

std::function<void(int)> &WaitHandler()
{
    static std::function<void(int)> wait;
    return wait;
}

void Wait(int milliseconds)
{
    if (WaitHandler()) {
        WaitHandler()(milliseconds);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QString QuoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

bool OpenMaintenanceDatabase(QString *error = nullptr)
{
    return DM.OpenServer(ServerAddress(kMaintenanceDatabase), error);
}

// Connected to the maintenance database: ends the other sessions of the
// database, then drops it. Throws EDatabaseError.
void DropServerDatabase(const QString &name)
{
    QString error;
    if (!OpenMaintenanceDatabase(&error))
        throw EDatabaseError(error);
    ExecSql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = ? AND pid <> pg_backend_pid()"),
            {name});
    ExecSql(QStringLiteral("DROP DATABASE %1").arg(QuoteIdentifier(name)));
}

void EndAfter(const QString &message, const TPrompter &prompter)
{
    prompter.Message(message, kApplicationTitle, Prompt::Icon::None);
    EndProgram();
}

// The start-period dialog: on OK it has set g_sCurPeriod and g_sCompanyName.
bool AskStartPeriod()
{
    return Ui().askStartPeriod && Ui().askStartPeriod();
}

void RemoveDesktopFiles(const QString &file)
{
    // The write-ahead log and its index belong to the file.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file);
}

// Removes the desktop file with its log once no other workstation writes to
// it: the file's write lock is taken, within the bound of every wait, and
// held while the files go, so another program's commit is never lost under
// it. The database's text when the lock is not had; empty once removed (or
// when there is no file).
QString RemoveDesktopFilesUnused(const QString &file)
{
    if (!QFileInfo::exists(file))
        return QString();
    const QString name = QStringLiteral("account_set_deletion");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            SqlDialect::BoundLockWaits(db);
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
                RemoveDesktopFiles(file);
            else
                error = q.lastError().text();
        } else {
            error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

void SetBootstrapUi(TBootstrapUi ui)
{
    Ui() = std::move(ui);
}

void SetBootstrapWait(std::function<void(int)> wait)
{
    WaitHandler() = std::move(wait);
}

QString DatabaseFolder()
{
    return QDir::current().absoluteFilePath(QStringLiteral("database"));
}

QString DesktopDatabaseFile(const QString &name)
{
    return DatabaseFolder() + u'/' + name + QStringLiteral(".db");
}

QString StartPeriodCode(int year, int period)
{
    return PadZero(4, QString::number(year)) + PadZero(2, QString::number(period));
}

TServerAddress ServerAddress(const QString &database)
{
    return ServerAddressOf(g_sDBServer, g_sDBUser, g_sDBPassword, database);
}

TServerAddress ServerAddressOf(const QString &server, const QString &user,
                               const QString &password, const QString &database)
{
    TServerAddress a;
    QString host = server.trimmed();
    auto takePort = [&](int colon) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            a.port = port;
            host = host.left(colon);
        }
    };
    if (host.startsWith(u'[')) {
        const int close = host.indexOf(u']');
        if (close > 0) {
            if (host.mid(close + 1).startsWith(u':'))
                takePort(close + 1);
            host = host.mid(1, close - 1);
        }
    } else if (host.count(u':') == 1) {
        takePort(int(host.indexOf(u':')));
    }
    a.host = host;
    a.user = user;
    a.password = password;
    a.database = database;
    return a;
}

TBootstrapResult OpenOrCreateDatabase(const TPrompter &prompter)
{
    return g_iEdition == TDM::kServer ? OpenServerDatabase(prompter)
                                      : OpenDesktopDatabase(prompter);
}

TBootstrapResult OpenDesktopDatabase(const TPrompter &prompter)
{
    const QString file = DesktopDatabaseFile();
    if (QFileInfo::exists(file)) {
        // A database that cannot be opened leaves nothing to work on: say why
        // and end, rather than keep a main window whose every command fails.
        QString error;
        if (!DM.OpenDesktop(file, &error)) {
            EndAfter(error, prompter);
            return TBootstrapResult::EndProgram;
        }
        try {
            LoadSysParams();
        } catch (const std::exception &) {
            EndAfter(QStringLiteral("数据库初始化失败,请删除数据库文件重试！"), prompter);
            return TBootstrapResult::EndProgram;
        }
        return TBootstrapResult::Opened;
    }

    if (!AskStartPeriod()) {
        EndProgram();
        return TBootstrapResult::EndProgram;
    }
    QString error;
    const bool opened = DM.OpenDesktop(file, &error);
    if (opened) {
        g_sStartDate = GetServerNow().toString(QStringLiteral("yyyyMMdd"));
        error = CreateDatabaseContent(g_sCurPeriod, g_sCompanyName);
        if (error.isEmpty()) {
            try {
                LoadSysParams();
                return TBootstrapResult::Opened;
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }
    }
    // Nothing was committed: the empty file goes too, so the next start asks
    // again instead of failing on a database without tables.
    DM.Close();
    RemoveDesktopFiles(file);
    EndAfter(opened ? QStringLiteral("数据库建立失败,请删除数据库文件重试！") : error, prompter);
    return TBootstrapResult::EndProgram;
}

TBootstrapResult OpenServerDatabase(const TPrompter &prompter)
{
    LoadDBConfig();
    int attempts = 0;
    while (!ConnectServerDatabase()) {
        QCoreApplication::processEvents();
        if (attempts >= 3) {
            prompter.Message(QStringLiteral("您提供的数据服务器连接信息错误，程序被终止！"),
                             QStringLiteral("致命错误"), Prompt::Icon::Error);
            EndProgram();
            return TBootstrapResult::EndProgram;
        }
        // The server dialog asks for the start period and the company with
        // the server when the server is known to lack the database.
        const bool startAsked = ServerDatabaseMissing();
        // Without a database nothing after this can run: a cancelled set-up
        // ends the program, as the cancelled start-period dialog does.
        if (!ShowServerSetup(startAsked)) {
            EndProgram();
            return TBootstrapResult::EndProgram;
        }
        ++attempts;
        // On a fresh machine no server was known before the dialog: when the
        // one given there lacks the database, it is about to be created, and
        // its start is asked now, as the desktop's first start asks it.
        if (!startAsked && ServerDatabaseMissing() && !AskStartPeriod()) {
            EndProgram();
            return TBootstrapResult::EndProgram;
        }
        if (!CreateServerDatabase())
            prompter.Message(QStringLiteral("数据库建立失败,请检查参数是否正确！"),
                             kApplicationTitle, Prompt::Icon::None);
        Wait(1500);
    }
    LoadSysParams();
    return TBootstrapResult::Opened;
}

bool ConnectServerDatabase()
{
    DM.Close();
    if (g_sDBName.trimmed().isEmpty())
        return false;
    return DM.OpenServer(ServerAddress(g_sDBName));
}

bool ProbeServer()
{
    LoadDBConfig();
    if (OpenMaintenanceDatabase())
        return true;
    g_iDBCreate = 1;
    WriteDBConfig(QStringLiteral("DBCreate"), QStringLiteral("1"));
    return false;
}

bool ServerDatabaseMissing()
{
    return ProbeServer() && !ConnectServerDatabase();
}

bool ShowServerSetup(bool createDatabase)
{
    return Ui().showServerSetup && Ui().showServerSetup(createDatabase);
}

bool CreateServerDatabase()
{
    bool created = false;
    try {
        LoadDBConfig();
        if (!ConnectServerDatabase()) {
            if (g_sDBName.trimmed().isEmpty())
                return false;
            DM.Close();
            QString error;
            if (!OpenMaintenanceDatabase(&error))
                throw EDatabaseError(error);
            ExecSql(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                        .arg(QuoteIdentifier(g_sDBName)));
            created = true;
            int retries = 0;
            bool connected = ConnectServerDatabase();
            while (!connected && retries < 50) {
                Wait(300);
                ++retries;
                connected = ConnectServerDatabase();
            }
            if (!connected || retries >= 10)
                throw EDatabaseError(QStringLiteral("the new database does not answer"));
            g_sStartDate = GetServerNow().toString(QStringLiteral("yyyyMMdd"));
            error = CreateDatabaseContent(g_sCurPeriod, g_sCompanyName);
            if (!error.isEmpty())
                throw EDatabaseError(error);
            // Marked created only now that its tables and rows are committed.
            g_iDBCreate = 0;
            WriteDBConfig(QStringLiteral("DBCreate"), QStringLiteral("0"));
        }
        return ConnectServerDatabase();
    } catch (const EDatabaseError &) {
        if (created) {
            // Nothing of it was committed: take the empty database away again.
            try {
                DropServerDatabase(g_sDBName);
            } catch (const EDatabaseError &) {
            }
            DM.Close();
        }
        return false;
    }
}

void StoreServerSettings(const TServerSettings &s)
{
    g_sDBServer = s.server.trimmed();
    g_sDBName = s.database.trimmed();
    g_sDBUser = s.user.trimmed();
    g_sDBPassword = s.password.trimmed();
    g_sCurPeriod = StartPeriodCode(s.year, s.period);
    g_sDBPath = s.path;
    g_sCompanyName = s.company;
    WriteDBConfig(QStringLiteral("DBServerName"), g_sDBServer);
    WriteDBConfig(QStringLiteral("DBName"), g_sDBName);
    WriteDBConfig(QStringLiteral("UserName"), g_sDBUser);
    WriteDBPassword(g_sDBPassword);
    WriteDBConfig(QStringLiteral("DBType"), QString::number(g_iDBType));
    WriteDBConfig(QStringLiteral("DBDateStart"), g_sStartDate);
    WriteDBConfig(QStringLiteral("DBCreate"), QString::number(g_iDBCreate));
}

bool BackupDesktopDatabase()
{
    if (g_sDBName.isEmpty())
        return true;
    const QString target = DatabaseFolder() + u'/' + g_sDBName + QStringLiteral(".000");
    const QString work = target + QStringLiteral(".tmp");
    // The copy is written by SQLite through a connection (VACUUM INTO), never
    // by opening the live file a second time: closing such a descriptor drops
    // every POSIX lock this process holds on the file, and another program
    // would then take itself for the file's last user, checkpoint and remove
    // the write-ahead log that this one goes on writing into. The copy takes
    // what is committed, the log's rows too. The desktop edition works with
    // its file open; without it there is nothing to copy from.
    if (!DM.IsOpen() || DM.Kind() != TDM::kDesktop)
        return false;
    QFile::remove(work);
    // Private as the database itself: VACUUM INTO fills an empty file.
    Registry::MakePrivateFile(work);
    try {
        ExecSql(QStringLiteral("VACUUM INTO ?"), {work});
    } catch (const EDatabaseError &) {
        QFile::remove(work);
        return false;
    }
    // Written under a work name, on disk before it takes the previous
    // copy's place: a copy that fails on the way, or a crash, leaves the
    // previous copy whole.
    {
        QFile written(work);
        if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) {
            written.close();
            QFile::remove(work);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(work.toStdString(), target.toStdString(), ec);
    if (ec) {
        QFile::remove(work);
        return false;
    }
    return true;
}

bool DeleteAccountSet(const QString &databaseName, const TPrompter &prompter)
{
    bool deleted = false;
    QString error;
    if (g_iEdition == TDM::kServer) {
        try {
            DropServerDatabase(databaseName);
            deleted = true;
        } catch (const EDatabaseError &e) {
            error = e.Text();
        }
    } else {
        DM.Close();
        const QString file = DesktopDatabaseFile(databaseName);
        error = RemoveDesktopFilesUnused(file);
        deleted = error.isEmpty() && !QFileInfo::exists(file);
    }
    if (deleted)
        return true;
    prompter.TellFailure(QStringLiteral("无法删除数据库\"") + databaseName +
                             QStringLiteral("\",请稍候重试!"),
                         error, QStringLiteral("信息 "), Prompt::Icon::Information);
    // The database is still there: work goes on with it.
    if (g_iEdition == TDM::kServer)
        ConnectServerDatabase();
    else
        DM.OpenDesktop(DesktopDatabaseFile(databaseName));
    return false;
}
