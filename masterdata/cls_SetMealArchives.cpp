/*
 * Reads and changes kits and their contents, kept in two tables of a period that share the kit
 * code f_tcbm. Reads return finished lists, and each writing function opens its own transaction
 * and commits after its last statement. The duplicate search and the quantity parser work on the
 * caller's values alone, without the database.
 */
#include "cls_SetMealArchives.h"

#include "fun_SQLPublic.h"

#include <QSqlQuery>

namespace {

QString Kits(const QString &period)
{
    return PeriodTable(period, QStringLiteral("tcda"));
}

QString Contents(const QString &period)
{
    return PeriodTable(period, QStringLiteral("tcnr"));
}

} // namespace

std::vector<TKit> ReadKits(const QString &period)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_tcbm, f_tcmc FROM %1 ORDER BY f_tcbm").arg(Kits(period)));
    std::vector<TKit> kits;
    while (q.next())
        kits.push_back({q.value(0).toString(), q.value(1).toString()});
    return kits;
}

std::vector<TKitItem> ReadKitContents(const QString &period, const QString &kitCode)
{
    // The left join keeps a content line whose material is not in the period's archive; its name
    // and d.f_clbm are then NULL.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT n.f_spbm, d.f_clmc, n.f_bzsl, d.f_clbm FROM %1 n "
                                         "LEFT JOIN %2 d ON d.f_clbm = n.f_spbm "
                                         "WHERE n.f_tcbm = ? ORDER BY n.f_spbm")
                              .arg(Contents(period), PeriodTable(period, QStringLiteral("clda"))),
                          {kitCode});
    std::vector<TKitItem> items;
    // The last value tells a missing material by the joined key, as a NULL name alone could also
    // come from an existing one.
    while (q.next())
        items.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                         q.value(3).isNull()});
    return items;
}

bool KitExists(const QString &period, const QString &kitCode)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_tcbm = ?").arg(Kits(period)),
                       {kitCode})
               .toInt()
           > 0;
}

void InsertKit(const QString &period, const QString &kitCode, const QString &name)
{
    TTransaction transaction;
    ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES (?, ?)").arg(Kits(period)),
            {kitCode, name});
    transaction.Commit();
}

void RenameKit(const QString &period, const QString &kitCode, const QString &name)
{
    // A kit code that matches no row changes nothing.
    TTransaction transaction;
    ExecSql(QStringLiteral("UPDATE %1 SET f_tcmc = ? WHERE f_tcbm = ?").arg(Kits(period)),
            {name, kitCode});
    transaction.Commit();
}

void DeleteKit(const QString &period, const QString &kitCode)
{
    // One transaction covers both tables, so a failure between the deletes cannot commit a kit's
    // removal while its contents stay.
    TTransaction transaction;
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_tcbm = ?").arg(Kits(period)), {kitCode});
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_tcbm = ?").arg(Contents(period)), {kitCode});
    transaction.Commit();
}

void SaveKitContents(const QString &period, const QString &kitCode,
                     const std::vector<TKitItem> &items)
{
    TTransaction transaction;
    // The old contents are replaced as a whole: goods absent from items disappear, and an empty
    // list leaves the kit without contents.
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_tcbm = ?").arg(Contents(period)), {kitCode});
    const QString insert =
        QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES (?, ?, ?)").arg(Contents(period));
    for (const TKitItem &i : items)
        ExecSql(insert, {kitCode, i.goodsCode, i.quantity});
    // Reached only after every insert, so an exception on the way leaves the deletion uncommitted
    // too.
    transaction.Commit();
}

QString FirstDuplicateGoods(const QStringList &goodsCodes)
{
    // Gives the earliest code that occurs again later: A, B, B, A gives A. Empty codes are
    // skipped, so several blank rows are no duplicate. The comparison is exact, including case and
    // spaces.
    for (qsizetype i = 0; i < goodsCodes.size(); ++i) {
        if (goodsCodes[i].isEmpty())
            continue;
        for (qsizetype j = i + 1; j < goodsCodes.size(); ++j)
            if (goodsCodes[j] == goodsCodes[i])
                return goodsCodes[i];
    }
    return QString();
}

bool ParseKitQuantity(const QString &text, double &quantity)
{
    bool ok = false;
    // The decimal sign is a point whatever the system's locale: "1.5" is read, "1,5" is refused.
    // Text that is no number also sets quantity to 0, so the caller must look at the result first.
    // Zero and negative numbers are accepted.
    quantity = text.trimmed().toDouble(&ok);
    return ok;
}
