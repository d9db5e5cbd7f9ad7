#pragma once
// The opening-stock bill as the window "货物库存初始化" enters it: the grid
// of lines is the bill. This unit holds the bill's rules free of widgets: the
// bill numbers by edition and counter, what taking a cell does, where Enter
// and the arrows go under the position and batch settings, the totals, the
// checks before saving, and the save, change and deletion
// (fun_StockGoodsInit). The window shows the grid and the messages.
#include "fun_StockGoodsInit.h"

#include <QString>

struct TCailiaoInfo;

// The grid's columns.
enum TInitColumn
{
    icGoodsName = 0,
    icModel = 1,
    icUnit = 2,
    icPosition = 3,
    icBatch = 4,
    icInDate = 5, // never shown: the stock-in date of a loaded line
    icProdDate = 6,
    icShelfLife = 7,
    icQty = 8,
    icPrice = 9,
    icAmount = 10,
    icGoodsCode = 11, // hidden
    icColumnCount = 12,
};

// The cells as the rules reach them: (column, row), row 0 the title row.
class IInitCells
{
public:
    virtual ~IInitCells() = default;
    virtual QString Cells(int col, int row) const = 0;
    virtual void SetCells(int col, int row, const QString &text) = 0;
    virtual int RowCount() const = 0; // the title row included
    virtual void SetRowCount(int count) = 0;
};

class TStockGoodsInit
{
public:
    // The title row and twelve lines.
    static constexpr int kStartRows = 13;

    // Counter of the last bill number on this workstation.
    static const QString kCounterKey;
    static const QString kCounterName;

    explicit TStockGoodsInit(IInitCells &cells);

    // --- Settings ---------------------------------------------------------
    // Position management from the process-wide switch, batch accounting as
    // the parameter PCHS reads now ("1" on). Throws EDatabaseError.
    void ReadSettings();
    void SetSettings(bool positions, bool batches);
    bool Positions() const { return m_positions; }
    bool Batches() const { return m_batches; }

    // Input mode of the goods lookup: "bm", "hh", "tm" or "mc".
    void ReadInputMode();
    // The next mode (编码 → 货号 → 条码 → 名称 → 编码), written for the window.
    void CycleInputMode();
    QString InputMode() const { return m_inputMode; }
    // The lookup mode for a typed text: name mode for a Chinese text, which
    // stays until the mode is changed again.
    int GoodsLookupMode(const QString &typed);

    // --- Header -------------------------------------------------------------
    // The signed-on operator's store room becomes the bill's; empty for an
    // operator bound to none. Throws EDatabaseError.
    void ReadBoundStoreRoom();
    bool IsBound() const { return !m_boundStoreCode.isEmpty(); }
    QString BoundStoreName() const { return m_boundStoreName; }
    void SetStoreRoom(const QString &code, const QString &name);
    QString StoreCode() const { return m_storeCode; }
    QString StoreName() const { return m_storeName; }

    QString billNo;
    QString makerName;
    // The bill date, zero-padded texts.
    QString year, month, day;
    void SetDate(const QDate &date);
    QString BillDate() const { return year + month + day; } // YYYYMMDD
    // The message for a chosen date ("yyyy.mm.dd") before the period's start
    // date; empty when it may be taken. Throws EDatabaseError.
    QString CheckBillDate(const QString &date) const;

    // The number proposed for a new bill, into billNo; false (billNo emptied)
    // when the operator has to type one. Throws EDatabaseError.
    bool ProposeBillNo();

    // --- Lines ------------------------------------------------------------
    // A line is a row with a goods name.
    bool IsLine(int row) const;
    int LineCount() const;
    QString QtyTotal() const;
    QString AmountTotal() const;

    // What taking a cell did: false (with a message to show, or a column to
    // go to) when the cursor must not move on.
    struct TTake
    {
        bool taken = true;
        QString message;
        int goToColumn = -1;
    };
    // Takes the editor's text into a cell of columns 4 to 10; the lookup
    // columns are filled by SetGoods and SetPosition.
    TTake TakeCell(int col, int row, const QString &text);
    void SetGoods(int row, const TCailiaoInfo &goods);
    void SetPosition(int row, const QString &code);
    // After the goods of a row were chosen: its batch number when batch
    // numbers are given out automatically and the row has none. Throws
    // EDatabaseError, EConvertError.
    void FillAutoBatch(int row);

    // Where the cursor goes; -1 for Enter on the amount: the next row.
    int EnterColumn(int from) const;
    int LeftColumn(int from) const;
    int RightColumn(int from) const;
    // Whether leaving the column by an arrow or a click takes its cell.
    static bool TakesOnMove(int col) { return col >= icBatch && col <= icAmount; }

    // --- Saving -----------------------------------------------------------
    enum TFocus
    {
        fcNone,
        fcBillNo,
        fcStoreRoom
    };
    // The first refusal of the checks before saving, empty when the bill may
    // be saved; focus says where the cursor goes.
    QString CheckBeforeSave(TFocus &focus) const;
    // The bill's lines as _clkccsh stores them; false when a shelf life is
    // not a whole number.
    bool Lines(TBillRows &lines) const;
    // Saves the bill (TOpeningStockSave). A new bill's number goes to the
    // counter whatever the outcome; a saved bill leaves change mode and the
    // next number is proposed; a failed one stays as it was. A loaded bill
    // whose period is no longer the current one (another workstation carried
    // over since) is refused (osRefused), as the save refuses the period
    // changed meanwhile or a date outside it: Refusal() says why.
    int Save();
    QString Refusal() const { return m_refusal; }

    // --- Change and deletion ----------------------------------------------
    // Loads a saved bill for change; false when it has no line. Throws EDatabaseError.
    bool Load(const QString &number);
    bool Changing() const { return m_changing; }
    QString LoadedBillNo() const { return m_loadedBillNo; }
    // Deletes the loaded bill and leaves change mode. False, with nothing
    // changed and change mode kept, when another workstation deleted or
    // changed the bill since it was loaded. Throws EDatabaseError, and
    // EPeriodChanged when the period it was loaded from is no longer current.
    bool DeleteLoaded();
    // Empties the grid back to its twelve lines, the store room back to the
    // bound one, and leaves change mode.
    void Clear();

private:
    double Number(int col, int row) const;
    QString Format(int kind, double value) const;

    IInitCells &m_cells;
    bool m_positions = false;
    bool m_batches = false;
    QString m_inputMode = QStringLiteral("mc");
    int m_lookupMode = 1;
    QString m_storeCode, m_storeName;
    QString m_boundStoreCode, m_boundStoreName;
    bool m_changing = false;
    QString m_loadedBillNo;
    QString m_loadedPeriod;  // the period it was loaded from
    TBillRows m_loadedLines; // the loaded bill as stored
    QString m_refusal;
    QString m_lastBatch;
};
