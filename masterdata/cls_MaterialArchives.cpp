/*
 * Lays out the material record by column, names its code tree and tests the period's totals for
 * stock data. The record methods serve the base class, while MaterialInUse runs its own query and
 * needs no TMaterial object.
 */
#include "cls_MaterialArchives.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <iterator>

TRecordFields TMaterial::Fields()
{
    // The pointers lead into Info and are valid only while this object lives.
    return {
        {QStringLiteral("f_clbm"), &Info.f_clbm},
        {QStringLiteral("f_clhh"), &Info.f_clhh},
        {QStringLiteral("f_clmc"), &Info.f_clmc},
        {QStringLiteral("f_cltm"), &Info.f_cltm},
        {QStringLiteral("f_clcd"), &Info.f_clcd},
        {QStringLiteral("f_ggxh"), &Info.f_ggxh},
        {QStringLiteral("f_clsl"), &Info.f_clsl},
        {QStringLiteral("f_jldw1"), &Info.f_jldw1},
        {QStringLiteral("f_jldw2"), &Info.f_jldw2},
        {QStringLiteral("f_dwbl2"), &Info.f_dwbl2},
        {QStringLiteral("f_jldw3"), &Info.f_jldw3},
        {QStringLiteral("f_dwbl3"), &Info.f_dwbl3},
        {QStringLiteral("f_jb"), &Info.f_jb},
        {QStringLiteral("f_mj"), &Info.f_mj},
        {QStringLiteral("f_zhjj"), &Info.f_zhjj},
        {QStringLiteral("f_jhcb"), &Info.f_jhcb},
        {QStringLiteral("f_zgkc"), &Info.f_zgkc},
        {QStringLiteral("f_zdkc"), &Info.f_zdkc},
        {QStringLiteral("f_bzq"), &Info.f_bzq},
        {QStringLiteral("f_ssck"), &Info.f_ssck},
    };
}

const TCodeTreeKind &TMaterial::Kind() const
{
    // Built once and kept, because callers hold a reference to it.
    static const TCodeTreeKind kind{QStringLiteral("CLJB"), QStringLiteral("f_clbm"),
                                    QStringLiteral("f_clmc"), false};
    return kind;
}

bool MaterialInUse(const QString &period, const QString &code)
{
    static const char *const pairs[] = {"qc", "rk", "ck", "qtsr", "qtzc", "yc", "yr", "sy", "sh"};
    QStringList sums;
    // Each prefix gives a quantity and then an amount: "qc" becomes SUM(f_qcsl), SUM(f_qcje). The
    // reading loop depends on this order.
    for (const char *p : pairs)
        sums << QStringLiteral("SUM(f_%1sl), SUM(f_%1je)").arg(QLatin1String(p));
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1 FROM %2 WHERE f_clbm = ?")
                              .arg(sums.join(QStringLiteral(", ")),
                                   PeriodTable(period, QStringLiteral("clyhj"))),
                          {code});
    double qty = 0;
    double amount = 0;
    if (q.next()) {
        // Nine prefixes make 18 columns, so i runs from 0 to 16 with the quantity at i and the
        // amount at i + 1.
        for (int i = 0; i < 2 * int(std::size(pairs)); i += 2) {
            // Absolute values stop receipts and issues from cancelling: 5 and -5 count as 10. NULL
            // sums count as 0.
            qty += std::abs(FormatByPrecision(pkQuantity, q.value(i).toDouble()).toDouble());
            amount += std::abs(FormatByPrecision(pkAmount, q.value(i + 1).toDouble()).toDouble());
        }
    }
    // Either total is enough, so an amount left over at zero quantity still marks the material as
    // used.
    return qty >= 0.000001 || amount >= 0.000001;
}
