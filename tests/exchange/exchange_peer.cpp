// The other workstation of the exchange tests: opens a new database of the
// tests' kind (PELLAM_TEST_DB), fills it as a head office or a branch, then
// calls or answers with the exchange engine.
//
//   exchange_peer <head|branch> <call|answer> <root folder> <control port> <file port>
//                 <own code> <partner ip> <lines> [key=value...]
//
// Keys: items=<branch item list the head office asks for>, bills=<prefix of the
// branch's bill numbers>, store=<store room of the branch's rows>,
// start=<day offset>, wait=<ms>, extra=<suffix of a period table to slip in>,
// stall=<text of a log line after which the peer stops for three seconds>,
// modem=<serial device: the dialogue goes over a modem line>.
// Prints "READY" once it listens or calls, "LOG <line>" for each log line,
// "TRANSCRIPT <commands>" and "SUMMARY <table>=<rows>..." at the end. Exit
// code 0 when the dialogue ended with a load, 1 otherwise, 2 on a bad start.
#include "ExchangeFixture.h"
#include "LoadLibUnit.h"
#include "TestDatabase.h"
#include "RecordSetFile.h"
#include "dmd_DataModule.h"
#include "fun_ExchangeDialogue.h"
#include "fun_ModemDialogue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace ExchangeFixture;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 9)
        return 2;
    QMap<QString, QString> keys;
    for (int i = 9; i < args.size(); ++i)
        keys.insert(args[i].section(u'=', 0, 0), args[i].section(u'=', 1));
    const bool head = args[1] == QLatin1String("head");
    const bool call = args[2] == QLatin1String("call");
    const QString error = TestDatabase::OpenNew();
    if (!error.isEmpty()) {
        std::printf("ERROR %s\n", qPrintable(error));
        return 2;
    }
    SetTcpLibraryFolder(QStringLiteral(SORVAK_LIBRARY_DIR));
    TExchangeConfig config;
    config.headOffice = head;
    config.unitCode = args[6];
    config.folders.root = args[3];
    config.controlPort = args[4].toInt();
    config.filePort = args[5].toInt();
    config.partnerIp = args[7];
    config.waitMs = keys.value(QStringLiteral("wait"), QStringLiteral("30000")).toInt();
    const int start = keys.value(QStringLiteral("start"), QStringLiteral("0")).toInt();
    config.startDate = Day(start);
    config.endDate = Day(start + 9);
    config.headItems = kHeadItemList;
    config.branchItems = keys.value(QStringLiteral("items"), kBranchItemList);
    if (head) {
        SeedHeadOffice(args[8].toInt());
        config.partners = LoadPartners(config.unitCode);
    } else {
        SeedBranch(keys.value(QStringLiteral("store"), config.unitCode), args[8].toInt(),
                   keys.value(QStringLiteral("bills")));
    }
    // A table the branch has no business sending, slipped into its package
    // while it is built (a build clears what it finds left in its folder).
    bool slipped = false;
    auto slipIn = [&](const QString &) {
        if (slipped || !keys.contains(QStringLiteral("extra")))
            return;
        slipped = true;
        const QString table = CurTable(keys.value(QStringLiteral("extra")));
        RecordSetFile::SaveTable(DM.g_conn, table, config.folders.SendTables() + u'/' + table);
    };
    // The same dialogue over a modem line when a device is given.
    const QString modem = keys.value(QStringLiteral("modem"));
    std::unique_ptr<TExchangeDialogue> tcp;
    std::unique_ptr<TModemDialogue> line;
    QObject *engine = nullptr;
    if (modem.isEmpty())
        engine = (tcp = std::make_unique<TExchangeDialogue>(config)).get();
    else
        engine = (line = std::make_unique<TModemDialogue>(config, modem, QStringLiteral("010-1"))).get();
    const QString stall = keys.value(QStringLiteral("stall"));
    auto log = [stall](const QString &l) {
        std::printf("LOG %s\n", l.toUtf8().constData());
        std::fflush(stdout);
        // A branch that takes its time: the head office waits in the middle.
        if (!stall.isEmpty() && l.contains(stall))
            QThread::sleep(3);
    };
    auto ended = [&](bool finished) {
        std::printf("TRANSCRIPT %s\n", tcp ? qPrintable(tcp->Transcript().join(u' ')) : "");
        QStringList summary;
        for (const char *t : {"clda", "bmda", "ckda", "gysda", "cwda", "clyda", "clrk", "clck"})
            summary << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(Count(QLatin1String(t)));
        std::printf("SUMMARY %s\n", qPrintable(summary.join(u' ')));
        std::fflush(stdout);
        // Time for the last command to leave before the process ends.
        QTimer::singleShot(200, [&app, finished] { app.exit(finished ? 0 : 1); });
    };
    if (tcp) {
        QObject::connect(tcp.get(), &TExchangeDialogue::Log, log);
        QObject::connect(tcp.get(), &TExchangeDialogue::Ended, ended);
        QObject::connect(tcp.get(), &TExchangeDialogue::PackingText, slipIn);
    } else {
        QObject::connect(line.get(), &TModemDialogue::Log, log);
        QObject::connect(line.get(), &TModemDialogue::Ended, ended);
        QObject::connect(line.get(), &TModemDialogue::PackingText, slipIn);
    }
    if (call) {
        std::printf("READY\n");
        std::fflush(stdout);
        if (tcp)
            tcp->Call();
        else
            line->Call();
    } else {
        if (tcp ? !tcp->Answer() : !line->Answer())
            return 2;
        std::printf("READY\n");
        std::fflush(stdout);
    }
    Q_UNUSED(engine);
    const int rc = app.exec();
    TestDatabase::CloseAndDrop();
    return rc;
}
