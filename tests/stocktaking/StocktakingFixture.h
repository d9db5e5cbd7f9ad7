/*
 * Sets a fixed scene and then moves stock through the program's own SaveBill, so the books under
 * test come about as they do in real use. Prepare runs first on a freshly opened database, because
 * the bills name its materials, store rooms and operator. Post then turns a table of TMove entries
 * into one saved bill each. The test clock and the operator globals are process-wide and outlast a
 * test: Prepare sets them anew, and the suites reset the clock at their end.
 */
#pragma once
// A period 200301 (from 2003.01.01, today 2003.01.20) with materials, store
// rooms and operators, and bills that move stock, for the stocktaking suites.
#include "../documents/PostingFixture.h"
#include "TestDatabase.h"

#include "cls_BillKind.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDateTime>
#include <QtTest>

namespace StocktakingFixture {

// Must name the same day as the clock set in Prepare.
inline const QString kToday = QStringLiteral("20030120");

// Call inside PELLAM_OPEN_NEW_DB's test function.
inline void Prepare()
{
    ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20030101' WHERE f_jzq = ?"),
            {g_sCurPeriod});
    SetTestNow(QDateTime(QDate(2003, 1, 20), QTime(12, 0)));
    PostingFixture::AddMaterials({"001001", "001002", "002001"});
    // One box is 10 pieces, so 3 boxes count as 30 in the base unit.
    ExecSql(QStringLiteral("UPDATE %1 SET f_clmc = f_clbm, f_jldw1 = '个', f_jldw2 = '箱', "
                           "f_dwbl2 = 10")
                .arg(CurTable(QStringLiteral("clda"))));
    // 0102 begins with 01 and so serves as a sub-store of it.
    for (const char *store : {"01", "02", "0102"})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES (?, ?)")
                    .arg(CurTable(QStringLiteral("ckda"))),
                {QString::fromLatin1(store), QStringLiteral("仓") + QString::fromLatin1(store)});
    // Operator 002 is bound to store room 01; 001 is bound to none.
    for (const char *op : {"001", "002"})
        ExecSql(
            QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) "
                           "VALUES (?, ?, '', ?)")
                .arg(CurTable(QStringLiteral("czyda"))),
            {QString::fromLatin1(op), QStringLiteral("员") + QString::fromLatin1(op),
             QString::fromLatin1(op) == QLatin1String("002") ? QStringLiteral("01") : QString()});
    g_sOperatorCode = QStringLiteral("001");
    g_sOperatorName = QStringLiteral("员001");
    // Tests bind the operator to a store room, and that would otherwise carry over into the next
    // test.
    g_sOperatorStore.clear();
}

// One movement of stock: an opening ("qc"), a gain or loss (signed quantity),
// dated, in a store room, position and batch.
struct TMove
{
    const char *kind; // "qc" or "sy"
    const char *date, *store, *position, *material, *batch;
    double qty, amount;
};

inline TBillRow Row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    TBillRow row;
    for (const auto &[column, value] : values)
        row.insert(QLatin1String(column), value);
    return row;
}

// Saves each movement as a bill of its own.
inline void Post(const std::vector<TMove> &moves)
{
    int n = 0;
    for (const TMove &m : moves) {
        // Numbers restart at M0001 with each call. After kMoves, whose first two moves are
        // openings, a second call can still post two gains or losses, as M0001 and M0002 are
        // unused for that kind.
        const QString no = QStringLiteral("M%1").arg(++n, 4, 10, QLatin1Char('0'));
        const bool opening = QLatin1String(m.kind) == QLatin1String("qc");
        // The price is a fixed 1 whatever the amount, so 10 pieces may carry 25. A unit price in a
        // snapshot therefore has to come from amount and quantity.
        TBillRow r = Row({{"f_djh", no},
                          {"f_ckbm", m.store},
                          {"f_cwbm", m.position},
                          {"f_clbm", m.material},
                          {"f_jldw", "个"},
                          {"f_pc", m.batch},
                          {"f_sl", m.qty},
                          {"f_bzsl", m.qty},
                          {"f_dj", 1.0},
                          {"f_je", m.amount},
                          {"f_zdrbm", "001"},
                          {"f_bz", ""},
                          {"f_scbz", "0"}});
        if (opening) {
            r.insert(QStringLiteral("f_cshrq"), QString::fromLatin1(m.date));
            r.insert(QStringLiteral("f_rkrq"), QString::fromLatin1(m.date));
            r.insert(QStringLiteral("f_scrq"), QStringLiteral("20021201"));
            r.insert(QStringLiteral("f_bzq"), 90);
        } else {
            r.insert(QStringLiteral("f_syrq"), QString::fromLatin1(m.date));
            r.insert(QStringLiteral("f_sylx"), 1);
        }
        // SaveBill returns -1 when the bill was saved. A failed QCOMPARE leaves only this helper:
        // the calling test is marked as failed but runs on.
        QCOMPARE(SaveBill(opening ? OpeningStockKind() : ProfitLossKind(), {r}, false, QString()),
                 -1);
    }
}

} // namespace StocktakingFixture
