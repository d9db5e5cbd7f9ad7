// A workstation for the multi-process posting tests: opens the database given
// on its command line, then saves, edits and deletes stock-in and stock-out
// bills of five lines over a small set of keys, so that several workers
// contend for the same totals rows.
//
//   posting_worker sqlite <file> <worker> <operations>
//   posting_worker pg <database> <worker> <operations>   (server from PELLAM_TEST_PG_*)
//
// Prints "pid <server process or 0>" once, "saved <n>" after each operation
// and "done <retries>" at the end. A save that fails (a deadlock victim, a
// busy file) is retried; exit code 3 when one keeps failing.
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>

namespace {

QRandomGenerator g_random;

template <class T> T Pick(std::initializer_list<T> values)
{
    return values.begin()[g_random.bounded(static_cast<int>(values.size()))];
}

QString Material()
{
    return QStringLiteral("M%1").arg(g_random.bounded(6) + 1);
}

TInStoreRecords InBill(const QString &billNo)
{
    TInStoreRecords lines;
    const QString date = QStringLiteral("2003011%1").arg(g_random.bounded(3) + 1);
    const QString store = Pick({QStringLiteral("01"), QStringLiteral("02")});
    const QString supplier = Pick({QStringLiteral("S1"), QStringLiteral("S2")});
    const QString department = Pick({QStringLiteral("D1"), QStringLiteral("D2")});
    for (int i = 0; i < 5; ++i) {
        TInStoreRecord &r = lines.Add();
        r.BillNo = billNo;
        r.BillDate = date;
        r.StoreCode = store;
        r.SupplierCode = supplier;
        r.DepartmentCode = department;
        r.MaterialCode = Material();
        r.PositionCode = Pick({QString(), QStringLiteral("A")});
        r.BatchNo = Pick({QString(), QStringLiteral("B")});
        r.Qty = g_random.bounded(9) + 1;
        r.StandardQty = r.Qty;
        r.UnitPrice = Pick({1.25, 2.5, 3.1});
        r.Amount = r.Qty * r.UnitPrice;
        r.TaxRate = Pick({0.0, 13.0, 17.0});
        r.StandardUnitPrice = r.UnitPrice;
    }
    return lines;
}

ToutStoreRecords OutBill(const QString &billNo)
{
    ToutStoreRecords lines;
    const QString date = QStringLiteral("2003011%1").arg(g_random.bounded(3) + 1);
    const QString store = Pick({QStringLiteral("01"), QStringLiteral("02")});
    for (int i = 0; i < 5; ++i) {
        ToutStoreRecord &r = lines.Add();
        r.BillNo = billNo;
        r.BillDate = date;
        r.StoreCode = store;
        r.DepartmentCode = QStringLiteral("D1");
        r.MaterialCode = Material();
        r.PositionCode = Pick({QString(), QStringLiteral("A")});
        r.BatchNo = Pick({QString(), QStringLiteral("B")});
        r.Qty = g_random.bounded(4) + 1;
        r.StandardQty = r.Qty;
        r.UnitPrice = Pick({1.25, 2.5});
        r.Amount = r.Qty * r.UnitPrice;
    }
    return lines;
}

// Deletes a stock-out bill as its browser does: reversal and flag, one transaction.
int DeleteOutBill(const QString &billNo)
{
    try {
        TTransaction t;
        ReverseOutStoreBill(g_sCurPeriod, billNo);
        ExecSql(QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE f_djh = ? AND f_scbz = '0'")
                    .arg(CurTable(QStringLiteral("clck"))),
                {billNo});
        t.Commit();
        return -1;
    } catch (const EDatabaseError &) {
        return 0;
    }
}

bool Open(const QString &kind, const QString &database)
{
    QString error;
    if (kind == u"sqlite") {
        if (!DM.OpenDesktop(database, &error))
            return false;
    } else {
        TServerAddress a;
        a.host = qEnvironmentVariable("PELLAM_TEST_PG_HOST");
        a.port = qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT");
        a.user = qEnvironmentVariable("PELLAM_TEST_PG_USER", QStringLiteral("postgres"));
        a.database = database;
        if (!DM.OpenServer(a, &error))
            return false;
    }
    LoadSysParams();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const QString kind = args.at(1);
    const int worker = args.at(3).toInt();
    const int operations = args.at(4).toInt();
    if (!Open(kind, args.at(2)))
        return 2;
    g_random.seed(static_cast<quint32>(worker * 7919 + 1));
    const int pid =
        kind == u"pg" ? SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toInt() : 0;
    std::printf("pid %d\n", pid);
    std::fflush(stdout);

    QString lastIn, lastOut;
    int retries = 0;
    for (int i = 0; i < operations; ++i) {
        const QString billNo = QStringLiteral("%1%2").arg(worker).arg(i, 6, 10, QLatin1Char('0'));
        std::function<int()> op;
        const int kindOfOp = i % 10;
        if (kindOfOp == 8 && !lastIn.isEmpty()) {
            const TInStoreRecords lines = InBill(lastIn);
            op = [=] { return SaveInStoreBill(lines, true, lastIn); };
        } else if (kindOfOp == 9 && !lastOut.isEmpty()) {
            op = [=] { return DeleteOutBill(lastOut); };
            lastOut.clear();
        } else if (kindOfOp < 5 || kindOfOp == 8) {
            const TInStoreRecords lines = InBill(billNo);
            op = [=] { return SaveInStoreBill(lines, false, QString()); };
            lastIn = billNo;
        } else {
            const ToutStoreRecords lines = OutBill(billNo);
            op = [=] { return SaveOutStoreBill(lines, false, QString()); };
            lastOut = billNo;
        }
        int attempt = 0;
        while (op() != -1) {
            ++retries;
            if (++attempt == 100)
                return 3;
        }
        std::printf("saved %d\n", i + 1);
        std::fflush(stdout);
    }
    std::printf("done %d\n", retries);
    std::fflush(stdout);
    return 0;
}
