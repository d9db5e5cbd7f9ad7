#pragma once
// "移库单查询": saved transfer bills one at a time, read-only, laid out like
// the transfer bill with both store rooms.
#include "gui_BillBrowser.h"

class Tfrmmovebillsearch : public TBillBrowserWindow
{
    Q_OBJECT
public:
    explicit Tfrmmovebillsearch(const TWindowArgs &args = {}, QWidget *parent = nullptr);
};
