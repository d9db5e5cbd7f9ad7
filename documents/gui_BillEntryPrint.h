#pragma once
// Hands an entry window's bill to the bill printer. The print layer's scheme
// types share names with the bill records (TBillLine), so the entry windows
// reach PrintBill through this unit and never see those headers.
#include <QString>

struct TTextGrid;

bool PrintEntryBill(int flag, const TTextGrid &head, const TTextGrid &lines, const QString &kindName);
