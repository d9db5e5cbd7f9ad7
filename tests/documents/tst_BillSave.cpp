// The save, reversal, load and delete of every bill kind, from one fixture:
// each case is a kind, a bill of it and what its posting must show.
#include "BillSamples.h"
#include "PostingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_BillKind.h"
#include "fun_BillSave.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QtTest>

#include <algorithm>

using namespace PostingFixture;
using namespace BillSamples;

namespace {

TBillRow Line(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    TBillRow row;
    for (const auto &[column, value] : values)
        row.insert(QLatin1String(column), value);
    return row;
}

// A transfer: two lines from store room 01 to 02, one from 02 back to 01.
TBillRows MoveBill(const QString &billNo, double factor)
{
    TBillRows rows;
    const char *moves[][4] = {
        {"02", "B1", "01", ""}, {"02", "B1", "01", ""}, {"01", "", "02", "B1"}};
    for (int i = 0; i < 3; ++i)
        rows.push_back(Line({{"f_ykrq", "20030115"},
                             {"f_clbm", i == 2 ? "001002" : "001001"},
                             {"f_djh", billNo},
                             {"f_yrck", moves[i][0]},
                             {"f_yrcw", moves[i][1]},
                             {"f_ycck", moves[i][2]},
                             {"f_yccw", moves[i][3]},
                             {"f_jldw", "个"},
                             {"f_pc", ""},
                             {"f_bzsl", 2.0 * factor},
                             {"f_sl", 2.0 * factor},
                             {"f_dj", 5.0},
                             {"f_je", 10.0 * factor},
                             {"f_bz", ""},
                             {"f_zdrbm", "000"},
                             {"f_scbz", "0"}}));
    return rows;
}

// A profit/loss bill: a gain of 2 (amount 30) and a loss of 3 (amount 45) of one material.
TBillRows ProfitLossBill(const QString &billNo, double factor)
{
    TBillRows rows;
    for (double sign : {1.0, -1.0}) {
        const double qty = sign > 0 ? 2 * factor : -3 * factor;
        rows.push_back(Line({{"f_syrq", "20030115"},
                             {"f_clbm", "001001"},
                             {"f_sylx", 1},
                             {"f_djh", billNo},
                             {"f_ckbm", "01"},
                             {"f_cwbm", ""},
                             {"f_jldw", "个"},
                             {"f_pc", ""},
                             {"f_bzsl", qty},
                             {"f_sl", qty},
                             {"f_dj", 15.0},
                             {"f_je", qty * 15},
                             {"f_bz", ""},
                             {"f_zdrbm", "000"},
                             {"f_scbz", "0"}}));
    }
    return rows;
}

// Opening stock of two batches of one material.
TBillRows OpeningBill(const QString &billNo, double factor)
{
    TBillRows rows;
    for (const char *batch : {"P1", "P2"})
        rows.push_back(Line({{"f_djh", billNo},
                             {"f_cshrq", "20030101"},
                             {"f_ckbm", "01"},
                             {"f_cwbm", ""},
                             {"f_clbm", "001001"},
                             {"f_jldw", "个"},
                             {"f_pc", batch},
                             {"f_sl", 4.0 * factor},
                             {"f_bzsl", 4.0 * factor},
                             {"f_dj", 2.5},
                             {"f_je", 10.0 * factor},
                             {"f_rkrq", "20021220"},
                             {"f_scrq", "20021201"},
                             {"f_bzq", 90},
                             {"f_zdrbm", "000"},
                             {"f_scbz", "0"}}));
    return rows;
}

// A stocktaking sheet of one counted line.
TBillRows StocktakingBill(const QString &billNo, double factor)
{
    return {Line({{"f_lrrq", "20030120"},
                  {"f_pdrq", "20030120"},
                  {"f_clbm", "001001"},
                  {"f_pc", ""},
                  {"f_djh", billNo},
                  {"f_ckbm", "01"},
                  {"f_cwbm", ""},
                  {"f_sl", 7.0 * factor},
                  {"f_dj", 2.0},
                  {"f_je", 14.0 * factor},
                  {"f_zdrbm", "000"},
                  {"f_bz", ""},
                  {"f_scbz", "0"}})};
}

// A sample bill under another number, its quantities and money scaled.
template <class TRecords, class TRecord>
TBillRows Scaled(const TBillBinding<TRecord> &binding, TRecords lines, const QString &billNo,
                 double factor)
{
    for (int i = 0; i < lines.Count(); ++i) {
        TBillLine &r = lines.Items(i);
        r.BillNo = billNo;
        r.StandardQty *= factor;
        r.Qty *= factor;
        r.Amount *= factor;
    }
    return BillRows(binding, lines);
}

TBillRows InStoreBill(const QString &billNo, double factor)
{
    return Scaled(InStoreColumns(), FirstInBill(), billNo, factor);
}

TBillRows OutStoreBill(const QString &billNo, double factor)
{
    return Scaled(OutStoreColumns(), FirstOutBill(), billNo, factor);
}

// The edits of the stock-in and stock-out tests: another date, department,
// position and batch.
TBillRows EditedInStoreBill()
{
    return BillRows(InStoreColumns(), InBill("B0001", "20030116", "D02",
                                             {{"001002", "A2", "P2", 5, 5, 2, 10, 17, 2, "", 0}}));
}

TBillRows EditedOutStoreBill()
{
    return BillRows(OutStoreColumns(),
                    OutBill("B0001", "20030116", {{"001001", "A2", "P1", 1, 1, 10, 10}}));
}

struct TKindCase
{
    const char *name;
    const TBillKind &(*kind)();
    TBillRows (*bill)(const QString &billNo, double factor);
    const TBillRules *rules;
    // The edit of the failure test; nullptr: the bill doubled, of another
    // material, so that every new line inserts its totals rows.
    TBillRows (*edited)();
    // What the lines leave per "table.pair" as "quantity/amount", for the factor 1.
    QStringList sums;
};

const TBillRules kNoRules;

const TKindCase &Case(const QString &name)
{
    static const TKindCase cases[] = {
        {"stock-in",
         &InStoreKind,
         &InStoreBill,
         &InStoreRules(),
         &EditedInStoreBill,
         {"clrhj.rk=36/92", "clyhj.rk=36/92", "clrpc.rk=36/92", "clypc.rk=36/92"}},
        {"stock-out",
         &OutStoreKind,
         &OutStoreBill,
         &kNoRules,
         &EditedOutStoreBill,
         {"clrhj.ck=29/110", "clyhj.ck=29/110", "clrpc.ck=29/110", "clypc.ck=29/110"}},
        {"transfer",
         &MoveKind,
         &MoveBill,
         &kNoRules,
         nullptr,
         {"clrhj.yr=6/30", "clrhj.yc=6/30", "clyhj.yr=6/30", "clyhj.yc=6/30", "clrpc.yr=6/30",
          "clrpc.yc=6/30", "clypc.yr=6/30", "clypc.yc=6/30"}},
        {"profit/loss",
         &ProfitLossKind,
         &ProfitLossBill,
         &kNoRules,
         nullptr,
         {"clrhj.sy=2/30", "clrhj.sh=3/45", "clyhj.sy=2/30", "clyhj.sh=3/45", "clrpc.sy=2/30",
          "clrpc.sh=3/45", "clypc.sy=2/30", "clypc.sh=3/45"}},
        {"opening stock",
         &OpeningStockKind,
         &OpeningBill,
         &kNoRules,
         nullptr,
         {"clyhj.qc=8/20", "clypc.qc=8/20", "clrhj.rk=0/0", "clrpc.rk=0/0"}},
        {"stocktaking",
         &StocktakingKind,
         &StocktakingBill,
         &kNoRules,
         nullptr,
         {"clrhj.rk=0/0", "clyhj.rk=0/0"}},
    };
    for (const TKindCase &c : cases)
        if (name == QLatin1String(c.name))
            return c;
    qFatal("no kind case %s", qPrintable(name));
}

QString Sum(const QString &what)
{
    const QString table = what.section(u'.', 0, 0);
    const QString pair = what.section(u'.', 1);
    QSqlQuery q =
        ExecSql(QStringLiteral("SELECT COALESCE(SUM(f_%1sl), 0), COALESCE(SUM(f_%1je), 0) "
                               "FROM %2")
                    .arg(pair, CurTable(table)));
    q.next();
    return QStringLiteral("%1/%2").arg(Text(q.value(0).toDouble()), Text(q.value(1).toDouble()));
}

QStringList Sums(const TKindCase &c, double factor)
{
    QStringList got;
    for (const QString &s : c.sums) {
        const QString what = s.section(u'=', 0, 0);
        QString want = s.section(u'=', 1);
        if (factor != 1) {
            const double q = want.section(u'/', 0, 0).toDouble() * factor;
            const double a = want.section(u'/', 1).toDouble() * factor;
            want = QStringLiteral("%1/%2").arg(Text(q), Text(a));
        }
        got << what + u'=' + (Sum(what) == want ? QStringLiteral("ok") : Sum(what) + u'≠' + want);
    }
    return got;
}

QStringList AllOk(const TKindCase &c)
{
    QStringList ok;
    for (const QString &s : c.sums)
        ok << s.section(u'=', 0, 0) + QStringLiteral("=ok");
    return ok;
}

QString LineNumbers(const TBillKind &kind, const QString &billNo)
{
    return Dump(QStringLiteral("SELECT f_dnxh, f_scbz FROM %1 WHERE f_djh = ? ORDER BY f_scbz, "
                               "f_dnxh")
                    .arg(CurTable(kind.lineTable)),
                {billNo});
}

// A movement of batch P1 of a material in a store room, dated 20030110.
TStockMovement BatchMove(const char *store, const char *material, double qty, const TBatchInfo &info = {})
{
    TStockMovement m;
    m.key = {QStringLiteral("20030110"), QString::fromLatin1(store), QString(), QString::fromLatin1(material),
             QStringLiteral("P1")};
    m.qty = qty;
    m.amount = 2 * qty;
    m.info = info;
    return m;
}

// The batch row of P1: stock-in and stock-out quantities and the batch info.
QString BatchRow(const char *store, const char *material)
{
    return Dump(QStringLiteral("SELECT f_rksl, f_cksl, f_rkrq, f_scrq, f_bzq FROM %1 WHERE f_ckbm = ? AND f_clbm = ? "
                               "AND f_pc = 'P1'")
                    .arg(CurTable("clypc")),
                {QString::fromLatin1(store), QString::fromLatin1(material)});
}

TPayablesMovement Payable(const char *date, const char *supplier, const char *department, double amount)
{
    return {QString::fromLatin1(date), QString::fromLatin1(supplier), QString::fromLatin1(department), amount};
}

const char *const kKindNames[] = {"stock-in", "stock-out", "transfer", "profit/loss", "opening stock", "stocktaking"};

void AddKindCases()
{
    QTest::addColumn<QString>("kind");
    for (const char *k : kKindNames)
        QTest::newRow(k) << QString::fromLatin1(k);
}

} // namespace

