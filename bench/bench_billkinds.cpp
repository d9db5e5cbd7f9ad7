// Transfer and profit/loss bills of 200 lines saved through their kinds'
// saves against the bare statements such a save runs (prepared once, bound
// and executed with nothing around them, in one durable transaction); and a
// bill of each kind loaded for editing against the bare SELECT of its lines
// joined with their names.
//
//   bench_billkinds [lines]   (200 by default)
//
// Runs on a SQLite file in a temporary folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server. Medians of
// seven runs.
#include "BenchCommon.h"
#include "cls_InDecreaseEntry.h"
#include "cls_InStoreEntry.h"
#include "cls_MoveEntry.h"
#include "cls_OutStoreEntry.h"
#include "fun_BillLoad.h"
#include "fun_SQLPublic.h"
#include "fun_indecrease.h"
#include "fun_instore.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace {

// Times real saves and loads beside plain SQL on one open connection, so each printed ratio shows
// what the program adds around its statements. For each database kind, main opens a new database
// and Measure runs the whole sequence: Prepare stocks store room 01, the save loops alternate a
// real save with its bare twin, and MeasureLoad then reads back bills those steps left behind. The
// order matters, because transfers, losses and the stock-out draw on the stock-in, and the loads
// need bills already saved. A step that fails ends the program through Fail, so a broken save
// never yields a figure.
constexpr int kRuns = 7;
// Set once in main before anything is measured. Every bill is built with this many lines, one per
// material, so it is also the line count MeasureLoad expects back.
int g_lines = 200;

using Bench::Fail;

// Pads to at least three digits, so 7 gives "007". From 1000 on the code simply grows longer and
// stays unique.
QString MaterialCode(int i)
{
    return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Number("M", 3) gives "M0000003". The prefix keeps the four series of a run (M, N, S and T)
// apart, so saved and bare bills never share a number.
QString Number(const char *prefix, int run)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(run, 7, 10, QLatin1Char('0'));
}

// Store rooms 01 and 02, the materials, and stock of each in 01.
void Prepare()
{
    // Uses the default period 200301, and the bills built here are all dated inside it.
    Bench::CreateContent();
    g_sOperatorCode = QStringLiteral("000");
    g_bBatchAccounting = false;
    g_bPositionManagement = false;
    // With negative stock not allowed, the issues below need real stock behind them, which the
    // stock-in at the end of Prepare supplies.
    g_bAllowNegativeStock = false;
    {
        // The block ends this transaction before the stock-in is saved, so the archive rows are
        // already committed when SaveInStoreBill looks at them.
        TTransaction t;
        for (const char *s : {"01", "02"})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES (?, ?)")
                        .arg(CurTable(QStringLiteral("ckda"))),
                    {QLatin1String(s), QStringLiteral("仓库") + QLatin1String(s)});
        ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES ('D1', '部门', 1, 1)")
                    .arg(CurTable(QStringLiteral("bmda"))));
        // Prepared once and bound per material; only the code and the name vary from row to row.
        QSqlQuery q(DM.g_conn);
        q.prepare(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_clsl, f_jldw1, "
                                 "f_jldw2, f_dwbl2, f_jb, f_mj) VALUES (?, ?, '', '规格', 17, '个', "
                                 "'盒', 10, 1, 1)")
                      .arg(CurTable(QStringLiteral("clda"))));
        for (int i = 0; i < g_lines; ++i) {
            q.bindValue(0, MaterialCode(i));
            q.bindValue(1, QStringLiteral("货物") + MaterialCode(i));
            if (!q.exec())
                Fail(q.lastError().text());
        }
        t.Commit();
    }
    TInStoreRecords in;
    for (int i = 0; i < g_lines; ++i) {
        TInStoreRecord &r = in.Add();
        r.BillNo = QStringLiteral("R1");
        r.BillDate = QStringLiteral("20030110");
        r.StoreCode = QStringLiteral("01");
        r.DepartmentCode = QStringLiteral("D1");
        r.MaterialCode = MaterialCode(i);
        r.Unit = QStringLiteral("个");
        // Far more than the benchmark can use. The busiest line gives up 7 in each of 14 transfers
        // and 14 losses, 196 in all, plus 1 in the stock-out. The amount of 1e7 makes the unit
        // cost 10, the price the later bills carry.
        r.Qty = r.StandardQty = 1e6;
        r.Amount = 1e7;
    }
    // The saves report success as -1; any other value is treated as a failure.
    if (SaveInStoreBill(in, false, QString()) != -1)
        Fail(QStringLiteral("the stock-in failed"));
}

