// The conversion of stocktaking differences into automatic profit/loss bills
// and into the opening stock: the lines and postings, the bill numbers, runs
// repeated, prefixes, and failures in the middle.
#include "StockCheckFixture.h"
#include "StocktakingFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "test_paths.h"

#include "cls_InDecreaseEntry.h"
#include "dmd_DataModule.h"
#include "fun_BookStock.h"
#include "fun_Inventory.h"
#include "fun_StockAdjust.h"
#include "fun_StockCheck.h"
#include "fun_Schema.h"
#include "fun_indecrease.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QProcess>
#include <QSqlDriver>
#include <QtTest>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace StockCheckFixture;
using PostingFixture::Dump;

namespace {

// Rows come back joined by semicolons and columns by bars, ordered by bill number, line number and
// deletion flag, so a test can state whole bills as one string. The default filter leaves out
// lines marked deleted, so a test that cares about taken-back lines must pass its own condition.
QString Lines(const QString &where = QStringLiteral("f_scbz = '0'"))
{
    return Dump(QStringLiteral("SELECT f_djh, f_dnxh, f_clbm, f_sylx, f_sl, f_dj, f_je, f_bzsl, "
                               "f_jldw, f_bz, f_scbz FROM %1 WHERE %2 ORDER BY f_djh, f_dnxh, "
                               "f_scbz")
                    .arg(CurTable("clsy"), where));
}

// pair quantity|amount of each of the four totals tables.
QString Pairs(const QString &pair)
{
    // The result is four groups separated by spaces, in the order clrhj, clyhj, clrpc, clypc, and
    // inside a group one quantity|amount per row. A gain of 2 at 5 that reached the four tables
    // once reads "2|10 2|10 2|10 2|10"; a table that was skipped or posted twice shows up by its
    // place.
    QStringList all;
    for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
        all << Dump(QStringLiteral("SELECT f_%1sl, f_%1je FROM %2 ORDER BY f_clbm")
                    .arg(pair, CurTable(t)));
    return all.join(u' ');
}

QString Counter()
{
    // Kind 4 is the counter that init sets. It holds the next number to give, not the last one
    // given: with 00000008 stored, a run that writes one bill uses 00000008 and leaves 00000009.
    QString c;
    ReadBillCounter(4, c);
    return c;
}

QString Totals()
{
    // Takes every column, ordered by the first four, so that two calls can be compared as strings
    // to show that the totals ended up the same.
    QStringList all;
    for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
        all << Dump(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4").arg(CurTable(t)));
    return all.join(u' ');
}

// A manual profit/loss bill of one line.
int SaveManualBill(const QString &billNo, const QString &material, double qty)
{
    // The price is fixed at 1, so the amount equals the quantity. Type code 0 sets the line apart
    // from the automatic ones, which carry 9. The line number is not set and is stored as 0.
    // Callers take a return value of -1 as success.
    TsyStoreRecords lines;
    TsyStoreRecord &r = lines.Add();
    r.BillDate = kDate;
    r.MaterialCode = material;
    r.TypeCode = 0;
    r.BillNo = billNo;
    r.StoreCode = kStore;
    r.Unit = QStringLiteral("个");
    r.StandardQty = qty;
    r.Qty = qty;
    r.UnitPrice = 1;
    r.Amount = qty;
    r.MakerCode = QStringLiteral("000");
    r.DeleteFlag = QStringLiteral("0");
    return SaveInDecreaseBill(lines, false, QString());
}

// Path of the separate program that convertsBesideSavesOnTheCountDate starts several times to act
// as other workstations.
const QString kWorker = QStringLiteral(PELLAM_BINARY_DIR "/tests/documents/posting_worker");

// The store room's live automatic lines, deleted ones too, and its totals rows.
QString StoreRoom(const QString &store)
{
    // The deletion flag is selected and not filtered on, so a line of this store room that a
    // conversion for another one wrongly marked deleted would change the string.
    QStringList all{Dump(QStringLiteral("SELECT f_djh, f_dnxh, f_clbm, f_sl, f_je, f_scbz FROM %1 "
                                        "WHERE f_ckbm = ? ORDER BY 1, 2, 6")
                             .arg(CurTable("clsy")),
                         {store})};
    for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
        all << Dump(QStringLiteral("SELECT * FROM %1 WHERE f_ckbm = ? ORDER BY 1, 2, 3, 4")
                        .arg(CurTable(t)),
                    {store});
    return all.join(u' ');
}

QString Text(const std::map<QString, double> &quantities)
{
    // The map iterates in key order, so equal maps give equal strings. QString::number writes six
    // significant digits, which drops the floating-point noise of summed quantities: 99.99999999
    // and 100 both read as 100.
    QStringList all;
    for (const auto &[material, qty] : quantities)
        all << material + u'=' + QString::number(qty);
    return all.join(u';');
}

// Per material of store room 01: quantity in minus quantity out of the period totals.
QString Balances()
{
    // Each quantity column enters with the sign of its effect on stock: opening stock, receipts
    // and gains (f_sysl) add, issues and losses (f_shsl) subtract. Losses are stored as positive
    // numbers, hence the minus sign.
    std::map<QString, double> balances;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_clbm, SUM(f_qcsl + f_rksl + f_yrsl + f_sysl + "
                                         "f_qtsrsl - f_cksl - f_ycsl - f_shsl - f_qtzcsl) FROM %1 "
                                         "WHERE f_ckbm = '01' GROUP BY f_clbm")
                              .arg(CurTable("clyhj")));
    while (q.next())
        balances[q.value(0).toString()] = q.value(1).toDouble();
    return Text(balances);
}

// The warnings and notices the server sends this connection while it lives
// (a COMMIT or ROLLBACK with no transaction open draws one).
class TServerNotices
{
public:
    // Hooks into libpq beneath Qt, since the notices are wanted as the server sends them. The
    // object hands out the address of its own list, so it has to stay in place while it listens.
    TServerNotices()
    {
        using TSet = Processor (*)(void *, Processor, void *);
        // RTLD_NOLOAD returns a handle only if the library is already in the process, so the
        // function found is the one from the copy the database driver uses. If it is not loaded,
        // m_set stays null and Listening() reports it.
        void *lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        m_set = lib ? reinterpret_cast<TSet>(dlsym(lib, "PQsetNoticeProcessor")) : nullptr;
        // The driver's handle is a QVariant that holds the connection pointer. constData() points
        // at that pointer, so one dereference yields the connection itself.
        m_conn = *static_cast<void *const *>(DM.g_conn.driver()->handle().constData());
        // PQsetNoticeProcessor returns the processor it replaces, which is kept for the destructor
        // to put back.
        if (m_set)
            m_old = m_set(m_conn, &Collect, &m_notices);
    }
    ~TServerNotices()
    {
        // The connection outlives this object. Were the old processor not put back, the next
        // notice would be appended to a list that no longer exists.
        if (m_set)
            m_set(m_conn, m_old, nullptr);
    }
    // A test must check this first: without the hook the list stays empty, and an expectation of
    // no notices would pass without having observed anything.
    bool Listening() const { return m_set != nullptr; }
    QStringList Notices() const { return m_notices; }

private:
    using Processor = void (*)(void *, const char *);
    // Static because libpq takes a plain C function pointer; the list arrives through the untyped
    // argument given at registration. Messages end in a line break, which is trimmed so that they
    // join cleanly.
    static void Collect(void *notices, const char *message)
    {
        static_cast<QStringList *>(notices)->append(QString::fromUtf8(message).trimmed());
    }
    void *m_conn = nullptr;
    Processor (*m_set)(void *, Processor, void *) = nullptr;
    Processor m_old = nullptr;
    QStringList m_notices;
};

// A counted line: position, material, quantity.
struct TCount
{
    // An empty position means a line counted without a position. The same material may occur again
    // at another position.
    QString position, material;
    double qty;
};

// A sheet of lines counted at price 5 in store room 01.
TInventoryRecords Sheet(const QString &number, const std::vector<TCount> &counted)
{
    // The lines carry no line number of their own here, and they share one bill number, date and
    // store room, so they are saved as one sheet.
    TInventoryRecords lines;
    for (const TCount &c : counted) {
        TInventoryRecord &r = lines.Add();
        r.BillNo = number;
        r.BillDate = r.EntryDate = kDate;
        r.StoreCode = kStore;
        r.MakerCode = QStringLiteral("000");
        r.PositionCode = c.position;
        r.MaterialCode = c.material;
        r.BaseUnit = QStringLiteral("个");
        r.UnitChoice = 1;
        r.Qty = c.qty;
        r.UnitPrice = 5;
        // Both values are derived from the quantity, unit choice and price, so they are computed
        // after those fields are set.
        r.ComputeStandardQty();
        r.ComputeAmount();
    }
    return lines;
}

// Stock of 100 at 5 of each material in store room 01, its snapshot on the
// count date, a sheet counting one less, as many, one more in turn (and at
// position A, when given, 1 or 2 more), and the comparison. Returns the
// counted quantity of each material; empty when a step failed.
std::map<QString, double> CountStock(const QStringList &materials, bool atA = false)
{
    // Runs the steps in the order they depend on: post the stock, take the book snapshot, save the
    // sheet, compare. The result is the expected stock after a conversion, which the caller can
    // correct for later movements.
    std::vector<StocktakingFixture::TMove> stock;
    // The stock moves are filled from constData() pointers. Keeping the byte arrays in this vector
    // keeps those pointers valid until Post has run.
    std::vector<QByteArray> names;
    for (const QString &m : materials)
        names.push_back(m.toLatin1());
    for (const QByteArray &m : names)
        stock.push_back({"sy", "20030110", "01", "", m.constData(), "", 100, 500});
    StocktakingFixture::Post(stock);
    std::map<QString, double> counted;
    std::vector<TCount> lines;
    for (int i = 0; i < materials.size(); ++i) {
        // The remainder of i by 3 gives 99, 100, 101 and then starts again, so every third
        // material matches its book and yields no difference. At position A the count is 1 or 2
        // against no book at all, so each of those lines is a gain.
        lines.push_back({QString(), materials[i], 100.0 + i % 3 - 1});
        if (atA)
            lines.push_back({QStringLiteral("A"), materials[i], 1.0 + i % 2});
    }
    // Adds up the positions of a material. With atA, six materials give 100, 102, 102, 101, 101
    // and 103.
    for (const TCount &c : lines)
        counted[c.material] += c.qty;
    // The conditions are evaluated left to right and stop at the first failure, so the comparison
    // runs only once both the snapshot and the sheet exist. An empty map is the failure signal,
    // which callers catch by checking the size.
    if (ExtractBookStock(g_sCurPeriod, kDate, kStore, QString()) != TBookStockResult::Done ||
        SaveInventory(Sheet("P1", lines), false, QString()) != TInventorySave::Saved ||
        BuildStocktakingDifferences(kDate, kStore, QString()).status != TStockCheckResult::Done)
        counted.clear();
    return counted;
}

// Per material of store room 01: the quantity the live stock-in and
// stock-out lines move.
std::map<QString, double> Moved()
{
    // Receipts count with +1 and issues with -1 into the same entry, which starts at 0 on first
    // use. A material with no live line in either table is absent from the map and not listed as
    // 0.
    std::map<QString, double> moved;
    for (const auto &[table, sign] : {std::pair{"clrk", 1}, std::pair{"clck", -1}}) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_clbm, SUM(f_bzsl) FROM %1 WHERE f_ckbm = "
                                             "'01' AND f_scbz = '0' GROUP BY f_clbm")
                                  .arg(CurTable(QLatin1String(table))));
        while (q.next())
            moved[q.value(0).toString()] += sign * q.value(1).toDouble();
    }
    return moved;
}

} // namespace

