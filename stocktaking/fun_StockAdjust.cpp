#include "fun_StockAdjust.h"

#include "cls_BillKind.h"
#include "dmd_DataModule.h"
#include "fun_BillCounter.h"
#include "fun_CurrentPeriod.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <functional>

#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kProfitLossCounter = 4;

struct TSelectedRow
{
    QString position;
    QString material;
    QString batch;
    QString unit;
    // Counted minus book, unrounded: the book must come out equal to the
    // count, also where it holds more decimals than it shows.
    double qty = 0;
    double amount = 0;

    // The book quantity is a sum of many movements and carries the rounding
    // noise of binary fractions; a difference that is gone six places past
    // the shown decimals is that noise, not something the count found.
    bool Differs() const
    {
        const int decimals = std::min(g_iQtyDecimals + 6, 12);
        return std::abs(qty) >= 0.5 * std::pow(10.0, -decimals);
    }
};

// The unconverted difference rows of the date and store room (and prefix),
// with the materials' base units; the caller's transaction is open.
std::vector<TSelectedRow> SelectDifferences(const QString &countDate, const QString &store,
                                            const QString &prefix)
{
    QVariantList params{countDate, store};
    const QString prefixSql = MaterialPrefixSql(QStringLiteral("p.f_clbm"), prefix, params);
    QSqlQuery q = ExecSql(
        QStringLiteral("SELECT p.f_cwbm, p.f_clbm, p.f_pc, p.f_spsl - p.f_zmsl, "
                       "p.f_spje - p.f_zmje, m.f_jldw1 FROM %1 p LEFT JOIN %2 m "
                       "ON m.f_clbm = p.f_clbm WHERE p.f_pdrq = ? AND p.f_ckbm = ? "
                       "AND p.f_jzbz = 0%3 ORDER BY p.f_clbm, p.f_cwbm, p.f_pc")
            .arg(CurTable(QStringLiteral("pdsy")), CurTable(QStringLiteral("clda")), prefixSql),
        params);
    std::vector<TSelectedRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(5).toString(), q.value(3).toDouble(), q.value(4).toDouble()});
    return rows;
}

// Conversions of one date and store room exclude each other and the
// profit/loss saves on a server; the desktop file has one writer anyway.
void LockForConversion()
{
    // The automatic bills post like any bill: into the period the database
    // holds now, never one another workstation has just carried over.
    RequireCurrentPeriod(g_sCurPeriod, TPeriodLock::Shared);
    if (!SqlDialect::IsServer())
        return;
    for (const char *suffix : {"pdsy", "clsy"})
        ExecSql(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                    .arg(CurTable(QString::fromLatin1(suffix))));
}

bool StartsWithPrefix(const QString &code, const QString &prefix)
{
    return code.startsWith(prefix, Qt::CaseInsensitive);
}

// The live bills holding automatic lines of the date and store room (of the
// prefix's materials only), with all their live lines.
std::vector<std::pair<QString, TBillRows>> AutomaticBills(const QString &countDate,
                                                          const QString &store,
                                                          const QString &prefix)
{
    QVariantList params{countDate, store, kAutoLineType};
    const QString prefixSql = MaterialPrefixSql(QStringLiteral("f_clbm"), prefix, params);
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DISTINCT f_djh FROM %1 WHERE f_syrq = ? AND "
                                         "f_ckbm = ? AND f_sylx = ? AND f_scbz = '0'%2")
                              .arg(CurTable(QStringLiteral("clsy")), prefixSql),
                          params);
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    q.finish();
    std::vector<std::pair<QString, TBillRows>> bills;
    for (const QString &billNo : numbers)
        bills.emplace_back(billNo, LoadBill(ProfitLossKind(), g_sCurPeriod, billNo));
    return bills;
}

