#include "cls_BillKind.h"

#include "dmd_DataModule.h"
#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QSqlError>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace {

const QString kSignQty = QStringLiteral("f_sl");
const QString kDeletionFlag = QStringLiteral("f_scbz");

// Lines are numbered from the kind's first number in their order, or carry
// their own f_dnxh when numbered is set.
void WriteLines(const TBillKind &kind, const QString &table, const TBillRows &lines,
                bool numbered = false)
{
    if (lines.empty())
        return;
    const QString lineNo = QStringLiteral("f_dnxh");
    QStringList columns;
    for (const QString &c : BillLineColumns(kind))
        if (c == lineNo || lines.front().contains(c))
            columns << c;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString row = u'(' + marks.join(QStringLiteral(", ")) + u')';
    // Many lines in one statement: a round trip each would cost more than
    // the statement on the server. SQLite binds at most 999 values.
    const size_t chunk = size_t(std::max<qsizetype>(1, 999 / columns.size()));
    for (size_t first = 0; first < lines.size(); first += chunk) {
        const size_t n = std::min(lines.size() - first, chunk);
        QStringList rows;
        for (size_t r = 0; r < n; ++r)
            rows << row;
        QSqlQuery &ins = PrepareSql(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                        .arg(table, columns.join(QStringLiteral(", ")),
                                             rows.join(QStringLiteral(", "))));
        int pos = 0;
        for (size_t line = first; line < first + n; ++line) {
            const TBillRow &values = lines[line];
            for (const QString &c : columns) {
                if (c == lineNo) {
                    ins.bindValue(pos++, numbered ? values.value(lineNo).toInt()
                                                    : kind.firstLineNo + static_cast<int>(line));
                    continue;
                }
                const QVariant v = values.value(c);
                if (v.typeId() == QMetaType::QString)
                    BindText(ins, pos++, v.toString());
                else
                    ins.bindValue(pos++, v);
            }
        }
        ExecPrepared(ins);
    }
}

// The movement of one line in one pass; false when the pass does not take it.
bool Movement(const TBillKind &kind, const TKindPass &pass, const TBillRow &row, TStockMovement &m)
{
    double qty = row.value(pass.qtyColumn).toDouble();
    double amount = row.value(pass.amountColumn).toDouble();
    if (pass.sign != TKindPass::All) {
        const bool gain = IsGainLine(row);
        if (gain != (pass.sign == TKindPass::Gains))
            return false;
        // The sign of the quantity alone says gain or loss; a loss posts its
        // quantity and amount negated. An automatic line may gain units yet
        // lose value (or the reverse): its amount keeps the sign it has
        // against its quantity, so the book comes to the counted value, as
        // the ledger rebuild makes it.
        if (!gain) {
            // 0 - x: a loss at price 0 posts 0, not the -0 a report would show
            // as "-0.00".
            qty = 0.0 - qty;
            amount = 0.0 - amount;
        }
    }
    m.key = {row.value(kind.dateColumn).toString(), row.value(pass.storeColumn).toString(),
             row.value(pass.positionColumn).toString(),
             row.value(QStringLiteral("f_clbm")).toString(),
             row.value(QStringLiteral("f_pc")).toString()};
    m.qty = qty;
    m.amount = amount;
    if (!pass.batchDateColumn.isEmpty())
        m.info = {row.value(pass.batchDateColumn).toString(),
                  row.value(QStringLiteral("f_scrq")).toString(),
                  row.value(QStringLiteral("f_bzq")).toInt()};
    return true;
}

// The balances a save checks: store room, material, batch (empty without
// batch accounting) and the net quantity the bill draws on each.
using TDrawKey = std::tuple<QString, QString, QString>;
struct TDrawn
{
    double qty = 0;
    double keptIn = 0;  // posted back into the balance by the drawing lines
    int firstLine = -1; // the first line drawing on the balance
};
using TDrawnStock = std::map<TDrawKey, TDrawn>;

