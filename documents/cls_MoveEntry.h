#pragma once
// The transfer bill being entered: its header (the issuing store room and
// position, the receiving ones) and grid columns, and what a transfer adds to
// the shared entry rules: the batches and the price from the stock of the
// issuing store room, a line for the whole stock taking the whole stock
// amount, the refusal of a transfer within one place, and the stock checks
// at the quantity cell and at the save (with what an edited bill issued
// counted as available).
#include "cls_BillEntry.h"
#include "cls_move.h"

class TMoveEntry : public TBillEntryOf<TmoveStoreClass>
{
public:
    enum { colName, colSpec, colUnit, colBatch, colQty, colPrice, colAmount };
    // Header fields, in entry order.
    enum { fldBillNo, fldOutStore, fldOutPosition, fldInStore, fldInPosition, fldDate };

    TMoveEntry();

    QString Title() const override { return QStringLiteral("货物移库单"); }
    QString KindName() const override { return QStringLiteral("移位单"); }
    QString TableSuffix() const override { return QStringLiteral("_clyk"); }
    int CounterKind() const override { return 3; }
    QString InputModeKey() const override { return QStringLiteral("ykd"); }
    QString MaterialParam() const override { return QStringLiteral("CLLX"); }
    QString EditCaption() const override { return QStringLiteral("移库单单据号"); }

    QString HeaderChoiceRefusal(int field) const override;
    bool EditCell(int col, int row, const QString &text) override;
    QString Hint(int col, int row) const override;
    QStringList BatchChoices(int row) const override;
    QString CheckQtyCell(int row) const override;
    TBillPrintGrids PrintGrids() const override;

    static const QString kStockRefused;  // at the quantity cell
    static const QString kNegativeStock; // at the save

protected:
    void FillMaterial(int index, const TCailiaoInfo &material) override;
    void StoreLine(int row) override;
    QString CheckLine(int row, int &col) const override;
    TEntrySaveResult CheckBill() override;
    void CopyHeaderIntoLine(TBillLine &line) const override;
    int SaveLines(QString &message) override;
    void DescribeSaveFailure(int step, TEntrySaveResult &result) const override;
    bool LoadLines(const QString &billNo) override;
    void ClearOwnHeader() override;

private:
    // The issuing and receiving store room and position are one place.
    bool OnePlace() const;
    // What a line may take from the issuing store room: its balance (read
    // once per bill) with what the edited bill issued from it added back.
    TStockBalance Available(int row) const;

    TBillRows m_savedLines; // the edited bill as loaded
    int m_refusedLine = -1;  // the line the save's stock check refused
};
