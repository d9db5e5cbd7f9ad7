#pragma once
// "货物库存初始化": the one window in which operators enter, change, delete,
// print and import the opening stock of the current period. The grid is the
// bill; its rules live in TStockGoodsInit, this window shows them.
#include "cls_DataSet.h"
#include "cls_LinkUnit.h"
#include "cls_StockGoodsInit.h"
#include "gui_GridCellEditor.h"

#include <QWidget>

#include <memory>

// The print layer stays out of this header: its scheme types share names with
// the bill records that the entry windows' headers bring into the same
// translation unit (the library's moc unit).
namespace PrintLayer {
struct TPrintTarget;
}

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class TLaydex;
class TTitleStringGrid;
// The print layer's bill scheme types share names with the bill records, so
// this header leaves them out: the bill entry windows share a library with it.
namespace PrintLayer {
struct TPrintTarget;
}

class TfrmStockGoodsInit : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStockGoodsInit(QWidget *parent = nullptr);
    ~TfrmStockGoodsInit() override;

    TStockGoodsInit &Bill() { return m_bill; }

    // Header.
    QLabel *labnian, *labyue, *labri, *labZdr;
    QToolButton *btnGjrq;
    QLineEdit *edtCkmc, *edtDjh, *edtdate;
    // The grid and the cell editor laid over its current cell.
    TTitleStringGrid *sgdinput;
    TGridCellEditor *edtCELLS;
    QLabel *labslsum, *labjesum;
    // Tool bar.
    QAction *btninsert, *btnsave, *btndelete, *btnStyle, *btnpreviw, *btnprint, *btnUpdate,
        *btnDeleteBill, *btn_dr, *btnclose;

    // Operations of the bill.
    void ClearOpeningStockBill();
    bool LoadOpeningStockBill(const QString &number);
    bool ProposeOpeningStockBillNo();
    // Takes the cell editor's text into the cell of the column; false when
    // the cursor must not move on.
    bool CommitOpeningStockCell(int col);
    int CurrentCol() const { return m_col; }
    int CurrentRow() const { return m_row; }
    // Makes a cell current and lays the cell editor over it.
    void SetCurrentCell(int col, int row);

    // The commands.
    void btninsertClick();
    void btndeleteClick();
    void btnsaveClick();
    void btnStyleClick();
    void btnUpdateClick();
    void btnDeleteBillClick();
    void btn_drClick();
    void btnGjrqClick();
    void Print(const PrintLayer::TPrintTarget &target);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class TGridCells;

    void FormShow();
    void SetupColumns();
    void ShowHeader();
    void ShowTotals();
    void PlaceTotals();
    void PlaceCellEditor();
    void SetCellEditorMode();
    void ShowInputMode();
    void FitPriceColumn();
    bool CellKey(int key);
    bool AcceptsCharacter(const QString &text) const;
    void MoveTo(int col, int row);
    void LookupGoods();
    void LookupPosition();
    void LookupStoreRoom();
    QPoint BelowEditor() const;

    std::unique_ptr<TGridCells> m_cells;
    TStockGoodsInit m_bill;
    TLink m_link;
    TDataSet m_lookupData;
    std::unique_ptr<TLaydex> m_print;
    int m_col = 0, m_row = 1;
    int m_maxLength = 20;
    int m_priceWidth = 56;
    bool m_shown = false;
    QWidget *m_totals = nullptr;
    QLabel *m_totalsCaption = nullptr;
};

// Registers the window with the launchers ("货物库存初始化").
void RegisterStockGoodsInitWindows();
