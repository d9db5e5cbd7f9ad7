/*
 * Builds and runs the SQL that derives a period's totals from its daily totals and hands its
 * closing on to the next period. Each kind of totals has one TPeriodTotalsDef, from which the
 * statements take table suffixes, keys and columns. RecomputeTotals sums the daily movements
 * through WriteSums, and SetNextOpening then computes the closing from those stored sums, so the
 * movements of the earlier period must be right first. OpeningSourcesSql takes another path: it
 * adds up the daily rows of the previous period itself and relies only on that period's stored
 * opening.
 */
#include "fun_PeriodTotals.h"

#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"

namespace {

// Decides the sign of a pair in every closing: a pair missing from this list is subtracted as
// outgoing.
const QStringList kIncoming{QStringLiteral("rk"), QStringLiteral("yr"), QStringLiteral("sy"),
                            QStringLiteral("qtsr")};

// Each pair gives two columns, named alike in the period and the daily table: rk becomes f_rksl
// and f_rkje.
std::vector<TTotalsColumn> PairColumns(const QStringList &pairs)
{
    std::vector<TTotalsColumn> cols;
    for (const QString &p : pairs)
        for (const char *unit : {"sl", "je"}) {
            const QString c = QStringLiteral("f_") + p + QLatin1String(unit);
            cols.push_back({c, c});
        }
    return cols;
}

// Makes one opening for the sl columns and one for the je columns, so quantities and amounts never
// mix in a closing: f_qcsl gets f_rksl added and f_cksl subtracted.
std::vector<TOpeningColumn> StockOpenings(const QStringList &pairs)
{
    std::vector<TOpeningColumn> out;
    for (const char *unit : {"sl", "je"}) {
        TOpeningColumn o{QStringLiteral("f_qc") + QLatin1String(unit), {}, {}};
        // The conditional picks the list, and since + binds tighter than <<, the whole column name
        // is joined before it is appended.
        for (const QString &p : pairs)
            (IsIncomingPair(p) ? o.plus : o.minus) << QStringLiteral("f_") + p + QLatin1String(unit);
        out.push_back(o);
    }
    return out;
}

// The initializers are positional and must follow the member order of TPeriodTotalsDef; the two
// empty lists at the end are the extra columns and their values.
TPeriodTotalsDef MakeGoods()
{
    return {QStringLiteral("clyhj"),
            QStringLiteral("clrhj"),
            {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")},
            PairColumns(GoodsPairs()),
            StockOpenings(GoodsPairs()),
            {},
            {}};
}

// The extra values are SQL literals pasted into the statement as they stand, which is why the text
// ones carry their own quotes. They match the extra columns by position.
TPeriodTotalsDef MakeBatch()
{
    return {QStringLiteral("clypc"),
            QStringLiteral("clrpc"),
            {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"),
             QStringLiteral("f_pc")},
            PairColumns(BatchPairs()),
            StockOpenings(BatchPairs()),
            {QStringLiteral("f_rkrq"), QStringLiteral("f_scrq"), QStringLiteral("f_bzq")},
            {QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("0")}};
}

// Here the daily columns have names of their own, so the period's f_rkje is the sum of the daily
// f_brrkje. The two openings also move differently: f_qcswje rises with f_rkje and falls with
// f_fkje, while f_qcjsje only falls with f_fkje.
TPeriodTotalsDef MakePayables()
{
    return {QStringLiteral("yfyhj"),
            QStringLiteral("yfrhj"),
            {QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")},
            {{QStringLiteral("f_rkje"), QStringLiteral("f_brrkje")},
             {QStringLiteral("f_fkje"), QStringLiteral("f_brfk")}},
            {{QStringLiteral("f_qcswje"), {QStringLiteral("f_rkje")}, {QStringLiteral("f_fkje")}},
             {QStringLiteral("f_qcjsje"), {}, {QStringLiteral("f_fkje")}}},
            {},
            {}};
}

QString Prefixed(const QStringList &columns, const QString &alias)
{
    QStringList out;
    for (const QString &c : columns)
        out << alias + u'.' + c;
    return out.join(QStringLiteral(", "));
}

int g_workTables = 0;

} // namespace

// Keeps the order of movements; RecomputeTotals lists its sums in that same order, and WriteSums
// matches the two by position.
QStringList TPeriodTotalsDef::MovementColumns() const
{
    QStringList out;
    for (const TTotalsColumn &c : movements)
        out << c.period;
    return out;
}

QStringList TPeriodTotalsDef::OpeningColumns() const
{
    QStringList out;
    for (const TOpeningColumn &c : openings)
        out << c.column;
    return out;
}

const TPeriodTotalsDef &TotalsDef(TTotalsKind kind)
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const TPeriodTotalsDef goods = MakeGoods();
    static const TPeriodTotalsDef batch = MakeBatch();
    static const TPeriodTotalsDef payables = MakePayables();
    switch (kind) {
    case TTotalsKind::Goods:
        return goods;
    case TTotalsKind::Batch:
        return batch;
    case TTotalsKind::Payables:
        break;
    }
    return payables;
}

const QStringList &GoodsPairs()
{
    static const QStringList pairs{QStringLiteral("rk"), QStringLiteral("yr"),
                                   QStringLiteral("sy"), QStringLiteral("qtsr"),
                                   QStringLiteral("ck"), QStringLiteral("yc"),
                                   QStringLiteral("sh"), QStringLiteral("qtzc")};
    return pairs;
}

// Lacks the goods pairs qtsr and qtzc, so the two lists cannot stand in for each other when batch
// statements are built.
const QStringList &BatchPairs()
{
    static const QStringList pairs{QStringLiteral("rk"), QStringLiteral("yr"),
                                   QStringLiteral("sy"), QStringLiteral("ck"),
                                   QStringLiteral("yc"), QStringLiteral("sh")};
    return pairs;
}

bool IsIncomingPair(const QString &pair)
{
    return kIncoming.contains(pair);
}

namespace {
// Each term begins with its operator, so the caller must put an operand in front. With f_rkje in
// plus, f_fkje in minus and alias p the result is " + p.f_rkje - p.f_fkje".
QString MovementTerms(const TOpeningColumn &opening, const QString &alias)
{
    QString s;
    for (const QString &c : opening.plus)
        s += QStringLiteral(" + ") + alias + u'.' + c;
    for (const QString &c : opening.minus)
        s += QStringLiteral(" - ") + alias + u'.' + c;
    return s;
}
} // namespace

QString ClosingSql(const TOpeningColumn &opening, const QString &alias)
{
    return alias + u'.' + opening.column + MovementTerms(opening, alias);
}

QString NetMovementSql(const TOpeningColumn &opening, const QString &alias)
{
    // The 0 is the operand that the first signed term needs, and it keeps the expression valid for
    // an opening without movement columns.
    return u'0' + MovementTerms(opening, alias);
}

QString KeysEqualSql(const QStringList &keys, const QString &left, const QString &right)
{
    QStringList parts;
    for (const QString &k : keys)
        parts << QStringLiteral("%1.%3 = %2.%3").arg(left, right, k);
    return parts.join(QStringLiteral(" AND "));
}

// Needs at least one column, since an empty list would give "()". The columns should hold no
// nulls: a comparison by <> with a null is not true, so such a row would not count as different.
QString AnyDiffersSql(const QStringList &columns, const QString &left, const QString &right)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("%1.%3 <> %2.%3").arg(left, right, c);
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

void WriteSums(const TSumsTarget &target, const QString &groupedSelect, const QVariantList &params)
{
    // A temporary table of this session, under a name no other run uses: it
    // cannot meet a table of the database, and a failure's rollback takes it
    // away with everything else.
    const QString work = QStringLiteral("tmp_sums_%1").arg(++g_workTables);
    QStringList defs;
    // The keys become NOT NULL and the primary key of the work table, so groupedSelect must return
    // each key once and without nulls; otherwise the insert fails and nothing reaches the target.
    for (const QString &k : target.keys)
        defs << k + QStringLiteral(" varchar(40) NOT NULL");
    for (const QString &c : target.columns)
        defs << c + u' ' + SqlDialect::ColumnType(QStringLiteral("float")) +
                    QStringLiteral(" NOT NULL");
    defs << QStringLiteral("PRIMARY KEY (%1)").arg(target.keys.join(QStringLiteral(", ")));
    ExecSql(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(work, defs.join(QStringLiteral(", "))));
    const QString all = (target.keys + target.columns).join(QStringLiteral(", "));
    // The columns of groupedSelect are matched by position with keys, then values. All texts go
    // into one arg call, so a %1 inside the SELECT would not be replaced.
    ExecSql(QStringLiteral("INSERT INTO %1 (%2) %3").arg(work, all, groupedSelect), params);
    // The planner learns how many sums there are before it joins them.
    ExecSql(QStringLiteral("ANALYZE %1").arg(work));

    const QString &t = target.table;
    // A key whose daily rows are all gone has no row in the work table, so the statements further
    // down would never touch it and its old sums would stay. The nonzero condition leaves rows
    // that are already 0 unwritten.
    if (target.zeroOthers) {
        QStringList zero, nonZero;
        for (const QString &c : target.columns) {
            zero << c + QStringLiteral(" = 0");
            nonZero << c + QStringLiteral(" <> 0");
        }
        ExecSql(QStringLiteral("UPDATE %1 SET %2 WHERE (%3) AND NOT EXISTS "
                               "(SELECT 1 FROM %4 w WHERE %5)")
                    .arg(t, zero.join(QStringLiteral(", ")), nonZero.join(QStringLiteral(" OR ")),
                         work, KeysEqualSql(target.keys, QStringLiteral("w"), t)));
    }
    // The upsert relies on a unique constraint of the target over exactly these keys. On a
    // conflict only the value columns are set.
    if (target.insertMissing) {
        QStringList sets;
        for (const QString &c : target.columns)
            sets << QStringLiteral("%1 = excluded.%1").arg(c);
        // The two lists must grow in step, as names and values are matched by position.
        QString cols = all, values = Prefixed(target.keys + target.columns, QStringLiteral("w"));
        if (!target.extraColumns.isEmpty()) {
            // Only a newly inserted row gets these values, because the conflict branch does not
            // name the extra columns; an existing batch row keeps its dates.
            cols += QStringLiteral(", ") + target.extraColumns.join(QStringLiteral(", "));
            values += QStringLiteral(", ") + target.extraValues.join(QStringLiteral(", "));
        }
        // "WHERE true" keeps SQLite from reading ON CONFLICT as a join's ON.
        ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 w WHERE true "
                               "ON CONFLICT (%5) DO UPDATE SET %6 WHERE %7")
                    .arg(t, cols, values, work, target.keys.join(QStringLiteral(", ")),
                         sets.join(QStringLiteral(", ")),
                         AnyDiffersSql(target.columns, t, QStringLiteral("excluded"))));
    } else {
        // Without insertMissing, a sum whose key has no row in the target is dropped silently by
        // the join.
        QStringList sets;
        for (const QString &c : target.columns)
            sets << QStringLiteral("%1 = w.%1").arg(c);
        ExecSql(QStringLiteral("UPDATE %1 SET %2 FROM %3 w WHERE %4 AND %5")
                    .arg(t, sets.join(QStringLiteral(", ")), work,
                         KeysEqualSql(target.keys, t, QStringLiteral("w")),
                         AnyDiffersSql(target.columns, t, QStringLiteral("w"))));
    }
    // The name is never used again in this run, but without the drop each call would leave another
    // work table in the session.
    ExecSql(QStringLiteral("DROP TABLE %1").arg(work));
}

