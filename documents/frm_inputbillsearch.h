#pragma once
// "入库单查询": saved stock-in bills one at a time, read-only, laid out like
// the stock-in bill.
#include "gui_BillBrowser.h"

class Tfrminstorebillsearch : public TBillBrowserWindow
{
    Q_OBJECT
public:
    explicit Tfrminstorebillsearch(const TWindowArgs &args = {}, QWidget *parent = nullptr);
};
