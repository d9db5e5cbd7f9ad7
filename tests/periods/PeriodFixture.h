/*
 * Sets up a small ledger in a new database and reads it back in forms a test can compare.
 * OpenPeriod comes first, because Write and DeleteInStoreBill work on the current period in
 * g_sCurPeriod. Write sends a list of TLine through the bill saves or the posting engine, while
 * Closings works out balances from the same list without touching the database, so the two results
 * can be set against each other. Rows and DumpDatabase turn tables into text, and FailWritesTo
 * plants a trigger that makes a later write fail.
 */
#pragma once
// A small ledger for the period tests: bill lines of every kind written as
// the bill saves and the posting engine write them, the totals they must add
// up to (computed here, line by line), and dumps to compare databases.
#include "TestDatabase.h"
#include "dmd_DataModule.h"
#include "fun_BillSave.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"
#include "fun_StockPosting.h"
#include "fun_instore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace PeriodFixture {

// The kind gives a line its direction: it picks the branch in Write and the sign in Closings. Out
// and OtherOut therefore carry positive quantities, and ProfitLoss alone relies on the sign of its
// quantity.
enum class TKind
{
    In,
    Out,
    Move, // from store/position to toStore/toPosition
    ProfitLoss,
    Opening,
    OtherIn,  // posted to the goods totals only, as no bill of its own is kept
    OtherOut,
};

// Filled by position in brace lists, so the field order must stay as it is. The two target fields
// come last with defaults, which lets every kind but Move leave them out. The pointers are not
// owned and must outlive the line, as string literals do.
struct TLine
{
    TKind kind;
    const char *bill;
    const char *date;
    const char *store;
    const char *position;
    const char *material;
    const char *batch;
    double qty; // signed for profit/loss
    double amount;
    const char *toStore = "";
    const char *toPosition = "";
};

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A period at 200312 that started on 20031201; today is 2004-01-05.
inline QString OpenPeriod(const QString &period = QStringLiteral("200312"))
{
    // An empty text means success. Any other text goes back to the caller before anything is set
    // up, and the caller decides whether it means a skip or a failure.
    const QString e = TestDatabase::OpenNew(period);
    if (!e.isEmpty())
        return e;
    // The fixed clock is not reset here, so the caller has to do that when its test ends.
    SetTestNow(QDateTime(QDate(2004, 1, 5), QTime(10, 0)));
    // The periods' lines issue what no stock-in brought.
    g_bAllowNegativeStock = true;
    ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20031201'"));
    for (const char *m : {"M1", "M2", "M3", "M4"})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) "
                               "VALUES (?, ?, '', 1, 1)")
                    .arg(CurTable(QStringLiteral("clda"))),
                {S(m), S(m) + QStringLiteral("名")});
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_cltm, f_bzl, f_lsdj, f_clcd) "
                           "VALUES ('M1', '6900001', 1, 2, '')")
                .arg(CurTable(QStringLiteral("cltm"))));
    return {};
}

// Adds the same quantity and amount to every table in kStockTotalsOrder, under the column pair
// named by its prefix: "yc" stands for f_ycsl and f_ycje. It opens no transaction, so the caller
// holds one around the line row and these postings.
inline void Post(const QString &period, const QString &pair, const TStockKey &key, double qty,
                 double amount)
{
    for (TStockTotals t : kStockTotalsOrder)
        TStockPosting(period, t, pair).Post(key, qty, amount);
}