TmoveStoreRecords MoveBill(const QString &billNo)
{
    TmoveStoreRecords lines;
    for (int i = 0; i < g_lines; ++i) {
        TmoveStoreRecord &r = lines.Add();
        r.BillNo = billNo;
        r.BillDate = QStringLiteral("20030115");
        r.StoreCode = QStringLiteral("01");
        r.InStoreCode = QStringLiteral("02");
        r.MaterialCode = MaterialCode(i);
        r.Unit = QStringLiteral("个");
        r.Qty = r.StandardQty = i % 7 + 1;
        r.UnitPrice = 10;
        r.Amount = r.Qty * 10;
        r.MakerCode = g_sOperatorCode;
    }
    return lines;
}

TsyStoreRecords InDecreaseBill(const QString &billNo)
{
    TsyStoreRecords lines;
    for (int i = 0; i < g_lines; ++i) {
        TsyStoreRecord &r = lines.Add();
        r.BillNo = billNo;
        r.BillDate = QStringLiteral("20030115");
        r.StoreCode = QStringLiteral("01");
        r.MaterialCode = MaterialCode(i);
        r.Unit = QStringLiteral("个");
        const double sign = i % 2 ? -1 : 1;
        r.Qty = r.StandardQty = sign * (i % 7 + 1);
        r.UnitPrice = 10;
        r.Amount = r.Qty * 10;
        r.MakerCode = g_sOperatorCode;
    }
    return lines;
}

// One prepared statement on the program's connection. It must be created after the database is
// opened and be gone before it is closed, which holds here because each one lives inside a single
// bare save.
struct TBare
{
    QSqlQuery q;
    explicit TBare(const QString &sql) : q(DM.g_conn)
    {
        // Rows are only ever read once from front to back, so the driver need not keep them.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            Fail(q.lastError().text());
    }
    // Values bind by position, so their order and number must match the statement's question
    // marks; nothing here checks that.
    void Exec(std::initializer_list<QVariant> values)
    {
        int i = 0;
        // Qt binds a null QString as SQL NULL. NULL does not equal NULL in a unique key, so an
        // upsert keyed on it could not find its earlier row; such strings are therefore bound as
        // empty text.
        for (const QVariant &v : values)
            q.bindValue(i++, v.typeId() == QMetaType::QString && v.toString().isNull()
                                 ? QVariant(QStringLiteral(""))
                                 : v);
        if (!q.exec())
            Fail(q.lastError().text());
        // Fetches whatever the statement returns, so that reading the rows is part of its cost. An
        // INSERT has none and the loop ends at once.
        while (q.next()) {
        }
    }
};

