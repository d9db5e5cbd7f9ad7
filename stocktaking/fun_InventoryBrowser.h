#pragma once
// The stocktaking sheet browser as a browser kind (see TBrowserKind).
#include "cls_BillBrowser.h"

const TBrowserKind &InventoryBrowserKind();
