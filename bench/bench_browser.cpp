// The bill browser at size: a period of 1,000,000 stock-in lines and as many
// stock-out lines (bills of ten lines, numbered "00000001" on), and a tenth
// of that of the other kinds. Times opening the browser, each navigation
// step (first, last, prior, next from a bill in the middle), the find of one
// number, and the next number of every kind (GetMaxBillNo), medians of seven
// runs; then, for comparison, the last bill and the next number again with
// the bill-number index dropped.
//
//   bench_browser [lines [folder]]   (1,000,000 lines per kind; a temporary folder)
//
// Runs on a SQLite file in the folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server.
#include "BenchCommon.h"
#include "cls_BillBrowser.h"
#include "fun_BillBrowsers.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_StockGoodsInit.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

namespace {

const QString kPeriod = QStringLiteral("200301");
constexpr int kRuns = 7;

using Bench::Fail;
using Bench::MedianMs;
using Bench::Numbers;
using Bench::Run;

QString T(const char *suffix)
{
    return PeriodTable(kPeriod, QString::fromLatin1(suffix));
}

// Bill i / 10 of eight digits, line i % 10; one bill in a hundred deleted.
QString BillNo()
{
    return SqlDialect::IsServer() ? QStringLiteral("lpad((i / 10 + 1)::text, 8, '0')")
                                  : QStringLiteral("printf('%08d', i / 10 + 1)");
}
// Dates rise with the numbers over 28 days, as bills are numbered.
QString Date(int lines)
{
    const QString day = QStringLiteral("(i * 28 / %1 + 1)").arg(std::max(1, lines));
    return QStringLiteral("CASE WHEN %1 < 10 THEN '2003010' || %1 ELSE '200301' || %1 END")
        .arg(day);
}
const QString kStore = QStringLiteral("'0' || (i / 10 % 3 + 1)");
const QString kMaterial = QStringLiteral("'M' || (i % 2000)");
const QString kLive = QStringLiteral("CASE WHEN i / 10 % 100 = 7 THEN '1' ELSE '0' END");

void Generate(int lines)
{
    Bench::CreateContent(kPeriod);
    TTransaction t;
    Run(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) %2 "
                       "SELECT 'M' || i, 'M' || i, '', 1, 1 FROM n")
            .arg(T("clda"), Numbers(2000)));
    Run(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
                       "f_cwbm, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, 'D', %4, 'G', %5, "
                       "i % 10, %6, '', 1, 1, 2.5, %7 FROM n")
            .arg(T("clrk"), Numbers(lines), Date(lines), kMaterial, BillNo(), kStore, kLive));
    Run(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, f_ckbm, "
                       "f_cwbm, f_sl, f_bzsl, f_dj, f_cb, f_scbz) %2 SELECT %3, 'D', %4, 0, %5, "
                       "i % 10, %6, '', 1, 1, 2.5, 2.5, %7 FROM n")
            .arg(T("clck"), Numbers(lines), Date(lines), kMaterial, BillNo(), kStore, kLive));
    const int few = std::max(10, lines / 10);
    Run(QStringLiteral("INSERT INTO %1 (f_ykrq, f_clbm, f_djh, f_dnxh, f_ycck, f_yccw, f_yrck, "
                       "f_yrcw, f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, %4, %5, i % 10, %6, '', "
                       "'09', '', 1, 1, 2.5, %7 FROM n")
            .arg(T("clyk"), Numbers(few), Date(few), kMaterial, BillNo(), kStore, kLive));
    Run(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, f_cwbm, "
                       "f_sl, f_bzsl, f_je, f_scbz) %2 SELECT %3, %4, %5, i % 10, 1, %6, '', 1, "
                       "1, 2.5, %7 FROM n")
            .arg(T("clsy"), Numbers(few), Date(few), kMaterial, BillNo(), kStore, kLive));
    Run(QStringLiteral("INSERT INTO %1 (f_lrrq, f_pdrq, f_clbm, f_pc, f_djh, f_dnxh, f_ckbm, "
                       "f_cwbm, f_sl, f_scbz) %2 SELECT %3, %3, %4, '', %5, i % 10 + 1, %6, '', "
                       "1, %7 FROM n")
            .arg(T("clpd"), Numbers(few), Date(few), kMaterial, BillNo(), kStore, kLive));
    Run(QStringLiteral("INSERT INTO %1 (f_djh, f_dnxh, f_cshrq, f_ckbm, f_cwbm, f_clbm, f_sl, "
                       "f_bzsl, f_je) %2 SELECT %3, i % 10 + 1, '20030101', %4, '', %5, 1, 1, "
                       "2.5 FROM n")
            .arg(T("clkccsh"), Numbers(few), BillNo(), kStore, kMaterial));
    t.Commit();
    // The server's planner works from statistics, which it gathers on its
    // own soon after a load like this one; gather them now.
    if (SqlDialect::IsServer())
        Run(QStringLiteral("ANALYZE"));
}

