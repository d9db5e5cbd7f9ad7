#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WorkerProcesses.h"

#include "dmd_DataModule.h"
#include "fun_CarryOver.h"
#include "fun_PeriodRestore.h"
#include "fun_ReturnPeriod.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_SysParam.h"
#include "fun_inputpublic.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <map>
#include <set>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace PostingFixture;
using namespace WorkerProcesses;

namespace {

// Waits until the statement yields a non-zero count; false when that never
// happens within a minute.
bool WaitFor(const QString &sql, const QVariantList &params)
{
    for (int i = 0; i < 6000; ++i) {
        if (SelectValue(sql, params).toInt() != 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// A stock-in of the lines (store room 01, material M1 unless another is
// given): position, batch, quantity.
void Receive(std::initializer_list<std::tuple<const char *, const char *, double>> lines,
             const QString &material = QStringLiteral("M1"))
{
    TInStoreRecords bill;
    for (const auto &[position, batch, qty] : lines) {
        TInStoreRecord &r = bill.Add();
        r.BillNo = QStringLiteral("R0") + material;
        r.BillDate = QStringLiteral("20030110");
        r.StoreCode = QStringLiteral("01");
        r.MaterialCode = material;
        r.PositionCode = QString::fromLatin1(position);
        r.BatchNo = QString::fromLatin1(batch);
        r.Qty = r.StandardQty = qty;
        r.Amount = qty * 2;
    }
    QCOMPARE(SaveInStoreBill(bill, false, QString()), -1);
}

// The saved bills of the workers' "saved <bill>" lines and the refused ones.
struct TOutcomes
{
    std::set<QString> saved, refused;
    QStringList failures;
    void Add(const QStringList &lines)
    {
        for (const QString &l : lines) {
            if (l.startsWith(u"saved "))
                saved.insert(l.mid(6));
            else if (l.startsWith(u"refused "))
                refused.insert(l.mid(8));
            else if (!l.startsWith(u"done ") && !l.startsWith(u"pid "))
                failures << l;
        }
    }
};

// Where each bill's live lines lie: bill -> "period date count" (several
// entries joined when a bill lies in more than one period or on more dates).
std::map<QString, QStringList> BillPlaces(const QStringList &periods)
{
    std::map<QString, QStringList> places;
    for (const QString &period : periods)
        for (const auto &[table, date] : {std::pair{"clrk", "f_rkrq"}, std::pair{"clck", "f_ckrq"}}) {
            QSqlQuery q = ExecSql(QStringLiteral("SELECT f_djh, %1, COUNT(*) FROM %2 WHERE "
                                                 "f_scbz = '0' GROUP BY f_djh, %1")
                                      .arg(QLatin1String(date),
                                           PeriodTable(period, QLatin1String(table))));
            while (q.next())
                places[q.value(0).toString()]
                    << QStringLiteral("%1 %2 %3")
                           .arg(period, q.value(1).toString(), q.value(2).toString());
        }
    return places;
}

// The totals of the period against its lines.
QStringList TotalsDifferIn(const QString &period)
{
    const QString current = g_sCurPeriod;
    g_sCurPeriod = period;
    const QStringList diffs = TotalsDifferFromBills(5);
    g_sCurPeriod = current;
    return diffs;
}

// The closing of every key of the period's goods or batch totals, computed
// from its lines (the period has no openings): "store|position|material[|batch]".
std::map<QString, std::pair<double, double>> ClosingsFromLines(const QString &period, bool byBatch)
{
    std::map<QString, std::pair<double, double>> out;
    for (const auto &[table, amount, sign] :
         {std::tuple{"clrk", "f_je", 1.0}, std::tuple{"clck", "f_cb", -1.0}}) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, f_pc, f_bzsl, %1 FROM "
                                             "%2 WHERE f_scbz = '0'")
                                  .arg(QLatin1String(amount),
                                       PeriodTable(period, QLatin1String(table))));
        while (q.next()) {
            QString key = QStringList{q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString()}
                              .join(u'|');
            if (byBatch)
                key += u'|' + q.value(3).toString();
            out[key].first += sign * q.value(4).toDouble();
            out[key].second += sign * q.value(5).toDouble();
        }
    }
    return out;
}

QStringList OpeningsDiffer(const QString &from, const QString &next)
{
    QStringList diffs;
    for (bool byBatch : {false, true}) {
        auto want = ClosingsFromLines(from, byBatch);
        QSqlQuery q = ExecSql(
            QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, %1, f_qcsl, f_qcje FROM %2")
                .arg(byBatch ? QStringLiteral("f_pc") : QStringLiteral("''"),
                     PeriodTable(next, byBatch ? QStringLiteral("clypc") : QStringLiteral("clyhj"))));
        while (q.next()) {
            QString key = QStringList{q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString()}
                              .join(u'|');
            if (byBatch)
                key += u'|' + q.value(3).toString();
            const auto w = want.count(key) ? want[key] : std::pair<double, double>{0, 0};
            want.erase(key);
            if (std::abs(q.value(4).toDouble() - w.first) > 1e-6 ||
                std::abs(q.value(5).toDouble() - w.second) > 1e-6)
                diffs << QStringLiteral("%1: opening %2/%3, closing %4/%5")
                             .arg(key)
                             .arg(q.value(4).toDouble())
                             .arg(q.value(5).toDouble())
                             .arg(w.first)
                             .arg(w.second);
        }
        for (const auto &[key, w] : want)
            if (std::abs(w.first) > 1e-6 || std::abs(w.second) > 1e-6)
                diffs << QStringLiteral("%1: no opening row").arg(key);
    }
    return diffs;
}

// Three-line bills over a few keys of store rooms 01 and 02, as the
// workstations of the take tests find them: stock-ins I000 ... and
// stock-outs O000 ..., count of each.
void SaveBillsToTake(int count)
{
    g_bAllowNegativeStock = true;
    for (int b = 0; b < count; ++b) {
        TInStoreRecords in;
        ToutStoreRecords out;
        for (int l = 0; l < 3; ++l) {
            TInStoreRecord &r = in.Add();
            r.BillNo = QStringLiteral("I%1").arg(b, 3, 10, QLatin1Char('0'));
            r.BillDate = QStringLiteral("2003011%1").arg(1 + b % 3);
            r.StoreCode = b % 2 ? QStringLiteral("01") : QStringLiteral("02");
            r.SupplierCode = l % 2 ? QStringLiteral("S1") : QStringLiteral("S2");
            r.DepartmentCode = QStringLiteral("D1");
            r.MaterialCode = QStringLiteral("M%1").arg(1 + (b + l) % 6);
            r.Qty = r.StandardQty = 1 + l;
            r.UnitPrice = r.StandardUnitPrice = 2.5;
            r.Amount = r.Qty * 2.5;
            r.TaxRate = 13;
            ToutStoreRecord &o = out.Add();
            o.BillNo = QStringLiteral("O%1").arg(b, 3, 10, QLatin1Char('0'));
            o.BillDate = r.BillDate;
            o.StoreCode = r.StoreCode;
            o.DepartmentCode = QStringLiteral("D1");
            o.MaterialCode = QStringLiteral("M%1").arg(1 + (b + 2 * l) % 6);
            o.BatchNo = l == 1 ? QStringLiteral("B") : QString();
            o.Qty = o.StandardQty = 1;
            o.UnitPrice = 2;
            o.Amount = 2;
        }
        QCOMPARE(SaveInStoreBill(in, false, QString()), -1);
        QCOMPARE(SaveOutStoreBill(out, false, QString()), -1);
    }
}

// The bill of the take tests' number b: I000, O000, I001, O001 ...
QString TakenBill(int b)
{
    return (b % 2 ? QStringLiteral("O") : QStringLiteral("I")) +
           QStringLiteral("%1").arg(b / 2, 3, 10, QLatin1Char('0'));
}

// Makes every commit that changed bill lines take 10 ms per line more (a
// trigger deferred to the commit), so that two workstations started
// together on one bill are both in flight. The database file lets one
// writer in at a time anyway.
void SlowLineCommits()
{
    if (DM.Kind() != TDM::kServer)
        return;
    ExecSql(QStringLiteral("CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "BEGIN PERFORM pg_sleep(0.01); RETURN NULL; END $$"));
    for (const char *t : {"clrk", "clck"})
        ExecSql(QStringLiteral("CREATE CONSTRAINT TRIGGER slow_commit AFTER UPDATE OR DELETE ON %1 "
                               "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                               "slow_commit()")
                    .arg(CurTable(t)));
}

} // namespace

class tst_PostingProcesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"M1", "M2", "M3", "M4", "M5", "M6"});
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Four workstations save, edit and delete bills over the same keys at once.
    void concurrentWorkersKeepTotalsEqualToBills()
    {
        const int operations = 60;
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 1; w <= 4; ++w)
            workers.push_back(StartWorker(w, operations));
        for (auto &p : workers) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            const QString out = QString::fromLatin1(p->readAll());
            // Every save took its row locks in the one order: none was a
            // deadlock victim (nor timed out on the file lock) and retried.
            QVERIFY2(out.endsWith(QStringLiteral("saved %1\ndone 0\n").arg(operations)),
                     qPrintable(out.right(200)));
        }
        // Per ten operations a worker leaves five stock-in bills (one of them
        // edited) and two live stock-out bills (the third deleted).
        QCOMPARE(
            SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE f_scbz = '0'")
                            .arg(CurTable("clrk")))
                .toInt(),
            4 * operations / 2);
        QCOMPARE(
            SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE f_scbz = '0'")
                            .arg(CurTable("clck")))
                .toInt(),
            4 * operations / 5);
        const QStringList diffs = TotalsDifferFromBills(5);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // Workstations race to issue the last unit of a material, with negative
    // stock forbidden: eight of them, half at no position and half at A,
    // start each issue together, material after material, and on the server
    // stay in flight long enough to overlap. Each material is
    // issued exactly once (in batch mode another batch's stock at A does not
    // count), and a refused save leaves nothing. Without the locks on every
    // totals row of the balance, two issues at different positions each see
    // the last unit.
    void lastUnitsAreIssuedOnce_data()
    {
        QTest::addColumn<bool>("byBatch");
        QTest::newRow("material") << false;
        QTest::newRow("batch") << true;
    }
    void lastUnitsAreIssuedOnce()
    {
        QFETCH(bool, byBatch);
        SetSysParam(QStringLiteral("PCHS"), byBatch ? QStringLiteral("1") : QStringLiteral("0"));
        SetSysParam(QStringLiteral("FKCXS"), QStringLiteral("0"));
        LoadSysParams();
        const int workers = 8, materials = 12;
        QStringList codes;
        for (int i = 0; i < materials; ++i)
            codes << QStringLiteral("R%1").arg(i);
        AddMaterials(codes);
        for (const QString &code : codes) {
            if (byBatch)
                Receive({{"", "B", 1}, {"A", "C", 1}}, code);
            else
                Receive({{"", "B", 1}}, code);
        }
        if (DM.Kind() == TDM::kServer) {
            // Each issue's commit takes 50 ms (a trigger deferred to the
            // commit), so that the issues started together are all in flight
            // at once and only the locks keep them apart. The database file
            // lets one writer in at a time anyway.
            ExecSql(QStringLiteral("CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE "
                                   "plpgsql AS $$ BEGIN PERFORM pg_sleep(0.05); RETURN NULL; "
                                   "END $$"));
            ExecSql(QStringLiteral("CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON %1 "
                                   "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                                   "FUNCTION slow_commit()")
                        .arg(CurTable("clck")));
        }
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= workers; ++w)
            running.push_back(StartWorker(w, materials, QStringLiteral("race")));
        for (auto &p : running) {
            const QString pid = ReadLine(*p);
            QVERIFY2(pid.startsWith(QStringLiteral("pid ")), qPrintable(pid));
        }
        std::map<QString, int> saved;
        int refused = 0;
        for (const QString &code : codes) {
            // Written through at once: QProcess would otherwise hand a
            // worker its line only when the test waits on that worker.
            for (auto &p : running) {
                p->write("go\n");
                QVERIFY(p->waitForBytesWritten(10000));
            }
            for (auto &p : running) {
                const QString line = ReadLine(*p);
                if (line == QStringLiteral("saved ") + code)
                    ++saved[code];
                else if (line == QStringLiteral("refused ") + code)
                    ++refused;
                else
                    QFAIL(qPrintable(line));
            }
        }
        for (auto &p : running) {
            const QString rest = EndInput(*p);
            QVERIFY2(rest.isEmpty(), qPrintable(rest));
        }
        for (const QString &code : codes) {
            QVERIFY2(saved[code] == 1, qPrintable(QStringLiteral("%1 issued %2 times")
                                                      .arg(code)
                                                      .arg(saved[code])));
            QCOMPARE(GetStockQty(byBatch, QStringLiteral("01"), code, QStringLiteral("B")), 0.0);
        }
        QCOMPARE(refused, (workers - 1) * materials);
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clck"))).toInt(),
                 materials);
        const QStringList diffs = TotalsDifferFromBills();
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // The save reads the balance it checks only once it holds every row of
    // it: an issue from position A not yet committed by another session holds
    // the save issuing at no position, which then finds the stock gone.
    void stockCheckWaitsForAnUncommittedIssue()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        SetSysParam(QStringLiteral("FKCXS"), QStringLiteral("0"));
        LoadSysParams();
        Receive({{"", "B", 30}, {"A", "B", 20}});
        QVERIFY(DM.g_conn.transaction());
        ExecSql(QStringLiteral("UPDATE %1 SET f_cksl = f_cksl + 50 WHERE f_ckbm = '01' AND "
                               "f_cwbm = 'A' AND f_clbm = 'M1'")
                    .arg(CurTable("clyhj")));
        auto worker = StartWorker(1, 1, QStringLiteral("last"));
        const QString pidLine = ReadLine(*worker);
        QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
        bool waited = false;
        for (int i = 0; i < 3000 && !waited && worker->state() == QProcess::Running; ++i) {
            waited = SelectValue(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND "
                                                "NOT granted"),
                                 {pidLine.mid(4).toInt()})
                         .toInt() > 0;
            if (!waited)
                worker->waitForFinished(10);
        }
        QVERIFY(DM.g_conn.commit());
        QVERIFY(waited);
        const QStringList out = Finish(*worker);
        QVERIFY2(out.contains(QStringLiteral("result 0 1")), qPrintable(out.join(u'\n')));
    }

    // The bound on a workstation's lock waits is the saves' own: a
    // carry-over that meets a bill whose lines another workstation holds
    // for longer than the bound waits for them and then carries over.
    void carryOverWaitsBeyondTheBoundOfSaves()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the desktop file's busy timeout bounds every writer alike");
        TInStoreRecords bill;
        TInStoreRecord &r = bill.Add();
        r.BillNo = QStringLiteral("H1");
        r.BillDate = QStringLiteral("20030125");
        r.StoreCode = QStringLiteral("01");
        r.MaterialCode = QStringLiteral("M1");
        r.Qty = r.StandardQty = 2;
        r.Amount = 4;
        QCOMPARE(SaveInStoreBill(bill, false, QString()), -1);
        auto holder = StartWorker(
            2, 0, QStringLiteral("hold:clrk:H1:%1").arg(SqlDialect::kLockWaitMs / 1000 + 4));
        QVERIFY(ReadLine(*holder).startsWith(QStringLiteral("pid ")));
        QCOMPARE(ReadLine(*holder), QStringLiteral("held"));
        QElapsedTimer waited;
        waited.start();
        const TPeriodResult carried = CarryOver(g_sCurPeriod, QStringLiteral("200302"), QStringLiteral("20030120"));
        QVERIFY2(carried.ok, qPrintable(carried.error));
        QVERIFY(waited.elapsed() > SqlDialect::kLockWaitMs);
        QVERIFY(Finish(*holder).contains(QStringLiteral("released")));
        QCOMPARE(Dump(QStringLiteral("SELECT f_djh, f_rkrq FROM tb200302_clrk")), QStringLiteral("H1|20030125"));
    }

    // Workstations save while another carries over, and again while it
    // returns: every bill lies whole in the period its date says or was
    // refused, none is lost, and the totals follow the lines.
    void carryOverAndReturnWhileOthersSave()
    {
        const QString from = g_sCurPeriod, next = QStringLiteral("200302");
        const QString carryDate = QStringLiteral("20030115");
        TOutcomes outcomes;
        auto run = [&](const QString &days, const std::function<TPeriodResult()> &change) {
            std::vector<std::unique_ptr<QProcess>> running;
            const int first = outcomes.saved.empty() ? 1 : 11;
            for (int w = first; w < first + 3; ++w)
                running.push_back(StartWorker(w, 40, QStringLiteral("period:") + days));
            // The change comes while the first worker is still saving.
            QStringList early;
            while (early.filter(QStringLiteral("saved ")).size() < 8) {
                const QString line = ReadLine(*running.front());
                if (line.isEmpty())
                    break;
                early << line;
            }
            const TPeriodResult r = change();
            outcomes.Add(early);
            for (auto &p : running)
                outcomes.Add(Finish(*p));
            return r;
        };

        TPeriodResult r = run(QStringLiteral("20030110-20030120"),
                              [&] { return CarryOver(from, next, carryDate); });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(outcomes.failures.isEmpty(), qPrintable(outcomes.failures.join(u'\n')));
        // Whether a save met the new period depends on the scheduler: on a
        // busy machine the workers may all finish before the carry-over gets
        // the database. What must hold holds either way; say when it was not
        // put to the test.
        if (outcomes.refused.empty())
            qWarning("no save was refused: the carry-over came after every save");
        std::map<QString, QStringList> places = BillPlaces({from, next});
        for (const QString &bill : outcomes.saved) {
            const QStringList at = places[bill];
            QCOMPARE(at.size(), 1);
            const QString date = at.front().section(u' ', 1, 1);
            QCOMPARE(at.front(), QStringLiteral("%1 %2 5").arg(date <= carryDate ? from : next, date));
        }
        for (const QString &bill : outcomes.refused)
            QVERIFY2(!places.count(bill), qPrintable(bill));
        QCOMPARE(places.size(), outcomes.saved.size());
        QStringList diffs = TotalsDifferIn(from) + TotalsDifferIn(next) + OpeningsDiffer(from, next);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));

        r = run(QStringLiteral("20030116-20030120"),
                [&] { return ReturnToPreviousPeriod(next, from); });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(outcomes.failures.isEmpty(), qPrintable(outcomes.failures.join(u'\n')));
        QCOMPARE(g_sCurPeriod, from);
        places = BillPlaces({from});
        for (const QString &bill : outcomes.saved)
            QCOMPARE(places[bill].size(), 1);
        for (const QString &bill : outcomes.refused)
            QVERIFY2(!places.count(bill), qPrintable(bill));
        QCOMPARE(places.size(), outcomes.saved.size());
        diffs = TotalsDifferIn(from);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    }

    // Two workstations take the same bills back at once, each bill started
    // by both together: both delete it, or one deletes it while the other
    // saves it edited. Each bill is taken out of the totals once: a deletion
    // that comes second waits for the first and is told that the bill is
    // gone, and so is an edit; an edit that comes first is then deleted.
    // Every totals table, the payables among them, equals the lines after.
    void twoWorkstationsTakeTheSameBillsBack_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("both delete") << "delete";
        QTest::newRow("one edits") << "edit";
    }
    void twoWorkstationsTakeTheSameBillsBack()
    {
        QFETCH(QString, second);
        const int bills = 40;
        SaveBillsToTake(bills);
        SlowLineCommits();
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= 2; ++w)
            running.push_back(StartWorker(w, 0, QStringLiteral("take")));
        for (auto &p : running) {
            const QString pid = ReadLine(*p);
            QVERIFY2(pid.startsWith(QStringLiteral("pid ")), qPrintable(pid));
        }
        std::map<QString, int> deleted, gone, edited;
        for (int b = 0; b < 2 * bills; ++b) {
            const QString bill = TakenBill(b);
            // Written through at once, as the race test of the last units does.
            running[0]->write(QStringLiteral("delete %1\n").arg(bill).toLatin1());
            running[1]->write(QStringLiteral("%1 %2\n").arg(second, bill).toLatin1());
            for (auto &p : running)
                QVERIFY(p->waitForBytesWritten(10000));
            for (auto &p : running) {
                const QString line = ReadLine(*p);
                if (line == QStringLiteral("deleted ") + bill)
                    ++deleted[bill];
                else if (line == QStringLiteral("edited ") + bill)
                    ++edited[bill];
                else if (line == QStringLiteral("gone ") + bill)
                    ++gone[bill];
                else
                    QFAIL(qPrintable(line));
            }
        }
        for (auto &p : running) {
            const QString rest = EndInput(*p);
            QVERIFY2(rest.isEmpty(), qPrintable(rest));
        }
        int live = 0;
        for (int b = 0; b < 2 * bills; ++b) {
            const QString bill = TakenBill(b);
            // Deleted once at most; an edit that came first may be deleted
            // after it, or the deletion that waited for it is told it is gone.
            const bool once = second == u"delete" ? deleted[bill] == 1 && gone[bill] == 1
                                                  : deleted[bill] + edited[bill] >= 1 &&
                                                        deleted[bill] <= 1 && edited[bill] <= 1;
            QVERIFY2(once && deleted[bill] + edited[bill] + gone[bill] == 2,
                     qPrintable(QStringLiteral("%1: %2 deleted, %3 edited, %4 gone")
                                    .arg(bill)
                                    .arg(deleted[bill])
                                    .arg(edited[bill])
                                    .arg(gone[bill])));
            live += deleted[bill] == 0;
        }
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE f_scbz = "
                                            "'0'")
                                 .arg(CurTable("clck")))
                         .toInt() +
                     SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh) FROM %1 WHERE "
                                                "f_scbz = '0'")
                                     .arg(CurTable("clrk")))
                         .toInt(),
                 live);
        const QStringList diffs = TotalsDifferFromBills();
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // Workstations save bills of the same new numbers at once: each number is
    // saved by exactly one of them, whole, and the others are told it is taken.
    void sameNewNumberIsSavedOnce()
    {
        const int workers = 3, bills = 15;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= workers; ++w)
            running.push_back(StartWorker(w, bills, QStringLiteral("same")));
        std::map<QString, int> saved, taken;
        for (auto &p : running)
            for (const QString &line : Finish(*p)) {
                if (line.startsWith(u"saved "))
                    ++saved[line.mid(6)];
                else if (line.startsWith(u"taken "))
                    ++taken[line.mid(6)];
                else
                    QVERIFY2(line.startsWith(u"pid ") || line.startsWith(u"done "),
                             qPrintable(line));
            }
        QCOMPARE(int(saved.size()), bills);
        for (const auto &[bill, n] : saved) {
            QCOMPARE(n, 1);
            QCOMPARE(taken[bill], workers - 1);
        }
        const std::map<QString, QStringList> places = BillPlaces({g_sCurPeriod});
        QCOMPARE(int(places.size()), bills);
        for (const auto &[bill, at] : places) {
            QCOMPARE(at.size(), 1);
            QVERIFY2(at.front().endsWith(QStringLiteral(" 5")), qPrintable(bill + at.front()));
        }
        const QStringList diffs = TotalsDifferFromBills(5);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    }

    // A backup and then a restore of the current period while workstations
    // save: the archive is one moment of the database, and the restore lets
    // no save in half way, so every bill left is whole and the totals equal
    // the lines.
    void backupAndRestoreWhileOthersSave()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString period = g_sCurPeriod;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 1; w <= 3; ++w)
            running.push_back(StartWorker(w, 60, QStringLiteral("period:20030110-20030120")));
        TOutcomes outcomes;
        QStringList early;
        while (early.filter(QStringLiteral("saved ")).size() < 6) {
            const QString line = ReadLine(*running.front());
            if (line.isEmpty())
                break;
            early << line;
        }
        const TFileResult backup = BackupPeriod(period, folder.path());
        QVERIFY2(backup, qPrintable(backup.error));
        const TRestoreRun restore = RestorePeriods({period}, folder.path(), false);
        QVERIFY2(restore.ok, qPrintable(restore.message));
        outcomes.Add(early);
        for (auto &p : running)
            outcomes.Add(Finish(*p));
        QVERIFY2(outcomes.failures.isEmpty(), qPrintable(outcomes.failures.join(u'\n')));
        QVERIFY(outcomes.refused.empty());
        QCOMPARE(g_sCurPeriod, period);
        // Bills committed between the backup and the restore are gone with
        // the restore; every other one is there.
        const std::map<QString, QStringList> places = BillPlaces({period});
        QVERIFY(!places.empty());
        for (const auto &[bill, at] : places) {
            QVERIFY2(outcomes.saved.count(bill), qPrintable(bill));
            QCOMPARE(at.size(), 1);
            QVERIFY2(at.front().endsWith(QStringLiteral(" 5")), qPrintable(bill + at.front()));
        }
        const QStringList diffs = TotalsDifferIn(period);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    }

    // A workstation killed in the middle of a save leaves no part of that bill.
    void killedSaveLeavesNoPartOfTheBill()
    {
        if (DM.Kind() == TDM::kServer) {
            // Hold the period totals so that the save stops inside step 2,
            // after its lines and the daily totals are written.
            const QStringList before = Snapshot();
            QVERIFY(DM.g_conn.transaction());
            ExecSql(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(CurTable("clyhj")));
            auto worker = StartWorker(1, 1);
            const QString pidLine = ReadLine(*worker);
            QVERIFY2(pidLine.startsWith(QStringLiteral("pid ")), qPrintable(pidLine));
            const int pid = pidLine.mid(4).toInt();
            QVERIFY(WaitFor(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT "
                                           "granted AND relation = ?::regclass"),
                            {pid, CurTable("clyhj")}));
            worker->kill();
            QVERIFY(worker->waitForFinished(60000));
            DM.g_conn.rollback();
            // The server ends the session of the dead workstation, without commit.
            QVERIFY(WaitFor(QStringLiteral("SELECT CASE WHEN COUNT(*) = 0 THEN 1 ELSE 0 END FROM "
                                           "pg_stat_activity WHERE pid = ?"),
                            {pid}));
            QCOMPARE(Snapshot(), before);
            return;
        }
        // The database file: killed at whatever point of its loop the worker
        // has reached, which is nearly always inside a save.
        auto worker = StartWorker(1, 1000000);
        QString line;
        do
            line = ReadLine(*worker);
        while (!line.isEmpty() && line != u"saved 30");
        QCOMPARE(line, QStringLiteral("saved 30"));
        worker->kill();
        QVERIFY(worker->waitForFinished(60000));
        const QStringList diffs = TotalsDifferFromBills(5);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
        QVERIFY(
            SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clrk"))).toInt() >=
            5 * 15);
    }
};

PELLAM_DB_TEST(tst_PostingProcesses)
#include "tst_PostingProcesses.moc"
