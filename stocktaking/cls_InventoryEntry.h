#pragma once
// The stocktaking sheet being entered: its header (number, store room, count
// date) and grid columns, and what a sheet adds to the shared entry rules:
// unit prices proposed from the book-stock snapshot of the count date, the
// batches with a balance, units cycled by their ratios with the price
// following, a price taken only on a line with a quantity, a typed amount
// that sets the price, and the save into _clpd, which posts nothing.
#include "cls_BillEntry.h"
#include "cls_Inventory.h"

class TInventoryEntry : public TBillEntryOf<TInventoryClass>
{
public:
    enum
    {
        colName,
        colSpec,
        colUnit,
        colPosition,
        colBatch,
        colProductionDate,
        colShelfLife,
        colQty,
        colPrice,
        colAmount
    };
    enum
    {
        fldBillNo,
        fldStoreRoom,
        fldDate
    };

    TInventoryEntry();

    QString Title() const override { return QStringLiteral("货物盘点表"); }
    QString KindName() const override { return QStringLiteral("盘点表"); }
    QString TableSuffix() const override { return QStringLiteral("_clpd"); }
    int CounterKind() const override { return 5; }
    QString InputModeKey() const override { return QStringLiteral("Inventory"); }
    QString MaterialParam() const override { return QStringLiteral("CLLX"); }
    QString EditCaption() const override { return QStringLiteral("选择盘点单据号"); }
    TEntryTexts Texts() const override;

    bool ColumnHidden(int col) const override;
    // The grid keeps its width whatever is hidden: quantity and price take a
    // third each of the width the columns before them leave, the amount the
    // rest.
    void ArrangeColumnWidths(std::vector<int> &widths) const override;
    QString Hint(int col, int row) const override;
    QStringList BatchChoices(int row) const override;
    bool EditCell(int col, int row, const QString &text) override;

    // The price of a line from the snapshot row of its count date, store
    // room, position, material and batch: the book unit price, else the
    // latest purchase price, per the line's unit. Without a row (or with
    // both prices 0) the price cell stays as it was. Reads the database.
    void ProposePrice(int row);
    // Space in the unit column: unit 1 -> 2 -> 3 -> 1 by the ratios the
    // material has; the price follows the unit. A loaded line keeps its unit.
    void CycleSheetUnit(int row);
    // The batch's production date and shelf life into the line and its cells.
    void ShowBatchInfo(int row);

    TBillPrintGrids PrintGrids() const override;

protected:
    QString LineCellText(int row, TEntryCell cell) const override;
    QString CheckLine(int row, int &col) const override;
    void CopyHeaderIntoLine(TBillLine &line) const override;
    int SaveLines(QString &message) override;
    void DescribeSaveFailure(int step, TEntrySaveResult &result) const override;
    bool LoadLines(const QString &billNo) override;
    void ClearOwnHeader() override { m_loadedMaker.clear(); }

private:
    // The proposed price per the line's unit into its price cell, and the
    // amount when the quantity (and, with onlyWithAmount, the amount) is there.
    void PutProposedPrice(int row, bool onlyWithAmount);

    QString m_loadedMaker; // the maker of the sheet loaded for editing
};