void RecomputeTotals(const QString &period, TTotalsKind kind)
{
    const TPeriodTotalsDef &d = TotalsDef(kind);
    QStringList sums;
    // The sums follow the order of movements, as MovementColumns does. Daily values of 5 and 7 for
    // one key give 12 in the period row.
    for (const TTotalsColumn &c : d.movements)
        sums << QStringLiteral("SUM(%1)").arg(c.daily);
    const QString keys = d.keys.join(QStringLiteral(", "));
    // The flags ask for zeroing but not for inserting: a period row without daily rows goes to 0,
    // while a daily key without a period row adds none.
    WriteSums({PeriodTable(period, d.periodSuffix), d.keys, d.MovementColumns(), true, false, {},
               {}},
              QStringLiteral("SELECT %1, %2 FROM %3 GROUP BY %1")
                  .arg(keys, sums.join(QStringLiteral(", ")), PeriodTable(period, d.dailySuffix)));
}

void RecomputePeriodTotals(const QString &period)
{
    for (TTotalsKind kind : kTotalsKinds)
        RecomputeTotals(period, kind);
}

// Reads the stored movement columns of the from-period, not its daily rows, so RecomputeTotals has
// to come first if those changed. An opening of 100 with 30 in and 50 out gives the next period
// 80.
void SetNextOpening(const QString &from, const QString &next, TTotalsKind kind)
{
    const TPeriodTotalsDef &d = TotalsDef(kind);
    const QString t = PeriodTable(next, d.periodSuffix);
    QStringList sets, differs;
    for (const TOpeningColumn &o : d.openings) {
        const QString closing = ClosingSql(o, QStringLiteral("f"));
        sets << QStringLiteral("%1 = %2").arg(o.column, closing);
        // Restricts the update to rows where at least one opening really changes.
        differs << QStringLiteral("%1.%2 <> %3").arg(t, o.column, closing);
    }
    ExecSql(QStringLiteral("UPDATE %1 SET %2 FROM %3 f WHERE %4 AND (%5)")
                .arg(t, sets.join(QStringLiteral(", ")), PeriodTable(from, d.periodSuffix),
                     KeysEqualSql(d.keys, t, QStringLiteral("f")),
                     differs.join(QStringLiteral(" OR "))));
}

