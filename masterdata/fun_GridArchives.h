#pragma once
// The five grid-edited archives as descriptions on the grid-archive
// controller: store rooms, store-room positions, keepers, stock-in types and
// stock-out types of the archive period g_sArchivePeriod.
#include "cls_GridArchive.h"

TGridArchiveDef StoreRoomArchiveDef();
// The positions of the store room whose code storeRoom gives at each call.
TGridArchiveDef StoreRoomPositionArchiveDef(std::function<QString()> storeRoom);
// Why the archive does not take a position code: one longer than the bill
// lines and stock totals hold (PositionCodeWidth), though its own column is
// wider. Empty when it takes it.
QString PositionCodeRefusal(const QString &code);
TGridArchiveDef MaterialManArchiveDef();
TGridArchiveDef InStoreRoomStyleArchiveDef();
TGridArchiveDef OutStoreRoomStyleArchiveDef();

// The next code of a four-digit archive: the largest code that is a whole
// number, plus one, with leading "0" to four digits; "0001" for none. Codes
// that are no number (an import may bring them) are passed over.
QString NextNumericCode(const QStringList &codes);

// Store-room names of the current period in table order, and the code of
// the first store room of the archive period with a name ("" for none).
QStringList StoreRoomNames();
QString StoreRoomCodeByName(const QString &name);
// Department names in table order, for the keepers' pick list.
QStringList DepartmentNames();
