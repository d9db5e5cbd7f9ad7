#pragma once
// Master data of the entry tests: a department with its keeper, a store room
// with a position, a supplier, and three materials with three units each
// (个, 盒 = 10 个, 箱 = 100 个), tax rate 17.
#include "TestDatabase.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDateTime>
#include <QtTest>

namespace EntryFixture {

inline void AddMaterial(const QString &code, const QString &name, double plannedCost)
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clhh, f_clmc, f_cltm, f_clcd, f_ggxh, f_clsl, "
                           "f_jldw1, f_jldw2, f_dwbl2, f_jldw3, f_dwbl3, f_jb, f_mj, f_jhcb, f_bzq) "
                           "VALUES (?, ?, ?, ?, '本地', ?, 17, '个', '盒', 10, '箱', 100, 1, 1, ?, 30)")
                .arg(CurTable(QStringLiteral("clda"))),
            {code, QStringLiteral("HH") + code, name, QStringLiteral("69") + code,
             QStringLiteral("规格") + code, plannedCost});
}

inline void Seed()
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_fzr, f_jb, f_mj) VALUES "
                           "('101', '采购部', '', 1, 1)")
                .arg(CurTable(QStringLiteral("bmda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clybm, f_clymc, f_bmbm) VALUES ('21', '张三', '101')")
                .arg(CurTable(QStringLiteral("clyda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc, f_fzr) VALUES ('31', '主仓库', '甲')")
                .arg(CurTable(QStringLiteral("ckda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm, f_bz) VALUES ('31', 'A01', '')")
                .arg(CurTable(QStringLiteral("cwda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_gysbm, f_gysmc, f_gyslx, f_khh, f_zh, f_sh, f_dz, f_dh, "
                           "f_jb, f_mj) VALUES ('401', '北京供应商', '一般', '工行', '123', 'TAX9', "
                           "'北京', '010-1', 1, 1)")
                .arg(CurTable(QStringLiteral("gysda"))));
    AddMaterial(QStringLiteral("501"), QStringLiteral("螺丝"), 1.5);
    AddMaterial(QStringLiteral("502"), QStringLiteral("螺母"), 0.8);
    AddMaterial(QStringLiteral("503"), QStringLiteral("垫圈"), 0.2);
    // Bills are dated within the period.
    SetTestNow(QDateTime(QDate(2003, 1, 15), QTime(10, 0)));
    g_sOperatorCode = QStringLiteral("000");
    g_sOperatorName = QStringLiteral("管理员");
}

} // namespace EntryFixture

// Opens a new database with the entry master data, or skips.
#define ENTRY_OPEN_DB()                                                                            \
    do {                                                                                           \
        /* The period begins on the day the database is created. */                               \
        SetTestNow(QDateTime(QDate(2003, 1, 1), QTime(9, 0)));                                     \
        PELLAM_OPEN_NEW_DB();                                                                      \
        EntryFixture::Seed();                                                                      \
    } while (0)
