#pragma once
// The stock-in bill being entered: its header fields and grid columns, and
// what a stock-in adds to the shared entry rules: the supplier, the stock-in
// type, production dates and shelf lives, automatic batch numbers, the
// price per standard unit that becomes the material's latest price.
#include "cls_BillEntry.h"
#include "cls_instore.h"

class TInStoreEntry : public TBillEntryOf<TInStoreClass>
{
public:
    // Grid columns.
    enum { colName, colSpec, colUnit, colQty, colPrice, colAmount, colPosition, colBatch,
           colProductionDate, colShelfLife };
    // Header fields, in the order they are checked.
    enum { fldBillNo, fldDepartment, fldStoreRoom, fldKeeper, fldSupplier, fldType, fldDate };

    TInStoreEntry();

    QString Title() const override { return QStringLiteral("货物入库单"); }
    QString KindName() const override { return QStringLiteral("入库单"); }
    QString TableSuffix() const override { return QStringLiteral("_clrk"); }
    int CounterKind() const override { return 1; }
    QString InputModeKey() const override { return QStringLiteral("rkd"); }
    QString MaterialParam() const override { return QStringLiteral("RKLX"); }
    QString EditCaption() const override { return QStringLiteral("入库单单据号"); }
    bool HasKit() const override { return true; }

    QList<QPair<QString, int>> ReadTypes() const override;
    QString Hint(int col, int row) const override;

    // The supplier chosen in the header, with what the printed bill shows of it.
    void SetSupplier(const TGYSInfo &supplier) override;

    TBillPrintGrids PrintGrids() const override;

protected:
    void FillMaterial(int index, const TCailiaoInfo &material) override;
    void AfterMaterial(int row) override;
    void StoreLine(int row) override;
    QString LineCellText(int row, TEntryCell cell) const override;
    bool CheckOwnField(int field) const override;
    QString CheckLine(int row, int &col) const override;
    void BeforeSave() override;
    void CopyHeaderIntoLine(TBillLine &line) const override;
    int SaveLines(QString &message) override;
    bool LoadLines(const QString &billNo) override;
    void ClearOwnHeader() override;

private:
    // Renumbers the lines of a new bill whose batches live rows already use.
    void RenumberUsedBatches();

    TGYSInfo m_supplier;
};