class tst_BillSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddMaterials({"001001", "001002", "001003"});
        g_bBatchAccounting = true;
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // An edit that waits for another workstation's locks until the database
    // gives up (the server's lock wait, the file's busy timeout; a deadlock
    // victim is told the same) is rolled back and tells the operator to
    // repeat it.
    void saveEndedForWaitingTellsToRepeat()
    {
        QCOMPARE(SaveInStoreBill(FirstInBill(), false, QString()), -1);
        const QStringList before = Snapshot();
        TInStoreRecords lines = FirstInBill();
        lines.Items(0).Qty = lines.Items(0).StandardQty = 11;
        {
            THeldLines held(QStringLiteral("clrk"), QStringLiteral("00000001"));
            const int step = SaveInStoreBill(lines, true, QStringLiteral("00000001"));
            QCOMPARE(step, kStepDatabaseBusy);
            QCOMPARE(InStoreSaveMessage(step), QStringLiteral("数据库正被其他工作站使用，请稍后重试"));
        }
        QCOMPARE(Snapshot(), before);
        QCOMPARE(SaveInStoreBill(lines, true, QStringLiteral("00000001")), -1);
    }

    // The lines of one totals row go together, in line order (the last
    // line's batch info wins), the rows in the table's key order.
    void postingOrderGroupsRowsInKeyOrder_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("daily") << int(TStockTotals::Daily) << QList<int>{3, 1, 4, 0, 2, 5};
        QTest::newRow("period: the date is no key") << int(TStockTotals::Period) << QList<int>{0, 2, 3, 5, 1, 4};
        QTest::newRow("period batch") << int(TStockTotals::PeriodBatch) << QList<int>{5, 0, 2, 3, 1, 4};
        QTest::newRow("daily batch") << int(TStockTotals::DailyBatch) << QList<int>{3, 1, 4, 5, 0, 2};
    }
    void postingOrderGroupsRowsInKeyOrder()
    {
        QFETCH(int, table);
        QFETCH(QList<int>, order);
        const std::vector<TStockKey> keys{{"20030102", "01", "A", "M1", "P1"}, {"20030101", "01", "A", "M2", ""},
                                          {"20030102", "01", "A", "M1", "P1"}, {"20030101", "01", "A", "M1", "P1"},
                                          {"20030101", "01", "A", "M2", ""},   {"20030102", "01", "A", "M1", "P0"}};
        const std::vector<int> got = PostingOrder(keys, TStockTotals(table));
        QCOMPARE(QList<int>(got.begin(), got.end()), order);
    }

    // A shelf life below 0 is a value like any other: a line carrying one
    // describes its existing batch row as a line with 30 does, and a row no
    // line of the save describes keeps its own, in a single save and in a
    // summing one (a merge), where before rows at -1 or below were taken for
    // "keep" and the rows of every store room set to 0.
    void negativeShelfLifeIsKeptAsAnyOther_data()
    {
        QTest::addColumn<bool>("summing");
        QTest::addColumn<int>("shelfLife");
        QTest::addColumn<bool>("beside");
        for (bool summing : {false, true})
            for (int shelfLife : {30, -9})
                for (bool beside : {false, true})
                    QTest::addRow("%s, shelf life %d%s", summing ? "summing" : "single", shelfLife,
                                  beside ? ", beside rows not described" : "")
                        << summing << shelfLife << beside;
    }
    void negativeShelfLifeIsKeptAsAnyOther()
    {
        QFETCH(bool, summing);
        QFETCH(int, shelfLife);
        QFETCH(bool, beside);
        // Store room 01's row, and two rows of 02.
        const std::vector<TStockMovement> first{BatchMove("01", "001001", 1, {"20030105", "20030101", -5}),
                                                BatchMove("02", "001001", 1, {"20030105", "20030101", 30}),
                                                BatchMove("02", "001002", 1, {"20030105", "", -7})};
        QCOMPARE(RunBillSave([&](TBillSave &save) {
                     save.PostStock(g_sCurPeriod, TStockTotals::PeriodBatch,
                                    {{"rk", TPostingMode::AddWithBatchInfo, 4, &first}});
                 }),
                 -1);
        const std::vector<TStockMovement> described{
            BatchMove("02", "001001", 1, {"20030112", "20030108", shelfLife})};
        const std::vector<TStockMovement> others{BatchMove("02", "001002", 1), BatchMove("02", "001003", 1)};
        QCOMPARE(RunBillSave([&](TBillSave &save) {
                     if (summing)
                         save.SumInstead();
                     std::vector<TStockPass> passes{{"rk", TPostingMode::AddWithBatchInfo, 4, &described}};
                     if (beside)
                         passes.push_back({"ck", TPostingMode::Add, 4, &others});
                     save.PostStock(g_sCurPeriod, TStockTotals::PeriodBatch, passes);
                     save.FlushSums();
                 }),
                 -1);
        QCOMPARE(BatchRow("01", "001001"), QStringLiteral("1|0|20030105|20030101|-5"));
        QCOMPARE(BatchRow("02", "001001"), QStringLiteral("2|0|20030112|20030108|%1").arg(shelfLife));
        QCOMPARE(BatchRow("02", "001002"), beside ? QStringLiteral("1|1|20030105||-7") : QStringLiteral("1|0|20030105||-7"));
        QCOMPARE(BatchRow("02", "001003"), beside ? QStringLiteral("0|1|||0") : QString());
    }

    // A summing save that writes its sums out every few rows posts what one
    // holding them all posts: the net figures of each row, the batch info
    // of the last line describing it (in an earlier spill than the rows
    // without one), the department of the first payables line posting in.
    void spilledSumsPostAsHeldOnes()
    {
        // Rows before: a batch row with its info, payables rows of their own departments.
        const std::vector<TStockMovement> before{BatchMove("01", "001001", 5, {"20030102", "20030101", 10})};
        const std::vector<TPayablesMovement> paidBefore{Payable("20030105", "S1", "D0", 100)};
        QCOMPARE(RunBillSave([&](TBillSave &save) {
                     save.PostStock(g_sCurPeriod, TStockTotals::PeriodBatch,
                                    {{"rk", TPostingMode::AddWithBatchInfo, 4, &before}});
                     for (TPayablesTotals t : {TPayablesTotals::Daily, TPayablesTotals::Period})
                         save.PostPayables(g_sCurPeriod, t, {{TPostingMode::Add, 5, &paidBefore}});
                 }),
                 -1);
        // Batches as a merge posts them: what each takes out and posts in.
        struct TBatch
        {
            std::vector<TStockMovement> out, in, described;
            std::vector<TPayablesMovement> paidOut, paidIn;
        };
        const std::vector<TBatch> batches{
            {{BatchMove("01", "001003", 1)},
             {BatchMove("01", "001002", 2)},
             {BatchMove("01", "001001", 1, {"20030106", "20030104", 30}),
              BatchMove("01", "001002", 1, {"20030106", "", -3})},
             {Payable("20030107", "S5", "D8", 1)},
             {Payable("20030105", "S1", "D1", 10), Payable("20030105", "S2", "D2", 5),
              Payable("20030106", "S1", "D1", 3)}},
            {{BatchMove("01", "001002", 1)},
             {BatchMove("01", "001004", 1)},
             {BatchMove("01", "001001", 2, {"20030108", "20030107", -8})},
             {Payable("20030105", "S1", "D9", 4)},
             {Payable("20030107", "S3", "D3", 7)}},
            {{BatchMove("01", "001001", 1)},
             {BatchMove("01", "001002", 1)},
             {},
             {Payable("20030108", "S4", "D4", 2)},
             {Payable("20030108", "S4", "D5", 6), Payable("20030107", "S5", "D6", 2),
              Payable("20030105", "S1", "D7", 1)}},
        };
        auto merged = [&](size_t held) {
            SetHeldSumRowsForTests(held);
            TTransaction transaction;
            TBillSave save;
            save.SumInstead();
            for (const TBatch &b : batches) {
                for (TStockTotals t : {TStockTotals::Daily, TStockTotals::PeriodBatch})
                    save.PostStock(g_sCurPeriod, t,
                                   {{"ck", TPostingMode::Subtract, 0, &b.out},
                                    {"ck", TPostingMode::Add, 4, &b.in},
                                    {"rk", TPostingMode::AddWithBatchInfo, 4, &b.described}});
                for (TPayablesTotals t : {TPayablesTotals::Daily, TPayablesTotals::Period})
                    save.PostPayables(g_sCurPeriod, t,
                                      {{TPostingMode::Subtract, 0, &b.paidOut}, {TPostingMode::Add, 5, &b.paidIn}});
            }
            save.TakeStockRows(g_sCurPeriod, TStockTotals::PeriodBatch, {BatchMove("01", "001005", 0).key});
            save.FlushSums();
            QStringList rows;
            for (const char *t : {"clrhj", "clypc", "yfrhj", "yfyhj"})
                rows << Dump(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4").arg(CurTable(t)));
            transaction.Rollback();
            SetHeldSumRowsForTests(0);
            return rows;
        };
        const QStringList spilled = merged(2);
        QCOMPARE(spilled, merged(0));
        QCOMPARE(BatchRow("01", "001001"), QStringLiteral("5|0|20030102|20030101|10"));
        // Rolled back; as the spilled merge left them:
        QVERIFY2(spilled.at(1).contains(QStringLiteral("01||001001|P1|0|0|8|16|-1|-2|")) &&
                     spilled.at(1).contains(QStringLiteral("|20030108|20030107|-8")),
                 qPrintable(spilled.at(1)));
        QVERIFY2(spilled.at(2).contains(QStringLiteral("20030105|D0|S1|107|0")), qPrintable(spilled.at(2)));
        QVERIFY2(spilled.at(2).contains(QStringLiteral("20030107|D6|S5|1|0")), qPrintable(spilled.at(2)));
        QVERIFY2(spilled.at(2).contains(QStringLiteral("20030108|D5|S4|4|0")), qPrintable(spilled.at(2)));
    }

    // Another workstation changed one stored column of the bill (or the
    // order of its lines) since this one loaded it: the edit and the
    // deletion from the older copy are refused, nothing changed.
    void changeOfOneColumnRefusesTheOlderCopy_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("quantity of a line priced 0") << "f_sl" << QVariant(11.0);
        QTest::newRow("standard quantity of a line priced 0") << "f_bzsl" << QVariant(11.0);
        QTest::newRow("position") << "f_cwbm" << QVariant("A9");
        QTest::newRow("batch") << "f_pc" << QVariant("P9");
        QTest::newRow("remark") << "f_bz" << QVariant("另一备注");
        QTest::newRow("date") << "f_rkrq" << QVariant("20030116");
        QTest::newRow("line order") << QString() << QVariant();
    }
    void changeOfOneColumnRefusesTheOlderCopy()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        const TBillKind &k = InStoreKind();
        const QString no = QStringLiteral("B0001");
        TBillRows bill = InStoreBill(no, 1);
        bill.front().insert(QStringLiteral("f_dj"), 0.0);
        bill.front().insert(QStringLiteral("f_je"), 0.0);
        QCOMPARE(SaveBill(k, bill, false, QString(), InStoreRules()), -1);
        const TBillRows first = LoadBill(k, g_sCurPeriod, no);
        const TBillRows second = LoadBill(k, g_sCurPeriod, no);
        TBillRows changed = bill;
        if (column.isEmpty())
            std::swap(changed[0], changed[1]);
        else
            changed.front().insert(column, value);
        QCOMPARE(SaveBill(k, changed, true, no, InStoreRules(), nullptr, &first), -1);
        const QStringList kept = Snapshot();
        QCOMPARE(SaveBill(k, bill, true, no, InStoreRules(), nullptr, &second), kStepBillGone);
        QCOMPARE(Snapshot(), kept);
        QVERIFY(!DeleteBill(k, g_sCurPeriod, no, InStoreRules(), &second));
        QCOMPARE(Snapshot(), kept);
    }

    void savePostsEveryPassAndDeleteTakesItBack_data() { AddKindCases(); }
    void savePostsEveryPassAndDeleteTakesItBack()
    {
        QFETCH(QString, kind);
        const TKindCase &c = Case(kind);
        const TBillKind &k = c.kind();
        const TBillRows bill = c.bill(QStringLiteral("B0001"), 1);
        QCOMPARE(SaveBill(k, bill, false, QString(), *c.rules), -1);
        QCOMPARE(Sums(c, 1), AllOk(c));
        // Lines numbered from the kind's first number, and read back as written.
        const int n = static_cast<int>(bill.size());
        QStringList numbers;
        for (int i = 0; i < n; ++i)
            numbers << QStringLiteral("%1|0").arg(k.firstLineNo + i);
        QCOMPARE(LineNumbers(k, "B0001"), numbers.join(u';'));
        const TBillRows loaded = LoadBill(k, g_sCurPeriod, QStringLiteral("B0001"));
        QCOMPARE(int(loaded.size()), n);
        for (const auto &[column, value] : bill.back().asKeyValueRange())
            if (loaded.back().contains(column))
                QCOMPARE(Text(loaded.back().value(column)), Text(value));

        // An edit replaces the live lines and their posting.
        QCOMPARE(SaveBill(k, c.bill(QStringLiteral("B0001"), 0.5), true, "B0001", *c.rules), -1);
        QCOMPARE(Sums(c, 0.5), AllOk(c));
        QCOMPARE(int(LoadBill(k, g_sCurPeriod, QStringLiteral("B0001")).size()), n);

        // The browser's deletion takes the posting back and keeps the lines
        // marked deleted, or removes them.
        QVERIFY(DeleteBill(k, g_sCurPeriod, QStringLiteral("B0001"), *c.rules));
        QCOMPARE(Sums(c, 0), AllOk(c));
        QVERIFY(LoadBill(k, g_sCurPeriod, QStringLiteral("B0001")).empty());
        QCOMPARE(LineNumbers(k, "B0001").count(u'|'), k.keepsDeletedLines ? n : 0);
        const QStringList before = Snapshot();
        QVERIFY(!DeleteBill(k, g_sCurPeriod, QStringLiteral("B0001"), *c.rules));
        QCOMPARE(Snapshot(), before);
    }

    // Two workstations hold one bill as they loaded it. The first one's edit
    // goes through; the second one's, and a deletion from its copy, would undo
    // that change unseen: refused, nothing changed. Taken up again, the bill
    // is the second one's to change and delete.
    void editOrDeletionOfAnOlderCopyIsRefused_data() { AddKindCases(); }
    void editOrDeletionOfAnOlderCopyIsRefused()
    {
        QFETCH(QString, kind);
        const TKindCase &c = Case(kind);
        const TBillKind &k = c.kind();
        const QString no = QStringLiteral("B0001");
        QCOMPARE(SaveBill(k, c.bill(no, 1), false, QString(), *c.rules), -1);
        const TBillRows first = LoadBill(k, g_sCurPeriod, no);
        const TBillRows second = LoadBill(k, g_sCurPeriod, no);
        QCOMPARE(SaveBill(k, c.bill(no, 2), true, no, *c.rules, nullptr, &first), -1);
        const QStringList kept = Snapshot();

        TBillRows priced = c.bill(no, 1);
        for (TBillRow &row : priced)
            row.insert(QStringLiteral("f_dj"), 31.0);
        QCOMPARE(SaveBill(k, priced, true, no, *c.rules, nullptr, &second), kStepBillGone);
        QCOMPARE(Snapshot(), kept);
        QVERIFY(!DeleteBill(k, g_sCurPeriod, no, *c.rules, &second));
        QCOMPARE(Snapshot(), kept);
        QCOMPARE(Sums(c, 2), AllOk(c));

        const TBillRows again = LoadBill(k, g_sCurPeriod, no);
        QCOMPARE(SaveBill(k, priced, true, no, *c.rules, nullptr, &again), -1);
        QCOMPARE(Sums(c, 1), AllOk(c));
        const TBillRows shown = LoadBill(k, g_sCurPeriod, no);
        QVERIFY(DeleteBill(k, g_sCurPeriod, no, *c.rules, &shown));
        QCOMPARE(Sums(c, 0), AllOk(c));
    }

    // A bill dated outside the current period's dates (a bill typed before
    // another workstation carried the period over) is refused, new or
    // edited, with the date and the period named and nothing written; so
    // is one after the end of a period whose end is set. Dated within, the
    // first and the last day of the period included, it saves.
    void lineDatedOutsideThePeriodIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("end"); // of the period; empty: still open
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("refusal"); // empty: saved
        const QString open = QStringLiteral("单据日期2002.12.31不在当前业务期2003年01期（2003.01.01起）内，单据未保存，"
                                            "请把单据日期改为2003.01.01或以后的日期");
        const QString closed = QStringLiteral("单据日期%1不在当前业务期2003年01期（2003.01.01至2003.01.31）内，"
                                              "单据未保存，请把单据日期改在2003.01.01至2003.01.31之间");
        const struct
        {
            const char *name, *date, *end;
            bool edit;
            QString refusal;
        } cases[] = {
            {"day before the start", "20021231", "", false, open},
            {"first day", "20030101", "", false, {}},
            {"first day of a closed period", "20030101", "20030131", true, {}},
            {"day before the start of a closed period", "20021231", "20030131", true, closed.arg("2002.12.31")},
            {"last day of a closed period", "20030131", "20030131", true, {}},
            {"day after a closed period", "20030201", "20030131", true, closed.arg("2003.02.01")},
        };
        for (const char *k : kKindNames)
            for (const auto &c : cases)
                QTest::addRow("%s, %s", k, c.name) << QString::fromLatin1(k) << QString::fromLatin1(c.date)
                                                   << QString::fromLatin1(c.end) << c.edit << c.refusal;
    }
    void lineDatedOutsideThePeriodIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(QString, end);
        QFETCH(bool, edit);
        QFETCH(QString, refusal);
        const TKindCase &c = Case(kind);
        const TBillKind &k = c.kind();
        const QString no = QStringLiteral("B0001");
        auto dated = [&](const QString &day) {
            TBillRows bill = c.bill(no, 1);
            for (TBillRow &row : bill)
                row.insert(k.dateColumn, day);
            return bill;
        };
        if (edit)
            QCOMPARE(SaveBill(k, dated(QStringLiteral("20030105")), false, QString(), *c.rules), -1);
        if (!end.isEmpty())
            ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = ? WHERE f_jzq = ?"), {end, g_sCurPeriod});
        const QStringList before = Snapshot();
        const int saved = SaveBill(k, dated(date), edit, edit ? no : QString(), *c.rules);
        if (refusal.isEmpty()) {
            QCOMPARE(saved, -1);
            QCOMPARE(LoadBill(k, g_sCurPeriod, no).front().value(k.dateColumn).toString(), date);
            return;
        }
        QCOMPARE(saved, kStepDateOutsidePeriod);
        QCOMPARE(k.StepMessage(kStepDateOutsidePeriod), refusal);
        QCOMPARE(Snapshot(), before);
    }

    // A value one character longer than its column holds refuses the save
    // before anything is written, on either database (SQLite would store
    // it), telling the field by its caption and the line; as many
    // characters as the column holds, counted as the databases count them
    // (a character beyond the 16-bit range is one), are saved. A position
    // is held to what every table holding one takes, where the line's own
    // column is wider (the stocktaking sheet's).
    void valueWiderThanItsColumnIsRefused_data() { AddKindCases(); }
    void valueWiderThanItsColumnIsRefused()
    {
        QFETCH(QString, kind);
        const TKindCase &c = Case(kind);
        const TBillKind &k = c.kind();
        const QString column = k.passes.empty() ? QStringLiteral("f_cwbm") : k.passes.front().positionColumn;
        const int width = std::min(PeriodColumnWidth(k.lineTable, column), PositionCodeWidth());
        QVERIFY(width > 0);
        TBillRows bill = c.bill(QStringLiteral("B0001"), 1);
        QString fits;
        for (int i = 0; i < width; ++i)
            fits += QString::fromUcs4(U"\U00020000");
        bill.back().insert(column, fits + u'W');
        const QStringList before = Snapshot();
        const int step = SaveBill(k, bill, false, QString(), *c.rules);
        QCOMPARE(step, kStepValueTooWide);
        QCOMPARE(k.StepMessage(step), QStringLiteral("第%1行的%2长于%3个字符，不能保存")
                                          .arg(bill.size())
                                          .arg(ColumnCaption(column))
                                          .arg(width));
        QCOMPARE(Snapshot(), before);
        QVERIFY(LoadBill(k, g_sCurPeriod, QStringLiteral("B0001")).empty());
        bill.back().insert(column, fits);
        QCOMPARE(SaveBill(k, bill, false, QString(), *c.rules), -1);
        QCOMPARE(LoadBill(k, g_sCurPeriod, QStringLiteral("B0001")).back().value(column).toString(), fits);
    }

    void failedStepRollsEverythingBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("onUpdate");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("in: reversal") << "stock-in"
                                      << "clyhj" << true << 0 << "保存到货物入库表时出错";
        QTest::newRow("in: _clrk") << "stock-in"
                                   << "clrk" << false << 0 << "保存到货物入库表时出错";
        QTest::newRow("in: _clda") << "stock-in"
                                   << "clda" << true << 0 << "保存到货物入库表时出错";
        QTest::newRow("in: _clrhj") << "stock-in"
                                    << "clrhj" << false << 1 << "保存到日合计表时出错";
        QTest::newRow("in: _clyhj") << "stock-in"
                                    << "clyhj" << false << 2 << "保存到月合计库表时出错";
        QTest::newRow("in: _clrpc") << "stock-in"
                                    << "clrpc" << false << 3 << "保存到日批次表时出错";
        QTest::newRow("in: _clypc") << "stock-in"
                                    << "clypc" << false << 4 << "保存到月批次表时出错";
        QTest::newRow("in: _yfrhj") << "stock-in"
                                    << "yfrhj" << false << 5 << "保存到应付日合计表时出错";
        QTest::newRow("in: _yfyhj") << "stock-in"
                                    << "yfyhj" << false << 6 << "保存到应付月合计表出错";
        QTest::newRow("out: reversal") << "stock-out"
                                       << "clrpc" << true << 0 << "保存到货物出库表时出错";
        QTest::newRow("out: _clck") << "stock-out"
                                    << "clck" << false << 0 << "保存到货物出库表时出错";
        QTest::newRow("out: _clrhj") << "stock-out"
                                     << "clrhj" << false << 1 << "保存到日合计表时出错";
        QTest::newRow("out: _clyhj") << "stock-out"
                                     << "clyhj" << false << 2 << "保存到月合计库表时出错";
        QTest::newRow("out: _clrpc") << "stock-out"
                                     << "clrpc" << false << 3 << "保存到日批次表时出错";
        QTest::newRow("out: _clypc") << "stock-out"
                                     << "clypc" << false << 4 << "保存到月批次表时出错";
        QTest::newRow("transfer: _clyk") << "transfer"
                                         << "clyk" << false << 0 << "保存到货物移库表时出错";
        QTest::newRow("transfer: _clypc") << "transfer"
                                          << "clypc" << false << 4 << "保存到月批次表时出错";
        QTest::newRow("profit/loss: _clrpc") << "profit/loss"
                                             << "clrpc" << false << 3 << "保存到日批次表时出错";
        QTest::newRow("opening: _clypc") << "opening stock"
                                         << "clypc" << false << 1 << "数据写库错误";
        QTest::newRow("opening: _clyhj") << "opening stock"
                                         << "clyhj" << false << 2 << "数据写库错误";
        QTest::newRow("stocktaking: _clpd") << "stocktaking"
                                            << "clpd" << false << 0 << StockTotalsStepMessage(0);
    }

    void failedStepRollsEverythingBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, suffix);
        QFETCH(bool, onUpdate);
        QFETCH(int, step);
        QFETCH(QString, message);
        const TKindCase &c = Case(kind);
        const TBillKind &k = c.kind();
        if (kind == "stock-out")
            ReceiveStock();
        QCOMPARE(SaveBill(k, c.bill(QStringLiteral("B0001"), 1), false, QString(), *c.rules), -1);
        const QStringList before = Snapshot();

        // An edit, so that the old bill's reversal and removal must be undone too.
        TBillRows edited = c.edited ? c.edited() : c.bill(QStringLiteral("B0001"), 2);
        if (!c.edited)
            for (TBillRow &row : edited)
                row.insert(QStringLiteral("f_clbm"), QStringLiteral("001003"));
        FailWritesTo(suffix, onUpdate);
        const int result = SaveBill(k, edited, true, "B0001", *c.rules);
        QCOMPARE(result, step);
        QCOMPARE(k.StepMessage(result), message);
        QCOMPARE(Snapshot(), before);

        // Nothing is left pending: the same save goes through once the table accepts it.
        StopFailing(suffix);
        QCOMPARE(SaveBill(k, edited, true, "B0001", *c.rules), -1);
        QVERIFY2(TotalsDifferFromBills().isEmpty(), qPrintable(TotalsDifferFromBills().join('\n')));
    }
};

PELLAM_DB_TEST(tst_BillSave)
#include "tst_BillSave.moc"
