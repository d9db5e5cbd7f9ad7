/*
 * Sets up a database with three periods and turns a list of lines into bill rows, posted totals
 * and expected balances. Open comes first, since it creates the period tables and archives that
 * Write fills. Write takes the periods in order, posts the openings that Balances computes for the
 * later ones, then stores and posts the lines of each period. Tests can use the same Balances for
 * their expected figures and walk a report's rows with TRows.
 */
#pragma once
// Three periods of bill lines for the statistics tests: 200301 and 200302
// closed, 200303 current. Lines are written into their bill tables and posted
// through the posting engine as the saves post them; other-in and other-out
// movements go to the daily and period totals only, as they have no bill
// table. Each later period opens with the earlier one's closing, as the
// carry-over leaves it. The expected figures are computed here from the lines.
#include "TestDatabase.h"
#include "cls_ResultTable.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QStringList>
#include <map>
#include <vector>

namespace StatFixture {

enum class TKind
{
    Opening, // period 200301 only
    In,
    Out,
    Move,
    ProfitLoss, // signed
    OtherIn,
    OtherOut,
};

// Quantities and amounts of outgoing lines are given as positive numbers, as the kind decides the
// direction; ProfitLoss carries its own sign. The fields toStore and toPosition are read for Move
// only, made and shelfDays for In only.
struct TLine
{
    TKind kind;
    QString bill, date, store, position, material;
    double qty, amount;
    QString toStore = {}, toPosition = {}, dept = QStringLiteral("D1");
    bool deleted = false;
    QString batch = {}, made = {};
    int shelfDays = 0;
};

// A report's rows walked like a data set, fields found by name.
struct TRows : TResultTable
{
    // Next moves this on without looking at the end, so a loop has to ask Eof before it reads a
    // row, and First has to be called before a second walk.
    int pos = 0;
    int RecordCount() const { return int(RowCount()); }
    void First() { pos = 0; }
    void Next() { ++pos; }
    bool Eof() const { return pos >= RowCount(); }
    // An unknown name gives -1, which Number and Text pass on as the column.
    int Column(const char *name) const { return Fields().indexOf(QLatin1String(name)); }
    // The base class has to be named here, because the overloads in this struct hide its Number.
    double Number(const char *name) const { return TResultTable::Number(pos, Column(name)); }
    double Number(const QString &name) const { return Number(qPrintable(name)); }
    QString Text(const char *name) const { return TResultTable::Text(pos, Column(name)); }
};

// The order matters: the first entry is the period the database is opened with, the last becomes
// the current one, and Write carries balances forward along the list.
inline const QStringList kPeriods{QStringLiteral("200301"), QStringLiteral("200302"),
                                  QStringLiteral("200303")};

// Dates are yyyyMMdd texts, so 20030205 belongs to 200302.
inline QString PeriodOf(const QString &date)
{
    return date.left(6);
}

// One row of the material archive. The level and the leaf flag have to fit the code: 01 is a group
// on level 1, and 0101 below it is a leaf on level 2.
struct TMaterial
{
    const char *code, *name, *spec, *article;
    int level;
    bool leaf;
    double maximum, minimum;
};

// Group 01 with leaves 0101, 0102; a lone leaf 02. Material 09 has lines but
// no archive row in the current period.
inline const std::vector<TMaterial> &Materials()
{
    static const std::vector<TMaterial> m = {
        {"01", "食品", "", "", 1, false, 0, 0},
        {"0101", "大米", "25kg", "HH1", 2, true, 20, 5},
        {"0102", "面粉", "10kg", "HH2", 2, true, 0, 0},
        {"02", "油", "5L", "HH3", 1, true, 100, 50},
    };
    return m;
}

// Returns the error text of opening the database, or an empty text when everything is set up.
inline QString Open()
{
    const QString e = TestDatabase::OpenNew(kPeriods.first());
    if (!e.isEmpty())
        return e;
    // The clock is fixed on a day inside 200303, so results do not depend on the day the tests
    // run.
    SetTestNow(QDateTime(QDate(2003, 3, 10), QTime(9, 0)));
    // The update has no condition, so it has to run before the other periods are inserted;
    // afterwards it would overwrite their dates too.
    ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20030101', f_jsrq = '20030131'"));
    ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES "
                           "('200302', '20030201', '20030228'), ('200303', '20030301', '99999999')"));
    CreatePeriodTables(kPeriods.at(1));
    CreatePeriodTables(kPeriods.at(2));
    // Each period gets its own full copy of the archives, as the tables are separate per period.
    for (const QString &p : kPeriods) {
        for (const TMaterial &m : Materials())
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_clhh, f_jb, "
                                   "f_mj, f_jldw1, f_jldw2, f_zgkc, f_zdkc) "
                                   "VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(PeriodTable(p, QStringLiteral("clda"))),
                    {QString::fromUtf8(m.code), QString::fromUtf8(m.name), QString::fromUtf8(m.spec),
                     QString::fromUtf8(m.article), m.level, m.leaf ? 1 : 0, QStringLiteral("袋"),
                     QStringLiteral("箱"), m.maximum, m.minimum});
        for (const auto &s : {std::pair{"01", "一号库"}, std::pair{"0102", "一号分库"},
                              std::pair{"02", "二号库"}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES (?, ?)")
                        .arg(PeriodTable(p, QStringLiteral("ckda"))),
                    {QString::fromUtf8(s.first), QString::fromUtf8(s.second)});
        for (const auto &d : {std::pair{"D1", "厨房"}, std::pair{"D2", "餐厅"}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_bmbm, f_bmmc, f_jb) VALUES (?, ?, 1)")
                        .arg(PeriodTable(p, QStringLiteral("bmda"))),
                    {QString::fromUtf8(d.first), QString::fromUtf8(d.second)});
    }
    g_sCurPeriod = kPeriods.last();
    g_iQtyDecimals = 2;
    return {};
}

