#pragma once
// The descriptions of the bill browsers (see TBrowserKind): what a browser of
// each bill kind joins to its lines, says, deletes with and prints.
#include "cls_BillBrowser.h"

const TBrowserKind &InStoreBrowserKind();
