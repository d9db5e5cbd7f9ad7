// The exchange package on one database: what a build holds, what a merge
// replaces, and that a refused package changes nothing.
#include "DataTransferUnit.h"
#include "ExchangeFixture.h"
#include "MergeFixture.h"
#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "cls_Com.h"
#include "Registry.h"
#include "fun_Schema.h"
#include "dmd_DataModule.h"
#include "fun_CarryOver.h"
#include "fun_ExchangeDialogue.h"
#include "fun_PeriodCode.h"
#include "fun_instore.h"
#include "fun_move.h"
#include "fun_output.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QDir>
#include <QSqlQuery>
#include <algorithm>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

using namespace ExchangeFixture;

namespace {
QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The package's list file claims another range.
void ClaimRange(const QString &folder, const QString &start, const QString &end)
{
    QFile list(QDir(folder).filePath("ddd.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QByteArray text = list.readAll();
    list.close();
    text = (start + u',' + end).toUtf8() + text.mid(text.indexOf('\n'));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(text);
}

// Sets one value of every row of a received table.
void SetReceived(const QString &folder, const QString &table, const QString &column, const QVariant &value)
{
    const QString file = QDir(folder).filePath(CurTable(table));
    RecordSetFile::TRecordSet set;
    QVERIFY(RecordSetFile::Read(file, set).ok);
    QVERIFY(!set.rows.empty());
    for (QVariantList &row : set.rows)
        row[set.ColumnIndex(column)] = value;
    QVERIFY(RecordSetFile::Write(file, set).ok);
}

// The members of a package by name, and their digests.
QMap<QString, QByteArray> Members(const QString &package, const QString &folder)
{
    QDir(folder).removeRecursively();
    QMap<QString, QByteArray> members;
    if (!UnpackPackage(package, folder).ok)
        return members;
    for (const QString &name : Files(folder)) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::ReadOnly);
        members[name] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return members;
}

// A data table's text with the period and days of the database each test
// opens: "{period}" the current period, "{dayN}" its day N (Day). A data
// function runs before its test's init, with no database open yet.
QString InThisPeriod(QString text)
{
    text.replace(QStringLiteral("{period}"), g_sCurPeriod);
    for (int n = 0; n < 10; ++n)
        if (const QString day = QStringLiteral("{day%1}").arg(n); text.contains(day))
            text.replace(day, Day(n));
    return text;
}

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident size set back to what the process holds now (Linux
// 4.0 on), so that HighWaterKb afterwards tells what came since.
bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

long HighWaterKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A package's list as BuildPackage writes it: the range, then every member.
void WriteList(const QString &folder, const QString &start, const QString &end, const QStringList &files)
{
    QFile list(QDir(folder).filePath("ddd.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = (start + u',' + end + u'\n').toUtf8();
    for (const QString &file : files)
        text += (file + u'\n').toUtf8();
    QCOMPARE(list.write(text), text.size());
}

// A file of zeros: packed, a few kilobytes hold many megabytes of it.
void WriteZeros(const QString &path, int megabytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray zeros(1024 * 1024, '\0');
    for (int i = 0; i < megabytes; ++i)
        QCOMPARE(f.write(zeros), zeros.size());
}

// Everything in a folder, hidden staging folders too.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The head office carries its current period over at the date.
void CarryOverAt(const QString &date)
{
    const QString from = g_sCurPeriod;
    QVERIFY(CarryOver(from, NextPeriod(from, date), date).ok);
    QVERIFY(g_sCurPeriod != from);
}

// One line of material M00007 from one store room (position A) to another.
int SaveTransfer(const QString &billNo, const QString &date, const QString &from, const QString &to, double qty,
                 double amount)
{
    TmoveStoreRecords lines;
    TmoveStoreRecord &r = lines.Add();
    FillLine(r, billNo, date, "M00007", qty, amount);
    r.StoreCode = from;
    r.InStoreCode = to;
    r.InPositionCode = QStringLiteral("A");
    return SaveMoveBill(lines, false, QString());
}

// One line of a batch of store room 02 taken in (with its production date
// and shelf life) or issued.
int SaveBatchIn(const QString &billNo, const QString &date, const char *material, const char *batch, double qty,
                const char *made, int shelfLife)
{
    TInStoreRecords lines;
    TInStoreRecord &r = lines.Add();
    FillLine(r, billNo, date, material, qty, qty * 2);
    r.BatchNo = QString::fromLatin1(batch);
    r.DepartmentCode = QStringLiteral("D1");
    r.SupplierCode = QStringLiteral("S1");
    r.TaxRate = 13;
    r.StandardUnitPrice = r.UnitPrice;
    r.ProductionDate = QString::fromLatin1(made);
    r.ShelfLife = shelfLife;
    return SaveInStoreBill(lines, false, QString());
}
int SaveBatchOut(const QString &billNo, const QString &date, const char *material, const char *batch, double qty)
{
    ToutStoreRecords lines;
    ToutStoreRecord &r = lines.Add();
    FillLine(r, billNo, date, material, qty, qty * 2);
    r.BatchNo = QString::fromLatin1(batch);
    r.DepartmentCode = QStringLiteral("D1");
    return SaveOutStoreBill(lines, false, QString());
}

// Every batch row of every period from the first one on: period, key,
// figures (in cents) and the batch's details.
QStringList BatchRows(const QString &first)
{
    QStringList rows;
    for (const QString &period : PeriodsFrom(first)) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, f_pc, f_rkrq, f_scrq, f_bzq, f_qcsl, f_qcje, "
                                             "f_rksl, f_rkje, f_cksl, f_ckje FROM %1")
                                  .arg(PeriodTable(period, QStringLiteral("clypc"))));
        while (q.next()) {
            QStringList row{period};
            for (int i = 0; i < 7; ++i)
                row << q.value(i).toString();
            for (int i = 7; i < 13; ++i)
                row << QString::number(qRound64(q.value(i).toDouble() * 100));
            rows << row.join(u'|');
        }
    }
    rows.sort();
    return rows;
}

long CurrentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
} // namespace

class tst_ExchangePackage : public QObject, public TPackageFolders
{
    Q_OBJECT

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Clear();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // An empty list carries the system parameters without the password.
    void emptyListSendsParametersOnly()
    {
        QVERIFY(BuildPackage(Day(0), Day(1), QString(), kHeadItems, Tables(), Out()).ok);
        QCOMPARE(Files(Tables()), QStringList());
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QCOMPARE(Files(In()), (QStringList{"ddd.txt", "tbsysmsg"}));
        RecordSetFile::TRecordSet set;
        QVERIFY(RecordSetFile::Read(QDir(In()).filePath("tbsysmsg"), set).ok);
        QVERIFY(!set.rows.empty());
        for (const QVariantList &row : set.rows)
            QVERIFY(row.at(set.ColumnIndex("f_Csmc")).toString().toUpper() != "PWD");
        QVERIFY(MergePackage("02", In(), kHeadItems, {}, {}).ok);
    }