TDrawnStock DrawnStock(const TBillRules &rules, const TBillRows &lines)
{
    TDrawnStock drawn;
    if (!rules.stockDraws || g_bAllowNegativeStock)
        return drawn;
    for (const TStockDraw &d : rules.stockDraws(lines)) {
        TDrawn &one = drawn[{d.store, d.material, g_bBatchAccounting ? d.batch : QString()}];
        one.qty += d.qty;
        one.keptIn += d.keptIn;
        if (one.firstLine < 0 || (d.line >= 0 && d.line < one.firstLine))
            one.firstLine = d.line;
    }
    // Only the balances the bill takes stock from are checked.
    std::erase_if(drawn, [](const auto &d) {
        return FormatByPrecision(pkQuantity, d.second.qty).toDouble() <= 0;
    });
    return drawn;
}

// The totals table whose balances the stock check reads.
TStockTotals CheckedTotals()
{
    return g_bBatchAccounting ? TStockTotals::PeriodBatch : TStockTotals::Period;
}

// "(f_ckbm = ? AND f_clbm = ?[ AND f_pc = ?]) OR ..." for the drawn
// balances, and their binding.
QString DrawnWhere(const TDrawnStock &drawn)
{
    QStringList one;
    for (size_t i = 0; i < drawn.size(); ++i)
        one << (g_bBatchAccounting ? QStringLiteral("(f_ckbm = ? AND f_clbm = ? AND f_pc = ?)")
                                   : QStringLiteral("(f_ckbm = ? AND f_clbm = ?)"));
    return one.join(QStringLiteral(" OR "));
}
void BindDrawn(QSqlQuery &q, const TDrawnStock &drawn)
{
    int pos = 0;
    for (const auto &[key, one] : drawn) {
        BindText(q, pos++, std::get<0>(key));
        BindText(q, pos++, std::get<1>(key));
        if (g_bBatchAccounting)
            BindText(q, pos++, std::get<2>(key));
    }
}

// The keys of the rows that hold the checked balances. They are posted a zero
// movement with the bill's own rows, in the one key order, so that the
// server locks them all before the balances are read: no other save can
// change a balance between this save's check and its commit. The database
// file needs none: its write transaction excludes every other writer.
std::vector<TStockMovement> BalanceRows(const QString &period, const TDrawnStock &drawn)
{
    std::vector<TStockMovement> rows;
    if (drawn.empty() || !SqlDialect::IsServer())
        return rows;
    const bool batch = g_bBatchAccounting;
    QSqlQuery &q = PrepareSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, %1 FROM %2 WHERE %3")
                                  .arg(batch ? QStringLiteral("f_pc") : QStringLiteral("''"),
                                       PeriodTable(period, StockTotalsSuffix(CheckedTotals())),
                                       DrawnWhere(drawn)));
    BindDrawn(q, drawn);
    ExecPrepared(q);
    while (q.next()) {
        TStockMovement m;
        m.key = {QString(), q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                 q.value(3).toString()};
        rows.push_back(std::move(m));
    }
    q.finish();
    return rows;
}

// After the posting: refuses the save when a balance the bill draws on is
// below 0, as quantities are shown: throws EStockShort with refusedLine set
// to the first line drawing on a short balance (-1 when no draw says which).
void CheckDrawnStock(const QString &period, const TDrawnStock &drawn, int &refusedLine)
{
    if (drawn.empty())
        return;
    const bool batch = g_bBatchAccounting;
    // The balance as GetStockQty reads it: the batch totals hold no other-in
    // and other-out movements.
    QSqlQuery &q = PrepareSql(
        QStringLiteral("SELECT f_ckbm, f_clbm, %1, SUM(f_qcsl + f_rksl + f_yrsl + f_sysl%2 - "
                       "(f_cksl%3 + f_ycsl + f_shsl)) FROM %4 WHERE %5 GROUP BY f_ckbm, f_clbm%6")
            .arg(batch ? QStringLiteral("f_pc") : QStringLiteral("''"),
                 batch ? QString() : QStringLiteral(" + f_qtsrsl"),
                 batch ? QString() : QStringLiteral(" + f_qtzcsl"),
                 PeriodTable(period, StockTotalsSuffix(CheckedTotals())), DrawnWhere(drawn),
                 batch ? QStringLiteral(", f_pc") : QString()));
    BindDrawn(q, drawn);
    ExecPrepared(q);
    bool shortOfStock = false;
    int first = -1;
    while (q.next()) {
        const auto it = drawn.find({q.value(0).toString(), q.value(1).toString(),
                                    batch ? q.value(2).toString() : QString()});
        const double keptIn = it != drawn.end() ? it->second.keptIn : 0.0;
        if (FormatByPrecision(pkQuantity, q.value(3).toDouble() - keptIn).toDouble() >= 0)
            continue;
        shortOfStock = true;
        if (it != drawn.end() && it->second.firstLine >= 0 &&
            (first < 0 || it->second.firstLine < first))
            first = it->second.firstLine;
    }
    q.finish();
    if (shortOfStock) {
        refusedLine = first;
        throw EStockShort();
    }
}