// One upsert per totals table and pair, keyed as the posting keys its rows.
std::vector<std::unique_ptr<TBare>> Upserts(const QString &pair)
{
    // Post addresses these tables by index, so their order here and the key order within each must
    // stay in step with the values it passes.
    const char *tables[][2] = {{"clrhj", "f_rq, f_ckbm, f_cwbm, f_clbm"},
                               {"clyhj", "f_ckbm, f_cwbm, f_clbm"},
                               {"clrpc", "f_rq, f_ckbm, f_cwbm, f_clbm, f_pc"},
                               {"clypc", "f_ckbm, f_cwbm, f_clbm, f_pc"}};
    std::vector<std::unique_ptr<TBare>> out;
    for (const auto &[suffix, keys] : tables) {
        const QString t = CurTable(QLatin1String(suffix));
        // Counts the key columns by their commas: three commas in the first entry make four keys,
        // and two more marks for quantity and amount give six.
        const int n = int(QString::fromLatin1(keys).count(u',')) + 1;
        QStringList marks;
        for (int i = 0; i < n + 2; ++i)
            marks << QStringLiteral("?");
        // A new batch row describes no batch.
        const bool batchInfo = QLatin1String(suffix) == QLatin1String("clypc");
        // For pair "yr" the columns are f_yrsl and f_yrje. The first posting of a key inserts the
        // row and later ones add to it. ON CONFLICT needs a unique index on exactly the listed
        // keys. The extra batch columns get literal values, so they take no marks.
        out.push_back(std::make_unique<TBare>(
            QStringLiteral("INSERT INTO %1 (%2, f_%3sl, f_%3je%5) VALUES (%4%6) ON CONFLICT (%2) DO "
                           "UPDATE SET f_%3sl = %1.f_%3sl + excluded.f_%3sl, f_%3je = %1.f_%3je + "
                           "excluded.f_%3je")
                .arg(t, QLatin1String(keys), pair, marks.join(QStringLiteral(", ")),
                     batchInfo ? QStringLiteral(", f_rkrq, f_scrq, f_bzq") : QString(),
                     batchInfo ? QStringLiteral(", '', '', 0") : QString())));
    }
    return out;
}

// Adds one line's quantity and amount to all four totals tables; the pair of columns was fixed
// when the upserts were built.
void Post(std::vector<std::unique_ptr<TBare>> &upserts, const QString &date, const QString &store,
          const QString &position, const QString &material, double qty, double amount)
{
    upserts[0]->Exec({date, store, position, material, qty, amount});
    upserts[1]->Exec({store, position, material, qty, amount});
    // The batch is passed as a null string, which Exec turns into empty text. That fits these
    // bills, whose lines set no batch number; lines with batches would need it passed in.
    upserts[2]->Exec({date, store, position, material, QString(), qty, amount});
    upserts[3]->Exec({store, position, material, QString(), qty, amount});
}

// The transfer's statements: the stock read of the issues, the lines, and
// the two pairs in the four tables.
void BareMove(const TmoveStoreRecords &lines)
{
    // The stock of the issuing store room's materials, in one statement.
    QStringList marks;
    // One mark per line suits bills where each line has its own material; 200 lines give 201
    // parameters with the store room.
    for (int i = 0; i < lines.Count(); ++i)
        marks << QStringLiteral("?");
    TBare stock(QStringLiteral("SELECT f_clbm, SUM(f_qcsl + f_rksl + f_yrsl + f_sysl + f_qtsrsl - "
                               "(f_cksl + f_qtzcsl + f_ycsl + f_shsl)) FROM %1 WHERE f_ckbm = ? AND "
                               "f_clbm IN (%2) GROUP BY f_clbm")
                    .arg(CurTable(QStringLiteral("clyhj")), marks.join(QStringLiteral(", "))));
    TBare insert(QStringLiteral("INSERT INTO %1 (f_ykrq, f_clbm, f_djh, f_dnxh, f_yrck, f_ycck, "
                                "f_yrcw, f_yccw, f_pc, f_sl, f_bzsl, f_jldw, f_dj, f_je, f_zdrbm, "
                                "f_bz, f_scbz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?)")
                     .arg(CurTable(QStringLiteral("clyk"))));
    // Two sets of upserts, since a transfer raises the incoming columns of one store room and the
    // outgoing columns of the other.
    auto in = Upserts(QStringLiteral("yr"));
    auto out = Upserts(QStringLiteral("yc"));
    TTransaction t;
    // The store room takes position 0, so line i's material binds at i + 1. It must be the room
    // MoveBill issues from.
    stock.q.bindValue(0, QStringLiteral("01"));
    for (int i = 0; i < lines.Count(); ++i)
        stock.q.bindValue(i + 1, lines.Items(i).MaterialCode);
    if (!stock.q.exec())
        Fail(stock.q.lastError().text());
    // The sums are fetched and dropped: only the cost of reading them counts here.
    while (stock.q.next()) {
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const TmoveStoreRecord &r = lines.Items(i);
        // The receiving room and position come before the issuing ones, following the column list.
        // The loop index is stored as the line number, starting at 0, and JoinSql sorts by it.
        insert.Exec({r.BillDate, r.MaterialCode, r.BillNo, i, r.InStoreCode, r.StoreCode,
                     r.InPositionCode, r.PositionCode, r.BatchNo, r.Qty, r.StandardQty, r.Unit,
                     r.UnitPrice, r.Amount, r.MakerCode, r.Remark, r.DeleteFlag});
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const TmoveStoreRecord &r = lines.Items(i);
        Post(in, r.BillDate, r.InStoreCode, r.InPositionCode, r.MaterialCode, r.StandardQty, r.Amount);
        Post(out, r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode, r.StandardQty, r.Amount);
    }
    t.Commit();
}