void SetNextOpening(const QString &from, const QString &next)
{
    // Covers one step between two periods. Across several, go from the oldest on, since each
    // closing builds on the opening set just before.
    for (TTotalsKind kind : kTotalsKinds)
        SetNextOpening(from, next, kind);
}

void CarryExtraColumns(const QString &from, const QString &next, TTotalsKind kind,
                       const QString &condition, const QVariantList &params)
{
    const TPeriodTotalsDef &d = TotalsDef(kind);
    // Of the three kinds only the batch totals have extra columns; for the others the SET list
    // would be empty and the statement invalid.
    if (d.extraColumns.isEmpty())
        return;
    QStringList sets, differs;
    for (const QString &c : d.extraColumns) {
        sets << QStringLiteral("%1 = f.%1").arg(c);
        // A received row may hold none.
        differs << QStringLiteral("t.%1 IS DISTINCT FROM f.%1").arg(c);
    }
    // The condition stands in parentheses so that an OR inside it cannot loosen the key match. It
    // may name the target as t, and params fills its placeholders, the only ones in the statement.
    ExecSql(QStringLiteral("UPDATE %1 AS t SET %2 FROM %3 f WHERE %4 AND (%5) AND (%6)")
                .arg(PeriodTable(next, d.periodSuffix), sets.join(QStringLiteral(", ")),
                     PeriodTable(from, d.periodSuffix),
                     KeysEqualSql(d.keys, QStringLiteral("t"), QStringLiteral("f")),
                     differs.join(QStringLiteral(" OR ")), condition),
            params);
}

