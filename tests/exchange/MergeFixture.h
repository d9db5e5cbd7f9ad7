#pragma once
// Bills of the branch's store room saved at the head office, and the check
// that every totals table holds what the lines hold, for the merge tests.
#include "ExchangeFixture.h"
#include "fun_instore.h"
#include "fun_output.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QtTest>

namespace ExchangeFixture {

// The folders a test builds a package in (Tables, Out) and unpacks it to
// (In), emptied by Clear.
class TPackageFolders
{
public:
    QString Tables() const { return dir_.filePath(QStringLiteral("tables")); }
    QString Out() const { return dir_.filePath(QStringLiteral("out")); }
    QString In() const { return dir_.filePath(QStringLiteral("in")); }
    QString Path(const QString &name) const { return dir_.filePath(name); }
    void Clear()
    {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
    }

private:
    QTemporaryDir dir_;
};

// Bills of store room 02 as the entry windows save them: lines of material,
// quantity and amount at position A, batch P1.
struct TInLine
{
    const char *material;
    double qty, amount, taxRate;
};
inline void FillLine(TBillLine &r, const QString &billNo, const QString &date, const char *material, double qty,
              double amount)
{
    r.BillNo = billNo;
    r.BillDate = date;
    r.StoreCode = QStringLiteral("02");
    r.PositionCode = QStringLiteral("A");
    r.MaterialCode = QString::fromLatin1(material);
    r.BatchNo = QStringLiteral("P1");
    r.Unit = QStringLiteral("个");
    r.StandardQty = r.Qty = qty;
    r.Amount = amount;
    r.UnitPrice = amount / qty;
}
inline int SaveIn(const QString &billNo, const QString &date, std::initializer_list<TInLine> specs,
                  const QString &store = QStringLiteral("02"), const QString &supplier = QStringLiteral("S1"))
{
    TInStoreRecords lines;
    for (const TInLine &s : specs) {
        TInStoreRecord &r = lines.Add();
        FillLine(r, billNo, date, s.material, s.qty, s.amount);
        r.StoreCode = store;
        r.DepartmentCode = QStringLiteral("D1");
        r.SupplierCode = supplier;
        r.TaxRate = s.taxRate;
        r.StandardUnitPrice = r.UnitPrice;
    }
    return SaveInStoreBill(lines, false, QString());
}
inline int SaveOut(const QString &billNo, const QString &date, const char *material, double qty, double cost)
{
    ToutStoreRecords lines;
    ToutStoreRecord &r = lines.Add();
    FillLine(r, billNo, date, material, qty, cost);
    r.DepartmentCode = QStringLiteral("D1");
    return SaveOutStoreBill(lines, false, QString());
}

// Values by key of a query whose first column is the key, in cents.
inline QMap<QString, qint64> ByKey(const QString &sql)
{
    QMap<QString, qint64> values;
    QSqlQuery q = ExecSql(sql);
    while (q.next())
        if (const qint64 v = qRound64(q.value(1).toDouble() * 100); v != 0)
            values[q.value(0).toString()] = v;
    return values;
}

// The stock-in and stock-out lines, and how their figures go to the totals.
struct TLinePair
{
    const char *lines, *date, *qty, *amount, *pair;
};
inline const TLinePair kLinePairs[] = {{"clrk", "f_rkrq", "f_bzsl", "f_je", "rk"}, {"clck", "f_ckrq", "f_bzsl", "f_cb", "ck"}};

// Every totals table of the period holds, row by row, what the live lines
// of its key hold; the payables, by supplier, the lines' tax-included
// amounts.
inline void CompareTotalsWithLines(const QString &period = g_sCurPeriod)
{
    for (const TLinePair &p : kLinePairs) {
        for (const char *totals : {"clrhj", "clyhj", "clrpc", "clypc"}) {
            const QString t = QLatin1String(totals);
            const bool daily = t.endsWith(QLatin1String("rhj")) || t.endsWith(QLatin1String("rpc"));
            const QString batch = t.endsWith(QLatin1String("pc")) ? QStringLiteral(" || '|' || f_pc") : QString();
            const QString key = QStringLiteral("f_ckbm || '|' || f_cwbm || '|' || f_clbm") + batch;
            const QString lineKey = (daily ? QLatin1String(p.date) + QStringLiteral(" || '|' || ") : QString()) + key;
            const QString totalsKey = (daily ? QStringLiteral("f_rq || '|' || ") : QString()) + key;
            const QString lines = QStringLiteral(" FROM %1 WHERE f_scbz = '0' GROUP BY %2").arg(PeriodTable(period, p.lines), lineKey);
            const QString from = QStringLiteral(" FROM %1 GROUP BY %2").arg(PeriodTable(period, t), totalsKey);
            QCOMPARE(ByKey(QStringLiteral("SELECT %1, SUM(f_%2sl)").arg(totalsKey, QLatin1String(p.pair)) + from),
                     ByKey(QStringLiteral("SELECT %1, SUM(%2)").arg(lineKey, QLatin1String(p.qty)) + lines));
            QCOMPARE(ByKey(QStringLiteral("SELECT %1, SUM(f_%2je)").arg(totalsKey, QLatin1String(p.pair)) + from),
                     ByKey(QStringLiteral("SELECT %1, SUM(%2)").arg(lineKey, QLatin1String(p.amount)) + lines));
        }
    }
    QMap<QString, qint64> payable;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_gysbm, f_je, f_clsl FROM %1 WHERE f_scbz = '0'").arg(PeriodTable(period, "clrk")));
    while (q.next())
        payable[q.value(0).toString()] += qRound64(InStoreTaxIncludedAmount(q.value(1).toDouble(), q.value(2).toDouble()) * 100);
    QCOMPARE(ByKey(QStringLiteral("SELECT f_gysbm, SUM(f_brrkje) FROM %1 GROUP BY f_gysbm").arg(PeriodTable(period, "yfrhj"))), payable);
    QCOMPARE(ByKey(QStringLiteral("SELECT f_gysbm, SUM(f_rkje) FROM %1 GROUP BY f_gysbm").arg(PeriodTable(period, "yfyhj"))), payable);
}

inline void DropZeros(QMap<QString, qint64> &values)
{
    for (auto v = values.begin(); v != values.end();)
        v = v.value() == 0 ? values.erase(v) : std::next(v);
}

// The periods from the given one on, in order.
inline QStringList PeriodsFrom(const QString &first)
{
    QStringList periods;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE f_jzq >= ? ORDER BY f_jzq"), {first});
    while (q.next())
        periods << q.value(0).toString().trimmed();
    return periods;
}

// The openings of every period after the first one given are what the
// stock-in and stock-out lines of the periods before it leave, by store
// room, position and material (and batch), and its own opening-stock lines;
// the payables open, by supplier, with the tax-included stock-ins before
// them (there are no payments). And each period's totals hold what its
// lines hold.
inline void CompareOpeningsWithLines(const QString &first)
{
    const QStringList periods = PeriodsFrom(first);
    QVERIFY(periods.size() > 1);
    for (const QString &period : periods)
        CompareTotalsWithLines(period);
    for (int at = 1; at < periods.size(); ++at) {
        for (const char *totals : {"clyhj", "clypc"}) {
            const QString batch = QLatin1String(totals) == QLatin1String("clypc") ? QStringLiteral(" || '|' || f_pc") : QString();
            const QString key = QStringLiteral("f_ckbm || '|' || f_cwbm || '|' || f_clbm") + batch;
            for (const char *figure : {"sl", "je"}) {
                QMap<QString, qint64> left;
                for (int before = 0; before < at; ++before)
                    for (const TLinePair &p : kLinePairs) {
                        const bool in = QLatin1String(p.pair) == QLatin1String("rk");
                        const QString column = QLatin1String(figure) == QLatin1String("sl") ? QLatin1String(p.qty) : QLatin1String(p.amount);
                        const QMap<QString, qint64> moved =
                            ByKey(QStringLiteral("SELECT %1, SUM(%2) FROM %3 WHERE f_scbz = '0' GROUP BY %1")
                                      .arg(key, column, PeriodTable(periods.at(before), QLatin1String(p.lines))));
                        for (auto m = moved.begin(); m != moved.end(); ++m)
                            left[m.key()] += in ? m.value() : -m.value();
                    }
                const QMap<QString, qint64> own =
                    ByKey(QStringLiteral("SELECT %1, SUM(%2) FROM %3 WHERE f_scbz = '0' GROUP BY %1")
                              .arg(key, QLatin1String(figure) == QLatin1String("sl") ? "f_bzsl" : "f_je",
                                   PeriodTable(periods.at(at), QStringLiteral("clkccsh"))));
                for (auto o = own.begin(); o != own.end(); ++o)
                    left[o.key()] += o.value();
                DropZeros(left);
                QCOMPARE(ByKey(QStringLiteral("SELECT %1, SUM(f_qc%2) FROM %3 GROUP BY %1")
                                   .arg(key, QLatin1String(figure), PeriodTable(periods.at(at), QLatin1String(totals)))),
                         left);
            }
        }
        QMap<QString, qint64> payable;
        for (int before = 0; before < at; ++before) {
            QSqlQuery q = ExecSql(QStringLiteral("SELECT f_gysbm, f_je, f_clsl FROM %1 WHERE f_scbz = '0'")
                                      .arg(PeriodTable(periods.at(before), QStringLiteral("clrk"))));
            while (q.next())
                payable[q.value(0).toString()] +=
                    qRound64(InStoreTaxIncludedAmount(q.value(1).toDouble(), q.value(2).toDouble()) * 100);
        }
        DropZeros(payable);
        QCOMPARE(ByKey(QStringLiteral("SELECT f_gysbm, SUM(f_qcswje) FROM %1 GROUP BY f_gysbm")
                           .arg(PeriodTable(periods.at(at), QStringLiteral("yfyhj")))),
                 payable);
    }
}

} // namespace ExchangeFixture
