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
#include "Registry.h"
#include "cls_InStoreEntry.h"
#include "dmd_DataModule.h"
#include "frm_EditBill.h"
#include "frm_inputinstore.h"
#include "fun_CreateDatabase.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "fun_instore.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;
int g_lines = 200;

void Fail(const QString &what)
{
    std::fprintf(stderr, "bench_entry: %s\n", qPrintable(what));
    std::exit(1);
}

QString MaterialCode(int i)
{
    return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
}

void Prepare()
{
    const QString error = CreateDatabaseContent(QStringLiteral("200301"), QStringLiteral("基准"));
    if (!error.isEmpty())
        Fail(error);
    LoadSysParams();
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
    QElapsedTimer t;
    t.start();
    body();
    return t.nsecsElapsed() / 1e6;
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
            int n = 0;
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    n += q.value(c).isNull() ? 0 : 1;
            if (n == 0)
                Fail(QStringLiteral("no rows"));
        }));
        // Leave edit mode without saving the loaded bill.
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        w.RunCommand(TBillEntryWindow::cmNew);
        Prompt::ClearShown();
    }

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

    std::printf("%-11s save from window %7.2f ms, SaveInStoreBill %7.2f ms, ratio %.2f; "
                "load for edit %6.2f ms, bare SELECT %6.2f ms, ratio %.2f; keystroke %.3f ms\n",
                kind, Median(window), Median(bare), Median(window) / Median(bare), Median(load),
                Median(select), Median(load) / Median(select), Median(key));
}

QString AdminExec(const QString &sql)
{
    QSqlDatabase db =
        QSqlDatabase::contains(QStringLiteral("bench_admin"))
            ? QSqlDatabase::database(QStringLiteral("bench_admin"))
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
    if (!db.isOpen()) {
        db.setHostName(qEnvironmentVariable("PELLAM_TEST_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT"));
        db.setUserName(qEnvironmentVariable("PELLAM_TEST_PG_USER", QStringLiteral("postgres")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            return db.lastError().text();
    }
    QSqlQuery q(db);
    return q.exec(sql) ? QString() : q.lastError().text();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        g_lines = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail(QStringLiteral("no temporary folder"));
    Registry::SetFile(dir.filePath(QStringLiteral("registry.ini")));
    std::printf("lines: %d; median of %d runs\n", g_lines, kRuns);

    QString error;
    if (!DM.OpenDesktop(dir.filePath(QStringLiteral("bench.db")), &error))
        Fail(error);
    Measure("SQLite");
    DM.Close();

    if (!qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST")) {
        const QString name = QStringLiteral("pellam_bench_entry_%1").arg(app.applicationPid());
        error = AdminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        if (!error.isEmpty())
            Fail(error);
        TServerAddress a;
        a.host = qEnvironmentVariable("PELLAM_TEST_PG_HOST");
        a.port = qEnvironmentVariableIntValue("PELLAM_TEST_PG_PORT");
        a.user = qEnvironmentVariable("PELLAM_TEST_PG_USER", QStringLiteral("postgres"));
        a.database = name;
        if (!DM.OpenServer(a, &error))
            Fail(error);
        Measure("PostgreSQL");
        DM.Close();
        AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    return 0;
}
