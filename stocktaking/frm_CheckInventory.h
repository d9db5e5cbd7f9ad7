#pragma once
// "盘点核对处理": rebuilds the stocktaking differences of a count date and
// store room (fun_StockCheck).
#include "gui_StocktakingRunWindow.h"

class TfrmCheckInventory : public TStocktakingRunWindow
{
    Q_OBJECT
public:
    explicit TfrmCheckInventory(QWidget *parent = nullptr);

protected:
    void Run(const QString &countDate, const QString &prefix) override;
};