// A bill number of the middle of the period, live.
QString Middle(int lines)
{
    return QString::number(lines / 20 + 3).rightJustified(8, u'0');
}

void MeasureBrowser(const TBrowserKind &browserKind, int lines)
{
    const QString middle = Middle(lines);
    TBillBrowser b(browserKind);
    auto atMiddle = [&] {
        if (!b.Find(QStringLiteral("20030101"), QStringLiteral("20031231"), middle).IsEmpty())
            Fail(QStringLiteral("bill %1 not found").arg(middle));
    };
    const double open = MedianMs(
        kRuns, [] {}, [&] { b.Open(); });
    const double first = MedianMs(kRuns, atMiddle, [&] { b.First(); });
    const double last = MedianMs(kRuns, atMiddle, [&] { b.Last(); });
    const double prior = MedianMs(kRuns, atMiddle, [&] { b.Prior(); });
    const double next = MedianMs(kRuns, atMiddle, [&] { b.Next(); });
    const double find = MedianMs(
        kRuns, [] {}, atMiddle);
    // A range of the first day alone: the last bill of the range lies far
    // behind the period's last, and the step reads back to it.
    const double narrow = MedianMs(
        3,
        [&] {
            b.Find(QStringLiteral("20030101"), QStringLiteral("20030101"),
                   QStringLiteral("00000001"));
        },
        [&] { b.Last(); });
    std::printf("  %-10s open %6.2f ms  Home %6.2f  End %6.2f  PageUp %6.2f  PageDown %6.2f  "
                "find %6.2f ms; End within the first day %.1f ms\n",
                browserKind.bill->name.toUtf8().constData(), open, first, last, prior, next, find,
                narrow);
}

void Measure(const char *kind, int lines, const Bench::TOpen &open)
{
    open(0);
    g_sOperatorCode = QStringLiteral("000");
    const double gen = Bench::Seconds([&] { Generate(lines); });
    std::printf("%s: %d stock-in and %d stock-out lines generated in %.1f s\n", kind, lines, lines,
                gen);
    MeasureBrowser(InStoreBrowserKind(), lines);
    MeasureBrowser(OutStoreBrowserKind(), lines);
    QStringList next;
    for (const char *suffix : {"clrk", "clck", "clyk", "clsy", "clpd"}) {
        QString max;
        const double ms = MedianMs(
            kRuns, [] {}, [&] { max = GetMaxBillNo(QLatin1String(suffix)); });
        next << QStringLiteral("%1 %2 ms (%3)")
                    .arg(QLatin1String(suffix))
                    .arg(ms, 0, 'f', 2)
                    .arg(max);
    }
    {
        QString max;
        const double ms = MedianMs(
            kRuns, [] {}, [&] { max = MaxOpeningStockBillNo(); });
        next << QStringLiteral("clkccsh %1 ms (%2)").arg(ms, 0, 'f', 2).arg(max);
    }
    std::printf("  GetMaxBillNo: %s\n", qPrintable(next.join(QStringLiteral(", "))));

    // The same steps computing the order line by line, as without the index.
    Run(QStringLiteral("DROP INDEX ix_tb%1_clrk_djh").arg(kPeriod));
    TBillBrowser b(InStoreBrowserKind());
    b.Open();
    const double last = MedianMs(
        3, [&] { b.First(); }, [&] { b.Last(); });
    const double max = MedianMs(
        3, [] {}, [] { GetMaxBillNo(QStringLiteral("clrk")); });
    std::printf("  without the index: stock-in End %.1f ms, GetMaxBillNo %.1f ms\n", last, max);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = Bench::CountArg(argc, argv, 1, 1000000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    Bench::OnBothKinds(
        *dir, QStringLiteral("browser"),
        [&](const char *kind, const Bench::TOpen &open) { Measure(kind, lines, open); });
    return 0;
}