void BareInDecrease(const TsyStoreRecords &lines)
{
    TBare insert(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_sylx, f_djh, f_dnxh, f_ckbm, "
                                "f_cwbm, f_jldw, f_pc, f_bzsl, f_sl, f_dj, f_je, f_bz, f_zdrbm, "
                                "f_scbz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(CurTable(QStringLiteral("clsy"))));
    auto gain = Upserts(QStringLiteral("sy"));
    auto loss = Upserts(QStringLiteral("sh"));
    TTransaction t;
    for (int i = 0; i < lines.Count(); ++i) {
        const TsyStoreRecord &r = lines.Items(i);
        // The line itself keeps its sign; only the totals below are split into gain and loss.
        insert.Exec({r.BillDate, r.MaterialCode, r.TypeCode, r.BillNo, i, r.StoreCode,
                     r.PositionCode, r.Unit, r.BatchNo, r.StandardQty, r.Qty, r.UnitPrice,
                     r.Amount, r.Remark, r.MakerCode, r.DeleteFlag});
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const TsyStoreRecord &r = lines.Items(i);
        // Losses are stored as positive figures in their own columns, hence the absolute values:
        // -4 and -40 add 4 to f_shsl and 40 to f_shje. A quantity of zero would count as a gain.
        Post(r.Qty >= 0 ? gain : loss, r.BillDate, r.StoreCode, r.PositionCode, r.MaterialCode,
             std::abs(r.StandardQty), std::abs(r.Amount));
    }
    t.Commit();
}

// Sorts its own copy, so the caller's timings keep their order. Seven values give index 3, the
// true middle; an even count would give the upper of the two middle ones. The list must not be
// empty.
double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double Timed(const std::function<void()> &body)
{
    return Bench::Nanoseconds(body) / 1e6;
}

// The bare SELECT of a bill's lines joined with the names the entry shows,
// every value read.
double BareSelect(const QString &sql, const QString &billNo)
{
    return Timed([&] {
        QSqlQuery q(DM.g_conn);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(billNo);
        if (!q.exec())
            Fail(q.lastError().text());
        const int columns = q.record().count();
        int n = 0;
        // Touching every value makes its conversion part of the time, as it is for a real load.
        // The count of non-null values also reveals a bill that returned nothing, which would
        // otherwise look very fast.
        while (q.next())
            for (int c = 0; c < columns; ++c)
                n += q.value(c).isNull() ? 0 : 1;
        if (n == 0)
            Fail(QStringLiteral("no rows"));
    });
}

// Extra names must begin with a comma and extra joins with a space, as both are pasted straight
// into the text; the aliases l, m and z are taken. Left joins keep a line whose code has no
// archive row. The single question mark is the bill number.
QString JoinSql(const char *table, const QString &names, const QString &joins)
{
    return QStringLiteral("SELECT l.*, m.f_clmc, m.f_clhh, m.f_cltm, m.f_clcd, m.f_ggxh, m.f_jldw1, "
                          "m.f_jldw2, m.f_dwbl2, m.f_jldw3, m.f_dwbl3, m.f_jhcb, m.f_clsl, "
                          "z.f_czymc%1 FROM %2 l LEFT JOIN %3 m ON m.f_clbm = l.f_clbm LEFT JOIN "
                          "%4 z ON z.f_czybm = l.f_zdrbm%5 WHERE l.f_djh = ? AND l.f_scbz = '0' "
                          "ORDER BY l.f_dnxh")
        .arg(names, CurTable(QLatin1String(table)), CurTable(QStringLiteral("clda")),
             CurTable(QStringLiteral("czyda")), joins);
}

// The entry type is named by the caller, and the record type follows from the loader. Each run
// times three things in turn: the full load into an entry, the loader alone, and the bare SELECT.
template <class TEntry, class TRecord>
void MeasureLoad(const char *kind, const char *name, const TBillLoad<TRecord> &loader,
                 const QString &billNo, const QString &sql)
{
    std::vector<double> load, records, select;
    for (int run = 0; run < kRuns; ++run) {
        // A new entry per run, created before the clock starts, so no run profits from lines an
        // earlier one loaded.
        TEntry e;
        load.push_back(Timed([&] {
            // The line count is checked too, so a partly loaded bill cannot pass as a fast one.
            if (!e.LoadForEdit(billNo) || e.LineCount() != g_lines)
                Fail(QStringLiteral("the bill did not load"));
        }));
        TBillRecords<TRecord> lines;
        records.push_back(Timed([&] { LoadBillRecords(loader, g_sCurPeriod, billNo, lines); }));
        select.push_back(BareSelect(sql, billNo));
    }
    std::printf("%-11s %-12s load for edit %6.2f ms (the loader %5.2f ms), bare SELECT with names "
                "%6.2f ms, ratio %.2f\n",
                kind, name, Median(load), Median(records), Median(select),
                Median(load) / Median(select));
}

void Measure(const char *kind)
{
    Prepare();
    std::vector<double> move, moveBare, syl, sylBare;
    // Saved and bare bills alternate, so both meet a database of much the same size as rows pile
    // up from run to run.
    for (int run = 0; run < kRuns; ++run) {
        const TmoveStoreRecords m = MoveBill(Number("M", run));
        move.push_back(Timed([&] {
            if (SaveMoveBill(m, false, QString()) != -1)
                Fail(QStringLiteral("SaveMoveBill failed"));
        }));
        moveBare.push_back(Timed([&] { BareMove(MoveBill(Number("N", run))); }));
        const TsyStoreRecords s = InDecreaseBill(Number("S", run));
        syl.push_back(Timed([&] {
            if (SaveInDecreaseBill(s, false, QString()) != -1)
                Fail(QStringLiteral("SaveInDecreaseBill failed"));
        }));
        sylBare.push_back(Timed([&] { BareInDecrease(InDecreaseBill(Number("T", run))); }));
    }
    std::printf("%-11s transfer     save %7.2f ms, bare statements %7.2f ms, ratio %.2f\n", kind,
                Median(move), Median(moveBare), Median(move) / Median(moveBare));
    std::printf("%-11s profit/loss  save %7.2f ms, bare statements %7.2f ms, ratio %.2f\n", kind,
                Median(syl), Median(sylBare), Median(syl) / Median(sylBare));

    // A stock-out of the same materials to load.
    ToutStoreRecords out;
    // One piece of each material leaves room 01, dated after the stock-in and the transfers.
    for (int i = 0; i < g_lines; ++i) {
        ToutStoreRecord &r = out.Add();
        r.BillNo = QStringLiteral("C1");
        r.BillDate = QStringLiteral("20030116");
        r.StoreCode = QStringLiteral("01");
        r.DepartmentCode = QStringLiteral("D1");
        r.MaterialCode = MaterialCode(i);
        r.Unit = QStringLiteral("个");
        r.Qty = r.StandardQty = 1;
        r.Amount = 10;
    }
    if (SaveOutStoreBill(out, false, QString()) != -1)
        Fail(QStringLiteral("SaveOutStoreBill failed"));
    // Shared by the three kinds whose lines name a single store room; the transfer joins the
    // archive twice instead.
    const QString store = QStringLiteral(" LEFT JOIN %1 c ON c.f_ckbm = l.f_ckbm")
                              .arg(CurTable(QStringLiteral("ckda")));
    MeasureLoad<TInStoreEntry>(
        kind, "stock-in", InStoreLoad(), QStringLiteral("R1"),
        JoinSql("clrk",
                QStringLiteral(", c.f_ckmc, b.f_bmmc, y.f_clymc, t.f_rklxmc, g.f_gysmc, g.f_gyslx, "
                               "g.f_khh, g.f_zh, g.f_sh, g.f_dz, g.f_dh"),
                store + QStringLiteral(" LEFT JOIN %1 b ON b.f_bmbm = l.f_bmbm LEFT JOIN %2 y ON "
                                       "y.f_clybm = l.f_ywybm LEFT JOIN %3 t ON t.f_rklxbm = "
                                       "l.f_rklxbm LEFT JOIN %4 g ON g.f_gysbm = l.f_gysbm")
                            .arg(CurTable(QStringLiteral("bmda")), CurTable(QStringLiteral("clyda")),
                                 CurTable(QStringLiteral("rklxda")), CurTable(QStringLiteral("gysda")))));
    MeasureLoad<TOutStoreEntry>(
        kind, "stock-out", OutStoreLoad(), QStringLiteral("C1"),
        JoinSql("clck", QStringLiteral(", m.f_zhjj, c.f_ckmc, b.f_bmmc, y.f_clymc, t.f_cklxmc"),
                store + QStringLiteral(" LEFT JOIN %1 b ON b.f_bmbm = l.f_bmbm LEFT JOIN %2 y ON "
                                       "y.f_clybm = l.f_clybm LEFT JOIN %3 t ON t.f_cklxbm = "
                                       "l.f_cklxbm")
                            .arg(CurTable(QStringLiteral("bmda")), CurTable(QStringLiteral("clyda")),
                                 CurTable(QStringLiteral("cklxda")))));
    // Loads "M0000000", the transfer SaveMoveBill stored in the first run, not a bare one. Both
    // joined names are called f_ckmc, which does no harm because BareSelect reads columns by
    // position.
    MeasureLoad<TMoveEntry>(
        kind, "transfer", MoveLoad(), Number("M", 0),
        JoinSql("clyk", QStringLiteral(", m.f_zhjj, ci.f_ckmc, co.f_ckmc"),
                QStringLiteral(" LEFT JOIN %1 ci ON ci.f_ckbm = l.f_yrck LEFT JOIN %1 co ON "
                               "co.f_ckbm = l.f_ycck")
                    .arg(CurTable(QStringLiteral("ckda")))));
    MeasureLoad<TInDecreaseEntry>(kind, "profit/loss", ProfitLossLoad(), Number("S", 0),
                                  JoinSql("clsy", QStringLiteral(", m.f_zhjj, c.f_ckmc"), store));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, and the lower limit turns that into 1. With no
    // lines the stock read would have an empty IN list and the bare SELECT no rows.
    g_lines = std::max(1, Bench::CountArg(argc, argv, 1, 200));
    // Holds the SQLite file, so it has to outlive the measurements; the folder is removed when
    // main returns.
    const auto dir = Bench::WorkFolder();
    std::printf("lines: %d; median of %d runs\n", g_lines, kRuns);
    Bench::OnBothKinds(*dir, QStringLiteral("billkinds"), [](const char *kind, const Bench::TOpen &open) {
        // Must come first, since Prepare creates its content on the connection this opens. Each
        // kind gets its own empty database, which is why the same bill numbers can be used again.
        open(0);
        Measure(kind);
    });
    return 0;
}
