/*
 * Builds a stock ledger: openings and movements of one material or of a group, with a running
 * balance and totals. BuildLedgerSql puts an opening branch and one branch per kSources entry for
 * each period into a single statement, and LedgerFromRows walks the sorted rows to work out the
 * balance. The kind number links the two halves: it is selected as f_flag, orders the movements of
 * a day and picks the source entry that labels the row. A caller that reads the rows itself must
 * hand LedgerFromRows the same TLedgerQuery that produced them.
 */
#include "fun_StatLedger.h"

#include "cls_BillKind.h"
#include "cls_ResultTable.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_StatCommon.h"

#include <QHash>

namespace {

// One movement kind of a bill table.
struct TLedgerSource
{
    TLedgerKind kind;
    const char *suffix;
    // Column names, spliced into the SQL as they stand. They differ per source because a transfer
    // line holds two store rooms and two positions.
    const char *date, *store, *position;
    const char *qty, *amount; // of a line, as it enters the ledger (positive)
    // Profit/loss lines: 1 the gains, -1 the losses, by the save's one rule
    // (GainLineSql); 0 every line.
    int sign;
    const char *summary;     // single material: followed by the bill remark
    const char *groupSummary;
    const char *browser;
};

// The entries must stay in the order of TLedgerKind from lkIn on, because LedgerFromRows finds one
// by kind - 1. Table clyk is read twice, once by its receiving and once by its issuing store room:
// a transfer shows one side when the ledger is limited to one of the rooms, and both sides, which
// cancel out, when it covers both. Losses are stored negative, hence the minus signs.
const TLedgerSource kSources[] = {
    {lkIn, "clrk", "f_rkrq", "f_ckbm", "f_cwbm", "f_bzsl", "f_je", 0, "入库 ", "入库 ",
     "入库单查询"},
    {lkOut, "clck", "f_ckrq", "f_ckbm", "f_cwbm", "f_bzsl", "f_cb", 0, "出库 ", "出库",
     "领料单查询"},
    {lkGain, "clsy", "f_syrq", "f_ckbm", "f_cwbm", "f_bzsl", "f_je", 1, "损溢(升溢)",
     "损溢(升溢)", "损溢单查询"},
    {lkLoss, "clsy", "f_syrq", "f_ckbm", "f_cwbm", "-f_bzsl", "-f_je", -1, "损溢(损耗)",
     "损溢(损耗)", "损溢单查询"},
    {lkMoveIn, "clyk", "f_ykrq", "f_yrck", "f_yrcw", "f_bzsl", "f_je", 0, "移库(移入) ",
     "移库(移入) ", "移库单查询"},
    {lkMoveOut, "clyk", "f_ykrq", "f_ycck", "f_yccw", "f_bzsl", "f_je", 0, "移库(移出) ",
     "移库(移出) ", "移库单查询"},
};

// Any other kind counts as a decrease, so opening rows must be handled before this is asked.
bool IsIncrease(int kind)
{
    return kind == lkIn || kind == lkGain || kind == lkMoveIn;
}

} // namespace

QString LedgerPeriodLabel(const QString &period)
{
    return QStringLiteral("第") + period + QStringLiteral("期");
}

TLedgerQuery BuildLedgerSql(const TLedgerCriteria &c)
{
    TLedgerQuery out;
    if (c.periods.isEmpty())
        return out;
    const bool single = IsLeafGoods(c.goodsCode);
    out.single = single;

    // Returns the condition text and, as a side effect, appends its values to params. Call it
    // exactly once per branch and in the order of the branches, or the placeholders take the
    // values of another branch.
    auto conditions = [&](const QString &store, const QString &position, QVariantList &params) {
        TStatFilter f;
        if (single)
            f.Add(QStringLiteral("f_clbm = ?"), {c.goodsCode});
        else
            CodePrefix(f, QStringLiteral("f_clbm"), c.goodsCode);
        f.StoreScope(store, TStatCriterion{!c.storeCode.isEmpty(), c.storeCode});
        if (!c.position.isEmpty())
            f.StartsWith(position, c.position);
        params += f.Params();
        return f.Sql();
    };

    // Every period and kind in one statement; the period code is checked to
    // be six digits by PeriodTable before it is spliced as a literal.
    QStringList branches;
    QVariantList params;
    for (const QString &p : c.periods) {
        const QString yhj = PeriodTable(p, QStringLiteral("clyhj"));
        out.starts.insert(p, GetPeriodStartText(p));
        // This branch comes first in the union, so its aliases name the columns of the whole
        // result; the later branches match it by position only. Having no GROUP BY, it yields one
        // row even when nothing matches, with COALESCE making the sums 0, so every period gets an
        // opening row. The empty date sorts ahead of its movements.
        branches << QStringLiteral("SELECT '%1' AS f_period, '' AS f_rq, '' AS f_djh, 0 AS f_dnxh, "
                                   "0 AS f_flag, '' AS f_zy, COALESCE(SUM(f_qcsl), 0) AS f_sl, "
                                   "COALESCE(SUM(f_qcje), 0) AS f_je FROM %2 WHERE 1 = 1%3")
                        .arg(p, yhj,
                             conditions(QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), params));
        for (const TLedgerSource &s : kSources) {
            const QString table = PeriodTable(p, QLatin1String(s.suffix));
            const QString sign = s.sign > 0   ? QStringLiteral(" AND ") + GainLineSql()
                                 : s.sign < 0 ? QStringLiteral(" AND NOT (%1)").arg(GainLineSql())
                                              : QString();
            const QString where = QStringLiteral("f_scbz = '0'") + sign +
                                  conditions(QLatin1String(s.store), QLatin1String(s.position), params);
            // A single material keeps one row per bill line. A group gets one row per date and
            // kind, with no bill number or remark, and a day without movements gives no row.
            if (single)
                branches << QStringLiteral("SELECT '%1', %2, f_djh, f_dnxh, %3, f_bz, %4, %5 "
                                           "FROM %6 WHERE %7")
                                .arg(p, QLatin1String(s.date), QString::number(s.kind),
                                     QLatin1String(s.qty), QLatin1String(s.amount), table, where);
            else
                branches << QStringLiteral("SELECT '%1', %2, '', 0, %3, '', SUM(%4), SUM(%5) "
                                           "FROM %6 WHERE %7 GROUP BY %2")
                                .arg(p, QLatin1String(s.date), QString::number(s.kind),
                                     QLatin1String(s.qty), QLatin1String(s.amount), table, where);
        }
    }
    // Period first: a period's opening comes before its movements even when a
    // bill carries a date outside the period's dates.
    out.query.sql = QStringLiteral("SELECT * FROM (%1) u ORDER BY f_period, f_rq, f_flag, f_djh, f_dnxh")
                        .arg(branches.join(QStringLiteral(" UNION ALL ")));
    out.query.params = params;
    out.year = out.starts.value(c.periods.first()).left(4);
    return out;
}

