#pragma once
// "损溢单查询": saved profit/loss bills one at a time, read-only, laid out
// like the profit/loss bill: each line's direction, its quantity and amount
// as positive figures.
#include "gui_BillBrowser.h"

class Tfrmindecreasesearch : public TBillBrowserWindow
{
    Q_OBJECT
public:
    explicit Tfrmindecreasesearch(const TWindowArgs &args = {}, QWidget *parent = nullptr);
};