// Takes the old lines out (step 0) and posts the new ones, table by table in
// step order, with zero movements on the locked rows of the checked table;
// returns the step after the last.
int PostLines(TBillSave &save, const TBillKind &kind, const QString &period,
              const TBillRows &oldLines, const TBillRows &newLines,
              const std::vector<TStockMovement> &lockedRows = {})
{
    const size_t passCount = kind.passes.size();
    std::vector<std::vector<TStockMovement>> oldMoves(passCount), newMoves(passCount);
    for (size_t p = 0; p < passCount; ++p) {
        TStockMovement m;
        for (const TBillRow &row : oldLines)
            if (Movement(kind, kind.passes[p], row, m))
                oldMoves[p].push_back(m);
        for (const TBillRow &row : newLines)
            if (Movement(kind, kind.passes[p], row, m))
                newMoves[p].push_back(m);
    }
    int step = 1;
    for (TStockTotals table : kind.PostedTotals()) {
        std::vector<TStockPass> passes;
        if (table == CheckedTotals() && !lockedRows.empty())
            passes.push_back({QStringLiteral("ck"), TPostingMode::Add, step, &lockedRows});
        for (size_t p = 0; p < passCount; ++p)
            passes.push_back({kind.passes[p].pair, TPostingMode::Subtract, 0, &oldMoves[p]});
        for (size_t p = 0; p < passCount; ++p) {
            const TPostingMode mode = kind.passes[p].batchDateColumn.isEmpty()
                                          ? TPostingMode::Add
                                          : TPostingMode::AddWithBatchInfo;
            passes.push_back({kind.passes[p].pair, mode, step, &newMoves[p]});
        }
        save.PostStock(period, table, passes);
        ++step;
    }
    return step;
}

// How RemoveLiveLines takes a bill's live lines away.
enum class TRemoval
{
    MarkDeleted, // they stay, marked "1"
    RemoveLive,  // they go; deleted lines stay
    RemoveAll,   // every line of the number goes, deleted ones too
};

// Takes the live lines of a bill away and returns them as they were, in line
// order: one statement finds them and changes them, so a caller takes out of
// the totals exactly what it took away. Two workstations deleting or editing
// one bill at once (or one of them, and a merge replacing it) take it back
// once: on the server the second waits for the first one's commit and then
// finds no live line; the database file lets one writer in at a time.
TBillRows RemoveLiveLines(const TBillKind &kind, const QString &table, const QString &billNo,
                          TRemoval how)
{
    const QStringList columns = BillLineColumns(kind);
    const QString sql =
        how == TRemoval::MarkDeleted
            ? QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE %2 RETURNING %3")
                  .arg(table, BillLinesWhere(), columns.join(QStringLiteral(", ")))
        : how == TRemoval::RemoveLive
            ? QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING %3")
                  .arg(table, BillLinesWhere(), columns.join(QStringLiteral(", ")))
            : QStringLiteral("DELETE FROM %1 WHERE f_djh = ? RETURNING %2")
                  .arg(table, columns.join(QStringLiteral(", ")));
    QSqlQuery &q = PrepareSql(sql);
    BindText(q, 0, billNo);
    ExecPrepared(q);
    const int flag = int(columns.indexOf(kDeletionFlag));
    TBillRows rows;
    while (q.next()) {
        // A marked line comes back with its new mark; a removed deleted one
        // was in no total.
        if (how == TRemoval::RemoveAll && q.value(flag).toString() != QLatin1String("0"))
            continue;
        TBillRow row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), q.value(i));
        row.insert(kDeletionFlag, QStringLiteral("0"));
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        ThrowDatabaseError(q.lastError().text());
    q.finish();
    std::stable_sort(rows.begin(), rows.end(), [](const TBillRow &a, const TBillRow &b) {
        return a.value(QStringLiteral("f_dnxh")).toInt() < b.value(QStringLiteral("f_dnxh")).toInt();
    });
    return rows;
}

