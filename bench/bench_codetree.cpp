// Code-tree archive benchmark: opening a tree level of 10,000 materials and
// walking to a level-3 code in an archive of 100,000 materials, in the
// material archive window, against the bare SELECTs that read the same rows,
// side by side in one run on a SQLite file and (when PELLAM_TEST_PG_HOST,
// _PORT and _USER name a server) on PostgreSQL.
//
// Layout "354": group 001 holds 10,000 leaves at level 2; groups 002 .. 010
// hold 10 groups of 1,000 leaves each.
//
//   bench_codetree [leaves]   (1,000 leaves a level-2 group, group 001 ten
//                              times as many: 100,100 materials by default)
#include "BenchCommon.h"
#include "frm_MaterialArchives.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

constexpr int kRuns = 7;
int g_leaves = 1000;

QString Code(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
// The last leaf of the last group.
QString WalkCode()
{
    return QStringLiteral("01000010") + Code(g_leaves - 1, 4);
}
QString LastOfGroup001()
{
    return QStringLiteral("001") + Code(10 * g_leaves, 5);
}

using Bench::Fail;

void Prepare()
{
    Bench::CreateContent();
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
    for (int i = 1; i <= 10 * g_leaves; ++i)
        add(QStringLiteral("001") + Code(i, 5), 2, 1);
    for (int g = 2; g <= 10; ++g) {
        const QString g1 = Code(g, 3);
        add(g1, 1, 0);
        for (int h = 1; h <= 10; ++h) {
            const QString g2 = g1 + Code(h, 5);
            add(g2, 2, 0);
            for (int i = 0; i < g_leaves; ++i)
                add(g2 + Code(i, 4), 3, 1);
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

    // Opening group 001: its children replace the placeholder.
    const double open = Bench::MedianMs(
        kRuns,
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
    if (w.FindNode(LastOfGroup001()) == nullptr)
        Fail(QStringLiteral("level not loaded"));
    const double openBare = Bench::MedianMs(
        kRuns, [] {},
        [] {
            if (BareLevel(2, QStringLiteral("001")) != 10 * g_leaves)
                Fail(QStringLiteral("bare level"));
        });

    // Walking to a level-3 code from an empty tree: levels 1, 2 and 3 are read.
    const double walk = Bench::MedianMs(kRuns, reset, [&] {
        if (!w.LocateCode(WalkCode(), 3))
            Fail(QStringLiteral("walk did not arrive"));
    });
    const double walkBare = Bench::MedianMs(
        kRuns, [] {},
        [] {
            BareLevel(1, QString());
            BareLevel(2, WalkCode().left(3));
            BareLevel(3, WalkCode().left(8));
        });
    std::printf("%-10s open a level of %d: %7.1f ms, bare SELECT %7.1f ms, ratio %.2f\n", kind,
                10 * g_leaves, open, openBare, open / openBare);
    std::printf("%-10s walk to a level-3 code: %7.1f ms, bare SELECTs %6.1f ms, ratio %.2f\n", kind,
                walk, walkBare, walk / walkBare);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_leaves = std::clamp(Bench::CountArg(argc, argv, 1, 1000), 1, 9999);
    const auto dir = Bench::WorkFolder();
    std::printf("materials: %d; median of %d runs\n", 100 * g_leaves + 100, kRuns);
    Bench::OnBothKinds(*dir, QStringLiteral("tree"),
                       [](const char *kind, const Bench::TOpen &open) {
                           open(0);
                           Measure(kind);
                       });
    return 0;
}
