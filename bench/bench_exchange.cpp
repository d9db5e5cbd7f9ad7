// The exchange of a branch month with the head office over 127.0.0.1, both
// sequences, against the sum of its parts measured alone: building the
// branch's package, copying its bytes over a plain socket, and the bare
// inserts of its rows at the head office. The branch runs as a second
// process of this program on a database of its own (SQLite files).
//
//   bench_exchange [lines [folder]]   # 100,000 stock-in and as many stock-out lines
#include "BenchCommon.h"
#include "DataTransferUnit.h"
#include "ExchangeFixture.h"
#include "LoadLibUnit.h"
#include "RecordSetFile.h"
#include "fun_ExchangeDialogue.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ExchangeFixture;

namespace {

// Binds to port 0, so the kernel picks an unused port, and reads the number back. The socket is
// closed before returning: the number is a candidate for the caller to bind soon, not a
// reservation.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port stays 0, which is what asks the kernel for a port of its choice.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Settings for either side. Both processes must be given the same two port numbers, and the days 0
// to 9 match the package main() builds alone, so that the exchange and its parts are measured on
// the same range.
TExchangeConfig Config(bool head, const QString &root, int control, int file)
{
    TExchangeConfig c;
    c.headOffice = head;
    c.unitCode = head ? QStringLiteral("01") : QStringLiteral("02");
    c.folders.root = root;
    c.controlPort = control;
    c.filePort = file;
    c.partnerCode = QStringLiteral("02");
    c.partnerIp = QStringLiteral("127.0.0.1");
    c.startDate = Day(0);
    c.endDate = Day(9);
    c.headItems = kHeadItemList;
    c.branchItems = kBranchItemList;
    // Ten minutes in milliseconds, as long as main() waits for the branch process to end.
    c.waitMs = 600000;
    return c;
}

// Runs the engine until it ended; false when it did not finish with a load.
bool RunEngine(TExchangeDialogue &engine, bool call)
{
    // Ended is connected before the engine starts, so an end reported during Call() or Answer() is
    // still recorded. A quit() before exec() has no effect, which is why the loop is entered only
    // while the engine is running.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&engine, &TExchangeDialogue::Ended, &loop, [&](bool f) {
        finished = f;
        loop.quit();
    });
    if (call)
        engine.Call();
    else if (!engine.Answer())
        return false;
    // A head office whose package could not be built calls nobody.
    if (engine.Running())
        loop.exec();
    return finished;
}

// The branch: argv = --branch call|answer <db> <root> <control> <file>
int Branch(char **argv)
{
    QString error;
    if (!DM.OpenDesktop(QString::fromLocal8Bit(argv[3]), &error))
        Bench::Fail(error);
    // This is a process of its own: nothing the parent loaded into its globals carries over, only
    // what it left in the database file.
    LoadSysParams();
    TExchangeConfig c = Config(false, QString::fromLocal8Bit(argv[4]), atoi(argv[5]), atoi(argv[6]));
    TExchangeDialogue engine(c);
    const bool call = QByteArray(argv[2]) == "call";
    if (!call) {
        // The timer fires only from a running event loop, and RunEngine enters its loop after
        // Answer() succeeded. So READY tells the parent that it may call now; if Answer() fails,
        // the process exits with 1 and never prints it.
        QTimer::singleShot(0, [] {
            std::printf("READY\n");
            std::fflush(stdout);
        });
    }
    return RunEngine(engine, call) ? 0 : 1;
}

// Returns the seconds taken to send the file over loopback and write it to a ".copy" beside it.
// Opening the file and setting up the listener stay outside the timing.
double CopyOverSocket(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        Bench::Fail(QStringLiteral("no package"));
    const int port = FreePort();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener, 1);
    const QString copy = file + QStringLiteral(".copy");
    return Bench::Seconds([&] {
        // The receiver needs its own thread because both ends are in this process and use blocking
        // calls. It reads until recv() returns 0, which happens when the sender closes its socket.
        std::thread receiver([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            QFile out(copy);
            out.open(QIODevice::WriteOnly);
            std::vector<char> buffer(65536);
            ssize_t n;
            while ((n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0)
                out.write(buffer.data(), n);
            ::close(fd);
        });
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        QByteArray block;
        while (!(block = f.read(65536)).isEmpty())
            ::send(fd, block.constData(), block.size(), MSG_NOSIGNAL);
        ::close(fd);
        // Must follow the close of the sending socket, or the receiver would wait for more data
        // forever. Joining inside the timed block also counts the last writes of the copy.
        receiver.join();
        ::close(listener);
    });
}

