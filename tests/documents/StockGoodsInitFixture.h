/*
 * Sets up a small, known set of master data for opening-stock tests and reads the result back as
 * text. AddMasterData comes first, since it empties four master tables and sets the global
 * operator and decimals. Balances and LineCount then only read, one from the period totals and the
 * other from the bill lines. TCells offers the IInitCells interface over plain grid data, so code
 * written against it runs without a window.
 */
#pragma once
// Master data and readers of the opening-stock tests: two store rooms, three
// goods, positions, operators bound and unbound, and the opening balances
// the bills leave in the period totals.
#include "TitleGridData.h"
#include "cls_StockGoodsInit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QStringList>

namespace StockGoodsInitFixture {

inline void AddMasterData()
{
    // Emptying the tables first leaves exactly the rows below, whatever the database held before.
    // Bill lines and totals are not cleared.
    for (const char *t : {"ckda", "clda", "cwda", "czyda"})
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QLatin1String(t))));
    // Code 0101 begins with 01, which makes it a store room below 01, while 02 stands apart. Names
    // hold Chinese text and need fromUtf8; the codes are plain ASCII.
    for (const auto &[code, name] : {std::pair{"01", "一号库"}, std::pair{"0101", "一号库分库"},
                                     std::pair{"02", "二号库"}})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES (?, ?)").arg(CurTable("ckda")),
                {QString::fromLatin1(code), QString::fromUtf8(name)});
    for (const auto &[code, name] : {std::pair{"001001", "螺丝"}, std::pair{"001002", "螺母"},
                                     std::pair{"001003", "垫圈"}})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_jldw1, f_jb, f_mj) "
                               "VALUES (?, ?, '', 'M6', '个', 2, 1)")
                    .arg(CurTable("clda")),
                {QString::fromLatin1(code), QString::fromUtf8(name)});
    // Only store room 01 gets positions; 0101 and 02 have none.
    for (const char *position : {"A1", "B1"})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm) VALUES ('01', ?)").arg(CurTable("cwda")),
                {QString::fromLatin1(position)});
    // 000 and 001 work everywhere, 101 in store room 01 and below, 201 in 02.
    for (const auto &[code, name, store] :
         {std::tuple{"000", "系统管理员", ""}, std::tuple{"001", "张三", ""},
          std::tuple{"101", "李四", "01"}, std::tuple{"201", "王五", "02"}})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_ckbm) VALUES (?, ?, ?)")
                    .arg(CurTable("czyda")),
                {QString::fromLatin1(code), QString::fromUtf8(name), QString::fromLatin1(store)});
    // The session starts as operator 000 with no store room, matching the row just inserted. A
    // test for a bound operator has to change these globals itself.
    g_sOperatorCode = QStringLiteral("000");
    g_sOperatorName = QStringLiteral("系统管理员");
    g_sOperatorStore.clear();
    // Fixed here so that figures do not depend on what an earlier test left in the globals.
    g_iQtyDecimals = 2;
    g_iPriceDecimals = 2;
    g_iAmountDecimals = 2;
}

// The opening balances of the period totals, one "key=qty/amount" per row
// with a balance; _clypc rows carry their batch info.
inline QString Number(double v)
{
    // Whole numbers come out without decimals, so 10.0 reads "10" and 2.50 reads "2.5".
    return QString::number(v, 'g', 12);
}

// Rows of clyhj come first, then those of clypc, each in key order, so the list compares directly
// with an expected one. Ten units worth 15 at position A1 read "yhj 01|A1|001001=10/15".
inline QStringList Balances()
{
    QStringList rows;
    QSqlQuery y = ExecSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, f_qcsl, f_qcje FROM %1 "
                                         "ORDER BY f_ckbm, f_cwbm, f_clbm")
                              .arg(CurTable("clyhj")));
    // A row is skipped only when quantity and amount are both zero. A row reset to zero therefore
    // reads like no row, but an amount left without a quantity still shows.
    while (y.next())
        if (y.value(3).toDouble() != 0 || y.value(4).toDouble() != 0)
            rows << QStringLiteral("yhj %1|%2|%3=%4/%5")
                        .arg(y.value(0).toString(), y.value(1).toString(), y.value(2).toString(),
                             Number(y.value(3).toDouble()),
                             Number(y.value(4).toDouble()));
    QSqlQuery p = ExecSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, f_pc, f_qcsl, f_qcje, "
                                         "f_rkrq, f_scrq, f_bzq FROM %1 "
                                         "ORDER BY f_ckbm, f_cwbm, f_clbm, f_pc")
                              .arg(CurTable("clypc")));
    while (p.next())
        if (p.value(4).toDouble() != 0 || p.value(5).toDouble() != 0)
            rows << QStringLiteral("ypc %1|%2|%3|%4=%5/%6 %7,%8,%9")
                        .arg(p.value(0).toString(), p.value(1).toString(), p.value(2).toString(),
                             p.value(3).toString(), Number(p.value(4).toDouble()),
                             Number(p.value(5).toDouble()), p.value(6).toString(),
                             p.value(7).toString(), p.value(8).toString());
    return rows;
}

inline int LineCount(const QString &where = QStringLiteral("1 = 1"), const QVariantList &params = {})
{
    // The condition is put into the statement as it stands, so values belong in params with a ?
    // for each. Without arguments, 1 = 1 counts every line of the table.
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(CurTable("clkccsh"), where),
                       params)
        .toInt();
}

// The bill grid without widgets.
class TCells : public IInitCells
{
public:
    // The grid begins with the bill's own starting row count, and SetRowCount can change it later.
    TStringGridData data{icColumnCount, TStockGoodsInit::kStartRows};
    QString Cells(int col, int row) const override { return data.Cell(col, row); }
    void SetCells(int col, int row, const QString &text) override { data.SetCell(col, row, text); }
    int RowCount() const override { return data.RowCount(); }
    void SetRowCount(int count) override { data.SetRowCount(count); }
};

} // namespace StockGoodsInitFixture
