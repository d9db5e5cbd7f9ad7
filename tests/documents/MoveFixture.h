#pragma once
// What the transfer and profit/loss tests share beside the stock-out
// fixture: a second store room 02 "二号库" with positions B1 and B2 (and B1 in
// store room 01), the sums of a movement pair per store room, and the
// totals as the ledger rebuild leaves them.
#include "OutStoreFixture.h"
#include "PostingFixture.h"

#include "fun_AfreshAccount.h"
#include "var_GlobeUnit.h"

namespace MoveFixture {

inline void AddSecondStoreRoom()
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES ('02', '二号库')")
                .arg(CurTable(QStringLiteral("ckda"))));
    for (const char *place : {"02|B1", "02|B2", "01|B1"})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_cwbm) VALUES (?, ?)")
                    .arg(CurTable(QStringLiteral("cwda"))),
                {QString::fromLatin1(place).section(u'|', 0, 0),
                 QString::fromLatin1(place).section(u'|', 1)});
}

// "quantity/amount" of a pair in every stock totals table for a store room,
// the four joined by ";".
inline QString PairSums(const QString &pair, const QString &store)
{
    QStringList sums;
    for (const char *table : {"clrhj", "clyhj", "clrpc", "clypc"})
        sums << PostingFixture::Dump(
            QStringLiteral("SELECT COALESCE(SUM(f_%1sl), 0), COALESCE(SUM(f_%1je), 0) FROM %2 "
                           "WHERE f_ckbm = ?")
                .arg(pair, CurTable(QString::fromLatin1(table))),
            {store})
                    .replace(u'|', u'/');
    return sums.join(u';');
}

// Every pair of the four stock totals, row by row, zero rows left out.
inline QStringList Totals()
{
    QStringList all;
    for (const char *table : {"clrhj", "clyhj", "clrpc", "clypc"}) {
        const QString keys = QString::fromLatin1(table).startsWith(QLatin1String("clr"))
                                 ? QStringLiteral("f_rq, f_ckbm, f_cwbm, f_clbm")
                                 : QStringLiteral("f_ckbm, f_cwbm, f_clbm");
        const QString batch =
            QString::fromLatin1(table).endsWith(QLatin1String("pc")) ? QStringLiteral(", f_pc") : QString();
        QSqlQuery q = ExecSql(QStringLiteral("SELECT %1%2, f_rksl, f_rkje, f_cksl, f_ckje, f_yrsl, "
                                             "f_yrje, f_ycsl, f_ycje, f_sysl, f_syje, f_shsl, f_shje "
                                             "FROM %3")
                                  .arg(keys, batch, CurTable(QString::fromLatin1(table))));
        while (q.next()) {
            QStringList cols;
            bool moved = false;
            const int figures = q.record().count() - 12;
            for (int i = 0; i < q.record().count(); ++i) {
                if (i >= figures) {
                    const double v = q.value(i).toDouble();
                    moved = moved || std::abs(v) > 1e-9;
                    cols << QString::number(v, 'f', 2);
                } else {
                    cols << q.value(i).toString();
                }
            }
            if (moved)
                all << QString::fromLatin1(table) + u':' + cols.join(u'|');
        }
    }
    all.sort();
    return all;
}

// The totals equal what the ledger rebuild makes of the bills.
inline void CompareWithRebuild()
{
    const QStringList posted = Totals();
    TRebuildChoice all;
    all.stockIn = all.transfer = all.profitLoss = all.stockOut = true;
    QString error;
    QVERIFY2(RebuildPeriod(g_sCurPeriod, all, {}, &error), qPrintable(error));
    QCOMPARE(Totals(), posted);
}

} // namespace MoveFixture
