#pragma once
// Loading a saved bill with the names its lines show: one statement per bill,
// the lines of the period's line table left-joined to the material, the
// maker and the kind's own name tables, the values read by index into the
// kind's records. The entry's load for edit, the browser, the print grids of
// a saved bill and the reversal take a bill from here.
#include "cls_BillKind.h"
#include "cls_BillLine.h"
#include "cls_BillRecords.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <vector>

struct TInStoreRecord;
struct ToutStoreRecord;
struct TmoveStoreRecord;
struct TsyStoreRecord;

// A name table of the bill's period joined to the lines (alias "l"): "LEFT
// JOIN tb<period>_<table> <alias> ON <on>".
struct TNameJoin
{
    QString table;
    QString alias;
    QString on;
};

// What a kind's load reads: its line columns (every bound column of the line
// table) and its names, bound as "<alias>.<column>" of its joins. The
// material's names (alias m) and the maker's (alias z) come with every kind.
template <class TRecord> struct TBillLoad
{
    const TBillKind *kind = nullptr;
    const TBillBinding<TRecord> *columns = nullptr;
    std::vector<TNameJoin> joins;
    TBillBinding<TRecord> names;
};

// The names every bill line shows, bound on TBillLine.
template <class TRecord> TBillBinding<TRecord> MaterialNames()
{
    using R = TRecord;
    return {
        {"m.f_clmc", &R::MaterialName}, {"m.f_clhh", &R::ArticleNo},
        {"m.f_cltm", &R::Barcode},      {"m.f_clcd", &R::Origin},
        {"m.f_ggxh", &R::ModelAndSize}, {"m.f_jldw1", &R::BaseUnit},
        {"m.f_jldw2", &R::SecondUnit},  {"m.f_dwbl2", &R::SecondRatio},
        {"m.f_jldw3", &R::ThirdUnit},   {"m.f_dwbl3", &R::ThirdRatio},
        {"m.f_jhcb", &R::PlannedCost},  {"m.f_clsl", &R::TaxRate},
        {"z.f_czymc", &R::MakerName},
    };
}

// The statement of a load: the live lines of billNo in line order, the
// selected expressions in the order given: the connection's prepared
// statement of that shape, executed. Throws EDatabaseError.
QSqlQuery &SelectBillLines(const TBillKind &kind, const QString &period, const QString &billNo,
                           const QStringList &select, const std::vector<TNameJoin> &joins);
// After the fields were read: the unit choice that the stored unit names.
void TakeLoadedUnit(TBillLine &line);

// Replaces records with the live lines of the bill and their names; false,
// with records left empty, when the bill has none. With stored, it gets the
// same lines as LoadBill reads them (every column of the line table), read
// by the same statement: the copy an edit or a deletion of the bill compares
// with what it takes back (SameBillLines). Throws EDatabaseError.
template <class TRecord>
bool LoadBillRecords(const TBillLoad<TRecord> &load, const QString &period, const QString &billNo,
                     TBillRecords<TRecord> &records, TBillRows *stored = nullptr)
{
    records.Clear();
    if (stored)
        stored->clear();
    const QStringList lineColumns = BillLineColumns(*load.kind);
    QStringList select;
    std::vector<const TColumnBinding<TRecord> *> bound;
    // The material's names first: a rate the line stores (a stock-in's
    // f_clsl) is set after the material's own.
    const TBillBinding<TRecord> material = MaterialNames<TRecord>();
    for (const TColumnBinding<TRecord> &b : material) {
        select << QLatin1String(b.column);
        bound.push_back(&b);
    }
    for (const TColumnBinding<TRecord> &b : *load.columns)
        if (lineColumns.contains(QLatin1String(b.column))) {
            select << QStringLiteral("l.") + QLatin1String(b.column);
            bound.push_back(&b);
        }
    for (const TColumnBinding<TRecord> &b : load.names) {
        select << QLatin1String(b.column);
        bound.push_back(&b);
    }
    const int storedFrom = int(select.size());
    if (stored)
        for (const QString &c : lineColumns)
            select << QStringLiteral("l.") + c;
    QSqlQuery &q = SelectBillLines(*load.kind, period, billNo, select, load.joins);
    while (q.next()) {
        if (stored) {
            TBillRow row;
            for (int i = 0; i < int(lineColumns.size()); ++i)
                row.insert(lineColumns.at(i), q.value(storedFrom + i));
            stored->push_back(std::move(row));
        }
        TRecord &r = records.Add();
        for (int i = 0; i < int(bound.size()); ++i) {
            const QVariant v = q.value(i);
            std::visit(
                [&](auto field) {
                    using T = std::remove_reference_t<decltype(r.*field)>;
                    r.*field = v.template value<T>();
                },
                bound[size_t(i)]->field);
        }
        TakeLoadedUnit(r);
    }
    q.finish();
    return records.Count() > 0;
}

// The loads of the four kinds that are entered line by line.
const TBillLoad<TInStoreRecord> &InStoreLoad();
const TBillLoad<ToutStoreRecord> &OutStoreLoad();
const TBillLoad<TmoveStoreRecord> &MoveLoad();
const TBillLoad<TsyStoreRecord> &ProfitLossLoad();
