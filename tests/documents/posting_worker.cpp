// A workstation for the multi-process posting tests: opens the database given
// on its command line and works in one of these modes.
//
//   posting_worker sqlite <file> <worker> <operations> [mode]
//   posting_worker pg <database> <worker> <operations> [mode]   (server from PELLAM_TEST_PG_*)
//
// mix (the default): saves, edits and deletes stock-in and stock-out bills of
//   five lines over a small set of keys, so that several workers contend for
//   the same totals rows; negative stock allowed. Prints "saved <n>" after
//   each operation.
// last: issues one unit of M1 from store room 01 (batch B; position "" for
//   odd workers, A for even ones)
//   per operation, checked as the database's parameters say. Prints "result <saved> <refused>" at the end.
// race: as last, but of material R<i> in operation i, each started by a line
//   on standard input, so that the workers start every issue together (the
//   input ending ends the worker). Prints "saved R<i>" or "refused R<i>" per
//   operation.
// period:<first day>-<last day>: saves five-line stock-in and stock-out bills
//   dated in that range while others carry over or return; a bill refused for
//   a changed period is not tried again. Prints "saved <bill>" or "refused
//   <bill>" per operation.
// period:<first day>-<last day>:<prefix>: as period:, of materials
//   <prefix>1 to <prefix>6 (M1 to M6 without).
// same: saves stock-in bills numbered N000000, N000001, ... as every other
//   worker in this mode does. Prints "saved <bill>" or "taken <bill>" (the
//   number was saved first elsewhere) per operation.
// take: for each line "delete <bill>" or "edit <bill>" on standard input
//   deletes the bill as its browser does, or saves it again with new lines
//   (stock-in bills are numbered I..., stock-out bills O... or HQC...; any
//   other is a stock-in). On the server each waits first for the session
//   that holds advisory lock 4901 to let it go (a test's gate). Prints
//   "deleted <bill>", "edited <bill>" or "gone <bill>" (no live line was
//   left to take back) per line.
// take:<first day>-<last day>:<store room>: as take, an edit's new lines
//   dated in that range and of that store room.
// carry:<from>:<next>:<carry date>: carries the period over, as another
//   workstation does while this one's windows stay open. Prints "carried" or
//   "failed <error>".
// return:<from>:<previous>: returns the period to the one before it (回到上期)
//   as another workstation does. Prints "returned" or "failed <error>".
// carry:<from>:<next>:<carry date>:during: as carry:, started while another
//   workstation writes: on the server once the session that holds advisory
//   lock 4901 lets it go (a test's gate), on the desktop file once another
//   workstation holds its write lock.
// hold:<table suffix>:<bill>:<seconds>: takes the bill's lines of the
//   current period in an open transaction (on the server SELECT ... FOR
//   UPDATE, the desktop file's write lock) and prints "held"; lets them go
//   when its standard input ends or after the seconds, whichever comes
//   first, and prints "released".
// lock:<table>[,<table>...]:<seconds>: as hold:, the whole tables (on the
//   server LOCK TABLE ... IN ACCESS EXCLUSIVE MODE, so not even a read gets
//   by; the desktop file's write lock).
// opening: for each line "<bill> <date> <store room> <material> <quantity>
//   <amount>" on standard input saves an opening-stock bill of one line
//   (position A, batch P1) with batch accounting. Prints "saved <bill>".
//
// Prints "pid <server process or 0>" first and "done <retries>" at the end. A
// save that fails otherwise (a deadlock victim, a busy file, a connection
// lost while the server restarts) is retried; exit code 3 when one keeps
// failing.
#include "dmd_DataModule.h"
#include "fun_BillSave.h"
#include "fun_CarryOver.h"
#include "fun_ReturnPeriod.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_StockGoodsInit.h"
#include "fun_SysParam.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <functional>