    // No period overlaps the range: nothing is built and an earlier package stays.
    void rangeWithoutPeriod()
    {
        QVERIFY(BuildPackage(Day(0), Day(1), "clda;", kHeadItems, Tables(), Out()).ok);
        const QString package = QDir(Out()).filePath("SendDataFile.Vrx");
        QVERIFY(!BuildPackage(Day(-30), Day(-20), "clda;", kHeadItems, Tables(), Out()).ok);
        QVERIFY(QFileInfo::exists(package));
        QVERIFY(!BuildPackage(Day(0), Day(1), "czyda;", kHeadItems, Tables(), Out()).ok);
    }

    // Daily totals replace exactly the rows of the received keys (but for the
    // lines' movements, which the lines post); lines of the partner in the
    // range are replaced, other rows stay.
    void mergeReplacesTheRangeOnly()
    {
        SeedBranch("02", 30);
        QVERIFY(BuildPackage(Day(1), Day(2), "clrhj;clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        const int lines = Count("clrk", "WHERE f_rkrq >= ? AND f_rkrq <= ?", {Day(1), Day(2)});
        QCOMPARE(lines, 12);
        ExecSql(QStringLiteral("UPDATE %1 SET f_qtsrsl = 999").arg(CurTable("clrhj")));
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_rkrq = ?").arg(CurTable("clrk")), {Day(1)});
        QVERIFY(MergePackage("02", In(), kBranchItems, Day(1), Day(2)).ok);
        QCOMPARE(Count("clrk"), 30);
        QCOMPARE(Count("clrhj", "WHERE f_qtsrsl = 999 AND f_rq >= ? AND f_rq <= ?", {Day(1), Day(2)}), 0);
        QVERIFY(Count("clrhj", "WHERE f_qtsrsl = 999 AND f_rq = ?", {Day(0)}) > 0);
        QVERIFY(Count("clrhj", "WHERE f_qtsrsl = 999 AND f_rq = ?", {Day(3)}) > 0);
    }

    // A bill the head office saved for the branch's store room is among the
    // lines the merge replaces: afterwards every totals table, the payables
    // included, holds what the lines hold, whether the package brings the
    // branch's totals or its lines alone. The log names the replaced bills.
    void mergeKeepsTotalsWithLines_data()
    {
        QTest::addColumn<QString>("items");
        QTest::newRow("lines and totals") << kBranchItemList;
        QTest::newRow("lines only") << "clrk;clck;clsy;";
    }
    void mergeKeepsTotalsWithLines()
    {
        QFETCH(QString, items);
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00001", 10, 20, 17}, {"M00002", 5, 15, 13}}), -1);
        QCOMPARE(SaveOut("02C1", Day(2), "M00001", 4, 8), -1);
        QVERIFY(BuildPackage(Day(0), Day(4), items, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        // The head office's own bills of the branch's store room in the range.
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00009", 7, 70, 13}, {"M00001", 3, 9, 17}}), -1);
        QCOMPARE(SaveOut("HQC1", Day(3), "M00002", 2, 6), -1);
        QStringList log;
        QVERIFY(MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; }).ok);
        QCOMPARE(Count("clrk", "WHERE f_djh = 'HQR1'"), 0);
        QCOMPARE(Count("clrk"), 2);
        QCOMPARE(Count("clck"), 1);
        CompareTotalsWithLines();
        QCOMPARE(log, (QStringList{QStringLiteral("============== 本地出库单共2行被删除：02C1（1行）、HQC1（1行）；代之以对方传来的1行"),
                                   QStringLiteral("============== 本地入库单共4行被删除：02R1（2行）、HQR1（2行）；代之以对方传来的2行")}));
    }

    // The head office keeps a bill of the branch's store room dated after the
    // asked range, or the branch's period totals count a bill of its own
    // there that the package does not carry: either way every totals table
    // holds what the lines hold after the merge.
    void mergeKeepsLinesOutsideTheRange_data()
    {
        QTest::addColumn<bool>("headOffice");
        QTest::newRow("head office's line after the range") << true;
        QTest::newRow("branch's line after the range") << false;
    }
    void mergeKeepsLinesOutsideTheRange()
    {
        QFETCH(bool, headOffice);
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00001", 10, 20, 17}}), -1);
        QCOMPARE(SaveOut("02C1", Day(2), "M00001", 4, 8), -1);
        if (!headOffice)
            QCOMPARE(SaveIn("02R2", Day(8), {{"M00001", 5, 15, 17}}), -1);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        if (headOffice)
            QCOMPARE(SaveIn("HQR1", Day(8), {{"M00001", 5, 15, 17}}), -1);
        else
            QVERIFY(DeleteInStoreBill(g_sCurPeriod, "02R2"));
        QVERIFY(MergePackage("02", In(), kBranchItems, Day(0), Day(4)).ok);
        QCOMPARE(Count("clrk", "WHERE f_scbz = '0'"), headOffice ? 2 : 1);
        CompareTotalsWithLines();
    }

    // A received totals row whose key has no row here gets 0 in the
    // movements that the merged lines post, not the partner's figures: the
    // branch took in a material new to the head office after the asked
    // range, so its period totals count a stock-in that no line of the
    // package carries. The row's other figures are the partner's.
    void mergeGivesANewTotalsRowNoMovementsOfLines()
    {
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00001", 10, 20, 17}}), -1);
        QCOMPARE(SaveIn("02R2", Day(8), {{"N00001", 5, 15, 17}}), -1);
        for (const char *t : {"clyhj", "clypc"})
            ExecSql(QStringLiteral("UPDATE %1 SET f_qcsl = 4 WHERE f_clbm = 'N00001'").arg(CurTable(QLatin1String(t))));
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        RecordSetFile::TRecordSet received;
        QVERIFY(RecordSetFile::Read(QDir(In()).filePath(CurTable("clyhj")), received).ok);
        const int material = received.ColumnIndex("f_clbm"), stockIn = received.ColumnIndex("f_rksl");
        QVERIFY(std::any_of(received.rows.begin(), received.rows.end(), [&](const QVariantList &row) {
            return row.at(material).toString() == "N00001" && row.at(stockIn).toDouble() == 5;
        }));
        // The head office has never seen the material.
        QVERIFY(DeleteInStoreBill(g_sCurPeriod, "02R2"));
        for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
            ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_clbm = 'N00001'").arg(CurTable(QLatin1String(t))));

        QVERIFY(MergePackage("02", In(), kBranchItems, Day(0), Day(4)).ok);
        for (const char *t : {"clyhj", "clypc"}) {
            const QString table = CurTable(QLatin1String(t));
            QSqlQuery q = ExecSql(QStringLiteral("SELECT f_rksl, f_rkje, f_qcsl FROM %1 WHERE f_ckbm = '02' AND "
                                                 "f_clbm = 'N00001'")
                                      .arg(table));
            QVERIFY2(q.next(), qPrintable(table));
            QCOMPARE(q.value(0).toDouble(), 0.0);
            QCOMPARE(q.value(1).toDouble(), 0.0);
            QCOMPARE(q.value(2).toDouble(), 4.0);
            QVERIFY(!q.next());
        }
        CompareTotalsWithLines();
    }

    // A branch calls after the head office carried its period over twice,
    // with bills of its own for the branch's store room in each period: the
    // merge changes the first, closed period, and every later one opens as
    // the carry-overs would have opened it, whether the package brings the
    // branch's totals or its lines alone.
    void mergeIntoAClosedPeriodCarriesItsClosingOn_data()
    {
        QTest::addColumn<QString>("items");
        QTest::newRow("lines and totals") << kBranchItemList;
        QTest::newRow("lines only") << "clrk;clck;clsy;";
    }
    void mergeIntoAClosedPeriodCarriesItsClosingOn()
    {
        QFETCH(QString, items);
        const QString first = g_sCurPeriod;
        // Days counted from the first period's start.
        QStringList day;
        for (int i = 0; i <= 22; ++i)
            day << Day(i);
        QCOMPARE(SaveIn("02R1", day[1], {{"M00001", 10, 20, 17}, {"M00002", 5, 15, 13}}), -1);
        QCOMPARE(SaveOut("02C1", day[2], "M00001", 4, 8), -1);
        QVERIFY(BuildPackage(day[0], day[4], items, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In(), kBranchItems, day[0], day[4]).ok);
        QCOMPARE(SaveIn("HQR1", day[2], {{"M00009", 7, 70, 13}, {"M00001", 3, 9, 17}}), -1);
        QCOMPARE(SaveOut("HQC1", day[3], "M00002", 2, 6), -1);
        CarryOverAt(day[10]);
        QCOMPARE(SaveIn("HQR2", day[12], {{"M00001", 1, 2, 17}}), -1);
        CarryOverAt(day[20]);
        QCOMPARE(SaveOut("HQC2", day[22], "M00009", 2, 20), -1);

        const TFileResult merged = MergePackage("02", In(), kBranchItems, day[0], day[4]);
        QVERIFY2(merged.ok, qPrintable(merged.error));
        QCOMPARE(SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_djh = 'HQR1'")
                                 .arg(PeriodTable(first, QStringLiteral("clrk"))))
                     .toInt(),
                 0);
        CompareOpeningsWithLines(first);
    }

    // The same package merged before the head office carries its period
    // over twice and after it leaves the same batch rows in every period,
    // their batches' details included: a batch the head office described
    // otherwise (N3) takes the branch's details on, one the head office
    // only issued in a later period (N4) gets them there, and one a later
    // period took in anew (N5) keeps that stock-in's.
    void lateMergeCarriesBatchDetailsOn_data()
    {
        QTest::addColumn<QString>("items");
        QTest::newRow("lines and totals") << kBranchItemList;
        QTest::newRow("lines only") << "clrk;clck;clsy;";
    }
    void lateMergeCarriesBatchDetailsOn()
    {
        QFETCH(QString, items);
        auto run = [&](bool mergeFirst) {
            const QString first = g_sCurPeriod;
            QStringList day;
            for (int i = 0; i <= 22; ++i)
                day << Day(i);
            // The head office issues a batch only the branch has taken in.
            g_bAllowNegativeStock = true;
            [&] {
                QCOMPARE(SaveBatchIn("02R1", day[1], "M00003", "N3", 10, "20021218", 75), -1);
                QCOMPARE(SaveBatchIn("02R2", day[2], "M00004", "N4", 6, "20021210", 60), -1);
                QCOMPARE(SaveBatchIn("02R3", day[3], "M00005", "N5", 5, "20021201", 90), -1);
                if (mergeFirst) {
                    QVERIFY(BuildPackage(day[0], day[4], items, kBranchItems, Tables(), Out()).ok);
                    QVERIFY(UnpackPackage(Out(), In(), kBranchItems, day[0], day[4]).ok);
                }
                // The head office has seen N4 and N5 nowhere, and took N3 in
                // with other details.
                for (const char *bill : {"02R2", "02R3"})
                    QVERIFY(DeleteInStoreBill(g_sCurPeriod, QLatin1String(bill)));
                for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
                    ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_clbm IN ('M00004', 'M00005')").arg(CurTable(t)));
                QCOMPARE(SaveBatchIn("HQR1", day[2], "M00003", "N3", 4, "20021120", 45), -1);
                auto merge = [&] {
                    const TFileResult merged = MergePackage("02", In(), kBranchItems, day[0], day[4]);
                    QVERIFY2(merged.ok, qPrintable(merged.error));
                };
                if (mergeFirst)
                    merge();
                CarryOverAt(day[10]);
                QCOMPARE(SaveBatchOut("HQC2", day[12], "M00004", "N4", 2), -1);
                QCOMPARE(SaveBatchIn("HQR2", day[13], "M00005", "N5", 3, "20030110", 30), -1);
                CarryOverAt(day[20]);
                QCOMPARE(SaveBatchOut("HQC3", day[22], "M00003", "N3", 1), -1);
                if (!mergeFirst)
                    merge();
            }();
            return BatchRows(first);
        };
        const QStringList before = run(true);
        QVERIFY(!QTest::currentTestFailed());
        PELLAM_OPEN_NEW_DB();
        QCOMPARE(run(false), before);
        // The last period's rows, as the expiry report reads them.
        const QString last = g_sCurPeriod;
        auto details = [&](const char *batch) {
            return SelectValue(QStringLiteral("SELECT f_scrq || '/' || f_bzq FROM %1 WHERE f_pc = ?")
                                   .arg(PeriodTable(last, QStringLiteral("clypc"))),
                               {QLatin1String(batch)})
                .toString();
        };
        QCOMPARE(details("N3"), QStringLiteral("20021218/75"));
        QCOMPARE(details("N4"), QStringLiteral("20021210/60"));
        QCOMPARE(details("N5"), QStringLiteral("20030110/30"));
    }

    // The head office's own transfers into and out of the branch's store
    // room are no lines of the package: where the branch's totals replace
    // their figures, the log names the bills; a package of lines alone
    // replaces no totals row, and names none.
    void mergeNamesTheTransfersWhoseTotalsItReplaces_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<bool>("named");
        QTest::newRow("lines and totals") << kBranchItemList << true;
        QTest::newRow("lines only") << "clrk;clck;clsy;" << false;
    }
    void mergeNamesTheTransfersWhoseTotalsItReplaces()
    {
        QFETCH(QString, items);
        QFETCH(bool, named);
        QCOMPARE(SaveIn("02R1", Day(1), {{"M00007", 2, 10, 17}}), -1);
        QVERIFY(BuildPackage(Day(0), Day(4), items, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In(), kBranchItems).ok);
        QCOMPARE(SaveIn("01R1", Day(0), {{"M00007", 3, 15, 17}}, "01"), -1);
        QCOMPARE(SaveTransfer("HQY1", Day(1), "01", "02", 1, 5), -1);
        QCOMPARE(SaveTransfer("HQY2", Day(2), "02", "01", 1, 5), -1);
        QCOMPARE(SaveTransfer("HQY3", Day(6), "01", "02", 1, 5), -1);
        QStringList log;
        QVERIFY(MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; }).ok);
        const QStringList transfers{QStringLiteral("============== 本地移库单HQY1移入该仓库，其合计已被对方传来的合计代替"),
                                    QStringLiteral("============== 本地移库单HQY2移出该仓库，其合计已被对方传来的合计代替")};
        QCOMPARE(log.filter(QStringLiteral("移库单")), named ? transfers : QStringList());
        // The replaced row holds the branch's figures, which know no transfer.
        QCOMPARE(Sum(QStringLiteral("SELECT f_yrsl FROM %1 WHERE f_rq = ? AND f_ckbm = '02' AND f_clbm = 'M00007'")
                         .arg(CurTable("clrhj")),
                     {Day(1)}),
                 named ? 0.0 : 1.0);
    }

    // Where the receiver gives the range it asked for, as the dialogues'
    // load does, a table of a period outside it is refused by its name
    // before anything is written, however little the package weighs.
    void tableOfAPeriodOutsideTheAskedRangeIsRefused()
    {
        // Asked for the first days of a period carried over since; the
        // package's list runs into the next period.
        const QString start = Day(0), end = Day(4), listEnd = Day(20);
        CarryOverAt(Day(10));
        const QString table = CurTable("clrk");
        QDir().mkpath(Tables());
        QDir().mkpath(Out());
        WriteZeros(QDir(Tables()).filePath(table), 16);
        WriteList(Tables(), start, listEnd, {table, "ddd.txt"});
        QVERIFY(OrvaneZip(Tables(), QDir(Out()).filePath("SendDataFile")).ok);
        QVERIFY(QFileInfo(QDir(Out()).filePath("SendDataFile.Vrx")).size() < 1024 * 1024);
        const QString refusal = QStringLiteral("============== 数据包中的%1属于通讯日期%2-%3以外的会计期间%4，不能加载")
                                    .arg(table, start, end, g_sCurPeriod);

        TFileResult r = UnpackPackage(Out(), In(), kBranchItems, start, end);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, refusal);
        QCOMPARE(Entries(In()), QStringList());

        TExchangeConfig config;
        config.headOffice = true;
        config.folders.root = Path("exchange");
        config.startDate = start;
        config.endDate = end;
        QVERIFY(config.folders.Create());
        QVERIFY(QFile::copy(QDir(Out()).filePath("SendDataFile.Vrx"), config.folders.ReceivedPackage()));
        QStringList log;
        r = LoadReceivedPackage(config, TSetupCfg(), "02", true, [&](const QString &l) { log << l; });
        QVERIFY(!r.ok);
        QCOMPARE(r.error, refusal);
        QVERIFY(log.contains(refusal));
        QCOMPARE(Entries(config.folders.RecvTables()), QStringList());

        // The list's dates alone take the period.
        QVERIFY(UnpackPackage(Out(), In(), kBranchItems).ok);
    }

    // What a side answering a call unpacks, over TCP/IP and a modem line: a
    // branch, the head office's package within the range of the record it
    // carries; the head office over a line, a branch's package once the
    // identity file in it names the partner, of a branch's items only.
    // Refused by name, with nothing written.
    void answeringSideUnpacksWhatItKnowsOnly()
    {
        const QString start = Day(0), end = Day(4), listEnd = Day(20);
        const QString oldClda = CurTable("clda"), oldClrk = CurTable("clrk");
        CarryOverAt(Day(10));
        const QString newClda = CurTable("clda");
        TExchangeFolders folders;
        folders.root = Path("exchange");
        QVERIFY(folders.Create());
        const QByteArray zeros(4 * 1024 * 1024, '\0');
        const auto receive = [&](const QString &to, const QList<std::pair<QString, QByteArray>> &files) {
            QDir(Tables()).removeRecursively();
            QDir().mkpath(Tables());
            QDir().mkpath(Out());
            QStringList names;
            for (const auto &[name, bytes] : files) {
                QFile f(QDir(Tables()).filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
                names << name;
            }
            WriteList(Tables(), start, to, names << "ddd.txt");
            QVERIFY(OrvaneZip(Tables(), QDir(Out()).filePath("SendDataFile")).ok);
            QFile::remove(folders.ReceivedPackage());
            QVERIFY(QFile::copy(QDir(Out()).filePath("SendDataFile.Vrx"), folders.ReceivedPackage()));
        };
        const QByteArray record =
            EncodeSetupCfg({start, end, "02", QStringLiteral("一分店"), kBranchItemList, kHeadItemList});

        // The head office's record names the first days of the old period.
        receive(listEnd, {{"Setup.Cfg", record}, {newClda, zeros}});
        TSetupCfg received;
        TFileResult r = UnpackHeadPackage(folders, received);
        QCOMPARE(r.error, QStringLiteral("============== 数据包中的%1属于通讯日期%2-%3以外的会计期间%4，不能加载")
                              .arg(newClda, start, end, g_sCurPeriod));
        QCOMPARE(Entries(folders.RecvTables()), QStringList());
        QVERIFY(received.startDate.isEmpty());
        receive(end, {{"Setup.Cfg", record}, {oldClda, zeros}});
        QVERIFY(UnpackHeadPackage(folders, received).ok);
        QCOMPARE(received.endDate, end);

        // A branch's package, over a line.
        receive(end, {{"qmr.txt", "@03@\n"}, {oldClrk, zeros}});
        r = UnpackBranchPackage(folders, "02", start, end);
        QCOMPARE(r.error, QStringLiteral("============== 对方仓库编码03与设置的仓库编码02不符，拒绝通讯"));
        QCOMPARE(Entries(folders.RecvTables()), QStringList());
        receive(end, {{"qmr.txt", "@02@\n"}, {oldClda, zeros}});
        r = UnpackBranchPackage(folders, "02", start, end);
        QVERIFY2(!r.ok && r.error.contains(oldClda), qPrintable(r.error));
        QCOMPARE(Entries(folders.RecvTables()), QStringList());
        receive(end, {{"qmr.txt", "@02@\n"}, {oldClrk, zeros}});
        QVERIFY(UnpackBranchPackage(folders, "02", start, end).ok);
        QCOMPARE(Entries(folders.RecvTables()), (QStringList{"ddd.txt", "qmr.txt", oldClrk}));
    }

    // A package is unpacked only with the members its list names: one with
    // another member, however well it packs, is refused by that member's
    // name, and nothing of it is unpacked.
    void unlistedMemberIsNotUnpacked()
    {
        SeedBranch("02", 10);
        QVERIFY(BuildPackage(Day(0), Day(4), "clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        const QStringList listed = Files(In());
        QCOMPARE(listed, (QStringList{"ddd.txt", CurTable("clrk")}));
        {
            QFile padding(QDir(In()).filePath("padding"));
            QVERIFY(padding.open(QIODevice::WriteOnly));
            const QByteArray zeros(1024 * 1024, '\0');
            for (int i = 0; i < 32; ++i)
                QCOMPARE(padding.write(zeros), zeros.size());
        }
        QVERIFY(OrvaneZip(In(), QDir(Out()).filePath("SendDataFile")).ok);
        QVERIFY(QFileInfo(QDir(Out()).filePath("SendDataFile.Vrx")).size() < 1024 * 1024);

        const TFileResult r = UnpackPackage(Out(), In());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("“padding”"), qPrintable(r.error));
        QCOMPARE(QDir(In()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!MergePackage("02", In(), kBranchItems, Day(0), Day(4)).ok);
    }

    // The list is checked before anything is written: a package whose list
    // names a file this side does not merge (no table, a table of the
    // other kind, one of a period this side does not hold, a table twice)
    // is refused by that name with nothing unpacked, however much the file
    // would take.
    void listNamesOnlyWhatThisSideMerges_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<QString>("refusal");
        const QString notData = QStringLiteral("============== 数据包中的{member}不是对方可以传送的数据，不能加载");
        QTest::newRow("no table") << "zzpad" << false << notData;
        QTest::newRow("other kind") << "tb{period}_clda" << false << notData;
        QTest::newRow("table twice") << "TB{period}_CLRK" << false << notData;
        QTest::newRow("period not held")
            << "tb209912_clrk" << false
            << QStringLiteral("============== 数据包中的{member}属于本方在{day0}-{day4}内没有的会计期间209912，不能加载");
        // The package's own files are taken once each, in their spelling.
        for (const char *name : {"Setup.Cfg", "qmr.txt", "tbsysmsg"})
            QTest::newRow(qPrintable(QStringLiteral("%1 twice").arg(name))) << name << true << notData;
        for (const char *name : {"SETUP.CFG", "setup.cfg", "QMR.txt", "TbSysMsg", "DDD.TXT"})
            QTest::newRow(name) << name << false << notData;
    }
    void listNamesOnlyWhatThisSideMerges()
    {
        QFETCH(QString, member);
        QFETCH(bool, twice);
        QFETCH(QString, refusal);
        member = InThisPeriod(member);
        refusal = InThisPeriod(refusal).replace(QStringLiteral("{member}"), member);
        SeedBranch("02", 10);
        QVERIFY(BuildPackage(Day(0), Day(4), "clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In(), kBranchItems).ok);
        const QString table = CurTable("clrk");
        WriteZeros(QDir(In()).filePath(member), 64);
        QStringList listed{table, member, "ddd.txt"};
        if (twice)
            listed << member;
        WriteList(In(), Day(0), Day(4), listed);
        QVERIFY(OrvaneZip(In(), QDir(Out()).filePath("SendDataFile")).ok);
        QVERIFY(QFileInfo(QDir(Out()).filePath("SendDataFile.Vrx")).size() < 1024 * 1024);

        const TFileResult r = UnpackPackage(Out(), In(), kBranchItems);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, refusal);
        QCOMPARE(Entries(In()), QStringList());

        // A table of the other kind is one only the caller's kind refuses.
        QCOMPARE(UnpackPackage(Out(), Path("any"), kAnyItems).ok, member == CurTable("clda"));
    }

    // A package's members together may unpack to no more than the setting
    // allows, whatever the free disk: one above it is refused with nothing
    // written, and unpacks once the setting allows it.
    void expansionIsBoundedBySetting()
    {
        const QString table = CurTable("clrk");
        QDir().mkpath(Tables());
        QDir().mkpath(Out());
        WriteZeros(QDir(Tables()).filePath(table), 3);
        WriteList(Tables(), Day(0), Day(4), {table, "ddd.txt"});
        QVERIFY(OrvaneZip(Tables(), QDir(Out()).filePath("SendDataFile")).ok);
        const auto unset = qScopeGuard([] { Registry::DeleteValue(kCommKey, "UnpackedMegabytes"); });
        QVERIFY(Registry::WriteString(kCommKey, "UnpackedMegabytes", "2"));
        QCOMPARE(UnpackedPackageBytes(), qint64(2) * 1024 * 1024);
        const TFileResult r = UnpackPackage(Out(), In(), kBranchItems);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("超过 %1 字节的上限").arg(2 * 1024 * 1024)), qPrintable(r.error));
        QCOMPARE(Entries(In()), QStringList());
        QVERIFY(Registry::WriteString(kCommKey, "UnpackedMegabytes", "4"));
        QVERIFY(UnpackPackage(Out(), In(), kBranchItems).ok);
        QCOMPARE(QFileInfo(QDir(In()).filePath(table)).size(), 3 * 1024 * 1024);
    }

    // A value longer than its column is wide refuses the package as its row
    // is read, naming the bill, its line and the field: a package of a few lines,
    // each with a supplier code of 15 MiB, takes no memory to speak of, on
    // either kind of database, and stores nothing.
    void valueWiderThanItsColumnIsRefused()
    {
        QDir().mkpath(Tables());
        QDir().mkpath(Out());
        const QString table = CurTable("clrk");
        {
            // Written row by row from a query that makes its rows as it goes.
            QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wide"));
            gen.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(gen.open());
            const QString sql =
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
                               "SELECT '%1' AS f_rkrq, 'D1' AS f_bmbm, 'M00001' AS f_clbm, "
                               "replace(hex(zeroblob(7864320)), '0', 'S') AS f_gysbm, '02R1' AS f_djh, i AS f_dnxh, "
                               "'02' AS f_ckbm, 'A' AS f_cwbm, 1.0 AS f_sl, 1.0 AS f_bzsl, 2.0 AS f_dj, 2.0 AS f_je, "
                               "'0' AS f_scbz FROM n")
                    .arg(Day(1));
            QVERIFY(RecordSetFile::SaveQuery(gen, sql, {}, QDir(Tables()).filePath(table)).ok);
            gen.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wide"));
        WriteList(Tables(), Day(0), Day(4), {table, "ddd.txt"});
        QVERIFY(OrvaneZip(Tables(), QDir(Out()).filePath("SendDataFile")).ok);
        QVERIFY(QFileInfo(QDir(Out()).filePath("SendDataFile.Vrx")).size() < 1024 * 1024);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        QVERIFY(QFileInfo(QDir(In()).filePath(table)).size() > 80 * 1024 * 1024);

        QVERIFY(ResetPeak());
        const long before = HighWaterKb();
        QStringList log;
        const bool merged = MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; }).ok;
        const long grown = HighWaterKb() - before;
        QVERIFY(!merged);
        QCOMPARE(log.value(log.size() - 1),
                 QStringLiteral("============== 入库单02R1第2行的供应商编码长于20个字符，不能加载"));
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("grew by %1 MB").arg(grown / 1024)));
        QCOMPARE(Count("clrk"), 0);
    }

    // A branch that stored a position code wider than the head office's
    // column is told where it is: in a bill's line, by the bill number, the
    // line as the bill shows it and the field's caption; in a totals table,
    // by the table and the caption. Nothing is merged.
    void widePositionIsToldByBillLineAndCaption_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("bill");
        QTest::newRow("stock-in lines") << "clrk" << true;
        QTest::newRow("daily totals") << "clrhj" << false;
    }
    void widePositionIsToldByBillLineAndCaption()
    {
        QFETCH(QString, item);
        QFETCH(bool, bill);
        SeedBranch("02", 30);
        QVERIFY(BuildPackage(Day(0), Day(4), "clrhj;clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In(), kBranchItems).ok);
        const QString file = QDir(In()).filePath(CurTable(item));
        RecordSetFile::TRecordSet set;
        QVERIFY(RecordSetFile::Read(file, set).ok);
        QVERIFY(set.rows.size() > 13);
        const int width = PositionCodeWidth();
        set.rows[13][set.ColumnIndex("f_cwbm")] = QString(width + 1, u'仓');
        QVERIFY(RecordSetFile::Write(file, set).ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        QStringList log;
        const TFileResult r = MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; });
        QVERIFY(!r.ok);
        const QString expected =
            bill ? QStringLiteral("============== 入库单%1第%2行的仓位编码长于%3个字符，不能加载")
                       .arg(set.rows[13][set.ColumnIndex("f_djh")].toString())
                       .arg(set.rows[13][set.ColumnIndex("f_dnxh")].toInt() + 1)
                       .arg(width)
                 : QStringLiteral("============== 数据表%1的仓位编码长于%2个字符，不能加载").arg(CurTable(item)).arg(width);
        QCOMPARE(r.error, expected);
        QCOMPARE(log, QStringList{expected});
        QCOMPARE(Count("clrk"), 0);
        QCOMPARE(Count("clrhj"), 0);
    }

    // A package of many lines merged a few at a time into a head office that
    // holds bills of its own for the branch's store room, then again over the
    // lines it wrote, then a package without lines over a bill of the head
    // office's: the totals hold what the lines hold after each, and the log
    // tells the lines removed and those received in their place, and the
    // lines received of a kind that replaced none.
    void mergeInBatches()
    {
        SeedBranch("02", 95);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        const QString none = Path("none");
        QVERIFY(BuildPackage(Day(5), Day(6), "clrk;", kBranchItems, Tables(), none).ok);
        QVERIFY(UnpackPackage(none, none + "/in").ok);
        for (const char *t : {"clrk", "clck", "clsy", "clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"})
            ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
        QCOMPARE(SaveIn("HQR1", Day(2), {{"M00001", 3, 9, 17}, {"M00002", 5, 15, 13}}), -1);
        QCOMPARE(SaveIn("HQR2", Day(5), {{"M00001", 7, 70, 13}}), -1);
        const int batch = MergeBatchLines();
        SetMergeBatchLines(7);
        QStringList log;
        auto merge = [&](const QString &folder, const QString &start, const QString &end) {
            log.clear();
            return MergePackage("02", folder, kBranchItems, start, end, [&](const QString &l) { log << l; }).ok;
        };
        const bool first = merge(In(), Day(0), Day(4));
        const QStringList firstLog = log;
        const bool again = first && merge(In(), Day(0), Day(4));
        const QStringList againLog = log;
        SetMergeBatchLines(batch);
        QVERIFY(first && again);
        // The kinds that replaced nothing are told as well.
        QCOMPARE(firstLog, (QStringList{"============== 对方传来的出库单共95行，本地没有单据被删除",
                                        "============== 本地入库单共2行被删除：HQR1（2行）；代之以对方传来的95行",
                                        "============== 对方传来的损溢单共1行，本地没有单据被删除"}));
        QCOMPARE(againLog.size(), 3);
        const QString stockIn = againLog.filter("本地入库单").value(0);
        QVERIFY2(stockIn.startsWith("============== 本地入库单共95行被删除：02R000000（10行）、02R000001（10行）、") &&
                     stockIn.endsWith("02R000009（5行）；代之以对方传来的95行"),
                 qPrintable(stockIn));
        QCOMPARE(Count("clrk", "WHERE f_ckbm = '02' AND f_rkrq <= ?", {Day(4)}), 95);
        QCOMPARE(Count("clck"), 95);
        CompareTotalsWithLines();
        QVERIFY(merge(none + "/in", Day(5), Day(6)));
        QCOMPARE(log, QStringList{"============== 本地入库单共1行被删除：HQR2（1行）；代之以对方传来的0行"});
        CompareTotalsWithLines();
    }

    // The range is this side's: a package claiming more replaces the asked
    // range only, and its rows outside it refuse it, as does a package of
    // another range.
    void mergeTakesTheAskedRange()
    {
        SeedBranch("02", 30);
        QVERIFY(BuildPackage(Day(1), Day(2), "clrhj;clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        ClaimRange(In(), "19000101", "29991231");
        const QString outside = QStringLiteral("WHERE f_rkrq < ? OR f_rkrq > ?");
        const int kept = Count("clrk", outside, {Day(1), Day(2)});
        QCOMPARE(kept, 18);
        QVERIFY(MergePackage("02", In(), kBranchItems, Day(1), Day(2)).ok);
        QCOMPARE(Count("clrk", outside, {Day(1), Day(2)}), kept);
        QCOMPARE(Count("clrk"), 30);
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_rkrq = ?").arg(CurTable("clrk")), {Day(2)});
        QStringList log;
        QVERIFY(!MergePackage("02", In(), kBranchItems, Day(2), Day(3), [&](const QString &l) { log << l; }).ok);
        QVERIFY(log.last().contains(QStringLiteral("含有通讯日期以外的数据")));
        ClaimRange(In(), Day(1), Day(2));
        QVERIFY(!MergePackage("02", In(), kBranchItems, Day(5), Day(9)).ok);
        QCOMPARE(Count("clrk"), 24);
        QCOMPARE(Count("clrk", outside, {Day(1), Day(2)}), kept);
    }

    // Codes and dates are taken as they are stored: a row of "02 " is
    // another store room's, a date with a blank lies in no range.
    void mergeTakesTextsAsStored_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("logged");
        QTest::newRow("store room") << "f_ckbm" << "02 " << "含有其他仓库（02 ）的数据";
        QTest::newRow("date") << "f_rkrq" << "{day1} " << "含有通讯日期以外的数据";
    }
    void mergeTakesTextsAsStored()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, logged);
        value = InThisPeriod(value);
        SeedBranch("02", 10);
        QVERIFY(BuildPackage(Day(0), Day(4), "clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        SetReceived(In(), "clrk", column, value);
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clrk")));
        QStringList log;
        QVERIFY(!MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; }).ok);
        QVERIFY2(!log.isEmpty() && log.last().contains(logged), qPrintable(log.join(u'\n')));
        QCOMPARE(Count("clrk"), 0);
    }

    // A package depends on the data alone: not on the order its rows lie in
    // the tables, nor on what a build that did not end left in the folder.
    void packageDependsOnDataAlone()
    {
        SeedBranch("02", 60);
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        const QString package = QDir(Out()).filePath("SendDataFile.Vrx");
        const qint64 size = QFileInfo(package).size();
        const QMap<QString, QByteArray> members = Members(Out(), In());
        QCOMPARE(members.size(), 8);
        for (const char *t : {"clrk", "clck", "clrhj", "clyhj", "clrpc", "clypc"}) {
            const QString table = CurTable(QLatin1String(t));
            ExecSql(QStringLiteral("CREATE TABLE shuffled AS SELECT * FROM %1").arg(table));
            ExecSql(QStringLiteral("DELETE FROM %1").arg(table));
            ExecSql(QStringLiteral("INSERT INTO %1 SELECT * FROM shuffled ORDER BY f_clbm DESC").arg(table));
            ExecSql(QStringLiteral("DROP TABLE shuffled"));
        }
        for (const QString &left : {CurTable("clda"), QStringLiteral(".%1.XkQ3aB").arg(CurTable("clrk"))}) {
            QFile f(QDir(Tables()).filePath(left));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("left from a killed build");
        }
        QVERIFY(BuildPackage(Day(0), Day(4), kBranchItemList, kBranchItems, Tables(), Out()).ok);
        QCOMPARE(Members(Out(), In()), members);
        QCOMPARE(QFileInfo(package).size(), size);
    }

    // The merge holds one table of a package at a time: three tables that
    // each take about 50 MB once read, the last with a row of another store
    // room at its end, are refused without the process growing by the three
    // of them.
    void mergeHoldsOneTableAtATime()
    {
        QDir().mkpath(In());
        {
            // The files are written row by row from a query that makes its
            // rows as it goes: the test never holds a table either.
            QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generator"));
            gen.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(gen.open());
            const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) ");
            QString nulls;
            for (int i = 0; i < 16; ++i)
                nulls += QStringLiteral(", NULL AS f_x%1").arg(i);
            for (const char *t : {"clrhj", "clrpc", "clyhj"}) {
                const bool last = QLatin1String(t) == QLatin1String("clyhj");
                const QString sql = rows + QStringLiteral("SELECT '%1' AS f_rq, CASE WHEN i = 40000 AND %2 THEN '03' ELSE '02' END "
                                                          "AS f_ckbm, 'A' AS f_cwbm, 'M' || i AS f_clbm, 'P1' AS f_pc%3 FROM n")
                                               .arg(Day(1))
                                               .arg(last ? 1 : 0)
                                               .arg(nulls);
                QVERIFY(RecordSetFile::SaveQuery(gen, sql, {}, QDir(In()).filePath(CurTable(QLatin1String(t)))).ok);
            }
            gen.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("generator"));
        QFile list(QDir(In()).filePath("ddd.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((Day(0) + u',' + Day(4) + u'\n').toUtf8());
        for (const char *t : {"clrhj", "clrpc", "clyhj"})
            list.write((CurTable(QLatin1String(t)) + u'\n').toUtf8());
        list.write("ddd.txt\n");
        list.close();
        const long before = CurrentKb();
        QStringList log;
        QVERIFY(!MergePackage("02", In(), kBranchItems, Day(0), Day(4), [&](const QString &l) { log << l; }).ok);
        QVERIFY(!log.isEmpty() && log.last().contains(QStringLiteral("含有其他仓库（03）")));
        const long grown = PeakKb() - before;
        QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("grew by %1 MB").arg(grown / 1024)));
        QCOMPARE(Count("clrhj"), 0);
    }

    // A build tells every table it writes, then the packing, in order, and ends at 100.
    void buildTellsProgress()
    {
        SeedBranch("02", 20);
        QStringList steps;
        QList<int> percents;
        QVERIFY(BuildPackage(Day(0), Day(4), "clrhj;clck;", kBranchItems, Tables(), Out(),
                             [&](const QString &step, int percent) {
                                 steps << step;
                                 percents << percent;
                             })
                    .ok);
        QCOMPARE(percents.first(), 0);
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        steps.removeDuplicates();
        QCOMPARE(steps, (QStringList{"正在导出" + CurTable("clrhj") + "...", "正在导出" + CurTable("clrpc") + "...",
                                     "正在导出" + CurTable("clck") + "...", "正在压缩..."}));
    }

    // A received file that does not read whole refuses the package.
    void damagedFileChangesNothing()
    {
        SeedBranch("02", 20);
        QVERIFY(BuildPackage(Day(0), Day(9), "clck;clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clck")));
        QFile f(QDir(In()).filePath(CurTable("clrk")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.resize(f.size() / 2);
        f.close();
        QVERIFY(!MergePackage("02", In(), kBranchItems, Day(0), Day(9)).ok);
        QCOMPARE(Count("clck"), 0);
    }
};

PELLAM_DB_TEST(tst_ExchangePackage)
#include "tst_ExchangePackage.moc"
