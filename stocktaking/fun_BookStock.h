#pragma once
// The book-stock snapshot of a count date: per store room, material (and
// batch under batch accounting) the book quantity, amount and unit price at
// the end of that day, from the period's totals, written into the period's
// _pdxz. The rows of the date and filters are replaced in one transaction, so
// a failed extraction leaves the earlier snapshot of that date in place.
#include <QString>

// What the dialog checks before it extracts, in the order it checks them.
enum class TBookStockCheck
{
    Ok,
    StoreScope,   // the store filter lies outside the operator's store room
    BadDate,      // the date text is no date "yyyy.mm.dd"
    BeforePeriod, // before the current period's first day
    AfterToday,   // after today (the program's clock when checked)
};

// Checks the inputs; on Ok countDate receives the date as YYYYMMDD.
TBookStockCheck CheckBookStockInput(bool storeTicked, const QString &storeCode,
                                    const QString &dateText, QString *countDate);

enum class TBookStockResult
{
    Done,
    DeleteFailed,  // nothing changed
    InsertFailed,  // nothing changed: the old rows of the date stay
    PeriodChanged, // nothing changed: the period is no longer the current one
};

// Replaces the snapshot rows of countDate (YYYYMMDD) in the period's _pdxz
// whose store-room code starts with storeFilter and whose material code
// starts with materialFilter (empty: any; "%" and "_" match themselves) by
// the book stock the period's totals give, made by g_sOperatorCode. One
// DELETE and one INSERT ... SELECT, in one transaction that holds the period
// lock shared, so no carry-over moves the totals under it; a period that is
// no longer current is refused and the workstation takes the current one.
// The error text of a failure goes to error when given.
TBookStockResult ExtractBookStock(const QString &period, const QString &countDate,
                                  const QString &storeFilter, const QString &materialFilter,
                                  QString *error = nullptr);

// The INSERT ... SELECT the extraction runs, for the benchmark's bare
// statement. Its parameters: count date, operator, the filters' patterns
// (store, then material, those given), count date, the patterns again.
QString BookStockInsertSql(const QString &period, bool batches, bool storeFilter,
                           bool materialFilter);