// Writes the lines into g_sCurPeriod: stock-in and stock-out through their
// bill saves, transfers, profit/loss and opening stock as line rows posted
// through the posting engine.
inline void Write(const std::vector<TLine> &lines)
{
    const QString period = g_sCurPeriod;
    // Numbers the rows inserted directly below, across all bills of one call. Another call starts
    // at 0 again, so lines of one bill split over two calls can get the same f_dnxh.
    int n = 0;
    for (const TLine &l : lines) {
        const TStockKey key{S(l.date), S(l.store), S(l.position), S(l.material), S(l.batch)};
        switch (l.kind) {
        case TKind::In: {
            // Each stock-in line is saved as a bill of its own, even when two lines share a bill
            // number.
            TInStoreRecords bill;
            TInStoreRecord &r = bill.Add();
            r.BillNo = S(l.bill);
            r.BillDate = key.date;
            r.StoreCode = key.store;
            r.PositionCode = key.position;
            r.MaterialCode = key.material;
            r.BatchNo = key.batch;
            r.SupplierCode = QStringLiteral("G1");
            r.DepartmentCode = QStringLiteral("D1");
            r.StandardQty = r.Qty = l.qty;
            r.Amount = l.amount;
            // The save reports success as -1. Any other result throws, which leaves the remaining
            // lines unwritten.
            if (SaveInStoreBill(bill, false, QString()) != -1)
                throw EDatabaseError(QStringLiteral("stock-in save failed"));
            break;
        }
        case TKind::Out: {
            ToutStoreRecords bill;
            ToutStoreRecord &r = bill.Add();
            r.BillNo = S(l.bill);
            r.BillDate = key.date;
            r.StoreCode = key.store;
            r.PositionCode = key.position;
            r.MaterialCode = key.material;
            r.BatchNo = key.batch;
            r.DepartmentCode = QStringLiteral("D1");
            r.StandardQty = r.Qty = l.qty;
            r.Amount = l.amount;
            if (SaveOutStoreBill(bill, false, QString()) != -1)
                throw EDatabaseError(QStringLiteral("stock-out save failed"));
            break;
        }
        case TKind::Move: {
            TTransaction t;
            ExecSql(QStringLiteral("INSERT INTO %1 (f_ykrq, f_clbm, f_djh, f_dnxh, f_ycck, f_yccw, "
                                   "f_yrck, f_yrcw, f_pc, f_sl, f_bzsl, f_je) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(PeriodTable(period, QStringLiteral("clyk"))),
                    {key.date, key.material, S(l.bill), n++, key.store, key.position,
                     S(l.toStore), S(l.toPosition), key.batch, l.qty, l.qty, l.amount});
            // One movement is posted twice with the same positive figures, as out of the source
            // key and into the target key. Moving 2 worth 10 from A to B gives A 2 and 10 under
            // yc, and B 2 and 10 under yr.
            Post(period, QStringLiteral("yc"), key, l.qty, l.amount);
            Post(period, QStringLiteral("yr"),
                 {key.date, S(l.toStore), S(l.toPosition), key.material, key.batch}, l.qty,
                 l.amount);
            t.Commit();
            break;
        }
        case TKind::ProfitLoss: {
            // The line row keeps the signed figures while the totals hold positive ones: -3 with
            // -6 is stored as such but posted as 3 and 6 under sh.
            TTransaction t;
            ExecSql(QStringLiteral("INSERT INTO %1 (f_syrq, f_clbm, f_djh, f_dnxh, f_sylx, f_ckbm, "
                                   "f_cwbm, f_pc, f_sl, f_bzsl, f_je) VALUES "
                                   "(?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)")
                        .arg(PeriodTable(period, QStringLiteral("clsy"))),
                    {key.date, key.material, S(l.bill), n++, key.store, key.position, key.batch,
                     l.qty, l.qty, l.amount});
            // As the save posts: a line of quantity 0 is a gain.
            if (l.qty >= 0)
                Post(period, QStringLiteral("sy"), key, l.qty, l.amount);
            else
                Post(period, QStringLiteral("sh"), key, -l.qty, -l.amount);
            t.Commit();
            break;
        }
        case TKind::OtherIn:
        case TKind::OtherOut: {
            TTransaction t;
            const QString pair = l.kind == TKind::OtherIn ? QStringLiteral("qtsr")
                                                          : QStringLiteral("qtzc");
            // No line row is inserted for these kinds, so l.bill goes unused and the totals are
            // the sole trace of the movement.
            for (TStockTotals table : {TStockTotals::Daily, TStockTotals::Period})
                TStockPosting(period, table, pair).Post(key, l.qty, l.amount);
            t.Commit();
            break;
        }
        case TKind::Opening: {
            TTransaction t;
            ExecSql(QStringLiteral("INSERT INTO %1 (f_djh, f_dnxh, f_cshrq, f_ckbm, f_cwbm, f_clbm, "
                                   "f_pc, f_sl, f_bzsl, f_je) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(PeriodTable(period, QStringLiteral("clkccsh"))),
                    {S(l.bill), n++, key.date, key.store, key.position, key.material, key.batch,
                     l.qty, l.qty, l.amount});
            // Opening stock belongs to the period and not to a day, so the daily tables get
            // nothing. Closings matches this by ignoring the date of opening lines.
            TStockPosting(period, TStockTotals::Period, QStringLiteral("qc"))
                .Post(key, l.qty, l.amount);
            TStockPosting(period, TStockTotals::PeriodBatch, QStringLiteral("qc"))
                .Post(key, l.qty, l.amount);
            t.Commit();
            break;
        }
        }
    }
}

// Deletes a saved stock-in bill as its browser does: reversal, then the mark.
inline void DeleteInStoreBill(const QString &billNo)
{
    // Reversal and mark are committed together. The rows stay in clrk, and the mark is what tells
    // them from live ones.
    TTransaction t;
    ReverseInStoreBill(g_sCurPeriod, billNo);
    ExecSql(QStringLiteral("UPDATE %1 SET f_scbz = '1' WHERE f_djh = ?").arg(CurTable("clrk")),
            {billNo});
    t.Commit();
}

// The stock balance of one key ("store|position|material", with "|batch"
// when byBatch) over the lines dated from..to (opening lines always count).
using TBalances = std::map<QString, std::pair<double, double>>;
// Dates are compared as text, which works because they are all written yyyymmdd, and both bounds
// are included. A key appears once a line touches it, even if its balance is 0; a key without
// lines is absent.
inline TBalances Closings(const std::vector<TLine> &lines, bool byBatch, const QString &from,
                          const QString &to)
{
    TBalances out;
    auto add = [&](const char *store, const char *position, const TLine &l, double sign) {
        QString key = QStringList{S(store), S(position), S(l.material)}.join(u'|');
        if (byBatch)
            key += u'|' + S(l.batch);
        // A new key starts at 0 and 0. Profit/loss quantities are already signed, so sign 1 serves
        // gains and losses alike: -1 with -5 lowers the balance by 1 and 5.
        out[key].first += sign * l.qty;
        out[key].second += sign * l.amount;
    };
    for (const TLine &l : lines) {
        if (l.kind != TKind::Opening && (S(l.date) < from || S(l.date) > to))
            continue;
        switch (l.kind) {
        case TKind::In:
        case TKind::Opening:
        case TKind::ProfitLoss:
            add(l.store, l.position, l, 1);
            break;
        case TKind::Out:
            add(l.store, l.position, l, -1);
            break;
        case TKind::OtherIn:
        case TKind::OtherOut:
            // The batch totals hold no other-in and other-out movements.
            if (!byBatch)
                add(l.store, l.position, l, l.kind == TKind::OtherIn ? 1 : -1);
            break;
        case TKind::Move:
            // Both sides change by opposite figures, so a transfer leaves the sum over all keys as
            // it was.
            add(l.store, l.position, l, -1);
            add(l.toStore, l.toPosition, l, 1);
            break;
        }
    }
    return out;
}

// Every row of a statement: columns joined by "|", rows by ";" in the order given.
inline QString Rows(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = ExecSql(sql, params);
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Twelve significant digits hide binary rounding, so a total of 0.1 and 0.2 reads 0.3
            // however it was added up.
            cols << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12)
                                                      : v.toString());
        }
        rows << cols.join(u'|');
    }
    // A statement without rows gives an empty text.
    return rows.join(u';');
}