// The rows of every table file of an unpacked package inserted with one
// prepared statement per table in one transaction.
double BareInserts(const QString &folder)
{
    // All files are read into memory first, so that the timing covers the inserts and their commit
    // but no parsing.
    std::vector<std::pair<QString, RecordSetFile::TRecordSet>> sets;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        if (!name.startsWith(QLatin1String("tb")) || name == QLatin1String("tbsysmsg"))
            continue;
        RecordSetFile::TRecordSet set;
        if (!RecordSetFile::Read(QDir(folder).filePath(name), set).ok)
            Bench::Fail(name);
        sets.emplace_back(name, std::move(set));
    }
    return Bench::Seconds([&] {
        TTransaction t;
        for (const auto &[table, set] : sets) {
            QStringList names, marks;
            for (const auto &c : set.columns) {
                names << c.name;
                marks << QStringLiteral("?");
            }
            QSqlQuery q(DM.g_conn);
            // The file name serves as the table name. Values are bound by position, so each row
            // must hold its values in the order of set.columns; after exec() binding starts again
            // at the first mark.
            q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')));
            for (const QVariantList &row : set.rows) {
                for (const QVariant &v : row)
                    q.addBindValue(v);
                if (!q.exec())
                    Bench::Fail(q.lastError().text());
            }
        }
        t.Commit();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Unbuffered, so that lines reach a pipe or log as they are printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    SetTcpLibraryFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../app"));
    // Branch() reads up to argv[6], hence at least seven arguments.
    if (argc > 6 && QByteArray(argv[1]) == "--branch")
        return Branch(argv);
    const int lines = Bench::CountArg(argc, argv, 1, 100000);
    auto dir = Bench::WorkFolder(argc, argv, 2);
    const QString branchDb = dir->filePath(QStringLiteral("branch.db"));
    const QString headDb = dir->filePath(QStringLiteral("head.db"));
    const QString branchRoot = dir->filePath(QStringLiteral("branch"));
    const QString headRoot = dir->filePath(QStringLiteral("head"));
    QString error;

    // The branch's month.
    if (!DM.OpenDesktop(branchDb, &error))
        Bench::Fail(error);
    Bench::CreateContent();
    const double seeding = Bench::Seconds([&] { SeedBranch(QStringLiteral("02"), lines); });
    std::printf("branch of %d stock-in and %d stock-out lines seeded in %.1f s\n", lines, lines, seeding);
    const QString parts = dir->filePath(QStringLiteral("parts"));
    const double build = Bench::Seconds([&] {
        if (!BuildPackage(Day(0), Day(9), kBranchItemList, kBranchItems, parts + QStringLiteral("/tables"), parts).ok)
            Bench::Fail(QStringLiteral("build"));
    });
    // Unpacked where its periods are: the unpack checks the list against them.
    if (!UnpackPackage(parts, parts + QStringLiteral("/in")).ok)
        Bench::Fail(QStringLiteral("unpack"));
    // DM holds one database at a time, and the branch's file is later opened by the child process.
    DM.Close();
    const double copy = CopyOverSocket(parts + QStringLiteral("/SendDataFile.Vrx"));

    if (!DM.OpenDesktop(headDb, &error))
        Bench::Fail(error);
    Bench::CreateContent();
    SeedHeadOffice(100);
    const double inserts = BareInserts(parts + QStringLiteral("/in"));
    // Empties these tables of the bare inserts, so that the first exchange does not meet the same
    // rows already there.
    for (const char *t : {"clrk", "clck", "clrhj", "clyhj", "clsy", "clrpc", "clypc"})
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
    // The yardstick for both sequences: with parts of 2.00, 0.10 and 1.90 s the sum is 4.00, and
    // an exchange of 6.00 s prints as 1.50 times.
    const double sum = build + copy + inserts;
    std::printf("parts: build %.2f s, socket copy %.3f s (%lld bytes), bare inserts %.2f s; sum %.2f s\n", build,
                copy, QFileInfo(parts + QStringLiteral("/SendDataFile.Vrx")).size(), inserts, sum);

    // In sequence 1 the head office calls and the branch answers; in 2 the roles swap. The
    // databases are not reset in between.
    for (int sequence = 1; sequence <= 2; ++sequence) {
        const int control = FreePort(), file = FreePort();
        const bool headCalls = sequence == 1;
        QProcess branch;
        // Only the error channel is forwarded; standard output stays piped, since READY is read
        // from it.
        branch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TExchangeConfig c = Config(true, headRoot, control, file);
        c.partners = LoadPartners(QStringLiteral("01"));
        TExchangeDialogue head(c);
        bool ok = false;
        const double whole = Bench::Seconds([&] {
            if (headCalls) {
                branch.start(QCoreApplication::applicationFilePath(),
                             {"--branch", "answer", branchDb, branchRoot, QString::number(control), QString::number(file)});
                QByteArray out;
                // Ends on READY, when the process dies, or after 60 s without output. The output
                // is accumulated because READY may arrive in pieces.
                while (!out.contains("READY") && branch.state() != QProcess::NotRunning &&
                       branch.waitForReadyRead(60000))
                    out += branch.readAllStandardOutput();
                if (!out.contains("READY"))
                    Bench::Fail(QStringLiteral("the branch did not start"));
                ok = RunEngine(head, true);
            } else {
                // Deferred to the loop inside RunEngine, so the calling branch starts only after
                // the head office's Answer() has succeeded.
                QTimer::singleShot(0, [&] {
                    branch.start(QCoreApplication::applicationFilePath(),
                                 {"--branch", "call", branchDb, branchRoot, QString::number(control), QString::number(file)});
                });
                ok = RunEngine(head, false);
            }
            // The exit code checked below is valid only once the process has ended; success needs
            // both sides to report it.
            branch.waitForFinished(600000);
        });
        if (!ok || branch.exitCode() != 0)
            Bench::Fail(QStringLiteral("sequence %1 did not finish").arg(sequence));
        std::printf("sequence %d (%s calls): %.2f s, %.2f times the sum of its parts\n", sequence,
                    headCalls ? "head office" : "branch", whole, whole / sum);
    }
    DM.Close();
    return 0;
}