inline void Post(const QString &period, const QString &pair, const TStockKey &key, double qty,
                 double amount, bool batches = true)
{
    // One movement is added to each kind of total in the order the posting engine lists them. With
    // batches set to false the two batch totals are left out, which the other-in and other-out
    // lines use.
    for (TStockTotals t : kStockTotalsOrder) {
        const bool batch = t == TStockTotals::DailyBatch || t == TStockTotals::PeriodBatch;
        if (batch && !batches)
            continue;
        TStockPosting(period, t, pair).Post(key, qty, amount);
    }
}

// The closing per "store|position|material|batch" of the lines up to a date.
using TBalances = std::map<QString, std::pair<double, double>>;
inline TBalances Balances(const std::vector<TLine> &lines, const QString &upTo)
{
    TBalances out;
    auto add = [&](const QString &store, const QString &position, const TLine &l, double sign) {
        // A key seen for the first time starts at 0 and 0. The parts are joined with a bar, so
        // none of them may contain one.
        auto &b = out[QStringList{store, position, l.material, l.batch}.join(u'|')];
        b.first += sign * l.qty;
        b.second += sign * l.amount;
    };
    for (const TLine &l : lines) {
        // Openings count whatever their date. Other dates are compared as texts, which for
        // yyyyMMdd is also their order in time, and the last day itself is included.
        if (l.deleted || (l.kind != TKind::Opening && l.date > upTo))
            continue;
        switch (l.kind) {
        case TKind::Opening:
        case TKind::In:
        case TKind::ProfitLoss:
        case TKind::OtherIn: add(l.store, l.position, l, 1); break;
        case TKind::Out:
        case TKind::OtherOut: add(l.store, l.position, l, -1); break;
        case TKind::Move:
            // A move takes from one store and gives to the other, so the overall stock stays the
            // same: 10 received in one store and 4 moved on leave 6 there and 4 in the target.
            add(l.store, l.position, l, -1);
            add(l.toStore, l.toPosition, l, 1);
            break;
        }
    }
    return out;
}

