// The exchange package on one database: what a build holds, what a merge
// replaces, and that a refused package changes nothing.
#include "DataTransferUnit.h"
#include "ExchangeFixture.h"
#include "RecordSetFile.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "cls_Com.h"
#include "dmd_DataModule.h"

#include <QDir>
#include <algorithm>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExchangeFixture;

namespace {
QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

class tst_ExchangePackage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString Tables() const { return dir_.filePath("tables"); }
    QString Out() const { return dir_.filePath("out"); }
    QString In() const { return dir_.filePath("in"); }

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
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
        QVERIFY(MergePackage("02", In(), kHeadItems).ok);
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

    // Daily totals replace exactly the rows of the received keys; lines of the
    // partner in the range are replaced, other rows stay.
    void mergeReplacesTheRangeOnly()
    {
        SeedBranch("02", 30);
        QVERIFY(BuildPackage(Day(1), Day(2), "clrhj;clrk;", kBranchItems, Tables(), Out()).ok);
        QVERIFY(UnpackPackage(Out(), In()).ok);
        const int lines = Count("clrk", "WHERE f_rkrq >= ? AND f_rkrq <= ?", {Day(1), Day(2)});
        QCOMPARE(lines, 12);
        ExecSql(QStringLiteral("UPDATE %1 SET f_rksl = 999").arg(CurTable("clrhj")));
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_rkrq = ?").arg(CurTable("clrk")), {Day(1)});
        QVERIFY(MergePackage("02", In(), kBranchItems).ok);
        QCOMPARE(Count("clrk"), 30);
        QCOMPARE(Count("clrhj", "WHERE f_rksl = 999 AND f_rq >= ? AND f_rq <= ?", {Day(1), Day(2)}), 0);
        QVERIFY(Count("clrhj", "WHERE f_rksl = 999 AND f_rq = ?", {Day(0)}) > 0);
        QVERIFY(Count("clrhj", "WHERE f_rksl = 999 AND f_rq = ?", {Day(3)}) > 0);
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
        QVERIFY(!MergePackage("02", In(), kBranchItems).ok);
        QCOMPARE(Count("clck"), 0);
    }
};

PELLAM_DB_TEST(tst_ExchangePackage)
#include "tst_ExchangePackage.moc"