// The conversion posts bill after bill, each to the four totals tables in
// turn; a save beside it posts its one bill in the one key order of
// fun_BillSave.h. Holding the period rows of one automatic bill while waiting
// for a daily row of the next, which a stock-out holds while it waits for
// those period rows, would deadlock. So every totals row the run will post
// to (the lines of the bills it takes back, and the differences it writes) is
// posted a zero movement first, table by table in that key order: the server
// locks them all, creating the missing ones, before anything else is posted.
// The database file needs none: its write transaction excludes every other
// writer.
void LockTotalsRows(const std::vector<std::pair<QString, TBillRows>> &takenBack,
                    const std::vector<TSelectedRow> &rows, const QString &countDate,
                    const QString &store)
{
    if (!SqlDialect::IsServer())
        return;
    const TBillKind &kind = ProfitLossKind();
    std::vector<TStockMovement> keys;
    for (const auto &[billNo, lines] : takenBack)
        for (const TBillRow &line : lines)
            for (const TKindPass &pass : kind.passes)
                keys.push_back({{line.value(kind.dateColumn).toString(),
                                 line.value(pass.storeColumn).toString(),
                                 line.value(pass.positionColumn).toString(),
                                 line.value(QStringLiteral("f_clbm")).toString(),
                                 line.value(QStringLiteral("f_pc")).toString()}});
    for (const TSelectedRow &r : rows)
        if (r.Differs())
            keys.push_back({{countDate, store, r.position, r.material, r.batch}});
    if (keys.empty())
        return;
    TBillSave save;
    int step = 1;
    for (TStockTotals table : kind.PostedTotals())
        save.PostStock(g_sCurPeriod, table,
                       {{kind.passes.front().pair, TPostingMode::Add, step++, &keys}});
}

// Takes back the earlier automatic lines of the date and store room, of the
// prefix's materials only (the bills AutomaticBills found): their bills are
// reversed and marked deleted, and the bills' other lines written and posted
// again under the same number.
void TakeBackAutomaticLines(const std::vector<std::pair<QString, TBillRows>> &bills,
                            const QString &countDate, const QString &store, const QString &prefix)
{
    const QString period = g_sCurPeriod;
    const TBillKind &kind = ProfitLossKind();
    for (const auto &[billNo, lines] : bills) {
        TBillRows keep;
        for (const TBillRow &line : lines) {
            const bool taken =
                line.value(QStringLiteral("f_sylx")).toInt() == kAutoLineType &&
                line.value(QStringLiteral("f_syrq")).toString() == countDate &&
                line.value(QStringLiteral("f_ckbm")).toString() == store &&
                StartsWithPrefix(line.value(QStringLiteral("f_clbm")).toString(), prefix);
            if (!taken)
                keep.push_back(line);
        }
        TakeBackBill(kind, period, billNo);
        WriteAndPostLines(kind, keep);
    }
}

// The next free number after billNo: never that of a live profit/loss bill.
QString NextFreeBillNo(const QString &billNo)
{
    return FreeBillNo(QStringLiteral("clsy"), IncBillNo(billNo));
}

// The first automatic number: the one the counter proposes, past every live
// number.
QString FirstAutomaticBillNo()
{
    QString first = CounterBillNo(kProfitLossCounter, QStringLiteral("clsy"));
    const QString maxLive = GetMaxBillNo(QStringLiteral("clsy"));
    if (!maxLive.isEmpty() && CompareBillNo(first, maxLive) <= 0)
        first = NextFreeBillNo(maxLive);
    return first;
}

TBillRow AutomaticLine(const QString &countDate, const QString &store, const TSelectedRow &r,
                       const QString &billNo, int lineNo)
{
    return {{QStringLiteral("f_syrq"), countDate},
            {QStringLiteral("f_clbm"), r.material},
            {QStringLiteral("f_djh"), billNo},
            {QStringLiteral("f_dnxh"), lineNo},
            {QStringLiteral("f_sylx"), kAutoLineType},
            {QStringLiteral("f_ckbm"), store},
            {QStringLiteral("f_cwbm"), r.position},
            {QStringLiteral("f_pc"), r.batch},
            {QStringLiteral("f_sl"), r.qty},
            {QStringLiteral("f_dj"), std::abs(r.amount / r.qty)},
            {QStringLiteral("f_je"), r.amount},
            {QStringLiteral("f_zdrbm"), g_sOperatorCode},
            {QStringLiteral("f_bzsl"), r.qty},
            {QStringLiteral("f_jldw"), r.unit},
            {QStringLiteral("f_bz"), kAutoLineRemark},
            {QStringLiteral("f_scbz"), QStringLiteral("0")}};
}

// Sets aside, out of rows, the differences whose automatic line the
// profit/loss kind cannot hold, and tells each in told. A totals row holds
// what the line does, so neither conversion can store them.
std::vector<TSelectedRow> TakeUnstorable(std::vector<TSelectedRow> &rows, const QString &countDate,
                                         const QString &store, QStringList &told)
{
    std::vector<TSelectedRow> unstorable;
    std::erase_if(rows, [&](const TSelectedRow &r) {
        if (!r.Differs())
            return false;
        const QString wide = WideLineValue(ProfitLossKind(), AutomaticLine(countDate, store, r, QString(), 1));
        if (wide.isEmpty())
            return false;
        told << RefusedDifferenceText(r.material, r.position, wide);
        unstorable.push_back(r);
        return true;
    });
    return unstorable;
}

