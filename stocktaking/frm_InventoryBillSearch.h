#pragma once
// "盘点表查询": saved stocktaking sheets one at a time, read-only, laid out
// like the paper sheet.
#include "gui_BillBrowser.h"

class TfrmInventoryBillSearch : public TBillBrowserWindow
{
    Q_OBJECT
public:
    explicit TfrmInventoryBillSearch(const TWindowArgs &args = {}, QWidget *parent = nullptr);
};