// Writes the lines (openings first, then by period) and the openings of the
// later periods.
inline void Write(const std::vector<TLine> &lines)
{
    // The counter runs on through all periods and kinds, so no two bill rows written by one call
    // share a line number.
    int n = 0;
    for (int pi = 0; pi < kPeriods.size(); ++pi) {
        const QString period = kPeriods.at(pi);
        TTransaction t;
        if (pi > 0) {
            // The last day of the period before this one. These dates repeat the period ends set
            // in Open and have to change with them.
            const QString lastDay = pi == 1 ? QStringLiteral("20030131") : QStringLiteral("20030228");
            // The balances are computed afresh from all lines up to that day, not from the
            // previous opening, so 200303 opens with the effect of both earlier periods.
            for (const auto &[k, v] : Balances(lines, lastDay)) {
                // Splitting keeps empty parts, so a key without position and batch, such as
                // 01||0101|, still gives four fields.
                const QStringList f = k.split(u'|');
                const TStockKey key{QString(), f.at(0), f.at(1), f.at(2), f.at(3)};
                // Openings go to the period totals and the period batch totals only, and their key
                // has no date.
                TStockPosting(period, TStockTotals::Period, QStringLiteral("qc")).Post(key, v.first, v.second);
                TStockPosting(period, TStockTotals::PeriodBatch, QStringLiteral("qc")).Post(key, v.first, v.second);
            }
        }
        for (const TLine &l : lines) {
            const bool opening = l.kind == TKind::Opening;
            // Openings are taken in the first period alone, other lines in the period of their
            // date. A line dated outside the three periods is not written at all.
            if (opening ? pi != 0 : PeriodOf(l.date) != period)
                continue;
            const TStockKey key{l.date, l.store, l.position, l.material, l.batch};
            const QString scbz = l.deleted ? QStringLiteral("1") : QStringLiteral("0");
            const int line = n++;
            switch (l.kind) {
            case TKind::Opening:
                TStockPosting(period, TStockTotals::Period, QStringLiteral("qc")).Post(key, l.qty, l.amount);
                TStockPosting(period, TStockTotals::PeriodBatch, QStringLiteral("qc")).Post(key, l.qty, l.amount);
                break;
            case TKind::In:
                ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, "
                                       "f_ckbm, f_cwbm, f_pc, f_sl, f_bzsl, f_je, f_scrq, f_bzq, f_bz, "
                                       "f_scbz) VALUES (?, ?, ?, 'G1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(PeriodTable(period, QStringLiteral("clrk"))),
                        {l.date, l.dept, l.material, l.bill, line, l.store, l.position, l.batch, l.qty,
                         l.qty, l.amount, l.made, l.shelfDays, QStringLiteral("备") + l.bill, scbz});
                // A deleted line keeps its bill row with the flag 1 but is not posted, so the
                // totals do not contain it.
                if (!l.deleted) {
                    Post(period, QStringLiteral("rk"), key, l.qty, l.amount);
                    // The second posting has quantity and amount 0. It adds the dates and the
                    // shelf life to the batch row without counting the goods twice.
                    if (!l.made.isEmpty())
                        TStockPosting(period, TStockTotals::PeriodBatch, QStringLiteral("rk"),
                                      TPostingMode::AddWithBatchInfo)
                            .Post(key, 0, 0, {l.date, l.made, l.shelfDays});
                }
                break;
            case TKind::Out:
                ExecSql(QStringLiteral("INSERT INTO %1 (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, "
                                       "f_ckbm, f_cwbm, f_pc, f_sl, f_bzsl, f_dj, f_cb, f_scbz) "
                                       "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)")
                            .arg(PeriodTable(period, QStringLiteral("clck"))),
                        {l.date, l.dept, l.material, l.bill, line, l.store, l.position, l.batch, l.qty,
                         l.qty, l.amount, scbz});
                if (!l.deleted)
                    Post(period, QStringLiteral("ck"), key, l.qty, l.amount);
                break;
            case TKind::Move:
                ExecSql(QStringLiteral("INSERT INTO %1 (f_ykrq, f_clbm, f_djh, f_dnxh, f_ycck, f_yccw, "
                                       "f_yrck, f_yrcw, f_pc, f_sl, f_bzsl, f_je, f_scbz) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(PeriodTable(period, QStringLiteral("clyk"))),
                        {l.date, l.material, l.bill, line, l.store, l.position, l.toStore,
                         l.toPosition, l.batch, l.qty, l.qty, l.amount, scbz});
                if (!l.deleted) {
                    // The outgoing side is posted under the line's own store, the incoming side
                    // under the target store with the same date, material and batch.
                    Post(period, QStringLiteral("yc"), key, l.qty, l.amount);
                    Post(period, QStringLiteral("yr"),
                         {l.date, l.toStore, l.toPosition, l.material, l.batch}, l.qty, l.amount);
                }
                break;
            case TKind::ProfitLoss:
                // The bill row keeps the sign, while a loss is posted as a positive figure under
                // its own pair: a line of -3 and -6 is stored that way and posted to sh as 3 and
                // 6.
                ExecSql(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, "
                                       "f_cwbm, f_pc, f_sl, f_bzsl, f_je, f_scbz) VALUES "
                                       "(?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(PeriodTable(period, QStringLiteral("clsy"))),
                        {l.date, l.material, l.bill, line, l.store, l.position, l.batch, l.qty,
                         l.qty, l.amount, scbz});
                // A line of quantity 0 is a gain, as the save posts it.
                if (!l.deleted && l.qty >= 0)
                    Post(period, QStringLiteral("sy"), key, l.qty, l.amount);
                else if (!l.deleted && l.qty < 0)
                    Post(period, QStringLiteral("sh"), key, -l.qty, -l.amount);
                break;
            case TKind::OtherIn:
                Post(period, QStringLiteral("qtsr"), key, l.qty, l.amount, false);
                break;
            case TKind::OtherOut:
                Post(period, QStringLiteral("qtzc"), key, l.qty, l.amount, false);
                break;
            }
        }
        // Each period is committed on its own, so its rows are in place before the next period
        // begins.
        t.Commit();
    }
}

} // namespace StatFixture
