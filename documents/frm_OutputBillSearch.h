#pragma once
// "出库单查询": saved stock-out bills one at a time, read-only, laid out like
// the stock-out bill.
#include "gui_BillBrowser.h"

class Tfrmoutputbillsearch : public TBillBrowserWindow
{
    Q_OBJECT
public:
    explicit Tfrmoutputbillsearch(const TWindowArgs &args = {}, QWidget *parent = nullptr);
};
