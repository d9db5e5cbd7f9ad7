#pragma once
// A store room with stock to issue from: the master data a stock-out bill
// names (department D01, store room 01 "一号库", keeper K1, position A1) and
// two materials, 001001 "螺丝" (boxes of 12) and 001002 "垫圈" (latest
// purchase price 2.5), and a stock-in that puts stock into the store room.
#include "TestDatabase.h"

#include "cls_LinkUnit.h"
#include "fun_SQLPublic.h"
#include "fun_instore.h"

#include <QtTest>

namespace OutStoreFixture {

inline void AddMasterData()
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb, f_mj) VALUES ('D01', '车间', 1, 1)")
                .arg(CurTable(QStringLiteral("bmda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES ('01', '一号库')")
                .arg(CurTable(QStringLiteral("ckda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clybm, f_clymc, f_bmbm) VALUES ('K1', '张三', 'D01')")
                .arg(CurTable(QStringLiteral("clyda"))));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm) VALUES ('01', 'A1')")
                .arg(CurTable(QStringLiteral("cwda"))));
    const QString sql = QStringLiteral(
        "INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_clsl, f_jldw1, f_jldw2, f_dwbl2, "
        "f_jb, f_mj, f_zhjj, f_jhcb) VALUES (?, ?, ?, ?, 17, ?, ?, ?, 2, 1, ?, 1)")
                            .arg(CurTable(QStringLiteral("clda")));
    ExecSql(sql, {"001001", "螺丝", "", "M6", "个", "盒", 12, 0});
    ExecSql(sql, {"001002", "垫圈", "", "", "个", "", 0, 2.5});
}

// The material as a lookup returns it.
inline TCailiaoInfo Material(const QString &code)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_clmc, f_ggxh, f_clsl, f_jldw1, f_jldw2, "
                                         "f_dwbl2, f_zhjj, f_jhcb FROM %1 WHERE f_clbm = ?")
                              .arg(CurTable(QStringLiteral("clda"))),
                          {code});
    TCailiaoInfo m;
    if (!q.next())
        return m;
    m.clbm = code;
    m.clmc = q.value(0).toString();
    m.ggxh = q.value(1).toString();
    m.clsl = q.value(2).toDouble();
    m.jldw1 = q.value(3).toString();
    m.jldw2 = q.value(4).toString();
    m.dwbl2 = q.value(5).toDouble();
    m.zhjj = q.value(6).toDouble();
    m.jhcb = q.value(7).toDouble();
    m.jb = 2;
    m.mj = 1;
    return m;
}

// A stock-in of qty base units worth amount into store room 01.
inline void Receive(const QString &billNo, const QString &material, const QString &position,
                    const QString &batch, double qty, double amount,
                    const QString &produced = QString(), int shelfLife = 0)
{
    TInStoreRecords in;
    TInStoreRecord &r = in.Add();
    r.BillNo = billNo;
    r.BillDate = QStringLiteral("20030110");
    r.StoreCode = QStringLiteral("01");
    r.DepartmentCode = QStringLiteral("D01");
    r.MaterialCode = material;
    r.PositionCode = position;
    r.BatchNo = batch;
    r.Unit = QStringLiteral("个");
    r.StandardQty = qty;
    r.Qty = qty;
    r.Amount = amount;
    r.StandardUnitPrice = qty != 0 ? amount / qty : 0;
    r.ProductionDate = produced;
    r.ShelfLife = shelfLife;
    QCOMPARE(SaveInStoreBill(in, false, QString()), -1);
}

} // namespace OutStoreFixture