// On the server: takes every line of the bill, its deleted ones too, in key
// order before any of them changes. A merge takes the lines of its range in
// the same order (exchange/DataTransferUnit.cpp), so the two wait for each
// other and neither deadlocks. False when none is live as this statement
// finds them: a take-back of another workstation it waited for left none
// (its new lines came after this statement began). The database file lets
// one writer in at a time and needs none of this.
bool LockBillLines(const QString &table, const QString &billNo)
{
    if (!SqlDialect::IsServer())
        return true;
    QSqlQuery &q = PrepareSql(
        QStringLiteral("SELECT %1 FROM %2 WHERE f_djh = ? ORDER BY f_dnxh, %1 FOR UPDATE").arg(kDeletionFlag, table));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    bool live = false;
    while (q.next())
        live = live || q.value(0).toString() == QLatin1String("0");
    q.finish();
    return live;
}

} // namespace

bool IsGainLine(const TBillRow &row)
{
    return row.value(kSignQty).toDouble() >= 0;
}

QString GainLineSql()
{
    // The one rule of IsGainLine, written for a statement.
    return QStringLiteral("COALESCE(%1, 0) >= 0").arg(kSignQty);
}

QString PassFigureSql(const TKindPass &pass, const QString &column)
{
    const QString gain = GainLineSql();
    switch (pass.sign) {
    case TKindPass::Gains:
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(gain, column);
    case TKindPass::Losses:
        return QStringLiteral("CASE WHEN %1 THEN 0 ELSE 0 - %2 END").arg(gain, column);
    case TKindPass::All:
        break;
    }
    return column;
}

std::vector<TStockDraw> LineStockDraws(const TBillRows &lines)
{
    std::vector<TStockDraw> draws;
    draws.reserve(lines.size());
    for (const TBillRow &r : lines)
        draws.push_back({r.value(QStringLiteral("f_ckbm")).toString(),
                         r.value(QStringLiteral("f_clbm")).toString(),
                         r.value(QStringLiteral("f_pc")).toString(),
                         r.value(QStringLiteral("f_bzsl")).toDouble(), int(draws.size())});
    return draws;
}

QStringList BillLineColumns(const TBillKind &kind)
{
    const TTableDef *def = FindPeriodTableDef(kind.lineTable);
    if (!def)
        throw std::logic_error("no line table " + kind.lineTable.toStdString());
    QStringList columns;
    for (const TColumnDef &c : def->columns)
        columns << c.name.toLower();
    return columns;
}

QString TBillKind::StepMessage(int step) const
{
    if (const QString refusal = SaveRefusalMessage(step); !refusal.isEmpty())
        return refusal;
    const auto it = messages.find(step);
    return it != messages.end() ? it->second : StockTotalsStepMessage(step);
}

std::vector<TStockTotals> TBillKind::PostedTotals() const
{
    if (!batchTablesNeedBatchAccounting || g_bBatchAccounting)
        return totals;
    std::vector<TStockTotals> posted;
    for (TStockTotals t : totals)
        if (t != TStockTotals::DailyBatch && t != TStockTotals::PeriodBatch)
            posted.push_back(t);
    return posted;
}

TBillRows LoadBill(const TBillKind &kind, const QString &period, const QString &billNo)
{
    const QStringList columns = BillLineColumns(kind);
    QSqlQuery &q = PrepareSql(
        QStringLiteral("SELECT %1 FROM %2 WHERE f_djh = ? AND f_scbz = '0' ORDER BY f_dnxh")
            .arg(columns.join(QStringLiteral(", ")), PeriodTable(period, kind.lineTable)));
    BindText(q, 0, billNo);
    ExecPrepared(q);
    return ReadBillLines(kind, q);
}

