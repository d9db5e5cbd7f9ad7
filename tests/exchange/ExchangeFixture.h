#pragma once
// Data for the exchange tests: a head office with its partners and master
// data, a branch with a range of bill lines and the totals made from them.
// Used by the test process and by the peer process alike.
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QString>

namespace ExchangeFixture {

inline const QString kHeadItemList = QStringLiteral("clda;gysda;bmda;ckda;cwda;clyda;");
inline const QString kBranchItemList = QStringLiteral("clrhj;clyhj;clrk;clck;clsy;");

// The first day of the current period: every exchange range starts there.
inline QString FirstDay()
{
    return SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq WHERE f_jzq = ?"), {g_sCurPeriod})
        .toString()
        .trimmed();
}
inline QString Day(int offset)
{
    return QDate::fromString(FirstDay(), QStringLiteral("yyyyMMdd"))
        .addDays(offset)
        .toString(QStringLiteral("yyyyMMdd"));
}

// Partners: "02" answers on 127.0.0.1, "03" elsewhere.
inline void SeedHeadOffice(int materials)
{
    ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("ckda")));
    const char *stores[][5] = {{"01", "总部仓库", "甲", "010-1", "127.0.0.9"},
                               {"02", "一分店", "乙", "010-2", "127.0.0.1"},
                               {"03", "二分店", "丙", "010-3", "127.0.0.3"}};
    for (const auto &s : stores)
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc, f_fzr, f_dh, f_ip) VALUES (?, ?, ?, ?, ?)")
                    .arg(CurTable("ckda")),
                {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]),
                 QString::fromUtf8(s[3]), QString::fromUtf8(s[4])});
    TTransaction t;
    for (int i = 0; i < materials; ++i)
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_jldw1) VALUES (?, ?, ?, 1, '个')")
                    .arg(CurTable("clda")),
                {QStringLiteral("M%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("货物%1").arg(i),
                 QStringLiteral("T%1").arg(i)});
    ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb) VALUES ('D1', '车间', 1)").arg(CurTable("bmda")));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_gysbm, f_gysmc, f_jb) VALUES ('S1', '供应商', 1)").arg(CurTable("gysda")));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm) VALUES ('02', 'A')").arg(CurTable("cwda")));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clybm, f_clymc, f_bmbm) VALUES ('K1', '张三', 'D1')").arg(CurTable("clyda")));
    t.Commit();
}

// lines stock-in and as many stock-out lines of the store over the first five
// days of the period, bills of ten lines, and the totals that go with them.
// The standard quantity is the quantity, as the entry windows store it: the
// totals hold the standard quantities of the lines.
inline void SeedBranch(const QString &store, int lines, const QString &billPrefix = QString())
{
    const QString prefix = billPrefix.isEmpty() ? store : billPrefix;
    TTransaction t;
    for (int i = 0; i < lines; ++i) {
        const QString material = QStringLiteral("M%1").arg(i % 50, 5, 10, QChar(u'0'));
        const double qty = 1 + i % 7;
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
                               "f_cwbm, f_sl, f_bzsl, f_dj, f_je) VALUES (?, 'D1', ?, 'S1', ?, ?, ?, 'A', ?, ?, 2, ?)")
                    .arg(CurTable("clrk")),
                {Day(i % 5), material, prefix + QStringLiteral("R%1").arg(i / 10, 6, 10, QChar(u'0')), i % 10 + 1,
                 store, qty, qty, qty * 2});
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, f_ckbm, "
                               "f_cwbm, f_sl, f_bzsl, f_dj, f_cb) VALUES (?, 'D1', ?, 0, ?, ?, ?, 'B', ?, ?, 2, ?)")
                    .arg(CurTable("clck")),
                {Day(i % 5), material, prefix + QStringLiteral("C%1").arg(i / 10, 6, 10, QChar(u'0')), i % 10 + 1,
                 store, qty, qty, qty * 2});
    }
    ExecSql(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, f_cwbm, f_sl, f_bzsl) "
                           "VALUES (?, 'M00001', ?, 1, 0, ?, 'A', 1, 1)")
                .arg(CurTable("clsy")),
            {Day(1), prefix + QStringLiteral("S000001"), store});
    ExecSql(QStringLiteral("INSERT INTO %1 (f_rq, f_ckbm, f_cwbm, f_clbm, f_rksl, f_rkje) SELECT f_rkrq, "
                           "f_ckbm, f_cwbm, f_clbm, SUM(f_sl), SUM(f_je) FROM %2 WHERE f_ckbm = ? "
                           "GROUP BY f_rkrq, f_ckbm, f_cwbm, f_clbm")
                .arg(CurTable("clrhj"), CurTable("clrk")),
            {store});
    ExecSql(QStringLiteral("INSERT INTO %1 (f_rq, f_ckbm, f_cwbm, f_clbm, f_cksl, f_ckje) SELECT f_ckrq, "
                           "f_ckbm, f_cwbm, f_clbm, SUM(f_sl), SUM(f_cb) FROM %2 WHERE f_ckbm = ? "
                           "GROUP BY f_ckrq, f_ckbm, f_cwbm, f_clbm")
                .arg(CurTable("clrhj"), CurTable("clck")),
            {store});
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_clbm, f_rksl, f_rkje, f_cksl, f_ckje) SELECT "
                           "f_ckbm, f_cwbm, f_clbm, SUM(f_rksl), SUM(f_rkje), SUM(f_cksl), SUM(f_ckje) "
                           "FROM %2 WHERE f_ckbm = ? GROUP BY f_ckbm, f_cwbm, f_clbm")
                .arg(CurTable("clyhj"), CurTable("clrhj")),
            {store});
    t.Commit();
}

inline double Sum(const QString &sql, const QVariantList &params = {})
{
    return SelectValue(sql, params).toDouble();
}
inline int Count(const QString &suffix, const QString &where = QString(), const QVariantList &params = {})
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(CurTable(suffix), where), params).toInt();
}

} // namespace ExchangeFixture