namespace {

QRandomGenerator g_random;
int g_worker = 0;

template <class T> T Pick(std::initializer_list<T> values)
{
    return values.begin()[g_random.bounded(static_cast<int>(values.size()))];
}

QString g_materialPrefix = QStringLiteral("M");
// The store room of every bill; empty: 01 or 02 by chance.
QString g_store;

QString Store()
{
    return g_store.isEmpty() ? Pick({QStringLiteral("01"), QStringLiteral("02")}) : g_store;
}

QString Material()
{
    return g_materialPrefix + QString::number(g_random.bounded(6) + 1);
}

// Bill dates: days g_firstDay..g_lastDay of January 2003.
int g_firstDay = 11, g_lastDay = 13;

// Bill dates from g_from on, g_days days after it at most (take:); when not
// set, the days of January 2003 above.
QDate g_from;
int g_days = 0;

QString Date()
{
    if (g_from.isValid())
        return g_from.addDays(g_random.bounded(g_days + 1)).toString(QStringLiteral("yyyyMMdd"));
    return QStringLiteral("200301%1").arg(g_firstDay + g_random.bounded(g_lastDay - g_firstDay + 1),
                                          2, 10, QLatin1Char('0'));
}

TInStoreRecords InBill(const QString &billNo)
{
    TInStoreRecords lines;
    const QString date = Date();
    const QString store = Store();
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
    const QString date = Date();
    const QString store = Store();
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

ToutStoreRecords LastUnitBill(const QString &billNo,
                              const QString &material = QStringLiteral("M1"))
{
    ToutStoreRecords lines;
    ToutStoreRecord &r = lines.Add();
    r.BillNo = billNo;
    r.BillDate = QStringLiteral("20030112");
    r.StoreCode = QStringLiteral("01");
    r.DepartmentCode = QStringLiteral("D1");
    r.MaterialCode = material;
    // Odd workers at no position, even ones at A: the stock is their sum.
    r.PositionCode = g_worker % 2 ? QString() : QStringLiteral("A");
    r.BatchNo = QStringLiteral("B");
    r.Qty = r.StandardQty = 1;
    r.UnitPrice = 2;
    r.Amount = 2;
    return lines;
}

// Deletes a stock-out bill as its browser does: reversal and flag, one transaction.
int DeleteOutBill(const QString &billNo)
{
    try {
        DeleteOutStoreBill(g_sCurPeriod, billNo);
        return -1;
    } catch (const EConnectionLost &) {
        return kStepConnectionLost;
    } catch (const EDatabaseError &) {
        return 0;
    }
}

// A new bill's save that failed only as far as this workstation can tell: the
// connection broke after the server had committed it. Then it is there.
std::function<int()> OnceOnly(const QString &table, const QString &billNo,
                              std::function<int()> save)
{
    return [=] {
        try {
            if (SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_djh = ?")
                                .arg(CurTable(table)),
                            {billNo})
                    .toInt() > 0)
                return -1;
        } catch (const EDatabaseError &) {
            return kStepConnectionLost;
        }
        return save();
    };
}

// Runs op until it succeeds or is refused; returns its last result, or 3
// (the exit code) when it keeps failing. A lost connection is given ten
// seconds for the server to come back.
int Retry(const std::function<int()> &op, int &retries)
{
    int attempt = 0;
    for (;;) {
        const int r = op();
        if (r == -1 || r == kStepStockShort || r == kStepPeriodChanged || r == kStepBillNoTaken ||
            r == kStepBillGone)
            return r;
        ++retries;
        if (r == kStepConnectionLost && attempt < 200) {
            QThread::msleep(50);
            ++attempt;
            continue;
        }
        if (++attempt >= 300)
            return 3;
    }
}

// The take mode: deletions and edits named on standard input.
int TakeBills(bool server, int &retries)
{
    char text[128];
    while (std::fgets(text, sizeof text, stdin)) {
        const QStringList words = QString::fromLatin1(text).simplified().split(u' ');
        if (words.size() != 2)
            return 2;
        const QString &billNo = words.at(1);
        const bool out = billNo.startsWith(u'O') || billNo.startsWith(u"HQC");
        const bool edit = words.at(0) == u"edit";
        std::function<int()> op;
        if (edit && out) {
            const ToutStoreRecords lines = OutBill(billNo);
            op = [=] { return SaveOutStoreBill(lines, true, billNo); };
        } else if (edit) {
            const TInStoreRecords lines = InBill(billNo);
            op = [=] { return SaveInStoreBill(lines, true, billNo); };
        } else {
            op = [=] {
                try {
                    const bool deleted = out ? DeleteOutStoreBill(g_sCurPeriod, billNo)
                                             : DeleteInStoreBill(g_sCurPeriod, billNo);
                    return deleted ? -1 : kStepBillGone;
                } catch (const EConnectionLost &) {
                    return kStepConnectionLost;
                } catch (const EDatabaseError &) {
                    return 0;
                }
            };
        }
        if (server) {
            ExecSql(QStringLiteral("SELECT pg_advisory_lock(4901)"));
            ExecSql(QStringLiteral("SELECT pg_advisory_unlock(4901)"));
        }
        const int result = Retry(op, retries);
        if (result != -1 && result != kStepBillGone)
            return 3;
        std::printf("%s %s\n",
                    result == kStepBillGone ? "gone" : edit ? "edited" : "deleted",
                    qPrintable(billNo));
        std::fflush(stdout);
    }
    return 0;
}

// The opening mode: opening-stock bills named on standard input.
int SaveOpeningBills()
{
    char text[256];
    while (std::fgets(text, sizeof text, stdin)) {
        const QStringList words = QString::fromLatin1(text).simplified().split(u' ');
        if (words.size() != 6)
            return 2;
        const double qty = words.at(4).toDouble(), amount = words.at(5).toDouble();
        // As the opening-stock window fills a line.
        const TBillRow line{{QStringLiteral("f_djh"), words.at(0)},   {QStringLiteral("f_cshrq"), words.at(1)},
                            {QStringLiteral("f_ckbm"), words.at(2)},  {QStringLiteral("f_cwbm"), QStringLiteral("A")},
                            {QStringLiteral("f_clbm"), words.at(3)},  {QStringLiteral("f_jldw"), QString()},
                            {QStringLiteral("f_pc"), QStringLiteral("P1")}, {QStringLiteral("f_sl"), qty},
                            {QStringLiteral("f_bzsl"), qty},          {QStringLiteral("f_dj"), amount / qty},
                            {QStringLiteral("f_je"), amount},         {QStringLiteral("f_rkrq"), QString()},
                            {QStringLiteral("f_scrq"), QString()},    {QStringLiteral("f_bzq"), 0},
                            {QStringLiteral("f_zdrbm"), g_sOperatorCode}, {QStringLiteral("f_scbz"), QStringLiteral("0")}};
        if (const int r = SaveOpeningStockBill({line}, words.at(0), false, QString(), true); r != osSaved) {
            std::fprintf(stderr, "opening-stock bill %s not saved: %d\n", qPrintable(words.at(0)), r);
            return 3;
        }
        std::printf("saved %s\n", qPrintable(words.at(0)));
        std::fflush(stdout);
    }
    return 0;
}

// The gate of carry:…:during; false when the desktop file was not written
// within a minute.
bool WaitUntilAnotherWrites(bool server)
{
    if (server) {
        ExecSql(QStringLiteral("SELECT pg_advisory_lock(4901)"));
        ExecSql(QStringLiteral("SELECT pg_advisory_unlock(4901)"));
        return true;
    }
    QSqlQuery q(DM.g_conn);
    q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    bool held = false;
    for (int i = 0; i < 60000 && !held; ++i) {
        held = !q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!held) {
            q.exec(QStringLiteral("ROLLBACK"));
            QThread::usleep(1000);
        }
    }
    SqlDialect::BoundLockWaits();
    return held;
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
    if (args.size() != 5 && args.size() != 6)
        return 2;
    const QString kind = args.at(1);
    const int worker = args.at(3).toInt();
    const int operations = args.at(4).toInt();
    const QString mode = args.size() == 6 ? args.at(5) : QStringLiteral("mix");
    if (!Open(kind, args.at(2)))
        return 2;
    g_random.seed(static_cast<quint32>(worker * 7919 + 1));
    g_worker = worker;
    const int pid =
        kind == u"pg" ? SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toInt() : 0;
    std::printf("pid %d\n", pid);
    std::fflush(stdout);

