#pragma once
// The two grids a bill hands to the bill printer, one builder per kind: the
// head grid (one column, one row per field of the kind's print dictionary)
// and the line grid (one row per line). The entry window builds them from the
// bill it saved, the browser from the bill it shows; both from the kind's
// records, whose first line carries the header.
#include "PrintData.h"
#include "cls_BillRecords.h"

#include <QString>

struct TInStoreRecord;
struct ToutStoreRecord;
struct TmoveStoreRecord;
struct TsyStoreRecord;

struct TBillPrintGrids
{
    TTextGrid head;
    TTextGrid lines;
};

// The head's money totals, each the sum over the lines at each line's own tax
// rate: "价税总计：" the tax-included amounts, "去税总计：" the amounts,
// "税金总计：" the taxes, in three rows from firstRow.
struct TMoneyLine
{
    double amount;
    double taxRate; // percent
};
void PutMoneyTotals(TTextGrid &head, int firstRow, const std::vector<TMoneyLine> &lines);

TBillPrintGrids InStorePrintGrids(const TBillRecords<TInStoreRecord> &lines);
// A stock-out's batch dates come from the batch totals of the bill's period
// (empty: the current one).
TBillPrintGrids OutStorePrintGrids(const TBillRecords<ToutStoreRecord> &lines,
                                   const QString &period = QString());
TBillPrintGrids MovePrintGrids(const TBillRecords<TmoveStoreRecord> &lines);
TBillPrintGrids InDecreasePrintGrids(const TBillRecords<TsyStoreRecord> &lines);

// The print grids of a saved bill of a kind named as the print dictionary
// names it ("入库单", "出库单", "移位单", "损溢单"): the bill loaded with its
// names. Empty grids when the bill has no live line. Throws EDatabaseError.
TBillPrintGrids SavedBillPrintGrids(const QString &kindName, const QString &period,
                                    const QString &billNo);
