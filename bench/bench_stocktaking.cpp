// Stocktaking at size: the book-stock snapshot of a store room with 100,000
// period totals rows (50,000 materials on two positions) and as many daily
// totals rows, against the bare INSERT ... SELECT it runs; and the save of a
// 2,000-line stocktaking sheet against its bare inserts in one transaction.
// Medians of five runs.
//
//   bench_stocktaking [rows [folder]]   (100,000 totals rows; a temporary folder)
//
// Runs on a SQLite file in the folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server.
#include "BenchCommon.h"
#include "dmd_DataModule.h"
#include "fun_BookStock.h"
#include "fun_Inventory.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

namespace {

const QString kPeriod = QStringLiteral("200301");
const QString kDate = QStringLiteral("20030120");
constexpr int kRuns = 5;
// The sheet's lines, one a material: 2,000, or as many materials as there are.
int g_sheetLines = 2000;

using Bench::MedianMs;
using Bench::Numbers;
using Bench::Run;

// Names one of the period's tables: PeriodTable joins kPeriod with the given suffix. Generate and
// Measure both go through here, so what is filled is what is measured.
QString T(const char *suffix)
{
    return PeriodTable(kPeriod, QString::fromLatin1(suffix));
}

// Fills the material, period totals and daily totals tables inside the database that is open, and
// sets the globals the stock code works with. It also fixes g_sheetLines, so it has to run before
// Sheet.
void Generate(int rows)
{
    Bench::CreateContent(kPeriod);
    g_sCurPeriod = kPeriod;
    g_sOperatorCode = QStringLiteral("000");
    g_bBatchAccounting = false;
    // Two totals rows belong to each material, so 100,000 rows make 50,000 materials. The lower
    // bound of 1 keeps a tiny argument from leaving the sheet without a material.
    const int materials = std::max(1, rows / 2);
    g_sheetLines = std::min(2000, materials);
    TTransaction t;
    Run(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj, f_zhjj) %2 "
                       "SELECT 'M' || i, 'M' || i, '', 1, 1, 2 FROM n")
            .arg(T("clda"), Numbers(materials)));
    // Integer division pairs the rows: i = 6 and i = 7 both give M3, on positions A0 and A1. The
    // figures 10 and 25, and 4 and 10, keep the ratio 2.5 that the sheet uses as its unit price.
    Run(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_qcsl, f_qcje, f_rksl, f_rkje) "
                       "%2 SELECT '01', 'A' || (i % 2), 'M' || (i / 2), 10, 25, 4, 10 FROM n")
            .arg(T("clyhj"), Numbers(2 * materials)));
    // Even rows are dated before kDate and odd rows after it, so the snapshot's date condition has
    // rows on both sides. For i = 6 and i = 7, material M3 gets one of each.
    Run(QStringLiteral("INSERT INTO %1 (f_rq, f_ckbm, f_cwbm, f_clbm, f_rksl, f_rkje, f_cksl, "
                       "f_ckje) %2 SELECT CASE WHEN i % 2 = 0 THEN '20030110' ELSE '20030125' "
                       "END, '01', 'A0', 'M' || (i / 2), 2, 5, 1, 2.5 FROM n")
            .arg(T("clrhj"), Numbers(2 * materials)));
    t.Commit();
}

// Builds the sheet in memory with codes M0, M1 and so on, which must be materials that Generate
// made. With 2,000 lines the last code is M1999.
TInventoryRecords Sheet()
{
    TInventoryRecords lines;
    for (int i = 0; i < g_sheetLines; ++i) {
        TInventoryRecord &r = lines.Add();
        r.BillNo = QStringLiteral("P0000001");
        r.BillDate = r.EntryDate = kDate;
        r.StoreCode = QStringLiteral("01");
        r.MakerCode = QStringLiteral("000");
        r.MaterialCode = QStringLiteral("M%1").arg(i);
        r.UnitChoice = 1;
        r.Qty = r.StandardQty = 3;
        r.UnitPrice = 2.5;
        // The amount agrees with the line's other figures: 3 at 2.5 is 7.5.
        r.Amount = 7.5;
    }
    return lines;
}