// The refused differences keep their flag 0: nothing of them was converted,
// and a later run selects them again (after the sheet is corrected and
// compared again, also converted).
void KeepUnconverted(const std::vector<TSelectedRow> &refused, const QString &countDate,
                     const QString &store)
{
    if (refused.empty())
        return;
    QSqlQuery &unflag = PrepareSql(
        QStringLiteral("UPDATE %1 SET f_jzbz = 0, f_jzfa = 0 WHERE f_pdrq = ? AND f_ckbm = ? "
                       "AND f_cwbm = ? AND f_clbm = ? AND f_pc = ?")
            .arg(CurTable(QStringLiteral("pdsy"))));
    for (const TSelectedRow &r : refused) {
        BindText(unflag, 0, countDate);
        BindText(unflag, 1, store);
        BindText(unflag, 2, r.position);
        BindText(unflag, 3, r.material);
        BindText(unflag, 4, r.batch);
        ExecPrepared(unflag);
    }
}

void BeginConversion()
{
    if (SqlDialect::TransactionPending())
        DM.g_conn.rollback();
}

} // namespace

QString RefusedDifferenceText(const QString &material, const QString &position,
                              const QString &why)
{
    return QStringLiteral("货物%1在仓位%2的盘点差异不能转换：%3").arg(material, position, why);
}

QString StockAdjustDoneMessage(const TStockAdjustResult &result)
{
    QString text = QStringLiteral("盘点调整完毕");
    if (result.refused.isEmpty())
        return text;
    text += QStringLiteral("\n以下%1条盘点差异未转换：")
                .arg(result.refused.size());
    for (const QString &refusal : result.refused.mid(0, kShownRefusals))
        text += u'\n' + refusal;
    if (result.refused.size() > kShownRefusals)
        text += QStringLiteral("\n……");
    return text;
}

QString CheckRowsPerBill(const QString &text, int *rowsPerBill)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入单据行数");
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 1)
        return QStringLiteral("请在单据行数项输入整数");
    if (rowsPerBill)
        *rowsPerBill = n;
    return QString();
}

QString GetMaterialBaseUnit(const QString &materialCode)
{
    return SelectValue(QStringLiteral("SELECT f_jldw1 FROM %1 WHERE f_clbm = ?")
                           .arg(CurTable(QStringLiteral("clda"))),
                       {materialCode})
        .toString();
}

// The frame both conversions share: one transaction under the locks, the
// differences the run selects, progress from 0; write converts them and
// commits. A failure rolls everything back and says why.
// The differences that cannot be stored are not among rows (TakeUnstorable);
// they are in refused, for the writer to leave unflagged.
using TConversionWriter =
    std::function<void(const std::vector<TSelectedRow> &rows,
                       const std::vector<TSelectedRow> &refused, qint64 total,
                       TTransaction &transaction, TStockAdjustResult &result)>;

TStockAdjustResult RunConversion(const QString &countDate, const QString &storeCode,
                                 const QString &prefix, const TStocktakingProgress &progress,
                                 const TConversionWriter &write)
{
    TStockAdjustResult result;
    BeginConversion();
    try {
        TTransaction transaction;
        LockForConversion();
        // The bills and openings it writes carry the count date: never into
        // a period that another workstation started after it.
        RequireDatesInPeriod(g_sCurPeriod, {countDate});
        std::vector<TSelectedRow> rows = SelectDifferences(countDate, storeCode, prefix);
        if (rows.empty()) {
            result.status = TStockAdjustResult::NoRows;
            return result;
        }
        const qint64 total = static_cast<qint64>(rows.size());
        const std::vector<TSelectedRow> refused =
            TakeUnstorable(rows, countDate, storeCode, result.refused);
        if (progress)
            progress(0, total);
        write(rows, refused, total, transaction, result);
    } catch (const EDatabaseError &e) {
        result = {};
        result.error = e.Text();
    } catch (const EConvertError &e) {
        result = {};
        result.error = e.Text();
    }
    return result;
}

