/*
 * Helps tests post bills into the stock and supplier totals and then look at what reached the
 * tables. Dump and Snapshot turn rows into text through Text, so two states of the database
 * compare as plain strings. FailWritesTo and THeldLines make posting meet a refused write or a
 * lock; the first lasts until StopFailing, the second until the object goes. TotalsDifferFromBills
 * works the totals out again from the live bill lines and compares them with the stored rows in
 * both directions.
 */
#pragma once
// Helpers of the posting tests: materials to post, table dumps to compare,
// a failing table, and the check that the totals equal the sum of the bills.
#include "TestDatabase.h"
#include "dmd_DataModule.h"
#include "fun_SqlDialect.h"
#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "var_GlobeUnit.h"

#include <QSqlError>
#include <QStringList>
#include <QtTest>
#include <QVariant>
#include <cmath>
#include <map>

namespace PostingFixture {

// Another connection to the test's database that holds the lines of bill
// billNo of the line table table until it goes: on the server taken by
// SELECT ... FOR UPDATE, on the database file by its write transaction.
// Meanwhile the test's own connection waits for a lock 300 ms at most, as it
// would wait its whole timeout behind a long merge.
class THeldLines
{
public:
    // The connection name is fixed, so one object may exist at a time. A second connection is
    // needed because a transaction does not block statements of its own connection.
    THeldLines(const QString &table, const QString &billNo)
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(DM.g_conn, QStringLiteral("held_lines"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        const bool server = DM.Kind() == TDM::kServer;
        // A plain BEGIN on the database file would take no lock before its first write; IMMEDIATE
        // takes the write lock at once. On the server the transaction only keeps the row locks
        // that the SELECT below takes.
        QVERIFY(q.exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
        if (server)
            QVERIFY(q.exec(QStringLiteral("SELECT * FROM %1 WHERE f_djh = '%2' FOR UPDATE").arg(CurTable(table), billNo)));
        // The wait limit belongs to a session, so it is set through ExecSql and not through q,
        // which runs on the holding connection.
        ExecSql(server ? QStringLiteral("SET lock_timeout = '300ms'") : QStringLiteral("PRAGMA busy_timeout = 300"));
    }
    ~THeldLines()
    {
        {
            // The inner block ends the handle and its query before removeDatabase, which expects a
            // connection no longer in use. The false keeps database() from opening the connection
            // again if it is closed.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("held_lines"), false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("held_lines"));
        SqlDialect::BoundLockWaits();
    }
};

// The rows go into the current period's material table, so a period must be open first. All codes
// get the same f_jb and f_mj.
inline void AddMaterials(const QStringList &codes)
{
    for (const QString &c : codes)
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_cltm, f_jb, f_mj) VALUES (?, '', 3, 1)")
                    .arg(CurTable(QStringLiteral("clda"))),
                {c});
}

inline QString Text(const QVariant &v)
{
    // NULL gets a word of its own, so a column that changes between NULL and an empty string shows
    // up as a difference.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Twelve significant digits hide binary rounding: 0.1 + 0.2 reads 0.3, not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

// Every row of a statement, columns joined by "|", rows by ";".
inline QString Dump(const QString &sql, const QVariantList &params = {})
{
    // Rows keep the order the statement gives, so a query for several rows needs ORDER BY to
    // compare reliably. Two rows might read "01|5;02|NULL"; no rows give an empty string.
    QSqlQuery q = ExecSql(sql, params);
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << Text(q.value(i));
        rows << cols.join(u'|');
    }
    return rows.join(u';');
}

// The rows of the tables a bill save writes, sorted, for before/after comparisons.
inline QStringList Snapshot()
{
    QStringList all;
    for (const char *suffix :
         {"clrk", "clck", "clyk", "clsy", "clkccsh", "clpd", "clda", "clrhj", "clyhj", "clrpc",
          "clypc", "yfrhj", "yfyhj"}) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT * FROM %1").arg(CurTable(suffix)));
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << Text(q.value(i));
            // The table suffix in front keeps equal rows of different tables apart and shows where
            // a difference lies.
            rows << QString::fromLatin1(suffix) + u':' + cols.join(u'|');
        }
        // A SELECT without ORDER BY promises no order, so each table's rows are sorted; the tables
        // themselves stay in list order.
        rows.sort();
        all << rows;
    }
    return all;
}

