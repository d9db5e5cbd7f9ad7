#include "fun_AfreshAccount.h"

#include "cls_BillKind.h"
#include "fun_CurrentPeriod.h"
#include "fun_PeriodCode.h"
#include "fun_SQLPublic.h"

#include <vector>

namespace {

// How one bill kind's lines enter movement pairs at one store room column.
struct TBillSource
{
    QString suffix;
    QString dateColumn;
    QString store;
    QString position;
    // The pair written, with the quantity and amount expressions of a line.
    struct TPairSum
    {
        QString pair, qty, amount;
    };
    std::vector<TPairSum> pairs;
};

// The sources of the chosen kinds, taken from the passes their saves post
// by: a transfer line counts for its receiving and its issuing side, a
// profit/loss line for gain or loss by the rule of the save (PassFigureSql),
// so a rebuild makes the totals the saves made.
std::vector<TBillSource> Sources(const TRebuildChoice &c)
{
    std::vector<TBillSource> out;
    auto add = [&out](const TBillKind &kind) {
        for (const TKindPass &pass : kind.passes) {
            const TBillSource::TPairSum sum{pass.pair, PassFigureSql(pass, pass.qtyColumn),
                                            PassFigureSql(pass, pass.amountColumn)};
            if (!out.empty() && out.back().suffix == kind.lineTable &&
                out.back().store == pass.storeColumn && out.back().position == pass.positionColumn)
                out.back().pairs.push_back(sum);
            else
                out.push_back({kind.lineTable, kind.dateColumn, pass.storeColumn,
                               pass.positionColumn, {sum}});
        }
    };
    if (c.stockIn)
        add(InStoreKind());
    if (c.transfer)
        add(MoveKind());
    if (c.profitLoss)
        add(ProfitLossKind());
    if (c.stockOut)
        add(OutStoreKind());
    return out;
}

struct TTarget
{
    const char *suffix;
    bool daily;
    bool batch;
};
const TTarget kTargets[] = {
    {"clrhj", true, false},
    {"clrpc", true, true},
    {"clyhj", false, false},
    {"clypc", false, true},
};

QStringList TargetKeys(const TTarget &t)
{
    QStringList keys;
    if (t.daily)
        keys << QStringLiteral("f_rq");
    keys << QStringLiteral("f_ckbm") << QStringLiteral("f_cwbm") << QStringLiteral("f_clbm");
    if (t.batch)
        keys << QStringLiteral("f_pc");
    return keys;
}

// Every chosen pair into one target, in one pass over the lines of each kind.
void RebuildTarget(const QString &period, const TTarget &target,
                   const std::vector<TBillSource> &sources)
{
    QStringList pairs;
    for (const TBillSource &s : sources)
        for (const auto &p : s.pairs)
            pairs << p.pair;
    QStringList columns, sums;
    for (const QString &p : pairs) {
        columns << QStringLiteral("f_%1sl").arg(p) << QStringLiteral("f_%1je").arg(p);
        sums << QStringLiteral("SUM(q_%1)").arg(p) << QStringLiteral("SUM(a_%1)").arg(p);
    }
    const QStringList keys = TargetKeys(target);
    QStringList branches;
    for (const TBillSource &s : sources) {
        QStringList cols;
        if (target.daily)
            cols << s.dateColumn + QStringLiteral(" AS f_rq");
        cols << s.store + QStringLiteral(" AS f_ckbm") << s.position + QStringLiteral(" AS f_cwbm")
             << QStringLiteral("f_clbm");
        if (target.batch)
            cols << QStringLiteral("f_pc");
        for (const QString &p : pairs) {
            const TBillSource::TPairSum *own = nullptr;
            for (const auto &sp : s.pairs)
                if (p == sp.pair)
                    own = &sp;
            const QString zero = QStringLiteral("0.0");
            cols << QStringLiteral("%1 AS q_%2").arg(own ? own->qty : zero, p)
                 << QStringLiteral("%1 AS a_%2").arg(own ? own->amount : zero, p);
        }
        branches << QStringLiteral("SELECT %1 FROM %2 WHERE f_scbz = '0'")
                        .arg(cols.join(QStringLiteral(", ")), PeriodTable(period, s.suffix));
    }
    const QString suffix = QLatin1String(target.suffix);
    const bool periodBatch = target.batch && !target.daily;
    WriteSums({PeriodTable(period, suffix), keys, columns, true, true,
               periodBatch ? TotalsDef(TTotalsKind::Batch).extraColumns : QStringList(),
               periodBatch ? TotalsDef(TTotalsKind::Batch).extraValues : QStringList()},
              QStringLiteral("SELECT %1, %2 FROM (%3) u GROUP BY %1")
                  .arg(keys.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")),
                       branches.join(QStringLiteral(" UNION ALL "))));
}

// The openings of _clyhj or _clypc := the opening-stock lines of the period
// plus the previous period's closing, for every key of either; then the rows
// that carry nothing and whose material has no daily row in the period go.
void RebuildOpenings(const QString &period, TTotalsKind kind)
{
    const TPeriodTotalsDef &d = TotalsDef(kind);
    const QString keys = d.keys.join(QStringLiteral(", "));
    WriteSums({PeriodTable(period, d.periodSuffix), d.keys, d.OpeningColumns(), true, true,
               d.extraColumns, d.extraValues},
              QStringLiteral("SELECT %1, SUM(q), SUM(a) FROM (%2) o GROUP BY %1")
                  .arg(keys, OpeningSourcesSql(period, kind)));

    QStringList zero;
    for (const QString &c : d.OpeningColumns() + d.MovementColumns())
        zero << c + QStringLiteral(" = 0");
    // The batch is not compared: a material with daily rows keeps its batch rows.
    const QString place = QStringLiteral("f_ckbm, f_cwbm, f_clbm");
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2 AND (%3) NOT IN (SELECT %3 FROM %4)")
                .arg(PeriodTable(period, d.periodSuffix), zero.join(QStringLiteral(" AND ")),
                     place, PeriodTable(period, d.dailySuffix)));
}

} // namespace

bool RebuildPeriod(const QString &period, const TRebuildChoice &choice,
                   const TPeriodProgress &progress, QString *error)
{
    try {
        if (!IsValidPeriodCode(period))
            throw EInvalidPeriod(period);
        TTransaction t;
        // No save posts into the totals while they are rebuilt.
        LockCurrentPeriod(TPeriodLock::Exclusive);
        progress.Position(5);
        const std::vector<TBillSource> sources = Sources(choice);
        if (!sources.empty()) {
            int position = 5;
            for (const TTarget &target : kTargets) {
                RebuildTarget(period, target, sources);
                progress.Position(position += 22);
            }
        }
        if (choice.openings) {
            RebuildOpenings(period, TTotalsKind::Goods);
            progress.Position(97);
            RebuildOpenings(period, TTotalsKind::Batch);
            progress.Position(99);
        }
        t.Commit();
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Text();
        return false;
    }
    progress.Position(100);
    return true;
}
