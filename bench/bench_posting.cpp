// Posting speed: saves stock-in and stock-out bills of ten lines each, every
// bill in its own durable transaction, over 5,000 materials, and compares the
// rate with the bare statements a save has to issue (prepared once for the
// whole run, bound and executed with nothing around them).
//
//   bench_posting [bills [folder]]   (10,000 of each kind; a temporary folder)
//
// Runs on a SQLite file in the folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server. A durable commit
// waits for the disk, so the rate of empty commits is measured first: no
// posting can beat it.
#include "BenchCommon.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

// Prepare inserts the codes 000000 to 004999 and MakeBills draws from the same range, so a
// generated line always names a material that exists.
constexpr int kMaterials = 5000;
constexpr int kLines = 10;

// Pads to six digits, so 42 becomes 000042. Prepare and MakeBills both take their codes from here;
// a second way of formatting them would give lines that match no material row.
QString MaterialCode(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Built once in main and then passed by const reference, so the saves and the bare statements post
// exactly the same rows on each kind of database.
struct TBills
{
    std::vector<TInStoreRecords> in;
    std::vector<ToutStoreRecords> out;
};

TBills MakeBills(int count)
{
    // The fixed seed makes the bills the same for the same count, which keeps runs comparable. The
    // values depend on the order of the draws: one more bounded() call changes what comes after
    // it.
    QRandomGenerator rnd(20030101);
    TBills b;
    // The count is converted to an unsigned size here, so it must not be negative.
    b.in.reserve(count);
    b.out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // bounded(28) gives 0 to 27, so the days run from 01 to 28; a draw of 6 gives 20030107.
        // Date and store are drawn once per round and shared by the stock-in and the stock-out
        // bill of that round.
        const QString date =
            QStringLiteral("200301%1").arg(rnd.bounded(28) + 1, 2, 10, QLatin1Char('0'));
        const QString store = QStringLiteral("0%1").arg(rnd.bounded(5) + 1);
        TInStoreRecords &in = b.in.emplace_back();
        for (int l = 0; l < kLines; ++l) {
            TInStoreRecord &r = in.Add();
            // Round 12 gives R00000012 here and C00000012 for the stock-out bill, so a number is
            // unique within its kind.
            r.BillNo = QStringLiteral("R%1").arg(i, 8, 10, QLatin1Char('0'));
            r.BillDate = date;
            r.StoreCode = store;
            r.DepartmentCode = QStringLiteral("D%1").arg(rnd.bounded(10));
            r.SupplierCode = QStringLiteral("G%1").arg(rnd.bounded(50));
            r.MaterialCode = MaterialCode(rnd.bounded(kMaterials));
            // About half of the lines get a null position, not an empty one. The bare statements
            // have to turn that null into empty text before binding it.
            r.PositionCode = rnd.bounded(2) ? QStringLiteral("A1") : QString();
            r.BatchNo = QStringLiteral("P%1").arg(rnd.bounded(3));
            r.Unit = QStringLiteral("个");
            r.Qty = rnd.bounded(20) + 1;
            // Both quantities are equal, so the bills involve no unit conversion. A quantity of 20
            // at 2.5 gives an amount of 50.
            r.StandardQty = r.Qty;
            r.UnitPrice = 2.5;
            r.Amount = r.Qty * r.UnitPrice;
            r.TaxRate = 17;
            r.StandardUnitPrice = r.UnitPrice;
            r.ProductionDate = QStringLiteral("20021201");
            r.ShelfLife = 365;
            r.MakerCode = QStringLiteral("000");
        }
        // A stock-in bill has one supplier and department.
        for (int l = 1; l < kLines; ++l) {
            in.Items(l).SupplierCode = in.Items(0).SupplierCode;
            in.Items(l).DepartmentCode = in.Items(0).DepartmentCode;
        }
        ToutStoreRecords &out = b.out.emplace_back();
        for (int l = 0; l < kLines; ++l) {
            ToutStoreRecord &r = out.Add();
            r.BillNo = QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0'));
            r.BillDate = date;
            r.StoreCode = store;
            r.DepartmentCode = QStringLiteral("D1");
            // Drawn independently of the stock-in lines, so a bill can issue a material, position
            // and batch that were never received. Prepare permits negative stock for that reason.
            r.MaterialCode = MaterialCode(rnd.bounded(kMaterials));
            r.PositionCode = rnd.bounded(2) ? QStringLiteral("A1") : QString();
            r.BatchNo = QStringLiteral("P%1").arg(rnd.bounded(3));
            r.Unit = QStringLiteral("个");
            r.Qty = rnd.bounded(5) + 1;
            r.StandardQty = r.Qty;
            r.UnitPrice = 2.5;
            r.Amount = r.Qty * r.UnitPrice;
            r.MakerCode = QStringLiteral("000");
        }
    }
    return b;
}