// Makes every insert (or update) into the current period's table fail.
inline void FailWritesTo(const QString &suffix, bool onUpdate)
{
    const QString table = CurTable(suffix);
    const QString event = onUpdate ? QStringLiteral("UPDATE") : QStringLiteral("INSERT");
    if (DM.Kind() == TDM::kServer) {
        // A server trigger has to call a function. StopFailing leaves the function behind, and OR
        // REPLACE lets the next call define it again.
        ExecSql(QStringLiteral("CREATE OR REPLACE FUNCTION pellam_fail() RETURNS trigger "
                               "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE %1 ON %2 FOR EACH ROW "
                               "EXECUTE FUNCTION pellam_fail()")
                    .arg(event, table));
    } else {
        // ABORT undoes the failing statement but leaves the transaction open, while the server's
        // exception blocks further statements until a rollback. The trigger name is unique in the
        // whole database file, so StopFailing must run before another table is made to fail.
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE %1 ON %2 BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END")
                    .arg(event, table));
    }
}

// Pass the suffix given to FailWritesTo while the same period is current, since the server finds
// the trigger by its table.
inline void StopFailing(const QString &suffix)
{
    if (DM.Kind() == TDM::kServer)
        ExecSql(QStringLiteral("DROP TRIGGER pellam_fail ON %1").arg(CurTable(suffix)));
    else
        ExecSql(QStringLiteral("DROP TRIGGER pellam_fail"));
}

