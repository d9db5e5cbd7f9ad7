// Bill entry speed: a stock-in bill of 200 lines saved from the entry window
// against SaveInStoreBill on the same lines, and the bill loaded for editing
// (the window's edit command) against the bare SELECT of its rows; and one
// keystroke in a quantity cell of that bill.
//
//   bench_entry [lines]   (200 by default)
//
// Runs on a SQLite file in a temporary folder, and on PostgreSQL when
// PELLAM_TEST_PG_HOST (with _PORT and _USER) names a server. Medians of
// seven runs; every save is its own durable transaction.
#include "BenchCommon.h"
#include "cls_InStoreEntry.h"
#include "frm_EditBill.h"
#include "frm_inputinstore.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "fun_instore.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlRecord>

namespace {

constexpr int kRuns = 7;
int g_lines = 200;

using Bench::Fail;

QString MaterialCode(int i)
{
    return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
}

void Prepare()
{
    Bench::CreateContent();
    g_sOperatorCode = QStringLiteral("000");
    g_sOperatorName = QStringLiteral("管理员");
    TTransaction t;
    ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES ('101', '采购部', 1, 1)")
                .arg(CurTable(QStringLiteral("bmda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clybm, f_clymc, f_bmbm) VALUES ('21', '张三', '101')")
                .arg(CurTable(QStringLiteral("clyda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES ('31', '主仓库')")
                .arg(CurTable(QStringLiteral("ckda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_gysbm, f_gysmc, f_jb, f_mj) VALUES ('401', '供应商', 1, 1)")
                .arg(CurTable(QStringLiteral("gysda"))));
    QSqlQuery q(DM.g_conn);
    q.prepare(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_clsl, f_jldw1, f_jldw2, "
                             "f_dwbl2, f_jb, f_mj) VALUES (?, ?, '', '规格', 17, '个', '盒', 10, 1, 1)")
                  .arg(CurTable(QStringLiteral("clda"))));
    for (int i = 0; i < g_lines; ++i) {
        q.bindValue(0, MaterialCode(i));
        q.bindValue(1, QStringLiteral("货物") + MaterialCode(i));
        if (!q.exec())
            Fail(q.lastError().text());
    }
    t.Commit();
}

// The bill typed into the entry: the header and one line per material.
void FillBill(TBillEntry &e, const QString &billNo)
{
    e.SetBillNo(billNo);
    e.SetField(TInStoreEntry::fldDepartment, QStringLiteral("101"), QStringLiteral("采购部"));
    e.SetField(TInStoreEntry::fldStoreRoom, QStringLiteral("31"), QStringLiteral("主仓库"));
    e.SetField(TInStoreEntry::fldKeeper, QStringLiteral("21"), QStringLiteral("张三"));
    e.SetField(TInStoreEntry::fldSupplier, QStringLiteral("401"), QStringLiteral("供应商"));
    e.SetField(TInStoreEntry::fldType, QStringLiteral("0"), QStringLiteral("购进"));
    for (int i = 0; i < g_lines; ++i) {
        TCailiaoInfo m;
        m.clbm = MaterialCode(i);
        m.clmc = QStringLiteral("货物") + m.clbm;
        m.ggxh = QStringLiteral("规格");
        m.clsl = 17;
        m.jldw1 = QStringLiteral("个");
        m.jldw2 = QStringLiteral("盒");
        m.dwbl2 = 10;
        const int row = i + 1;
        e.SetMaterial(row, m);
        if (i % 3 == 0)
            e.CycleUnit(row);
        e.EditCell(TInStoreEntry::colQty, row, QString::number(i % 17 + 1));
        e.EditCell(TInStoreEntry::colPrice, row, QStringLiteral("2.35"));
    }
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double Timed(const std::function<void()> &body)
{
    return Bench::Nanoseconds(body) / 1e6;
}

void Measure(const char *kind)
{
    Prepare();
    Prompt::SetBackend({});
    DialogRunner::SetScripted(true);
    Tfrminputstore w;
    w.show();
    std::vector<double> window, bare, load, select;
    for (int run = 0; run < kRuns; ++run) {
        const QString no = QStringLiteral("W%1").arg(run, 7, 10, QLatin1Char('0'));
        FillBill(w.Entry(), no);
        // The same lines as the window hands them over, under another number.
        TInStoreRecords lines = static_cast<TInStoreEntry &>(w.Entry()).Bill.Records;
        for (int i = 0; i < lines.Count(); ++i) {
            TInStoreRecord &r = lines.Items(i);
            r.BillNo = QStringLiteral("B%1").arg(run, 7, 10, QLatin1Char('0'));
            r.BillDate = w.Entry().BillDate();
            r.StoreCode = QStringLiteral("31");
            r.DepartmentCode = QStringLiteral("101");
            r.KeeperCode = QStringLiteral("21");
            r.SupplierCode = QStringLiteral("401");
            r.MakerCode = g_sOperatorCode;
        }
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        window.push_back(Timed([&] { w.RunCommand(TBillEntryWindow::cmSave); }));
        for (const Prompt::TShown &m : Prompt::Shown())
            if (m.icon != Prompt::Icon::Question)
                Fail(m.text);
        bare.push_back(Timed([&] {
            if (SaveInStoreBill(lines, false, QString()) != -1)
                Fail(QStringLiteral("SaveInStoreBill failed"));
        }));

        DialogRunner::QueueScript([no](QDialog &d) {
            dynamic_cast<TfrmEditBill &>(d).edtdjh->setText(no);
            d.accept();
        });
        load.push_back(Timed([&] { w.RunCommand(TBillEntryWindow::cmEdit); }));
        if (w.Entry().LineCount() != g_lines)
            Fail(QStringLiteral("the bill did not load"));
        select.push_back(Timed([&] {
            QSqlQuery q(DM.g_conn);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT * FROM %1 WHERE f_djh = ? AND f_scbz = '0' ORDER BY f_dnxh")
                          .arg(CurTable(QStringLiteral("clrk"))));
            q.addBindValue(no);
            if (!q.exec())
                Fail(q.lastError().text());
            const int columns = q.record().count();
            int n = 0;
            while (q.next())
                for (int c = 0; c < columns; ++c)
                    n += q.value(c).isNull() ? 0 : 1;
            if (n == 0)
                Fail(QStringLiteral("no rows"));
        }));
        // Leave edit mode without saving the loaded bill.
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(TBillEntryWindow::cmNew);
        Prompt::ClearShown();
    }

    // The bill counter the window writes after every new bill it saved: a
    // settings file written whole and synced.
    std::vector<double> counter;
    for (int run = 0; run < kRuns; ++run)
        counter.push_back(Timed([&] { WriteBillCounter(1, QStringLiteral("C%1").arg(run)); }));

    // One keystroke in a quantity cell of a full bill: the line and the totals.
    FillBill(w.Entry(), QStringLiteral("K"));
    std::vector<double> key;
    for (int run = 0; run < 1000; ++run)
        key.push_back(Timed([&] {
            w.Entry().EditCell(TInStoreEntry::colQty, g_lines / 2, QString::number(run % 9 + 1));
            w.Entry().QtyTotal();
            w.Entry().AmountTotal();
        }));
    Prompt::QueueAnswer(Prompt::Answer::Yes);
    w.RunCommand(TBillEntryWindow::cmNew);

    std::printf("%-11s save from window %7.2f ms (of it the counter %.2f ms), SaveInStoreBill %7.2f ms, "
                "ratio %.2f; load for edit %6.2f ms, bare SELECT %6.2f ms, ratio %.2f; "
                "keystroke %.3f ms\n",
                kind, Median(window), Median(counter), Median(bare), Median(window) / Median(bare),
                Median(load), Median(select), Median(load) / Median(select), Median(key));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_lines = std::max(1, Bench::CountArg(argc, argv, 1, 200));
    const auto dir = Bench::WorkFolder();
    std::printf("lines: %d; median of %d runs\n", g_lines, kRuns);
    Bench::OnBothKinds(*dir, QStringLiteral("entry"), [](const char *kind, const Bench::TOpen &open) {
        open(0);
        Measure(kind);
    });
    return 0;
}
