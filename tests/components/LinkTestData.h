/*
 * Insert() writes one fixed set of rows straight into the tb200301_ tables through ExecSql, so a
 * database with those tables must be open before it runs. Materials go through the Material
 * helper, which fills the columns the tests do not vary with constants; the other tables use
 * literal or bound values. Nothing is deleted first, so the tables must not hold these codes
 * already. Several codes and names resemble one another on purpose of the searches that must tell
 * them apart.
 */
#pragma once
// Master data of period 200301 for the lookup, picker and service tests:
// materials on three code levels (scheme 333) with article numbers, barcodes
// and one extra barcode, names holding "%" and "_", suppliers and departments
// on two levels, keepers of several departments, store rooms whose codes
// begin one another, positions and kits.
#include "fun_SQLPublic.h"

#include <QString>
#include <QVariantList>

namespace LinkTestData {

// An argument left out is a null QString, while the "" some calls pass for spec is empty but not
// null.
inline void Material(const QString &code, const QString &name, int level, int leaf,
                     const QString &article = QString(), const QString &barcode = QString(),
                     const QString &spec = QString(), const QString &store = QString())
{
    // Values match the column list by position, so a new column needs its value at the same place.
    ExecSql(QStringLiteral("INSERT INTO tb200301_clda (f_clbm, f_clhh, f_clmc, f_cltm, f_clcd, "
                           "f_ggxh, f_jldw1, f_jb, f_mj, f_zhjj, f_bzq, f_ssck) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, article, name, barcode, QStringLiteral("本地"), spec, QStringLiteral("个"),
             level, leaf, 12.5, 30, store});
}

inline void Insert()
{
    // Each level adds three digits: 001, then 001001, then 001001001. The groups above the last
    // level carry leaf 0 and neither article number nor barcode.
    Material("001", "电子产品", 1, 0);
    Material("001001", "手机", 2, 0);
    Material("001001001", "华为手机", 3, 1, "HW-100", "6901234567890", "P30", "主仓库");
    // In LIKE an unescaped "_" stands for one character, so a search for MI_9 would also find MIX9
    // below.
    Material("001001002", "小米手机", 3, 1, "MI_9", "6909999999999", "", "分仓库");
    Material("001002", "电脑", 2, 0);
    Material("001002001", "笔记本电脑", 3, 1, "MIX9", "6901111111111", "", "主仓库");
    Material("002", "办公用品", 1, 1, "BG-1", "2000000000002");
    // An unescaped "%" in a search for "100%" would bring up the 1000克大米 row as well.
    Material("003", "100%纯棉毛巾", 1, 1, "TW-1", "3000000000003");
    Material("005", "1000克大米", 1, 1, "RC-1", "5000000000005");
    // The second barcode leads to 001001002, whose own row holds 6909999999999.
    ExecSql("INSERT INTO tb200301_CLTM (f_clbm, f_cltm, f_bzl, f_lsdj, f_clcd) "
            "VALUES ('001001002', '7777000000001', 1, 0, '深圳')");

    const char *supplier = "INSERT INTO tb200301_gysda (f_gysbm, f_gysmc, f_dh, f_jb, f_mj) "
                           "VALUES (?, ?, ?, ?, ?)";
    ExecSql(supplier, {"001", "华北区", "", 1, 0});
    ExecSql(supplier, {"001001", "北京供应商", "010-1", 2, 1});
    ExecSql(supplier, {"001002", "天津供应商", "022-1", 2, 1});
    ExecSql(supplier, {"002", "独立供应商", "", 1, 1});

    const char *dept = "INSERT INTO tb200301_bmda (f_bmbm, f_bmmc, f_fzr, f_jb, f_mj) "
                       "VALUES (?, ?, ?, ?, ?)";
    ExecSql(dept, {"001", "总部", "老王", 1, 0});
    ExecSql(dept, {"001001", "财务部", "老李", 2, 1});
    ExecSql(dept, {"001002", "采购部", "", 2, 1});
    ExecSql(dept, {"002", "门店", "", 1, 1});

    const char *keeper = "INSERT INTO tb200301_clyda (f_clybm, f_clymc, f_bmbm) VALUES (?, ?, ?)";
    ExecSql(keeper, {"01", "张三", ""});
    ExecSql(keeper, {"02", "李四", "001"});
    ExecSql(keeper, {"03", "王五", "001001"});
    ExecSql(keeper, {"04", "赵六", "002"});
    ExecSql(keeper, {"05", "钱七", "001002"});

    const char *store = "INSERT INTO tb200301_ckda (f_ckbm, f_ckmc, f_fzr) VALUES (?, ?, ?)";
    ExecSql(store, {"01", "主仓库", "甲"});
    // 0101 lies under the prefix 01, which tells prefix matching from equality.
    ExecSql(store, {"0101", "主仓库一区", "乙"});
    ExecSql(store, {"02", "分仓库", "丙"});

    const char *position = "INSERT INTO tb200301_cwda (f_ckbm, f_cwbm, f_bz) VALUES (?, ?, ?)";
    ExecSql(position, {"01", "A01", "一号"});
    ExecSql(position, {"01", "A02", ""});
    // A01 also exists in room 01, so a position is identified only together with its room.
    ExecSql(position, {"0101", "A01", ""});
    ExecSql(position, {"02", "B01", ""});

    ExecSql("INSERT INTO tb200301_TCda (f_tcbm, f_tcmc) VALUES ('01', '套餐一')");
    // Kit 011 begins with 01: matching contents by prefix would give kit 01 three lines instead of
    // two.
    ExecSql("INSERT INTO tb200301_TCda (f_tcbm, f_tcmc) VALUES ('011', '套餐十一')");
    ExecSql("INSERT INTO tb200301_TCda (f_tcbm, f_tcmc) VALUES ('02', '套餐二')");
    ExecSql("INSERT INTO tb200301_TCnr (f_tcbm, f_spbm, f_bzsl) VALUES ('01', '001001001', 2)");
    ExecSql("INSERT INTO tb200301_TCnr (f_tcbm, f_spbm, f_bzsl) VALUES ('01', '002', 1)");
    ExecSql("INSERT INTO tb200301_TCnr (f_tcbm, f_spbm, f_bzsl) VALUES ('011', '005', 3)");
}

} // namespace LinkTestData
