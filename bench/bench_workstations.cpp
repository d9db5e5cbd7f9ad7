// Many workstations on one database server: N processes each save ten-line
// stock-in and stock-out bills (alternately, every bill in its own durable
// transaction) over 5,000 materials in five store rooms, all at once, and the
// bills per second of all of them together are printed for each N.
//
//   bench_workstations [bills per workstation [workstations...]]   (200; 1 8 32)
//
// Needs a server in PELLAM_TEST_PG_HOST, _PORT and _USER (scripts/pg-test-server.sh
// start DIR prints them; PELLAM_PG_FSYNC=on there gives a server that syncs
// its log as a real one does). Each N gets a database of its own. A
// workstation is this program started again as "bench_workstations station
// <database> <n> <bills>": it opens the database, prints "ready", waits for
// "go" on its input, saves its bills and prints "done <refused or failed saves>".
#include "BenchCommon.h"
#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QProcess>
#include <QRandomGenerator>

namespace {

constexpr int kMaterials = 5000;
constexpr int kLines = 10;

using Bench::Fail;

QString MaterialCode(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// One workstation's bills: its own numbers, random keys shared with the others.
int Station(const QString &database, int n, int bills)
{
    QString error;
    if (!DM.OpenServer(Bench::ServerAddress(database), &error))
        Fail(error);
    LoadSysParams();
    g_bAllowNegativeStock = true;
    QRandomGenerator rnd(static_cast<quint32>(n * 104729 + 7));
    std::vector<TInStoreRecords> in(static_cast<size_t>(bills / 2 + 1));
    std::vector<ToutStoreRecords> out(static_cast<size_t>(bills / 2 + 1));
    for (int i = 0; i < bills / 2 + 1; ++i) {
        const QString date =
            QStringLiteral("200301%1").arg(rnd.bounded(28) + 1, 2, 10, QLatin1Char('0'));
        const QString store = QStringLiteral("0%1").arg(rnd.bounded(5) + 1);
        const QString supplier = QStringLiteral("G%1").arg(rnd.bounded(50));
        const QString department = QStringLiteral("D%1").arg(rnd.bounded(10));
        for (int l = 0; l < kLines; ++l) {
            TInStoreRecord &r = in[size_t(i)].Add();
            r.BillNo = QStringLiteral("R%1_%2").arg(n).arg(i);
            r.BillDate = date;
            r.StoreCode = store;
            r.DepartmentCode = department;
            r.SupplierCode = supplier;
            r.MaterialCode = MaterialCode(rnd.bounded(kMaterials));
            r.PositionCode = rnd.bounded(2) ? QStringLiteral("A1") : QString();
            r.BatchNo = QStringLiteral("P%1").arg(rnd.bounded(3));
            r.Qty = r.StandardQty = rnd.bounded(20) + 1;
            r.UnitPrice = r.StandardUnitPrice = 2.5;
            r.Amount = r.Qty * r.UnitPrice;
            r.TaxRate = 17;
            r.MakerCode = QStringLiteral("000");
            ToutStoreRecord &o = out[size_t(i)].Add();
            o.BillNo = QStringLiteral("C%1_%2").arg(n).arg(i);
            o.BillDate = date;
            o.StoreCode = store;
            o.DepartmentCode = department;
            o.MaterialCode = MaterialCode(rnd.bounded(kMaterials));
            o.PositionCode = rnd.bounded(2) ? QStringLiteral("A1") : QString();
            o.BatchNo = QStringLiteral("P%1").arg(rnd.bounded(3));
            o.Qty = o.StandardQty = rnd.bounded(5) + 1;
            o.UnitPrice = 2.5;
            o.Amount = o.Qty * o.UnitPrice;
            o.MakerCode = QStringLiteral("000");
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    int failed = 0;
    for (int i = 0; i < bills; ++i) {
        const bool stockIn = i % 2 == 0;
        const int step = stockIn ? SaveInStoreBill(in[size_t(i / 2)], false, QString())
                                 : SaveOutStoreBill(out[size_t(i / 2)], false, QString());
        if (step != -1 && failed++ == 0)
            std::fprintf(stderr, "workstation %d: %s\n", n,
                         qPrintable(stockIn ? InStoreSaveMessage(step) : OutStoreSaveMessage(step)));
    }
    std::printf("done %d\n", failed);
    std::fflush(stdout);
    return 0;
}

// A new database with the schema, the seed data and the materials.
QString Prepare(int stations)
{
    const QString name = QStringLiteral("pellam_bench_ws_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(stations);
    QString error = Bench::AdminExec(
        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    if (!error.isEmpty())
        Fail(error);
    if (!DM.OpenServer(Bench::ServerAddress(name), &error))
        Fail(error);
    Bench::CreateContent();
    TTransaction t;
    QSqlQuery q(DM.g_conn);
    q.prepare(QStringLiteral("INSERT INTO %1 (f_clbm, f_cltm, f_jb, f_mj) VALUES (?, '', 3, 1)")
                  .arg(CurTable(QStringLiteral("clda"))));
    for (int i = 0; i < kMaterials; ++i) {
        q.bindValue(0, MaterialCode(i));
        if (!q.exec())
            Fail(q.lastError().text());
    }
    t.Commit();
    DM.Close();
    return name;
}

void Measure(int stations, int bills)
{
    const QString database = Prepare(stations);
    std::vector<std::unique_ptr<QProcess>> running;
    for (int n = 0; n < stations; ++n) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("station"), database, QString::number(n), QString::number(bills)});
        running.push_back(std::move(p));
    }
    for (auto &p : running)
        if (!p->waitForReadyRead(120000) || !p->readLine().startsWith("ready"))
            Fail(QStringLiteral("a workstation did not start"));
    QElapsedTimer t;
    t.start();
    // QProcess writes only from the event loop or a wait on that very
    // process: without the wait each workstation would get its "go" only
    // when the one before it had finished, and they would run one by one.
    for (auto &p : running) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    int failed = 0;
    for (auto &p : running) {
        if (!p->waitForFinished(1800000) || p->exitCode() != 0)
            Fail(QStringLiteral("a workstation failed"));
        failed += QString::fromLatin1(p->readAll()).trimmed().section(u' ', 1).toInt();
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("%3d workstations: %6d bills in %6.2f s = %7.0f bills/s (%d not saved)\n",
                stations, stations * bills, seconds, stations * bills / seconds, failed);
    std::fflush(stdout);
    Bench::AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    // A rate that counts refused saves is no rate of saving.
    if (failed > 0)
        Fail(QStringLiteral("%1 saves were refused").arg(failed));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto dir = Bench::WorkFolder();
    if (argc == 5 && QByteArray(argv[1]) == "station")
        return Station(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                       QString::fromLocal8Bit(argv[4]).toInt());
    if (qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST"))
        Fail(QStringLiteral("no server: set PELLAM_TEST_PG_HOST, _PORT and _USER"));
    const int bills = Bench::CountArg(argc, argv, 1, 200);
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.empty())
        counts = {1, 8, 32};
    std::printf("PostgreSQL: ten-line bills, stock-in and stock-out alternately, %d per workstation\n",
                bills);
    for (int stations : counts)
        Measure(stations, bills);
    return 0;
}