// Qt Test calls init before each test function and before each data row, so every case starts from
// a new database with the counter at 00000008. That is why the expected bill numbers can be
// written out as fixed strings.
class tst_StockAdjust : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        Open(60);
        // The first automatic bill of every test gets this number unless a manual bill already
        // holds it.
        WriteBillCounter(4, QStringLiteral("00000008"));
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void gainAndLossBecomeOneLineEach_data()
    {
        // The expected line keeps the sign while the totals do not: a count of 7 against a book of
        // 10 gives -3 and -15 on the bill line, but 3|15 in the loss columns and 0|0 in the gain
        // columns.
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("countedAmount");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("gains");
        QTest::addColumn<QString>("losses");
        QTest::newRow("gain") << 12.0 << 60.0
                              << "00000008|1|M001|9|2|5|10|2|个|由盘点损溢表转|0"
                              << "2|10 2|10 2|10 2|10" << "0|0 0|0 0|0 0|0";
        QTest::newRow("loss") << 7.0 << 35.0 << "00000008|1|M001|9|-3|5|-15|-3|个|由盘点损溢表转|0"
                              << "0|0 0|0 0|0 0|0" << "3|15 3|15 3|15 3|15";
    }
    void gainAndLossBecomeOneLineEach()
    {
        QFETCH(double, counted);
        QFETCH(double, countedAmount);
        // Book 10 for 50 against the counted values, with no position and batch B1. The batch must
        // reach clypc, which is checked further down.
        AddDifference("M001", 10, 50, counted, countedAmount, QString(), "B1");
        // Equal quantities with other amounts: no line.
        AddDifference("M002", 10, 50, 10.000000001, 70);
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(20, kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QCOMPARE(r.lines, 1);
        QTEST(Lines(), "line");
        QTEST(Pairs("sy"), "gains");
        QTEST(Pairs("sh"), "losses");
        QCOMPARE(Dump(QStringLiteral("SELECT f_pc FROM %1").arg(CurTable("clypc"))), "B1");
        // M002 is marked converted (f_jzbz 1) although it produced no line. The 0 in f_jzfa stands
        // for conversion into bills; the opening stock conversion leaves 1 there.
        QCOMPARE(Dump(QStringLiteral("SELECT f_jzbz, f_jzfa FROM %1").arg(CurTable("pdsy"))),
                 "1|0;1|0");
        QCOMPARE(Counter(), "00000009");
        // A second click finds nothing and changes nothing.
        const QStringList before = Everything();
        // Both rows are marked by now, so there is nothing to convert. The run must return before
        // it takes back the earlier lines, or the second click would undo the first.
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                 TStockAdjustResult::NoRows);
        QCOMPARE(Everything(), before);
        QCOMPARE(Counter(), "00000009");
    }

    // The book of M001 as a fresh snapshot reads it after the conversion:
    // the count, also where the book held more decimals than it shows, and
    // untouched where the two differ by the noise of the book's sums only.
    void conversionLeavesTheCountInTheBook_data()
    {
        // Every case runs through both conversions, since each has to bring the book to the count
        // by its own route: a bill line or a change of the opening stock.
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("moves"); // quantity/amount ...
        QTest::addColumn<double>("counted"); // at 5, no sheet line for 0
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("book");
        for (const bool opening : {false, true}) {
            const char *method = opening ? "opening: " : "profit/loss: ";
            // Starts a row, fills the first column and returns the row, so that the calls below
            // stream only the remaining four columns. The method prefix keeps row names distinct
            // between the two passes.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(method + QString::fromLatin1(name)))
                       << opening;
            };
            row("all taken out") << "1.002/5.01" << 0.0 << 1 << "0|0";
            // A book of 0.002 disappears when shown with two decimals, yet it must still become a
            // line, or the remainder would stay in stock for good.
            row("less than shown") << "0.002/0.0149" << 0.0 << 1 << "0|0";
            row("gain") << "1.002/5.01" << 2.0 << 1 << "2|10";
            // 0.1 + 0.2 is not exactly 0.3 in binary floating point. A comparison without
            // tolerance would write a line for that tiny remainder; here zero lines are expected
            // and the book stays at 0.3|1.5.
            row("noise") << "0.1/0.5 0.2/1" << 0.3 << 0 << "0.3|1.5";
        }
    }
    void conversionLeavesTheCountInTheBook()
    {
        QFETCH(bool, opening);
        QFETCH(QString, moves);
        QFETCH(double, counted);
        std::vector<StocktakingFixture::TMove> book;
        // Moves are separated by spaces and each is quantity/amount: "0.1/0.5 0.2/1" posts 0.1 for
        // 0.5 and 0.2 for 1.
        for (const QString &move : moves.split(u' ')) {
            const QStringList v = move.split(u'/');
            book.push_back({"sy", "20030110", "01", "", "M001", "", v[0].toDouble(),
                            v[1].toDouble()});
        }
        StocktakingFixture::Post(book);
        // A count of zero is expressed by leaving the material off the sheet, so these cases also
        // cover stock in the book that nobody counted.
        if (counted != 0)
            AddSheetLine("P1", 1, "M001", counted, 5);
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kDate, kStore, QString()),
                 TBookStockResult::Done);
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        const TStockAdjustResult r =
            opening ? ConvertDifferencesToOpeningStock(kDate, kStore, QString())
                    : ConvertDifferencesToProfitLoss(20, kDate, kStore, QString());
        // Done is expected in the noise case too. A run that finds differences but needs no line
        // is not the same as NoRows.
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QTEST(int(r.lines), "lines");
        // The snapshot taken before the comparison still shows the old book, so it is taken again
        // to bring the converted totals into pdxz.
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kDate, kStore, QString()),
                 TBookStockResult::Done);
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_zmsl, f_zmje FROM %1 WHERE f_clbm = 'M001'")
                                  .arg(CurTable("pdxz")));
        QVERIFY(q.next());
        // To nine places: far past any shown decimals, short of the sums' noise.
        auto text = [](double v) { return QString::number(std::round(v * 1e9) / 1e9 + 0.0); };
        // The 0.0 added in the helper turns a rounded -0.0 into plain 0. Otherwise it would print
        // as "-0" and miss the expected "0|0".
        QTEST(text(q.value(0).toDouble()) + u'|' + text(q.value(1).toDouble()), "book");
    }

    void splitsIntoBillsOfNLines_data()
    {
        // 45 lines at 20 per bill give 20, 20 and 5. At 45 per bill the count divides evenly, and
        // no empty second bill may follow.
        QTest::addColumn<int>("perBill");
        QTest::addColumn<QString>("bills");
        QTest::newRow("20") << 20 << "00000008|20;00000009|20;00000010|5";
        QTest::newRow("45") << 45 << "00000008|45";
    }
    void splitsIntoBillsOfNLines()
    {
        QFETCH(int, perBill);
        QFETCH(QString, bills);
        for (const QString &m : Materials(45))
            AddDifference(m, 10, 50, 11, 55);
        QList<qint64> done;
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(
            perBill, kDate, kStore, QString(), [&](qint64 d, qint64 t) {
                // QCOMPARE returns from the lambda only. A wrong total marks the test as failed,
                // but the conversion itself runs on.
                QCOMPARE(t, 45);
                done << d;
            });
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QTEST(Dump(QStringLiteral("SELECT f_djh, COUNT(*) FROM %1 GROUP BY f_djh ORDER BY f_djh")
                       .arg(CurTable("clsy"))),
              "bills");
        // Each bill numbered from line 1.
        QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT MIN(f_dnxh) FROM %1 GROUP BY f_djh")
                          .arg(CurTable("clsy"))),
                 "1");
        // The counter must end one past the last bill written, however many bills the run needed.
        QCOMPARE(Counter(), IncBillNo(r.lastBillNo));
        QCOMPARE(done.last(), 45);
        // Progress may repeat a value but must not fall, and it must finish at the total, or a
        // progress display would run backwards or stop short.
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void runTwiceEqualsOnceAndSparesManualBills()
    {
        // The number the counter would give belongs to a manual bill.
        QCOMPARE(SaveManualBill("00000008", "M050", 4), -1);
        for (const QString &m : Materials(3)) {
            // The line number is the last digit of the material code, which is unique for the
            // three materials used here but would repeat beyond nine.
            AddSheetLine("P1", m.right(1).toInt(), m, 12, 5);
            AddBook(m, 10, 5);
        }
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        QCOMPARE(ConvertDifferencesToProfitLoss(2, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        const QString once = Totals();
        // 00000008 is taken by the manual bill, so the three lines at two per bill go to 00000009
        // and 00000010.
        QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT f_djh FROM %1 WHERE f_sylx = 9 ORDER BY 1")
                          .arg(CurTable("clsy"))),
                 "00000009;00000010");
        // Comparing again replaces the marked differences by unmarked ones. Without this step the
        // second conversion would have nothing to convert.
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        QCOMPARE(ConvertDifferencesToProfitLoss(2, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        // The second run takes its earlier postings back before it posts again, so the totals stay
        // at one conversion's worth and do not double.
        QCOMPARE(Totals(), once);
        QCOMPARE(Lines("f_sylx = 0"), "00000008|0|M050|0|4|1|4|4|个||0");
        // Lines taken back are kept with deletion flag 1 under their old numbers, and the new
        // lines get fresh numbers: 2 and 1 deleted, then 2 and 1 live.
        QCOMPARE(Dump(QStringLiteral("SELECT f_djh, f_scbz, COUNT(*) FROM %1 WHERE f_sylx = 9 "
                                     "GROUP BY f_djh, f_scbz ORDER BY 1, 2")
                          .arg(CurTable("clsy"))),
                 "00000009|1|2;00000010|1|1;00000011|0|2;00000012|0|1");
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void prefixTakesBackOnlyItsMaterials()
    {
        AddDifference("M001", 10, 50, 12, 60);
        AddDifference("M002", 10, 50, 7, 35);
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        // Makes M001 unconverted again with a new count of 13 for 65, while M002 stays marked. The
        // next run then has exactly one row to convert.
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 0, f_spsl = 13, f_spje = 65 WHERE "
                               "f_clbm = 'M001'")
                    .arg(CurTable("pdsy")));
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QStringLiteral("M001")).status,
                 TStockAdjustResult::Done);
        // M002 keeps its line, under its bill's number.
        QCOMPARE(Lines(), "00000008|2|M002|9|-3|5|-15|-3|个|由盘点损溢表转|0;"
                          "00000009|1|M001|9|3|5|15|3|个|由盘点损溢表转|0");
        // The gain is 3|15, not 5|25: the earlier 2|10 of M001 was taken out before the new line
        // was posted. The loss of M002 is untouched.
        QCOMPARE(Pairs("sy"), "3|15;0|0 3|15;0|0 3|15;0|0 3|15;0|0");
        QCOMPARE(Pairs("sh"), "0|0;3|15 0|0;3|15 0|0;3|15 0|0;3|15");
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void failureInTheMiddleChangesNothing()
    {
        for (const QString &m : Materials(45))
            AddDifference(m, 10, 50, 11, 55);
        QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        // The differences now call for losses where gains were posted, so the second run has both
        // old lines to take back and new ones to write.
        ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 0, f_spsl = 9, f_spje = 45")
                    .arg(CurTable("pdsy")));
        // M030 lies in the middle of 45 materials, so the insert is refused with work of the same
        // run already done. All of it has to be rolled back, the bill counter included.
        FailOnMaterial("clsy", "INSERT", "M030");
        const QStringList before = Everything();
        const QString counter = Counter();
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(20, kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Failed);
        QVERIFY(r.error.contains("refused"));
        QCOMPARE(Everything(), before);
        QCOMPARE(Counter(), counter);
        StopFailing("clsy");

        // The opening stock conversion writes no bill lines, so its failure is provoked where it
        // marks the difference as converted.
        FailOnMaterial("pdsy", "UPDATE", "M030");
        QCOMPARE(ConvertDifferencesToOpeningStock(kDate, kStore, QString()).status,
                 TStockAdjustResult::Failed);
        QCOMPARE(Everything(), before);
        StopFailing("pdsy");
    }

    // Differences of a count date before the current period's start (the
    // period carried over since they were found) are converted neither way:
    // refused by their date, nothing written.
    void differencesDatedOutsideThePeriodAreRefused()
    {
        AddDifference("M001", 10, 50, 12, 60);
        // Moves the period's start to the day after the count date, which leaves the stored
        // differences one day outside it.
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = ? WHERE f_jzq = ?"),
                {QDate::fromString(kDate, QStringLiteral("yyyyMMdd")).addDays(1).toString(QStringLiteral("yyyyMMdd")),
                 g_sCurPeriod});
        const QStringList before = Everything();
        // The braced list is built in full before the loop body runs, so both conversions have
        // been tried by the time the first status is checked.
        for (const TStockAdjustResult &r : {ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()),
                                            ConvertDifferencesToOpeningStock(kDate, kStore, QString())}) {
            QCOMPARE(r.status, TStockAdjustResult::Failed);
            QVERIFY2(r.error.contains(QStringLiteral("不在当前业务期")), qPrintable(r.error));
        }
        QCOMPARE(Everything(), before);
    }

    void openingStockTakesTheDifferences()
    {
        AddDifference("M001", 10, 50, 12, 60, QStringLiteral("A01"), "B1");
        AddDifference("M002", 10, 50, 7, 35);
        AddDifference("M003", 10, 50, 10, 70);
        const TStockAdjustResult r = ConvertDifferencesToOpeningStock(kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Done);
        // M003 has equal quantities and differs only in amount (50 against 70), so it does not
        // count as a line.
        QCOMPARE(r.lines, 2);
        // Opening stock takes the signed difference: the shortage of M002 becomes -3|-15 in f_qcsl
        // and f_qcje. The gain column f_sysl stays 0, or the difference would enter the stock
        // twice.
        QCOMPARE(Dump(QStringLiteral("SELECT f_cwbm, f_clbm, f_qcsl, f_qcje, f_sysl FROM %1 "
                                     "ORDER BY f_clbm")
                          .arg(CurTable("clyhj"))),
                 "A01|M001|2|10|0;|M002|-3|-15|0");
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_pc, f_qcsl, f_qcje FROM %1 ORDER BY f_clbm")
                          .arg(CurTable("clypc"))),
                 "M001|B1|2|10;M002||-3|-15");
        // Opening stock belongs to the period and not to a day, so the daily totals get no row,
        // and no bill line is written either.
        QCOMPARE(Dump(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable("clrhj"))), "0");
        QCOMPARE(Lines(), QString());
        // f_jzfa 1 records that the difference went into the opening stock. M003 was not converted
        // and keeps 0|0, unlike an equal-quantity row in the profit/loss conversion, which is
        // marked.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_jzbz, f_jzfa FROM %1 ORDER BY f_clbm")
                          .arg(CurTable("pdsy"))),
                 "M001|1|1;M002|1|1;M003|0|0");
        // Not repeated silently: the comparison refuses the date.
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::AlreadyOpening);
    }

    // A stored difference whose position is longer than the bill lines and
    // totals hold (left by a sheet saved before sheets were held to it) is
    // refused by its material and position, written nowhere and left
    // unconverted; the same date's other differences are converted.
    void unstorableDifferenceIsRefusedByName_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("profit/loss") << false;
        QTest::newRow("opening stock") << true;
    }
    void unstorableDifferenceIsRefusedByName()
    {
        QFETCH(bool, opening);
        // One character more than the column holds, taken from PositionCodeWidth() so that the
        // test follows the width if it changes.
        const QString wide(PositionCodeWidth() + 1, u'W');
        AddDifference("M001", 10, 50, 12, 60, wide);
        AddDifference("M002", 10, 50, 7, 35);
        const TStockAdjustResult r = opening
                                         ? ConvertDifferencesToOpeningStock(kDate, kStore, QString())
                                         : ConvertDifferencesToProfitLoss(20, kDate, kStore, QString());
        // A refused row does not make the run fail: the status stays Done, lines counts just M002,
        // and the refusal is reported separately in r.refused.
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QCOMPARE(r.lines, 1);
        const QString refusal = QStringLiteral("货物M001在仓位%1的盘点差异不能转换：仓位编码长于%2个字符")
                                    .arg(wide)
                                    .arg(PositionCodeWidth());
        QCOMPARE(r.refused, QStringList{refusal});
        QVERIFY2(StockAdjustDoneMessage(r).startsWith(QStringLiteral("盘点调整完毕\n")) &&
                     StockAdjustDoneMessage(r).endsWith(u'\n' + refusal),
                 qPrintable(StockAdjustDoneMessage(r)));
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_jzbz, f_jzfa FROM %1 ORDER BY f_clbm")
                          .arg(CurTable("pdsy"))),
                 opening ? "M001|0|0;M002|1|1" : "M001|0|0;M002|1|0");
        QCOMPARE(Lines(), opening ? QString() : "00000008|1|M002|9|-3|5|-15|-3|个|由盘点损溢表转|0");
        // The third letter tells the tables apart: clrhj and clrpc are the daily ones, which an
        // opening stock conversion leaves empty. M001 may appear in none of the four.
        for (const char *t : {"clrhj", "clyhj", "clrpc", "clypc"})
            QCOMPARE(Dump(QStringLiteral("SELECT DISTINCT f_clbm FROM %1").arg(CurTable(t))),
                     opening && (t[2] == 'r') ? QString() : QStringLiteral("M002"));
    }

    // Converting one store room takes back its own earlier automatic lines
    // only: those of another store room on the same date stay, and so do
    // its totals.
    void takesBackOnlyItsOwnStoreRoom()
    {
        // One line per bill in store room 02 gives two bills, so there are several lines on the
        // same date that a take-back without a store room condition would hit.
        AddDifference("M001", 10, 50, 12, 60, QString(), QString(), QStringLiteral("02"));
        AddDifference("M002", 10, 50, 7, 35, QString(), QString(), QStringLiteral("02"));
        QCOMPARE(ConvertDifferencesToProfitLoss(1, kDate, QStringLiteral("02"), QString()).status,
                 TStockAdjustResult::Done);
        const QString other = StoreRoom(QStringLiteral("02"));
        AddDifference("M001", 10, 50, 11, 55);
        for (int run = 0; run < 2; ++run) {
            // The first pass finds its row unmarked anyway. The second needs the reset, or it
            // would end with NoRows and take nothing back.
            ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 0 WHERE f_ckbm = ?").arg(CurTable("pdsy")),
                    {kStore});
            QCOMPARE(ConvertDifferencesToProfitLoss(20, kDate, kStore, QString()).status,
                     TStockAdjustResult::Done);
        }
        QCOMPARE(StoreRoom(QStringLiteral("02")), other);
        // Ordered by bill number, the line of the first run comes first with flag 1, followed by
        // the live line of the second.
        QCOMPARE(Dump(QStringLiteral("SELECT f_clbm, f_sl, f_scbz FROM %1 WHERE f_ckbm = ? "
                                     "ORDER BY f_djh")
                          .arg(CurTable("clsy")),
                      {kStore}),
                 "M001|1|1;M001|1|0");
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    // The profit/loss entry numbers from the counter the conversion leaves:
    // "新单" proposes the number after the automatic bills, and past a number
    // another workstation has saved since.
    void entryProposesAFreeNumberAfterAConversion()
    {
        AddDifference("M001", 10, 50, 12, 60);
        AddDifference("M002", 10, 50, 7, 35);
        const TStockAdjustResult r = ConvertDifferencesToProfitLoss(1, kDate, kStore, QString());
        QCOMPARE(r.status, TStockAdjustResult::Done);
        QCOMPARE(r.firstBillNo + u'-' + r.lastBillNo, "00000008-00000009");
        QCOMPARE(Counter(), "00000010");
        // The proposals are stored in variables and compared after the edition is restored,
        // because a failing QCOMPARE leaves the function at once and would carry the changed
        // global into later tests.
        const int edition = g_iEdition;
        g_iEdition = 1;
        TInDecreaseEntry entry;
        entry.NewBill();
        const QString proposed = entry.BillNo();
        const QString initial = entry.ProposeBillNo();
        // Saved past the entry, as another workstation would do it. The entry's next proposal must
        // notice that 00000010 is now taken and move on to 00000011.
        QCOMPARE(SaveManualBill("00000010", "M003", 1), -1);
        entry.NewBill();
        const QString afterOther = entry.BillNo();
        g_iEdition = edition;
        QCOMPARE(proposed, "00000010");
        QCOMPARE(initial, "00000010");
        QCOMPARE(afterOther, "00000011");
    }

    // The stocktaking steps on the server, each in its one transaction: no
    // COMMIT or ROLLBACK goes to the server outside one.
    void stepsSendNoCommitOrRollbackOutsideTheirTransaction()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the server's notices");
        // Must exist before the first step, since notices sent earlier are not collected.
        TServerNotices notices;
        QVERIFY(notices.Listening());
        QCOMPARE(int(CountStock(Materials(6)).size()), 6);
        QCOMPARE(ConvertDifferencesToProfitLoss(2, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        // A second sheet for the same date changes the count, so that the following comparison and
        // conversion also go through the take-back of earlier bills.
        QCOMPARE(SaveInventory(Sheet("P2", {{QString(), "M001", 3}}), false, QString()),
                 TInventorySave::Saved);
        QCOMPARE(BuildStocktakingDifferences(kDate, kStore, QString()).status,
                 TStockCheckResult::Done);
        QCOMPARE(ConvertDifferencesToProfitLoss(2, kDate, kStore, QString()).status,
                 TStockAdjustResult::Done);
        // Comparing with an empty string rather than checking for emptiness prints the collected
        // notices when the test fails.
        QCOMPARE(notices.Notices().join(u'\n'), QString());
    }

    // Stock-ins and stock-outs on the count date, at two positions, saved by
    // other workstations while the conversion of one line per bill runs
    // again and again, each round on the other half of the materials, so
    // that it takes back lines of materials it does not convert: no
    // deadlock, no save retried or refused, and the stock after is the count
    // of the half converted last, the book of the other, plus what the saved
    // bills moved.
    void convertsBesideSavesOnTheCountDate()
    {
        if (DM.Kind() != TDM::kServer)
            QSKIP("the database file lets one writer in at a time");
        constexpr int kWorkers = 4, kBills = 30;
        const QStringList materials{"M1", "M2", "M3", "M4", "M5", "M6"};
        PostingFixture::AddMaterials(materials);
        // Counting at position A as well makes each half of the materials yield five differences,
        // and it gives the conversion rows at both positions.
        std::map<QString, double> expected = CountStock(materials, true);
        QCOMPARE(int(expected.size()), 6);

        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 1; w <= kWorkers; ++w) {
            auto &p = workers.emplace_back(std::make_unique<QProcess>());
            // Errors of the workers go straight to the test's own output, while their standard
            // output is kept for evaluation at the end.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(kWorker, {TestDatabase::KindName(), DM.g_conn.databaseName(),
                               QString::number(w), QString::number(kBills),
                               QStringLiteral("period:20030115-20030115")});
            // Waits for each worker's first output, so the conversions do not start before all the
            // workers are up.
            QVERIFY(p->waitForReadyRead(60000));
        }
        auto running = [&] {
            return std::any_of(workers.begin(), workers.end(), [](const auto &p) {
                return p->state() != QProcess::NotRunning;
            });
        };
        const QStringList halves[2] = {materials.mid(0, 3), materials.mid(3)};
        int runs = 0;
        // At least two runs, so that each half is converted once even if the workers finish early.
        // The limit of 200 keeps the loop from going on without end if a worker hangs.
        while (runs < 2 || (running() && runs < 200)) {
            const QStringList &half = halves[runs % 2];
            // Marks one half as open and the other as already converted. The run takes back the
            // automatic lines of the store room and date but writes new ones for the open half
            // alone.
            ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = CASE WHEN f_clbm IN (?, ?, ?) THEN 0 "
                                   "ELSE 1 END")
                        .arg(CurTable("pdsy")),
                    {half[0], half[1], half[2]});
            const TStockAdjustResult r = ConvertDifferencesToProfitLoss(1, kDate, kStore, QString());
            QVERIFY2(r.status == TStockAdjustResult::Done, qPrintable(r.error));
            ++runs;
        }
        // After the loop runs is one past the last run, so this index picks the half that was not
        // converted last. After two runs that is halves[0], whose stock is back at its book of
        // 100.
        for (const QString &material : halves[runs % 2])
            expected[material] = 100; // taken back last, not converted again
        QStringList unexpected;
        for (auto &p : workers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            // A worker reports a refused save on a line of its own and ends with "done" and a
            // number, which must be 0. Any other such line is collected, so the failure message
            // shows them together.
            for (const QString &line : QString::fromLatin1(p->readAll()).split(u'\n'))
                if (line.startsWith(u"refused ") || (line.startsWith(u"done ") && line != u"done 0"))
                    unexpected << line;
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u',')));
        // Read once the workers have ended, so their saved bills are complete. The differences are
        // fixed amounts, so these movements simply add to the expected stock, whenever they were
        // saved.
        for (const auto &[material, qty] : Moved())
            expected[material] += qty;
        // Each half gives five: two of its three materials differ without a position (one short,
        // one over), and all three are gains at position A. More than 5 would mean that an earlier
        // run's lines were not taken back.
        QCOMPARE(Balances(), Text(expected));
        // One live automatic line per difference of the half converted last.
        QCOMPARE(Dump(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_sylx = 9 AND f_scbz = '0'")
                          .arg(CurTable("clsy"))),
                 "5");
        QVERIFY(PostingFixture::TotalsDifferFromBills().isEmpty());
    }

    void rowsPerBillMustBeAWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An empty message means the text is accepted. Surrounding spaces are allowed, while zero,
        // negative numbers, fractions and trailing letters share one message, and empty input has
        // its own.
        QTest::newRow("20") << " 20 " << "";
        QTest::newRow("empty") << "" << "请输入单据行数";
        QTest::newRow("zero") << "0" << "请在单据行数项输入整数";
        QTest::newRow("negative") << "-3" << "请在单据行数项输入整数";
        QTest::newRow("fraction") << "2.5" << "请在单据行数项输入整数";
        QTest::newRow("letters") << "2a" << "请在单据行数项输入整数";
    }
    void rowsPerBillMustBeAWholeNumber()
    {
        QFETCH(QString, text);
        int n = 0;
        QTEST(CheckRowsPerBill(text, &n), "message");
        // The number is checked for the accepted text only; for refused input the test makes no
        // demand on n.
        if (text.trimmed() == "20")
            QCOMPARE(n, 20);
    }
};

// The test class is declared in a source file and not in a header, so its moc output has to be
// included here, after the class, for the slots to be known to Qt.
PELLAM_DB_TEST(tst_StockAdjust)
#include "tst_StockAdjust.moc"
