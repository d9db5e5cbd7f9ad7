#pragma once
// The profit/loss bill being entered: its header (store room, type) and grid
// columns with the direction column ("损耗"/"溢余", Space toggles it), and
// what a profit/loss bill adds to the shared entry rules: the cells show
// positive figures while the line holds them signed by its direction, the
// price proposed from the store room's stock, a line for the whole stock
// taking the whole stock amount. There is no stock check: a loss may exceed
// the stock.
#include "cls_BillEntry.h"
#include "cls_indecrease.h"

class TInDecreaseEntry : public TBillEntryOf<TsyStoreClass>
{
public:
    enum { colName, colSpec, colUnit, colPosition, colBatch, colDirection, colQty, colPrice,
           colAmount };
    enum { fldBillNo, fldStoreRoom, fldType, fldDate };

    TInDecreaseEntry();

    QString Title() const override { return QStringLiteral("货物损溢单"); }
    QString KindName() const override { return QStringLiteral("损溢单"); }
    QString TableSuffix() const override { return QStringLiteral("_clsy"); }
    int CounterKind() const override { return 4; }
    QString InputModeKey() const override { return QStringLiteral("syd"); }
    QString MaterialParam() const override { return QStringLiteral("CLLX"); }
    QString EditCaption() const override { return QStringLiteral("损溢单单据号"); }

    QList<QPair<QString, int>> ReadTypes() const override;
    // A typed type is checked at the save, not looked up.
    bool TypeLookupOnEnter() const override { return false; }
    // The price and amount follow the quantity: Enter there ends the line.
    bool EnterEndsLine(int col) const override { return col == colQty || col == colAmount; }
    bool SpaceInOwnCell(int col, int row) override;
    bool EditCell(int col, int row, const QString &text) override;
    QString Hint(int col, int row) const override;
    QStringList BatchChoices(int row) const override;
    TBillPrintGrids PrintGrids() const override;

    // The type code the type field's text names: a list entry's place, or the
    // loaded bill's code while its text is shown; -1 for any other text.
    int TypeCode() const;

    static const QString kLoss; // "损耗"
    static const QString kGain; // "溢余"

protected:
    void FillMaterial(int index, const TCailiaoInfo &material) override;
    void AfterMaterial(int row) override;
    void StoreLine(int row) override;
    QString LineCellText(int row, TEntryCell cell) const override;
    double LineCellValue(int row, TEntryCell cell) const override;
    bool CheckOwnField(int field) const override;
    QString CheckLine(int row, int &col) const override;
    void CopyHeaderIntoLine(TBillLine &line) const override;
    int SaveLines(QString &message) override;
    bool LoadLines(const QString &billNo) override;

private:
    QString OwnCellMissing(int row) const override;
    const TStockBalance &Balance(int row) const;
};