QString PreviousPeriod(const QString &period)
{
    // MAX returns a row even when nothing matches, holding a null, hence the null test. Gaps in
    // the list do no harm: with periods 1, 2 and 4, the one before 4 is 2.
    const QVariant v = SelectValue(
        QStringLiteral("SELECT MAX(f_jzq) FROM tbxtjzq WHERE f_jzq < ?"), {period});
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString PreviousClosingSql(const QString &targetSuffix, const QString &period)
{
    const QString previous = PreviousPeriod(period);
    if (previous.isEmpty())
        return {};
    // Any suffix other than clypc is taken as goods, so payables must not be asked for here.
    const TPeriodTotalsDef &d = TotalsDef(
        targetSuffix == QLatin1String("clypc") ? TTotalsKind::Batch : TTotalsKind::Goods);
    // The daily net movement per key, named like the opening it adds to.
    QStringList net, pKeys, rKeys;
    // Each sum bears the name of its opening, which lets the outer query add m.f_qcsl to p.f_qcsl.
    for (const TOpeningColumn &o : d.openings)
        net << QStringLiteral("SUM(%1) AS %2").arg(NetMovementSql(o, QStringLiteral("r")), o.column);
    for (const QString &k : d.keys) {
        pKeys << QStringLiteral("p.") + k;
        rKeys << QStringLiteral("r.") + k;
    }
    // The daily rows are grouped before the join; joined singly they would repeat the opening once
    // per day. The left join with COALESCE keeps keys that had no movement. An opening of 100 with
    // daily nets of 20 and -10 gives 110. A key found only in the daily table does not appear.
    return QStringLiteral("SELECT %1, p.f_qcsl + COALESCE(m.f_qcsl, 0) AS q, "
                          "p.f_qcje + COALESCE(m.f_qcje, 0) AS a FROM %2 p LEFT JOIN "
                          "(SELECT %3, %4 FROM %5 r GROUP BY %3) m ON %6")
        .arg(pKeys.join(QStringLiteral(", ")), PeriodTable(previous, d.periodSuffix),
             rKeys.join(QStringLiteral(", ")), net.join(QStringLiteral(", ")),
             PeriodTable(previous, d.dailySuffix),
             KeysEqualSql(d.keys, QStringLiteral("p"), QStringLiteral("m")));
}

// Meant for goods and batch only: PreviousClosingSql would treat the payables suffix as goods, and
// the keys would not fit.
QString OpeningSourcesSql(const QString &period, TTotalsKind kind)
{
    const TPeriodTotalsDef &d = TotalsDef(kind);
    const QString keys = d.keys.join(QStringLiteral(", "));
    QString sources = QStringLiteral("SELECT %1, f_bzsl AS q, f_je AS a FROM %2 WHERE f_scbz = '0'")
                          .arg(keys, PeriodTable(period, QStringLiteral("clkccsh")));
    const QString previous = PreviousClosingSql(d.periodSuffix, period);
    if (!previous.isEmpty())
        sources += QStringLiteral(" UNION ALL SELECT %1, q, a FROM (%2) c").arg(keys, previous);
    return sources;
}

QString PeriodColumnList(const QString &suffix)
{
    // The names come in the order of the schema definition, so using this one list for both the
    // insert and the select of a copy keeps the columns matched, whatever order the tables hold
    // them in. An unknown suffix throws rather than giving an empty list.
    const TTableDef *def = FindPeriodTableDef(suffix);
    if (!def)
        throw EDatabaseError(QStringLiteral("no period table \"%1\"").arg(suffix));
    QStringList cols;
    for (const TColumnDef &c : def->columns)
        cols << c.name;
    return cols.join(QStringLiteral(", "));
}
