#pragma once
// "自动调整库存损溢": converts the stocktaking differences of a count date and
// store room into automatic profit/loss bills or the opening stock
// (fun_StockAdjust).
#include "gui_StocktakingRunWindow.h"

class QComboBox;

class TfrmInventoryMoveProLoss : public TStocktakingRunWindow
{
    Q_OBJECT
public:
    explicit TfrmInventoryMoveProLoss(QWidget *parent = nullptr);

    QComboBox *cbboxjzfa = nullptr;
    QLineEdit *edtnumber = nullptr;

protected:
    bool CheckOwnFields() override;
    void Run(const QString &countDate, const QString &prefix) override;

private:
    int m_rowsPerBill = 20;
};