using Bench::Fail;

// A new database of the kind with the schema, the seed data and the materials.
void Prepare()
{
    // Must come first, because the insert below needs the material table to exist.
    Bench::CreateContent();
    // The rate of posting, not of refusals: the bills issue random stock.
    g_bAllowNegativeStock = true;
    // One transaction spans the 5,000 inserts, so the preparation waits for one commit and not for
    // one per material.
    TTransaction t;
    QSqlQuery q(DM.g_conn);
    q.prepare(QStringLiteral("INSERT INTO %1 (f_clbm, f_cltm, f_jb, f_mj) VALUES (?, '', 3, 1)")
                  .arg(CurTable(QStringLiteral("clda"))));
    for (int i = 0; i < kMaterials; ++i) {
        // Only the code changes from row to row; the other columns are literals in the statement,
        // which is prepared once and run again with a new value.
        q.bindValue(0, MaterialCode(i));
        if (!q.exec())
            Fail(q.lastError().text());
    }
    t.Commit();
}

// Turns nanoseconds into seconds before dividing: 500 bills in 2,000,000,000 ns give 250 per
// second.
double Rate(int bills, qint64 ns)
{
    return bills / (ns / 1e9);
}

// Transactions of one tiny write each: what the disk allows per second.
double CommitFloor(int count)
{
    // Created before the clock starts, so it does not count. There is no IF NOT EXISTS, so this
    // function can run once per database.
    ExecSql(QStringLiteral("CREATE TABLE tbBenchCommit (f_n integer NOT NULL)"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // The transaction is opened and committed inside the loop, so each insert pays for a
        // commit of its own. Moving it out would measure inserts instead.
        TTransaction tr;
        ExecSql(QStringLiteral("INSERT INTO tbBenchCommit (f_n) VALUES (?)"), {i});
        tr.Commit();
    }
    return Rate(count, t.nsecsElapsed());
}

// The bills through SaveInStoreBill and SaveOutStoreBill.
std::pair<double, double> TimeSaves(const TBills &b)
{
    QElapsedTimer t;
    t.start();
    // A save reports success as -1; any other result counts as a failure, since a refused bill
    // would make the rate look better than it is.
    for (const TInStoreRecords &bill : b.in)
        if (SaveInStoreBill(bill, false, QString()) != -1)
            Fail(QStringLiteral("a stock-in save failed"));
    const qint64 in = t.nsecsElapsed();
    // Restarted so that the stock-out rate does not include the stock-in time. The stock-out bills
    // run second and meet the totals that the stock-in bills left.
    t.restart();
    for (const ToutStoreRecords &bill : b.out)
        if (SaveOutStoreBill(bill, false, QString()) != -1)
            Fail(QStringLiteral("a stock-out save failed"));
    const qint64 out = t.nsecsElapsed();
    // Stock-in comes first and stock-out second. TimeBare returns the same order, and Report reads
    // both pairs by it.
    return {Rate(int(b.in.size()), in), Rate(int(b.out.size()), out)};
}

// One statement, prepared in the constructor and executed many times. An object must be created
// after Prepare, because preparing needs the open connection and the tables.
struct TBare
{
    QSqlQuery q;
    explicit TBare(const QString &sql) : q(DM.g_conn)
    {
        if (!q.prepare(sql))
            Fail(q.lastError().text());
    }
    // Binds by position, so the values must come in the order of the question marks and be as many
    // as those. A value left out would keep what the previous call bound.
    void Exec(std::initializer_list<QVariant> values)
    {
        int i = 0;
        // Text columns are NOT NULL: a null text goes in empty, as in the save.
        for (const QVariant &v : values)
            q.bindValue(i++, v.typeId() == QMetaType::QString && v.toString().isNull()
                                 ? QVariant(QStringLiteral(""))
                                 : v);
        if (!q.exec())
            Fail(q.lastError().text());
    }
};

// Builds an insert that adds to the stored row when the key exists already. With the pair rk,
// quantities of 5 and then 3 for one key leave 8 in f_rksl, and f_rkje adds up likewise. The table
// needs a unique key on exactly the columns in keys, or ON CONFLICT is rejected. Values are bound
// as keys, quantity, amount, then any extras.
QString Upsert(const QString &suffix, const QString &keys, const QString &pair,
               const QString &extraCols = QString(), const QString &extraValues = QString(),
               const QString &extraSets = QString())
{
    const QString t = CurTable(suffix);
    // Counts columns by their commas: "f_ckbm, f_cwbm, f_clbm" has two, so n is 3. The loop adds
    // two marks for quantity and amount, which makes five.
    const int n = int(keys.count(u',')) + 1;
    QStringList marks;
    for (int i = 0; i < n + 2; ++i)
        marks << QStringLiteral("?");
    // The table name before the column means the stored value, and excluded means the incoming
    // one. Without the name, PostgreSQL rejects the column as ambiguous.
    return QStringLiteral("INSERT INTO %1 (%2, f_%3sl, f_%3je%4) VALUES (%5%6) ON CONFLICT (%2) DO "
                          "UPDATE SET f_%3sl = %1.f_%3sl + excluded.f_%3sl, f_%3je = %1.f_%3je + "
                          "excluded.f_%3je%7")
        .arg(t, keys, pair, extraCols, marks.join(QStringLiteral(", ")), extraValues, extraSets);
}

// The same rows written by hand-made statements, prepared once for the run.
std::pair<double, double> TimeBare(const TBills &b)
{
    // 22 columns and 22 marks; the value list in the stock-in loop follows this order. Note that
    // f_bzsl takes StandardQty and comes before f_sl, which takes Qty.
    TBare clrk(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_gysbm, f_clbm, f_rklxbm, f_djh, "
                              "f_dnxh, f_ckbm, f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_je, "
                              "f_clsl, f_scrq, f_bzq, f_bz, f_zdrbm, f_ywybm, f_scbz) VALUES "
                              "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(CurTable(QStringLiteral("clrk"))));
    // Overwrites instead of adding, so when a material occurs twice in a bill the later line
    // decides f_zhjj.
    TBare clda(QStringLiteral("UPDATE %1 SET f_zhjj = ? WHERE f_clbm = ?")
                   .arg(CurTable(QStringLiteral("clda"))));
    // The four key lists differ in two ways: with or without the date, and with or without the
    // batch. Each must match the key of the table it is used with.
    const QString rhjKeys = QStringLiteral("f_rq, f_ckbm, f_cwbm, f_clbm");
    const QString yhjKeys = QStringLiteral("f_ckbm, f_cwbm, f_clbm");
    const QString rpcKeys = QStringLiteral("f_rq, f_ckbm, f_cwbm, f_clbm, f_pc");
    const QString ypcKeys = QStringLiteral("f_ckbm, f_cwbm, f_clbm, f_pc");
    TBare rhjIn(Upsert(QStringLiteral("clrhj"), rhjKeys, QStringLiteral("rk")));
    TBare yhjIn(Upsert(QStringLiteral("clyhj"), yhjKeys, QStringLiteral("rk")));
    TBare rpcIn(Upsert(QStringLiteral("clrpc"), rpcKeys, QStringLiteral("rk")));
    // Besides adding up, each receipt replaces the three extra columns with its own values, so the
    // row shows the latest one. Their marks follow the amount in the value list.
    TBare ypcIn(Upsert(QStringLiteral("clypc"), ypcKeys, QStringLiteral("rk"),
                       QStringLiteral(", f_rkrq, f_scrq, f_bzq"), QStringLiteral(", ?, ?, ?"),
                       QStringLiteral(", f_rkrq = excluded.f_rkrq, f_scrq = excluded.f_scrq, "
                                      "f_bzq = excluded.f_bzq")));
    // The conflict key is date and supplier. The department is written when the row is first
    // inserted and is not touched by later additions.
    TBare yfrhj(
        QStringLiteral("INSERT INTO %1 (f_rq, f_gysbm, f_brrkje, f_bmbm) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (f_rq, f_gysbm) DO UPDATE SET f_brrkje = "
                       "%1.f_brrkje + excluded.f_brrkje")
            .arg(CurTable(QStringLiteral("yfrhj"))));
    TBare yfyhj(QStringLiteral("INSERT INTO %1 (f_gysbm, f_bmbm, f_rkje) VALUES (?, ?, ?) ON "
                               "CONFLICT (f_gysbm, f_bmbm) DO UPDATE SET f_rkje = %1.f_rkje + "
                               "excluded.f_rkje")
                    .arg(CurTable(QStringLiteral("yfyhj"))));
    // 18 columns in the order of the stock-out value list; the amount of a line goes into f_cb
    // here.
    TBare clck(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                              "f_ckbm, f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_cb, f_bz, "
                              "f_zdrbm, f_clybm, f_scbz) VALUES "
                              "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(CurTable(QStringLiteral("clck"))));
    // These add to the same four tables as the stock-in statements but to the ck columns. A key
    // that was received before is updated, and one that was not gets a new row.
    TBare rhjOut(Upsert(QStringLiteral("clrhj"), rhjKeys, QStringLiteral("ck")));
    TBare yhjOut(Upsert(QStringLiteral("clyhj"), yhjKeys, QStringLiteral("ck")));
    TBare rpcOut(Upsert(QStringLiteral("clrpc"), rpcKeys, QStringLiteral("ck")));
    // The literals apply to a new row only. As no extra assignments are passed, an existing row
    // keeps the dates that its last receipt wrote.
    TBare ypcOut(Upsert(QStringLiteral("clypc"), ypcKeys, QStringLiteral("ck"),
                        QStringLiteral(", f_rkrq, f_scrq, f_bzq"), QStringLiteral(", '', '', 0")));

    // The clock starts after the statements are prepared, so parsing them is outside the rate.
    QElapsedTimer t;
    t.start();
    for (const TInStoreRecords &bill : b.in) {
        TTransaction tr;
        // The loop index is also stored as the line number, 0 to 9 within a bill.
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            clrk.Exec({r.BillDate,
                       r.DepartmentCode,
                       r.SupplierCode,
                       r.MaterialCode,
                       r.InTypeCode,
                       r.BillNo,
                       n,
                       r.StoreCode,
                       r.PositionCode,
                       r.Unit,
                       r.BatchNo,
                       r.StandardQty,
                       r.Qty,
                       r.UnitPrice,
                       r.Amount,
                       r.TaxRate,
                       r.ProductionDate,
                       r.ShelfLife,
                       r.Remark,
                       r.MakerCode,
                       r.KeeperCode,
                       r.DeleteFlag});
        }
        // Each table is finished for the whole bill before the next one starts. Eight loops over
        // ten lines make 80 statements per stock-in bill.
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            clda.Exec({r.StandardUnitPrice, r.MaterialCode});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            rhjIn.Exec(
                {r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.StandardQty, r.Amount});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            yhjIn.Exec({r.StoreCode, r.PositionCode, r.MaterialCode, r.StandardQty, r.Amount});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            rpcIn.Exec({r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.BatchNo,
                        r.StandardQty, r.Amount});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            ypcIn.Exec({r.StoreCode, r.PositionCode, r.MaterialCode, r.BatchNo, r.StandardQty,
                        r.Amount, r.BillDate, r.ProductionDate, r.ShelfLife});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            yfrhj.Exec({r.BillDate, r.SupplierCode, InStoreTaxIncludedAmount(r.Amount, r.TaxRate),
                        r.DepartmentCode});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const TInStoreRecord &r = bill.Items(n);
            yfyhj.Exec(
                {r.SupplierCode, r.DepartmentCode, InStoreTaxIncludedAmount(r.Amount, r.TaxRate)});
        }
        // The commit lies inside the clock, so its wait for the disk counts here as it does in
        // TimeSaves.
        tr.Commit();
    }
    const qint64 in = t.nsecsElapsed();
    t.restart();
    // Five loops over ten lines make 50 statements per stock-out bill, against 80 for stock-in, so
    // the two rates are not expected to agree.
    for (const ToutStoreRecords &bill : b.out) {
        TTransaction tr;
        for (int n = 0; n < bill.Count(); ++n) {
            const ToutStoreRecord &r = bill.Items(n);
            clck.Exec({r.BillDate, r.DepartmentCode, r.MaterialCode, r.OutTypeCode, r.BillNo, n,
                       r.StoreCode, r.PositionCode, r.Unit, r.BatchNo, r.StandardQty, r.Qty,
                       r.UnitPrice, r.Amount, r.Remark, r.MakerCode, r.KeeperCode, r.DeleteFlag});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const ToutStoreRecord &r = bill.Items(n);
            rhjOut.Exec(
                {r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.StandardQty, r.Amount});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const ToutStoreRecord &r = bill.Items(n);
            yhjOut.Exec({r.StoreCode, r.PositionCode, r.MaterialCode, r.StandardQty, r.Amount});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const ToutStoreRecord &r = bill.Items(n);
            rpcOut.Exec({r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.BatchNo,
                         r.StandardQty, r.Amount});
        }
        for (int n = 0; n < bill.Count(); ++n) {
            const ToutStoreRecord &r = bill.Items(n);
            ypcOut.Exec(
                {r.StoreCode, r.PositionCode, r.MaterialCode, r.BatchNo, r.StandardQty, r.Amount});
        }
        tr.Commit();
    }
    const qint64 out = t.nsecsElapsed();
    return {Rate(int(b.in.size()), in), Rate(int(b.out.size()), out)};
}

// The ratio is bare rate over save rate, which equals save time over bare time: 100 saves against
// 150 bare bills per second print 1.50, and 1.00 would mean that a save adds nothing.
void Report(const char *kind, std::pair<double, double> saves, std::pair<double, double> bare)
{
    std::printf("%-10s stock-in  %8.0f bills/s   bare statements %8.0f bills/s   ratio %.2f\n",
                kind, saves.first, bare.first, bare.first / saves.first);
    std::printf("%-10s stock-out %8.0f bills/s   bare statements %8.0f bills/s   ratio %.2f\n",
                kind, saves.second, bare.second, bare.second / saves.second);
    std::fflush(stdout);
}

// Runs both measurements, each on a database of its own, opened by open().
void Measure(const char *kind, const TBills &bills, const Bench::TOpen &open)
{
    // The two ways get databases 1 and 2 because they write the same bills. On a shared one the
    // second way would add to existing totals instead of inserting them, and would store the same
    // bill numbers again.
    open(1);
    Prepare();
    std::printf("%-10s durable commits alone: %.0f per second\n", kind, CommitFloor(500));
    std::fflush(stdout);
    const auto saves = TimeSaves(bills);
    open(2);
    Prepare();
    const auto bare = TimeBare(bills);
    Report(kind, saves, bare);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers are plugins and need the application object, so it must exist before a
    // database is opened.
    QCoreApplication app(argc, argv);
    const int count = Bench::CountArg(argc, argv, 1, 10000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    // The bills are generated before a database is opened, so their cost is in none of the rates.
    const TBills bills = MakeBills(count);
    std::printf("%d stock-in and %d stock-out bills of %d lines, %d materials; one durable "
                "transaction per bill\n",
                count, count, kLines, kMaterials);
    Bench::OnBothKinds(
        *dir, QStringLiteral("posting"),
        [&](const char *kind, const Bench::TOpen &open) { Measure(kind, bills, open); });
    return 0;
}