// Every table of the database with its rows, sorted: equal dumps, equal data.
inline QStringList DumpDatabase()
{
    // Names are lowered and sorted so that their order does not depend on how the database lists
    // them.
    QStringList tables = SqlDialect::TableNames();
    for (QString &t : tables)
        t = t.toLower();
    tables.sort();
    QStringList out;
    for (const QString &t : tables) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT * FROM %1").arg(t));
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            rows << t + u':' + cols.join(u'|');
        }
        // The SELECT sets no order, so the rows are sorted as text before they are added.
        rows.sort();
        // The table name goes in even when there are no rows, so a missing table differs from an
        // empty one.
        out << t << rows;
    }
    return out;
}

// Makes an INSERT or UPDATE of a table fail (both dialects).
inline void FailWritesTo(const QString &table, const QString &event)
{
    // PostgreSQL needs a function for the trigger to call; the other dialect holds the body in the
    // trigger itself. Both raise 'refused', which a test can look for in the error. The trigger is
    // not dropped here and stays in the database.
    if (DM.Kind() == TDM::kServer) {
        ExecSql(QStringLiteral("CREATE OR REPLACE FUNCTION pellam_fail() RETURNS trigger "
                               "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE %1 ON %2 FOR EACH ROW "
                               "EXECUTE FUNCTION pellam_fail()")
                    .arg(event, table));
    } else {
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE %1 ON %2 BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END")
                    .arg(event, table));
    }
}

} // namespace PeriodFixture
