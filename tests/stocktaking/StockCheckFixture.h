/*
 * Plants table rows with direct SQL, past the program's own save and extraction code, so a test
 * starts from exactly the figures it names. Open goes first: it supplies the materials and
 * settings the planted rows rely on. Sheet lines, book rows and differences share kDate and,
 * unless told otherwise, kStore, so rows of one material meet on the same keys. A test compares
 * Everything from before and after a run to see what moved, and calls FailOnMaterial ahead of a
 * run that must break halfway.
 */
#pragma once
// Sheets, snapshots and differences of the comparison and conversion tests,
// a failure on one row of a table, and a dump of everything they may change.
#include "../documents/PostingFixture.h"

#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QString>
#include <QStringList>

namespace StockCheckFixture {

inline const QString kDate = QStringLiteral("20030115");
inline const QString kStore = QStringLiteral("01");

// The amount is stored as the plain product, unrounded: 3 at 2.5 gives 7.5. Passing "1" as deleted
// plants a line marked as deleted.
inline void AddSheetLine(const QString &billNo, int lineNo, const QString &material, double qty,
                         double price, const QString &position = QString(),
                         const QString &batch = QString(), const QString &deleted = "0",
                         const QString &store = kStore)
{
    ExecSql(QStringLiteral("INSERT INTO %1 (f_lrrq, f_pdrq, f_clbm, f_pc, f_djh, f_dnxh, f_ckbm, "
                           "f_cwbm, f_sl, f_dj, f_je, f_scbz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?)")
                .arg(CurTable(QStringLiteral("clpd"))),
            {kDate, kDate, material, batch, billNo, lineNo, store, position, qty, price,
             qty * price, deleted});
}

inline void AddBook(const QString &material, double qty, double price,
                    const QString &batch = QString(), const QString &store = kStore)
{
    // The position stays empty because a book row stands for a whole store room.
    ExecSql(QStringLiteral("INSERT INTO %1 (f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_czy, f_zmsl, "
                           "f_zmdj, f_zmje, f_zhjj) VALUES (?, ?, '', ?, ?, '000', ?, ?, ?, 0)")
                .arg(CurTable(QStringLiteral("pdxz"))),
            {kDate, store, material, batch, qty, price, qty * price});
}

// A difference row as the comparison writes it.
inline void AddDifference(const QString &material, double bookQty, double bookAmount,
                          double countQty, double countAmount, const QString &position = QString(),
                          const QString &batch = QString(), const QString &store = kStore)
{
    // Price, flag and method start at 0. The price is a literal, so bookAmount directly follows
    // bookQty in the bound values.
    ExecSql(QStringLiteral("INSERT INTO %1 (f_pdrq, f_ckbm, f_cwbm, f_clbm, f_pc, f_czy, f_zmsl, "
                           "f_dj, f_zmje, f_spsl, f_spje, f_jzbz, f_jzfa) VALUES (?, ?, ?, ?, ?, "
                           "'000', ?, 0, ?, ?, ?, 0, 0)")
                .arg(CurTable(QStringLiteral("pdsy"))),
            {kDate, store, position, material, batch, bookQty, bookAmount, countQty,
             countAmount});
}

// position|material|batch|book qty|price|book amount|counted qty|counted amount|flag|method
inline QString Differences()
{
    return PostingFixture::Dump(
        QStringLiteral("SELECT f_cwbm, f_clbm, f_pc, f_zmsl, f_dj, f_zmje, f_spsl, f_spje, f_jzbz, "
                       "f_jzfa FROM %1 ORDER BY f_clbm, f_cwbm, f_pc")
            .arg(CurTable(QStringLiteral("pdsy"))));
}

// Everything a comparison or a conversion may write, sorted.
inline QStringList Everything()
{
    QStringList all = PostingFixture::Snapshot();
    for (const char *suffix : {"pdsy", "pdxz"}) {
        // Without ORDER BY the database may return the rows in any order; sorting them as text
        // below makes equal contents give equal lists.
        QSqlQuery q = ExecSql(QStringLiteral("SELECT * FROM %1").arg(CurTable(suffix)));
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << PostingFixture::Text(q.value(i));
            // The suffix in front keeps like rows of the two tables apart.
            rows << QString::fromLatin1(suffix) + u':' + cols.join(u'|');
        }
        rows.sort();
        all << rows;
    }
    return all;
}

// Makes the insert or update of the rows of one material into a table fail,
// so a run stops in its middle.
inline void FailOnMaterial(const QString &suffix, const QString &event, const QString &material)
{
    // The event has to be INSERT or UPDATE, since the trigger reads NEW. The material is pasted
    // between quotes, so it must not contain one.
    const QString table = CurTable(suffix);
    if (DM.Kind() == TDM::kServer) {
        // PostgreSQL needs a function behind the trigger. RETURN NEW lets the other materials
        // through; returning null would silently drop their rows.
        ExecSql(QStringLiteral("CREATE OR REPLACE FUNCTION pellam_fail() RETURNS trigger "
                               "LANGUAGE plpgsql AS $$ BEGIN IF NEW.f_clbm = '%1' THEN RAISE "
                               "EXCEPTION 'refused'; END IF; RETURN NEW; END $$")
                    .arg(material));
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE %1 ON %2 FOR EACH ROW "
                               "EXECUTE FUNCTION pellam_fail()")
                    .arg(event, table));
    } else {
        // In SQLite, ABORT undoes only the failing statement; earlier ones of the same transaction
        // stand until the code under test rolls back.
        ExecSql(QStringLiteral("CREATE TRIGGER pellam_fail BEFORE %1 ON %2 WHEN NEW.f_clbm = '%3' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(event, table, material));
    }
}

inline void StopFailing(const QString &suffix)
{
    PostingFixture::StopFailing(suffix);
}

// Materials M001... with the base unit 个.
inline QStringList Materials(int count)
{
    QStringList codes;
    // Padded to three digits, so 7 gives M007. A count of 0 gives an empty list.
    for (int i = 1; i <= count; ++i)
        codes << QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
    return codes;
}

inline void Open(int materials)
{
    PostingFixture::AddMaterials(Materials(materials));
    ExecSql(QStringLiteral("UPDATE %1 SET f_jldw1 = '个'").arg(CurTable(QStringLiteral("clda"))));
    // The same code that AddBook and AddDifference write into f_czy.
    g_sOperatorCode = QStringLiteral("000");
    // Globals outlive a test, so a batch test has to switch this on after calling Open.
    g_bBatchAccounting = false;
    g_iQtyDecimals = 2;
    g_iAmountDecimals = 2;
}

} // namespace StockCheckFixture
