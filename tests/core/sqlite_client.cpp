// Another program using a desktop database file beside the one under test:
//
//   sqlite_client <file> <statement>
//
// opens the file in a process of its own, runs the statement (committed on
// its own), prints the first column of every row it returns, one a line, and
// closes the file again, as a program ending would. Exit code 2 when the file
// cannot be opened or the statement fails.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    int code = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(args.at(1));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 2;
        }
        QSqlQuery q(db);
        if (!q.exec(args.at(2))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            code = 2;
        }
        while (q.next())
            std::printf("%s\n", q.value(0).toString().toUtf8().constData());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return code;
}