TBillRows ReadBillLines(const TBillKind &kind, QSqlQuery &q)
{
    const QStringList columns = BillLineColumns(kind);
    TBillRows rows;
    while (q.next()) {
        TBillRow row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), q.value(i));
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        ThrowDatabaseError(q.lastError().text());
    q.finish();
    // A statement that changes the lines hands them back in no set order.
    std::stable_sort(rows.begin(), rows.end(), [](const TBillRow &a, const TBillRow &b) {
        return a.value(QStringLiteral("f_dnxh")).toInt() < b.value(QStringLiteral("f_dnxh")).toInt();
    });
    return rows;
}

bool ReverseBill(const TBillKind &kind, const QString &period, const QString &billNo,
                 const TBillRules &rules)
{
    const TBillRows lines = LoadBill(kind, period, billNo);
    if (lines.empty())
        return false;
    RepostLines(kind, period, lines, {}, rules);
    return true;
}

void RepostLines(const TBillKind &kind, const QString &period, const TBillRows &oldLines,
                 const TBillRows &newLines, const TBillRules &rules)
{
    TBillSave save;
    RepostLines(save, kind, period, oldLines, newLines, rules);
}

void RepostLines(TBillSave &save, const TBillKind &kind, const QString &period,
                 const TBillRows &oldLines, const TBillRows &newLines, const TBillRules &rules)
{
    if (oldLines.empty() && newLines.empty())
        return;
    const int next = PostLines(save, kind, period, oldLines, newLines);
    if (rules.postMore)
        rules.postMore(save, period, oldLines, newLines, next);
}

static int SaveBillLines(const TBillKind &kind, const TBillRows &lines, bool edit,
                         const QString &editBillNo, const TBillRules &rules, int &refusedLine,
                         const TBillRows *loaded);

void RequireLinesInPeriod(const TBillKind &kind, const QString &period, const TBillRows &lines)
{
    QStringList dates;
    for (const TBillRow &line : lines) {
        const QString date = line.value(kind.dateColumn).toString();
        if (!dates.contains(date))
            dates << date;
    }
    RequireDatesInPeriod(period, dates);
}

void WriteAndPostLines(const TBillKind &kind, const TBillRows &lines, const TBillRules &rules)
{
    if (lines.empty())
        return;
    const QString period = g_sCurPeriod;
    RequireLinesInPeriod(kind, period, lines);
    WriteLines(kind, PeriodTable(period, kind.lineTable), lines, true);
    if (rules.afterWrite)
        rules.afterWrite(period, lines);
    TBillSave save;
    const int next = PostLines(save, kind, period, {}, lines);
    if (rules.postMore)
        rules.postMore(save, period, {}, lines, next);
}

QString WideLineValue(const TBillKind &kind, const TBillRow &line)
{
    const TTableDef *def = FindPeriodTableDef(kind.lineTable);
    if (!def)
        return QString();
    for (const TColumnDef &c : def->columns) {
        const QVariant v = line.value(c.name.toLower());
        if (v.typeId() != QMetaType::QString)
            continue;
        // Characters as the databases count them: a surrogate pair is one.
        const QString text = v.toString();
        const int width = LineValueWidth(c);
        if (text.size() <= width || text.toUcs4().size() <= width)
            continue;
        return WideValueText(c.name, width);
    }
    return QString();
}

QString WideValueRefusal(const TBillKind &kind, const TBillRows &lines, int *line)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (const QString wide = WideLineValue(kind, lines[i]); !wide.isEmpty()) {
            if (line)
                *line = int(i);
            return QStringLiteral("第%1行的%2，不能保存").arg(i + 1).arg(wide);
        }
    return QString();
}

int SaveBill(const TBillKind &kind, const TBillRows &lines, bool edit, const QString &editBillNo,
             const TBillRules &rules, int *refusedLine, const TBillRows *loaded)
{
    if (refusedLine)
        *refusedLine = -1;
    if (const QString wide = WideValueRefusal(kind, lines); !wide.isEmpty()) {
        // Told as a failed statement is told, so every kind's step message has it.
        NoteDatabaseFailure(wide);
        return kStepValueTooWide;
    }
    int refused = -1;
    const int step = SaveBillLines(kind, lines, edit, editBillNo, rules, refused, loaded);
    if (refusedLine)
        *refusedLine = step == kStepStockShort ? refused : -1;
    return step;
}