    auto print = [](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    QString lastIn, lastOut;
    int retries = 0, saved = 0, refused = 0;
    // As the entry window's date check would: no date before the start of the
    // period this workstation saves into. A worker that signs on after the
    // carry-over starts in the new period, and one refused by it moves there.
    auto keepToPeriodStart = [] {
        const QString start =
            SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq WHERE f_jzq = ?"),
                        {g_sCurPeriod})
                .toString();
        if (start.startsWith(u"200301"))
            g_firstDay = std::max(g_firstDay, start.right(2).toInt());
    };
    if (mode.startsWith(u"take:")) {
        const QStringList days = mode.section(u':', 1, 1).split(u'-');
        g_from = QDate::fromString(days.value(0), QStringLiteral("yyyyMMdd"));
        g_days = int(g_from.daysTo(QDate::fromString(days.value(1), QStringLiteral("yyyyMMdd"))));
        g_store = mode.section(u':', 2);
    }
    if (mode.startsWith(u"period:")) {
        const QStringList days = mode.mid(7).section(u':', 0, 0).split(u'-');
        g_firstDay = days.value(0).right(2).toInt();
        g_lastDay = days.value(1).right(2).toInt();
        if (const QString prefix = mode.section(u':', 2); !prefix.isEmpty())
            g_materialPrefix = prefix;
        keepToPeriodStart();
    }
    // The mixed loads issue what they never received.
    if (mode != u"last" && mode != u"race")
        g_bAllowNegativeStock = true;
    if (mode.startsWith(u"hold:") || mode.startsWith(u"lock:")) {
        const bool server = kind == u"pg";
        ExecSql(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        int secondsField = 3;
        if (mode.startsWith(u"lock:")) {
            secondsField = 2;
            if (server)
                for (const QString &table : mode.section(u':', 1, 1).split(u','))
                    ExecSql(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
        } else {
            ExecSql(QStringLiteral("SELECT f_djh FROM %1 WHERE f_djh = ?%2")
                        .arg(CurTable(mode.section(u':', 1, 1)),
                             server ? QStringLiteral(" FOR UPDATE") : QString()),
                    {mode.section(u':', 2, 2)});
        }
        print(QStringLiteral("held"));
        pollfd in{0, POLLIN, 0};
        char text[64];
        QElapsedTimer held;
        held.start();
        const qint64 limit = mode.section(u':', secondsField, secondsField).toLongLong() * 1000;
        // Until the input ends: a line on it does not count.
        while (held.elapsed() < limit) {
            if (::poll(&in, 1, int(std::min<qint64>(limit - held.elapsed(), 100))) > 0 &&
                (!(in.revents & POLLIN) || !std::fgets(text, sizeof text, stdin)))
                break;
        }
        ExecSql(QStringLiteral("COMMIT"));
        print(QStringLiteral("released"));
        print(QStringLiteral("done 0"));
        return 0;
    }
    if (mode.startsWith(u"carry:")) {
        if (mode.section(u':', 4) == u"during" && !WaitUntilAnotherWrites(kind == u"pg")) {
            print(QStringLiteral("failed: nothing written"));
            return 3;
        }
        const TPeriodResult r =
            CarryOver(mode.section(u':', 1, 1), mode.section(u':', 2, 2), mode.section(u':', 3, 3));
        print(r.ok ? QStringLiteral("carried") : QStringLiteral("failed ") + r.error);
        print(QStringLiteral("done 0"));
        return 0;
    }
    if (mode.startsWith(u"return:")) {
        const TPeriodResult r =
            ReturnToPreviousPeriod(mode.section(u':', 1, 1), mode.section(u':', 2, 2));
        print(r.ok ? QStringLiteral("returned") : QStringLiteral("failed ") + r.error);
        print(QStringLiteral("done 0"));
        return 0;
    }
    if (mode == u"opening") {
        const int result = SaveOpeningBills();
        if (result == 0)
            print(QStringLiteral("done 0"));
        return result;
    }
    if (mode == u"take" || mode.startsWith(u"take:")) {
        const int result = TakeBills(kind == u"pg", retries);
        if (result == 0)
            print(QStringLiteral("done %1").arg(retries));
        return result;
    }
    for (int i = 0; i < operations; ++i) {
        const QString billNo = QStringLiteral("%1%2").arg(worker).arg(i, 6, 10, QLatin1Char('0'));
        std::function<int()> op;
        const int kindOfOp = i % 10;
        if (mode == u"same") {
            const TInStoreRecords lines =
                InBill(QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')));
            op = [=] { return SaveInStoreBill(lines, false, QString()); };
        } else if (mode == u"race") {
            char go[16];
            if (!std::fgets(go, sizeof go, stdin))
                break;
            const ToutStoreRecords lines = LastUnitBill(billNo, QStringLiteral("R%1").arg(i));
            op = OnceOnly(QStringLiteral("clck"), billNo,
                          [=] { return SaveOutStoreBill(lines, false, QString()); });
        } else if (mode == u"last") {
            const ToutStoreRecords lines = LastUnitBill(billNo);
            op = OnceOnly(QStringLiteral("clck"), billNo,
                          [=] { return SaveOutStoreBill(lines, false, QString()); });
        } else if (mode != u"mix") {
            if (i % 2 == 0) {
                const TInStoreRecords lines = InBill(billNo);
                op = OnceOnly(QStringLiteral("clrk"), billNo,
                              [=] { return SaveInStoreBill(lines, false, QString()); });
            } else {
                const ToutStoreRecords lines = OutBill(billNo);
                op = OnceOnly(QStringLiteral("clck"), billNo,
                              [=] { return SaveOutStoreBill(lines, false, QString()); });
            }
        } else if (kindOfOp == 8 && !lastIn.isEmpty()) {
            const TInStoreRecords lines = InBill(lastIn);
            op = [=] { return SaveInStoreBill(lines, true, lastIn); };
        } else if (kindOfOp == 9 && !lastOut.isEmpty()) {
            op = [=] { return DeleteOutBill(lastOut); };
            lastOut.clear();
        } else if (kindOfOp < 5 || kindOfOp == 8) {
            const TInStoreRecords lines = InBill(billNo);
            op = OnceOnly(QStringLiteral("clrk"), billNo,
                          [=] { return SaveInStoreBill(lines, false, QString()); });
            lastIn = billNo;
        } else {
            const ToutStoreRecords lines = OutBill(billNo);
            op = OnceOnly(QStringLiteral("clck"), billNo,
                          [=] { return SaveOutStoreBill(lines, false, QString()); });
            lastOut = billNo;
        }
        const int result = Retry(op, retries);
        if (result == 3)
            return 3;
        if (result == kStepPeriodChanged)
            keepToPeriodStart();
        if (mode == u"same") {
            print((result == -1 ? QStringLiteral("saved N") : QStringLiteral("taken N")) +
                  QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        } else if (mode == u"race") {
            print((result == -1 ? QStringLiteral("saved R") : QStringLiteral("refused R")) +
                  QString::number(i));
        } else if (mode == u"last") {
            ++(result == -1 ? saved : refused);
        } else if (mode != u"mix") {
            print((result == -1 ? QStringLiteral("saved ") : QStringLiteral("refused ")) + billNo);
        } else {
            if (result != -1)
                return 3;
            print(QStringLiteral("saved %1").arg(i + 1));
        }
    }
    if (mode == u"last")
        print(QStringLiteral("result %1 %2").arg(saved).arg(refused));
    print(QStringLiteral("done %1").arg(retries));
    return 0;
}
