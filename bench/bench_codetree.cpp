// Code-tree archive benchmark: opening a tree level of 10,000 materials and
// walking to a level-3 code in an archive of 100,000 materials, in the
// material archive window, against the bare SELECTs that read the same rows,
// side by side in one run on a SQLite file and (when PELLAM_TEST_PG_HOST,
// _PORT and _USER name a server) on PostgreSQL.
//
// Layout "354": group 001 holds 10,000 leaves at level 2; groups 002 .. 010
// hold 10 groups of 1,000 leaves each.
#include "dmd_DataModule.h"
#include "frm_MaterialArchives.h"
#include "fun_CreateDatabase.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "Registry.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;
const QString kWalkCode = QStringLiteral("010000100999");

void Fail(const QString &what)
{
    std::fprintf(stderr, "bench_codetree: %s\n", qPrintable(what));
    std::exit(1);
}

void Prepare()
{
    const QString error = CreateDatabaseContent(QStringLiteral("200301"), QStringLiteral("基准"));
    if (!error.isEmpty())
        Fail(error);
    LoadSysParams();
    TTransaction t;
    ExecSql(QStringLiteral("UPDATE tbSysMsg SET f_Csz = '354' WHERE f_Csmc = 'CLJB'"));
    QSqlQuery q(DM.g_conn);
    q.prepare(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES (?, ?, '', ?, ?)")
                  .arg(CurTable(QStringLiteral("clda"))));
    auto add = [&](const QString &code, int level, int leaf) {
        q.bindValue(0, code);
        q.bindValue(1, QStringLiteral("货物") + code);
        q.bindValue(2, level);
        q.bindValue(3, leaf);
        if (!q.exec())
            Fail(q.lastError().text());
    };
    add(QStringLiteral("001"), 1, 0);
    for (int i = 1; i <= 10000; ++i)
        add(QStringLiteral("001%1").arg(i, 5, 10, QLatin1Char('0')), 2, 1);
    for (int g = 2; g <= 10; ++g) {
        const QString g1 = QStringLiteral("%1").arg(g, 3, 10, QLatin1Char('0'));
        add(g1, 1, 0);
        for (int h = 1; h <= 10; ++h) {
            const QString g2 = g1 + QStringLiteral("%1").arg(h, 5, 10, QLatin1Char('0'));
            add(g2, 2, 0);
            for (int i = 0; i < 1000; ++i)
                add(g2 + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), 3, 1);
        }
    }
    t.Commit();
    if (DM.Kind() == TDM::kServer)
        ExecSql(QStringLiteral("ANALYZE"));
}

// The statement a tree level is read with, run bare: every row fetched.
int BareLevel(int level, const QString &parent)
{
    QSqlQuery q(DM.g_conn);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT f_clbm, f_clmc, f_mj FROM %1 WHERE f_jb = ?")
                      .arg(CurTable(QStringLiteral("clda")));
    if (!parent.isEmpty())
        sql += QStringLiteral(" AND substr(f_clbm, 1, ?) = ?");
    sql += QStringLiteral(" ORDER BY f_clbm");
    q.prepare(sql);
    q.addBindValue(level);
    if (!parent.isEmpty()) {
        q.addBindValue(int(parent.size()));
        q.addBindValue(parent);
    }
    if (!q.exec())
        Fail(q.lastError().text());
    int n = 0;
    while (q.next()) {
        q.value(0).toString();
        q.value(1).toString();
        q.value(2).toInt();
        ++n;
    }
    return n;
}

double Median(const std::function<void()> &before, const std::function<void()> &body)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void Measure(const char *kind)
{
    Prepare();
    TfrmMaterialArchives w;
    w.show();
    QTreeWidget *tree = w.Tree();
    QTreeWidgetItem *root = w.Root();
    auto reset = [&] {
        tree->setCurrentItem(root);
        qDeleteAll(root->takeChildren());
    };

    // Opening group 001: its 10,000 children replace the placeholder.
    const double open = Median(
        [&] {
            reset();
            w.LocateCode(QStringLiteral("001"), 1);
            QTreeWidgetItem *g = w.FindNode(QStringLiteral("001"));
            g->setExpanded(false);
            qDeleteAll(g->takeChildren());
            auto *placeholder = new QTreeWidgetItem(g, QStringList{QString()});
            placeholder->setData(0, TCodeTreeArchive::kNodeKind, int(TCodeTreeArchive::nkPlaceholder));
        },
        [&] { w.FindNode(QStringLiteral("001"))->setExpanded(true); });
    if (w.FindNode(QStringLiteral("00110000")) == nullptr)
        Fail(QStringLiteral("level not loaded"));
    const double openBare = Median([] {}, [] {
        if (BareLevel(2, QStringLiteral("001")) != 10000)
            Fail(QStringLiteral("bare level"));
    });

    // Walking to a level-3 code from an empty tree: levels 1, 2 and 3 are read.
    const double walk = Median(reset, [&] {
        if (!w.LocateCode(kWalkCode, 3))
            Fail(QStringLiteral("walk did not arrive"));
    });
    const double walkBare = Median([] {}, [] {
        BareLevel(1, QString());
        BareLevel(2, kWalkCode.left(3));
        BareLevel(3, kWalkCode.left(8));
    });
    std::printf("%-10s open a level of 10,000: %7.1f ms, bare SELECT %7.1f ms, ratio %.2f\n", kind,
                open, openBare, open / openBare);
    std::printf("%-10s walk to a level-3 code: %7.1f ms, bare SELECTs %6.1f ms, ratio %.2f\n", kind,
                walk, walkBare, walk / walkBare);
    std::fflush(stdout);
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
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail(QStringLiteral("no temporary folder"));
    Registry::SetFile(dir.filePath(QStringLiteral("registry.ini")));
    std::printf("materials: 100,010; median of %d runs\n", kRuns);

    QString error;
    if (!DM.OpenDesktop(dir.filePath(QStringLiteral("bench.db")), &error))
        Fail(error);
    Measure("SQLite");
    DM.Close();

    if (!qEnvironmentVariableIsEmpty("PELLAM_TEST_PG_HOST")) {
        const QString name = QStringLiteral("pellam_bench_tree_%1").arg(app.applicationPid());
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