static int SaveBillLines(const TBillKind &kind, const TBillRows &lines, bool edit,
                         const QString &editBillNo, const TBillRules &rules, int &refusedLine,
                         const TBillRows *loaded)
{
    const QString number =
        lines.empty() ? QString() : lines.front().value(QStringLiteral("f_djh")).toString();
    const bool newNumber = !edit || number.trimmed() != editBillNo.trimmed();
    const int step = RunBillSave([&](TBillSave &save) {
        const QString period = g_sCurPeriod;
        // A bill typed before another workstation's carry-over keeps its
        // date: its lines never go into a period that starts after it.
        RequireLinesInPeriod(kind, period, lines);
        const QString table = PeriodTable(period, kind.lineTable);
        // An edited bill's old lines are removed here and taken back out of
        // the totals together with the posting of the new ones. None left,
        // or not those loaded: another workstation deleted or changed the
        // bill meanwhile, and this save would silently undo its change.
        TBillRows oldLines;
        if (edit) {
            if (!LockBillLines(table, editBillNo))
                throw EBillGone();
            // Deleted lines of a kind that does not keep them would hold
            // line numbers the new ones take.
            oldLines = RemoveLiveLines(kind, table, editBillNo,
                                       kind.keepsDeletedLines ? TRemoval::RemoveLive
                                                              : TRemoval::RemoveAll);
            if (oldLines.empty() || (loaded && !SameBillLines(kind, oldLines, *loaded)))
                throw EBillGone();
        }
        WriteLines(kind, table, lines);
        if (rules.afterWrite)
            rules.afterWrite(period, lines);
        const TDrawnStock drawn = DrawnStock(rules, lines);
        const int next =
            PostLines(save, kind, period, oldLines, lines, BalanceRows(period, drawn));
        CheckDrawnStock(period, drawn, refusedLine);
        if (rules.postMore)
            rules.postMore(save, period, oldLines, lines, next);
    });
    return newNumber ? NewBillNoSaveStep(step, kind.lineTable, number) : step;
}

bool DeleteBill(const TBillKind &kind, const QString &period, const QString &billNo,
                const TBillRules &rules, const TBillRows *shown)
{
    // A transaction left open by an earlier failure would swallow this one.
    if (SqlDialect::TransactionPending())
        DM.g_conn.rollback();
    try {
        TTransaction transaction;
        RequireCurrentPeriod(period, TPeriodLock::Shared);
        if (!TakeBackBill(kind, period, billNo, rules, shown))
            return false;
        transaction.Commit();
        return true;
    } catch (const EPeriodChanged &e) {
        // Rolled back: the workstation goes on in the period the database has now.
        AdoptCurrentPeriod(e.Current());
        throw;
    }
}

bool TakeBackBill(const TBillKind &kind, const QString &period, const QString &billNo,
                  const TBillRules &rules, const TBillRows *shown)
{
    const QString table = PeriodTable(period, kind.lineTable);
    if (!LockBillLines(table, billNo))
        return false;
    TBillRows lines;
    if (kind.keepsDeletedLines) {
        // The number's older deleted lines make room for the ones marked now.
        ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, BillLinesWhere(u'1')),
                {billNo});
        lines = RemoveLiveLines(kind, table, billNo, TRemoval::MarkDeleted);
    } else {
        lines = RemoveLiveLines(kind, table, billNo, TRemoval::RemoveAll);
    }
    if (lines.empty() || (shown && !SameBillLines(kind, lines, *shown)))
        return false;
    RepostLines(kind, period, lines, {}, rules);
    return true;
}

bool SameBillLines(const TBillKind &kind, const TBillRows &taken, const TBillRows &loaded)
{
    if (taken.size() != loaded.size())
        return false;
    const QStringList columns = BillLineColumns(kind);
    for (size_t i = 0; i < taken.size(); ++i)
        for (const QString &c : columns) {
            // Both were read from the table through the one connection, so
            // a value unchanged comes back as the same value of the same type.
            const QVariant a = taken[i].value(c), b = loaded[i].value(c);
            if (a.isNull() != b.isNull() || (!a.isNull() && a != b))
                return false;
        }
    return true;
}
