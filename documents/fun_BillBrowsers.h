#pragma once
// The descriptions of the bill browsers (see TBrowserKind): the bill each
// shows, what it says and how it deletes.
#include "cls_BillBrowser.h"

const TBrowserKind &InStoreBrowserKind();
const TBrowserKind &OutStoreBrowserKind();
const TBrowserKind &MoveBrowserKind();
const TBrowserKind &InDecreaseBrowserKind();
