#pragma once
// Prints or previews one bill. A bill window fills two text grids: the head
// grid, one column with row n holding the head item numbered n in the print
// dictionary of the kind (tbPrnCellData), and the line grid, one row per bill
// line with column n holding the line item numbered n (tbPrnFormData). Both
// travel to the print layer as serialised grid texts, the form in which the
// bill print schemes and their designer take a bill; the layer lays the bill
// out by the scheme kept for the kind.
#include "PrintData.h"
#include "gui_Print.h"

#include <QString>

// The bill kinds, equal to the data-source names of the print dictionary.
inline const QString kBillKindStockIn = QStringLiteral("入库单");
inline const QString kBillKindStockOut = QStringLiteral("出库单");
inline const QString kBillKindMove = QStringLiteral("移位单");
inline const QString kBillKindInDecrease = QStringLiteral("损溢单");
inline const QString kBillKindStocktaking = QStringLiteral("盘点表");

// flag 0 previews, 1 prints. A line grid without rows still prints the head.
// Returns whether the bill went out; a failure has been shown to the operator.
bool PrintBill(int flag, const TTextGrid &head, const TTextGrid &lines, const QString &kindName);
bool PrintBill(const PrintLayer::TPrintTarget &target, const TTextGrid &head,
               const TTextGrid &lines, const QString &kindName);
