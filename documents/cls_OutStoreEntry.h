#pragma once
// The stock-out bill being entered: its header fields and grid columns, and
// what a stock-out adds to the shared entry rules: the batches in stock, the
// price and cost taken from the stock balance, the stock checks at the
// quantity cell and at the save (with what an edited bill issued counted as
// available), and the expiry notice of a batch.
#include "cls_BillEntry.h"
#include "cls_output.h"
#include "fun_OutStoreRules.h"

#include <map>
#include <tuple>

class TOutStoreEntry : public TBillEntryOf<ToutStoreClass>
{
public:
    // Grid columns.
    enum { colName, colSpec, colUnit, colPosition, colBatch, colQty, colPrice, colAmount };
    // Header fields, in the order they are checked.
    enum { fldBillNo, fldDepartment, fldStoreRoom, fldKeeper, fldType, fldDate };

    TOutStoreEntry();

    QString Title() const override { return QStringLiteral("货物出库单"); }
    QString KindName() const override { return QStringLiteral("出库单"); }
    QString TableSuffix() const override { return QStringLiteral("_clck"); }
    int CounterKind() const override { return 2; }
    QString InputModeKey() const override { return QStringLiteral("ckd"); }
    QString MaterialParam() const override { return QStringLiteral("CLLX"); }
    QString EditCaption() const override { return QStringLiteral("出库单单据号"); }
    bool HasKit() const override { return true; }

    QList<QPair<QString, int>> ReadTypes() const override;
    // A typed stock-out type is checked at the save, not looked up.
    bool TypeLookupOnEnter() const override { return false; }
    QString NoDepartmentMessage() const override { return QStringLiteral("出库部门不能为空。"); }

    // The quantity cell's hint shows the stock of the line's material (and
    // batch), which becomes the line's stock on hand.
    QString Hint(int col, int row) const override;
    QStringList BatchChoices(int row) const override;
    QString CheckQtyCell(int row) const override;
    // A quantity takes its price and cost from the stock; a price typed on a
    // line that issues the whole stock leaves the whole remaining amount.
    bool EditCell(int col, int row, const QString &text) override;
    // The notice for a line whose batch ran out of shelf life; empty when
    // there is none or the line lacks a material or the bill a store room.
    QString ExpiryNotice(int row) const;

    TBillPrintGrids PrintGrids() const override;

    static const QString kStockRefused;   // at the quantity cell
    static const QString kNegativeStock;  // at the save
    static const QString kExpired;

protected:
    void FillMaterial(int index, const TCailiaoInfo &material) override;
    bool CheckOwnField(int field) const override;
    QString CheckLine(int row, int &col) const override;
    void CopyHeaderIntoLine(TBillLine &line) const override;
    int SaveLines(QString &message) override;
    void DescribeSaveFailure(int step, TEntrySaveResult &result) const override;
    bool LoadLines(const QString &billNo) override;
    void ClearOwnHeader() override;

private:
    // The stock balance of a line's material (and batch) in the bill's store
    // room (StockBalance). The checks read the balance afresh.
    const TStockBalance &Balance(int row) const;

    TOutStoreStockCheck m_stock;
    int m_refusedLine = -1; // the line the save's stock check refused
};
