#pragma once
// What an opening-stock bill writes: its lines in the current period's
// _clkccsh and their posting to the opening balances (pair "qc") of _clyhj
// and, with batch accounting, of _clypc; and how a change or a deletion takes
// that posting back. The bill goes through the generic bill save of its kind
// (cls_BillKind), so a save and its reversal always touch the same totals.
//
// Batch accounting is the caller's copy of the setting PCHS ("1" on): the
// window reads it when it is shown and decides with it, for the save and for
// the reversal alike.
//
// The windows reach the bill through this header, not cls_BillKind.h: the
// print layer that they include has a TBillKind of its own.
#include "fun_StockPosting.h"

#include <QHash>
#include <QVariant>
#include <vector>

// One line by lower-case column name, as cls_BillKind.h has it.
using TBillRow = QHash<QString, QVariant>;
using TBillRows = std::vector<TBillRow>;

// Results of SaveOpeningStockBill.
enum TOpeningStockSave
{
    osSaved = 0,
    osFailed = 2,       // a statement failed; everything was rolled back
    osNumberExists = 3, // another bill holds the number; nothing was written
    osBillGone = 4,     // the edited bill is not as loaded any more; nothing was written
    // Refused, nothing written: the period changed meanwhile, a date lies
    // outside the current period, or the database stayed busy; the text says
    // which and what to do.
    osRefused = 5,
};

// Saves lines (columns of _clkccsh by name; f_dnxh is numbered from 1) as bill
// billNo, in one transaction. With edit, the saved bill editBillNo is replaced:
// its lines are taken out of the totals and removed in the same transaction.
// A number that another bill holds (any row of it) is refused. With loaded
// (the edited bill's rows as LoadOpeningStockLines read them), an edited bill
// that another workstation deleted or changed since is refused (osBillGone).
// The refusals of the save frame (see RunBillSave) are osRefused, their text
// in refusal when given.
int SaveOpeningStockBill(const TBillRows &lines, const QString &billNo, bool edit,
                         const QString &editBillNo, bool batch,
                         const TBillRows *loaded = nullptr, QString *refusal = nullptr);

// Takes a saved bill of period, the current one, out of the totals and
// removes every row of it, in one transaction. False, with nothing changed,
// when the bill has no live line, or, with shown, not those shown
// (LoadOpeningStockLines's rows). Throws EDatabaseError (everything rolled
// back), EPeriodChanged when period is no longer the current one.
bool DeleteOpeningStockBill(const QString &period, const QString &billNo, bool batch,
                            const TBillRows *shown = nullptr);

// The live lines of a saved bill in line order, every column of _clkccsh and
// the names the window shows: f_ckmc (store room), f_clmc and f_ggxh (goods),
// f_czymc (maker). Throws EDatabaseError.
TBillRows LoadOpeningStockLines(const QString &billNo);

// Adds (or with subtract takes back) one line's opening balance, inside the
// caller's transaction: _clypc first with batch accounting (a new or an
// existing batch row takes the line's batch info), then _clyhj.
// Throws EDatabaseError.
void PostOpeningStockLine(const TStockKey &key, double qty, double amount, const TBatchInfo &info,
                          bool batch, bool subtract = false);

// The highest bill number of any row of the period's opening stock, numbers
// compared as numbers ("1000" after "999"); empty when there is none.
QString MaxOpeningStockBillNo();

// Whether any row of the period's opening stock carries the number.
bool OpeningStockBillExists(const QString &billNo);
