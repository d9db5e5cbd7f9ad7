#pragma once
// The worksheet of the opening-stock import on the import engine: seventeen
// columns of whole bill lines (bill and line number included, so one sheet
// may carry several bills of any store rooms), checked against the archives
// and the operator's store-room scope, written into the current period's
// _clkccsh and posted to the opening balances as a saved bill is.
//
// The engine writes the whole sheet in one transaction, so an import is
// written completely or not at all. A line flagged deleted ("删除标志" 1) is
// stored but not posted; an overwritten line is first taken back out of the
// totals, as a change of its bill would.
#include "fun_ExcelImport.h"

// positions: position management (the position is required and checked);
// batch: the window's batch setting (the batch totals are posted).
TImportLayout OpeningStockImportLayout(bool positions, bool batch);