// Runs both comparisons on one database: first the snapshot, then the sheet, each followed by its
// bare counterpart on the same data. Making the rows is timed apart and enters neither ratio.
void Measure(const char *kind, int rows, const Bench::TOpen &open)
{
    open(0);
    const double gen = Bench::Seconds([&] { Generate(rows); });
    std::printf("%s: %d totals rows made in %.1f s\n", kind, rows, gen);

    const QString del = QStringLiteral("DELETE FROM %1 WHERE f_pdrq = ?").arg(T("pdxz"));
    const double extract = MedianMs(
        kRuns, [] {},
        [&] {
            // A result other than Done is a failure, so that the time of an extraction that did
            // not finish is not reported as a speed.
            if (ExtractBookStock(kPeriod, kDate, QStringLiteral("01"), QString()) !=
                TBookStockResult::Done)
                Bench::Fail(QStringLiteral("extraction failed"));
        });
    // Taking the statement from BookStockInsertSql keeps the bare run on generated SQL instead of
    // a copy here that could drift from it.
    const QString insert = BookStockInsertSql(kPeriod, false, true, false);
    const double bare = MedianMs(
        kRuns, [&] { Run(del, {kDate}); },
        [&] {
            // The five values are bound by position, so their order must follow the placeholders
            // in the generated SQL. Date and store pattern each occur twice.
            Run(insert,
                {kDate, g_sOperatorCode, QStringLiteral("01%"), kDate, QStringLiteral("01%")});
        });
    const int written =
        SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("pdxz"))).toInt();
    std::printf("%s: snapshot %.1f ms, bare INSERT ... SELECT %.1f ms, ratio %.2f (%d rows)\n",
                kind, extract, bare, extract / bare, written);

    const TInventoryRecords sheet = Sheet();
    const QString clear = QStringLiteral("DELETE FROM %1").arg(T("clpd"));
    const double save = MedianMs(
        kRuns, [&] { Run(clear); },
        [&] {
            if (SaveInventory(sheet, false, QString()) != TInventorySave::Saved)
                Bench::Fail(QStringLiteral("save failed"));
        });
    // The rows are converted once, ahead of the bare timing, so the bare figure holds database
    // work and binding but no conversion.
    const TBillRows rowsToWrite = InventoryRows(sheet);
    // The bare inserts: one statement prepared once, bound per line.
    const double bareSave = MedianMs(
        kRuns, [&] { Run(clear); },
        [&] {
            // Transaction, prepare and commit all lie inside the measured step, so the cost of
            // committing counts in the bare figure too.
            TTransaction t;
            QSqlQuery q(DM.g_conn);
            q.prepare(
                QStringLiteral("INSERT INTO %1 (f_lrrq, f_pdrq, f_clbm, f_pc, f_djh, f_dnxh, "
                               "f_ckbm, f_cwbm, f_sl, f_dj, f_je, f_zdrbm, f_jzbz, f_bz, f_scbz) "
                               "VALUES (?, ?, ?, '', ?, ?, ?, '', ?, ?, ?, ?, 0, '', '0')")
                    .arg(T("clpd")));
            for (int i = 0; i < g_sheetLines; ++i) {
                // Rows are taken by line index without a check, so InventoryRows has to yield at
                // least g_sheetLines rows in sheet order.
                const TBillRow &r = rowsToWrite[size_t(i)];
                const QVariant values[] = {r.value("f_lrrq"),
                                           r.value("f_pdrq"),
                                           r.value("f_clbm"),
                                           r.value("f_djh"),
                                           i + 1,
                                           r.value("f_ckbm"),
                                           r.value("f_sl"),
                                           r.value("f_dj"),
                                           r.value("f_je"),
                                           r.value("f_zdrbm")};
                // Ten is the number of placeholders as well as of values; the other five columns
                // are literals in the SQL. A column added to one must be added to the others. The
                // fifth value, i + 1, numbers the lines from 1.
                for (int v = 0; v < 10; ++v)
                    q.bindValue(v, values[v]);
                if (!q.exec())
                    Bench::Fail(q.lastError().text());
            }
            t.Commit();
        });
    std::printf("%s: %d-line sheet saved in %.1f ms, bare inserts %.1f ms, ratio %.2f\n", kind,
                g_sheetLines, save, bareSave, save / bareSave);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers are plugins and need the application object, so it comes before any
    // database is opened.
    QCoreApplication app(argc, argv);
    const int rows = Bench::CountArg(argc, argv, 1, 100000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    Bench::OnBothKinds(
        *dir, QStringLiteral("stocktaking"),
        [&](const char *kind, const Bench::TOpen &open) { Measure(kind, rows, open); });
    return 0;
}