TStockAdjustResult ConvertDifferencesToProfitLoss(int rowsPerBill, const QString &countDate,
                                                  const QString &storeCode, const QString &prefix,
                                                  const TStocktakingProgress &progress)
{
    if (rowsPerBill < 1) {
        TStockAdjustResult refused;
        refused.error = QStringLiteral("请在单据行数项输入整数");
        return refused;
    }
    return RunConversion(
        countDate, storeCode, prefix, progress,
        [&](const std::vector<TSelectedRow> &rows, const std::vector<TSelectedRow> &refused,
            qint64 total, TTransaction &transaction, TStockAdjustResult &result) {
            const auto takenBack = AutomaticBills(countDate, storeCode, prefix);
            LockTotalsRows(takenBack, rows, countDate, storeCode);
            TakeBackAutomaticLines(takenBack, countDate, storeCode, prefix);

            const TBillKind &kind = ProfitLossKind();
            QString billNo = FirstAutomaticBillNo();
            result.firstBillNo = billNo;
            TBillRows bill;
            qint64 done = 0;
            auto writeBill = [&] {
                WriteAndPostLines(kind, bill);
                bill.clear();
                ++result.bills;
                if (progress)
                    progress(done, total);
            };
            for (const TSelectedRow &r : rows) {
                ++done;
                if (!r.Differs())
                    continue;
                if (static_cast<int>(bill.size()) == rowsPerBill) {
                    writeBill();
                    billNo = NextFreeBillNo(billNo);
                }
                bill.push_back(AutomaticLine(countDate, storeCode, r, billNo,
                                             static_cast<int>(bill.size()) + 1));
                ++result.lines;
            }
            if (!bill.empty())
                writeBill();
            result.lastBillNo = billNo;

            QVariantList params{countDate, storeCode};
            const QString prefixSql = MaterialPrefixSql(QStringLiteral("f_clbm"), prefix, params);
            ExecSql(QStringLiteral("UPDATE %1 SET f_jzbz = 1, f_jzfa = 0 WHERE f_pdrq = ? AND "
                                   "f_ckbm = ? AND f_jzbz = 0%2")
                        .arg(CurTable(QStringLiteral("pdsy")), prefixSql),
                    params);
            KeepUnconverted(refused, countDate, storeCode);
            transaction.Commit();
            if (progress)
                progress(total, total);
            if (result.bills > 0)
                AdvanceBillCounter(kProfitLossCounter, billNo);
            result.status = TStockAdjustResult::Done;
        });
}

TStockAdjustResult ConvertDifferencesToOpeningStock(const QString &countDate,
                                                    const QString &storeCode, const QString &prefix,
                                                    const TStocktakingProgress &progress)
{
    return RunConversion(
        countDate, storeCode, prefix, progress,
        [&](const std::vector<TSelectedRow> &rows, const std::vector<TSelectedRow> &,
            qint64 total, TTransaction &transaction, TStockAdjustResult &result) {
            // Only the rows it converts are flagged: the refused stay unflagged.
            std::vector<TStockMovement> moves;
            for (const TSelectedRow &r : rows)
                if (r.Differs())
                    moves.push_back({{countDate, storeCode, r.position, r.material, r.batch},
                                     r.qty,
                                     r.amount,
                                     {}});
            // The opening columns of the period totals, batch totals whatever
            // the batch accounting; the daily totals keep no opening.
            TBillSave save;
            int step = 1;
            for (TStockTotals table : {TStockTotals::Period, TStockTotals::PeriodBatch})
                save.PostStock(g_sCurPeriod, table,
                               {{QStringLiteral("qc"), TPostingMode::Add, step++, &moves}});
            if (progress)
                progress(total / 2, total);

            QSqlQuery &flag = PrepareSql(
                QStringLiteral(
                    "UPDATE %1 SET f_jzbz = 1, f_jzfa = 1 WHERE f_pdrq = ? AND f_ckbm = ? "
                    "AND f_cwbm = ? AND f_clbm = ? AND f_pc = ?")
                    .arg(CurTable(QStringLiteral("pdsy"))));
            qint64 done = 0;
            for (const TStockMovement &m : moves) {
                BindText(flag, 0, countDate);
                BindText(flag, 1, storeCode);
                BindText(flag, 2, m.key.position);
                BindText(flag, 3, m.key.material);
                BindText(flag, 4, m.key.batch);
                ExecPrepared(flag);
                if (progress && ++done % 500 == 0)
                    progress(total / 2 + done * (total - total / 2) / qint64(moves.size()), total);
            }
            result.lines = static_cast<qint64>(moves.size());
            transaction.Commit();
            if (progress)
                progress(total, total);
            result.status = TStockAdjustResult::Done;
        });
}