// Compares every totals row with the sum of the live bill lines of the current
// period; returns the differences (empty when all agree). Also reports a live
// bill whose line count differs from linesPerBill (0: not checked).
inline QStringList TotalsDifferFromBills(int linesPerBill = 0)
{
    using TSums = std::map<QString, std::pair<double, double>>;
    std::map<QString, TSums> expected; // "table.pair" -> key -> (qty, amount)
    // A key seen for the first time starts at 0/0, so lines sharing a key simply add up.
    auto add = [&](const QString &what, const QString &key, double q, double a) {
        auto &s = expected[what][key];
        s.first += q;
        s.second += a;
    };
    // Each bill line counts in four totals: with and without the date, and each of these with and
    // without the batch. A line of 20030110, 01, A1, 001001, batch P1 goes to clrhj as
    // "20030110|01|A1|001001" and to clypc as "01|A1|001001|P1".
    auto addStock = [&](const QString &pair, const QString &date, const QString &ck,
                        const QString &cw, const QString &cl, const QString &pc, double q,
                        double a) {
        add("clrhj." + pair, QStringList{date, ck, cw, cl}.join(u'|'), q, a);
        add("clyhj." + pair, QStringList{ck, cw, cl}.join(u'|'), q, a);
        add("clrpc." + pair, QStringList{date, ck, cw, cl, pc}.join(u'|'), q, a);
        add("clypc." + pair, QStringList{ck, cw, cl, pc}.join(u'|'), q, a);
    };
    QStringList diffs;
    {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_rkrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_bzsl, "
                                             "f_je, f_clsl, f_gysbm, f_bmbm FROM %1 WHERE "
                                             "f_scbz = '0'")
                                  .arg(CurTable("clrk")));
        while (q.next()) {
            addStock("rk", q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toDouble(),
                     q.value(6).toDouble());
            // Supplier totals take the amount with tax, stock totals take f_je as it stands. They
            // have no quantity, hence the 0.
            const double t = InStoreTaxIncludedAmount(q.value(6).toDouble(), q.value(7).toDouble());
            add("yfrhj.brrkje", q.value(0).toString() + u'|' + q.value(8).toString(), 0, t);
            add("yfyhj.rkje", q.value(9).toString() + u'|' + q.value(8).toString(), 0, t);
        }
        // Stock-outs count at their cost f_cb and touch no supplier totals.
        QSqlQuery c = ExecSql(QStringLiteral("SELECT f_ckrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_bzsl, "
                                             "f_cb FROM %1 WHERE f_scbz = '0'")
                                  .arg(CurTable("clck")));
        while (c.next())
            addStock("ck", c.value(0).toString(), c.value(1).toString(), c.value(2).toString(),
                     c.value(3).toString(), c.value(4).toString(), c.value(5).toDouble(),
                     c.value(6).toDouble());
    }
    struct TCheck
    {
        const char *table, *keys, *qty, *amount, *what;
    };
    // The key columns must stand in the order in which the keys were joined above, and the last
    // entry must match the name given to add. The quantity "0" is an SQL literal for tables
    // compared by amount alone.
    const TCheck checks[] = {
        {"clrhj", "f_rq,f_ckbm,f_cwbm,f_clbm", "f_rksl", "f_rkje", "clrhj.rk"},
        {"clrhj", "f_rq,f_ckbm,f_cwbm,f_clbm", "f_cksl", "f_ckje", "clrhj.ck"},
        {"clyhj", "f_ckbm,f_cwbm,f_clbm", "f_rksl", "f_rkje", "clyhj.rk"},
        {"clyhj", "f_ckbm,f_cwbm,f_clbm", "f_cksl", "f_ckje", "clyhj.ck"},
        {"clrpc", "f_rq,f_ckbm,f_cwbm,f_clbm,f_pc", "f_rksl", "f_rkje", "clrpc.rk"},
        {"clrpc", "f_rq,f_ckbm,f_cwbm,f_clbm,f_pc", "f_cksl", "f_ckje", "clrpc.ck"},
        {"clypc", "f_ckbm,f_cwbm,f_clbm,f_pc", "f_rksl", "f_rkje", "clypc.rk"},
        {"clypc", "f_ckbm,f_cwbm,f_clbm,f_pc", "f_cksl", "f_ckje", "clypc.ck"},
        {"yfrhj", "f_rq,f_gysbm", "0", "f_brrkje", "yfrhj.brrkje"},
        {"yfyhj", "f_bmbm,f_gysbm", "0", "f_rkje", "yfyhj.rkje"},
    };
    for (const TCheck &c : checks) {
        const QStringList keys = QString::fromLatin1(c.keys).split(u',');
        // A copy from which each matched key is erased, so what remains at the end are bill sums
        // without a totals row.
        TSums left = expected[c.what];
        QSqlQuery q = ExecSql(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                  .arg(c.keys, c.qty, c.amount, CurTable(c.table)));
        while (q.next()) {
            QStringList k;
            for (int i = 0; i < keys.size(); ++i)
                k << q.value(i).toString();
            const QString key = k.join(u'|');
            // A totals row without live bills is expected to be zero, so a row emptied by deleting
            // a bill passes.
            const auto want = left.count(key) ? left[key] : std::pair<double, double>{0, 0};
            left.erase(key);
            // The figures follow the key columns: with four keys, quantity is column 4 and amount
            // column 5.
            const double gotQ = q.value(keys.size()).toDouble();
            const double gotA = q.value(keys.size() + 1).toDouble();
            if (std::abs(gotQ - want.first) > 1e-6 || std::abs(gotA - want.second) > 1e-6)
                diffs << QStringLiteral("%1 [%2]: %3/%4, bills %5/%6")
                             .arg(c.what, key)
                             .arg(gotQ)
                             .arg(gotA)
                             .arg(want.first)
                             .arg(want.second);
        }
        // A missing row is reported even when its bills add up to zero.
        for (const auto &[key, want] : left)
            diffs << QStringLiteral("%1 [%2]: no row, bills %3/%4")
                         .arg(c.what, key)
                         .arg(want.first)
                         .arg(want.second);
    }
    if (linesPerBill > 0) {
        for (const char *t : {"clrk", "clck"}) {
            // Only live lines are grouped, so a bill with none left is not reported.
            QSqlQuery q =
                ExecSql(QStringLiteral("SELECT f_djh, COUNT(*) FROM %1 WHERE f_scbz = '0' "
                                       "GROUP BY f_djh HAVING COUNT(*) <> ?")
                            .arg(CurTable(t)),
                        {linesPerBill});
            while (q.next())
                diffs << QStringLiteral("%1 bill %2 has %3 lines")
                             .arg(QString::fromLatin1(t), q.value(0).toString(),
                                  q.value(1).toString());
        }
    }
    return diffs;
}

} // namespace PostingFixture