TLedger LedgerFromRows(const TLedgerQuery &q, const TResultTable &rows)
{
    TLedger ledger;
    if (q.query.sql.isEmpty())
        return ledger;
    const bool single = q.single;
    const QHash<QString, QString> &starts = q.starts;
    const QSqlRecord &fields = rows.Fields();
    const int period = fields.indexOf(QStringLiteral("f_period"));
    const int flag = fields.indexOf(QStringLiteral("f_flag"));
    const int sl = fields.indexOf(QStringLiteral("f_sl"));
    const int je = fields.indexOf(QStringLiteral("f_je"));
    const int rq = fields.indexOf(QStringLiteral("f_rq"));
    const int djh = fields.indexOf(QStringLiteral("f_djh"));
    const int zy = fields.indexOf(QStringLiteral("f_zy"));

    ledger.year = q.year;
    TLedgerRow &total = ledger.total;
    total.summary = QStringLiteral("总发生额");
    double balQty = 0, balAmount = 0;
    for (qsizetype row = 0; row < rows.RowCount(); ++row) {
        TLedgerRow r;
        r.period = rows.Text(row, period);
        r.kind = int(rows.Number(row, flag));
        // This check also keeps the index kind - 1 below within kSources.
        if (r.kind < lkOpening || r.kind > lkMoveOut)
            continue;
        const double qty = rows.Number(row, sl);
        const double amount = rows.Number(row, je);
        if (r.kind == lkOpening) {
            r.date = starts.value(r.period);
            r.billNo = LedgerPeriodLabel(r.period);
            r.summary = QStringLiteral("期初余额");
            // The opening replaces the running balance rather than adding to it. An opening of 10,
            // an increase of 5 and a decrease of 3 give balances of 10, 15 and 12; if the next
            // period opens at 20, the balance goes on from 20.
            balQty = qty;
            balAmount = amount;
        } else {
            const TLedgerSource &s = kSources[r.kind - 1];
            r.date = rows.Text(row, rq);
            r.billNo = rows.Text(row, djh);
            r.summary = single ? QString::fromUtf8(s.summary) + rows.Text(row, zy)
                               : QString::fromUtf8(s.groupSummary);
            if (single)
                r.browserTitle = QString::fromUtf8(s.browser);
            if (IsIncrease(r.kind)) {
                r.incQty = qty;
                r.incAmount = amount;
            } else {
                r.decQty = qty;
                r.decAmount = amount;
            }
            balQty += r.incQty - r.decQty;
            balAmount += r.incAmount - r.decAmount;
        }
        r.balanceQty = balQty;
        r.balanceAmount = balAmount;
        // Opening rows leave their four movement fields at 0, so the totals count movements alone,
        // over all periods.
        total.incQty += r.incQty;
        total.incAmount += r.incAmount;
        total.decQty += r.decQty;
        total.decAmount += r.decAmount;
        ledger.rows << r;
    }
    total.balanceQty = balQty;
    total.balanceAmount = balAmount;
    return ledger;
}

TLedger RunLedger(const TLedgerCriteria &criteria)
{
    const TLedgerQuery q = BuildLedgerSql(criteria);
    TResultTable rows;
    if (!q.query.sql.isEmpty())
        OpenStatTable(q.query, rows);
    return LedgerFromRows(q, rows);
}
