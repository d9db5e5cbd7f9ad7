#pragma once
// Saving, loading and deleting stocktaking sheets, and their print grids. A
// sheet is changed or deleted only by its maker or by an operator bound to no
// store room, as every other bill.
#include "cls_Inventory.h"
#include "fun_BillPrintGrids.h"

#include <QString>

enum class TInventorySave
{
    Saved,
    NumberInUse, // a new sheet (or a changed number) whose number has live lines
    NotMaker,    // an edited sheet the operator may not change
    Failed,      // a database error; nothing changed
    Gone,        // the edited sheet is not as loaded any more; nothing changed
    TooWide,     // a value wider than a bill line holds (WideValueRefusal); nothing changed
    // Refused with nothing changed, told by SaveRefusalMessage of the step:
    PeriodChanged, // kStepPeriodChanged, the workstation took the new period
    OutsidePeriod, // kStepDateOutsidePeriod, the count date is not in the current period
    Busy,          // kStepDatabaseBusy, another workstation held what the save needed
};

// Saves the lines under the number of the first line into _clpd of the
// current period, numbered from 1, in one transaction. In edit mode, a sheet
// saved under its loaded number replaces the lines that were loaded (the
// unchecked ones); its checked lines stay as they are and the new lines are
// numbered after them. Under another number it is a new sheet and the loaded
// one stays. With loaded (the loaded lines as stored, see LoadInventory), a
// sheet whose unchecked lines another workstation deleted or changed since
// is refused (Gone). A value longer than a bill line holds, a position
// longer than PositionCodeWidth() among them (the differences the sheet
// leads to become profit/loss lines and totals), is refused before anything
// is written (TooWide), the line and field told as a failed statement's
// text is (LastDatabaseFailure).
TInventorySave SaveInventory(const TInventoryRecords &lines, bool edit, const QString &loadedNo,
                             const TBillRows *loaded = nullptr);

// The rows the save writes: the price per base unit, the remark's "," and
// "'" made full-width.
TBillRows InventoryRows(const TInventoryRecords &lines);

// Replaces lines with the live lines of the sheet in the period that the
// comparison has not taken over (f_jzbz 0), in the base unit (unit choice 0);
// false, lines empty, when it has none. With
// onlyOwn, an operator bound to a store room gets only the sheets he made.
// With stored, it gets the same lines as stored (every column of the table).
// Throws EDatabaseError.
bool LoadInventory(const QString &period, const QString &billNo, TInventoryRecords &lines,
                   bool onlyOwn = false, TBillRows *stored = nullptr);

// A loaded line as stored: in the base unit, unit choice 0.
void TakeStoredUnit(TInventoryRecord &line);

// The browser's deletion: the older deleted lines of the number removed and
// the live ones marked "1", in one transaction. False when the sheet has no
// live line (or not those of shown, see DeleteBill). Throws EDatabaseError.
bool DeleteInventory(const QString &period, const QString &billNo,
                     const TBillRows *shown = nullptr);

// Head grid (22 rows) and line grid (19 columns) of the print dictionary of
// "盘点表".
TBillPrintGrids InventoryPrintGrids(const TInventoryRecords &lines);

// The count date a new sheet starts with: the later of the current period's
// first day and today, YYYYMMDD.
QString DefaultCountDate();
