#pragma once
// The bill being entered in an entry window, free of widgets: the header
// fields with their codes and checks, the grid's cell texts, the lines behind
// them with the line maths run on every edit, the totals, unit cycling,
// automatic batch numbers, bill numbering, loading a saved bill for editing,
// the save flow and the two grids handed to the bill printer.
//
// One base carries what every bill kind's entry shares; a kind (stock-in,
// stock-out, ...) describes its header fields and grid columns and overrides
// only the rules where it differs. The windows hold the controls and show what
// this model decides. A keystroke in a cell (EditCell) recomputes that line
// and never reads the database.
#include "cls_BillLine.h"
#include "fun_BillPrintGrids.h"
#include "fun_OutStoreRules.h"
#include "cls_LinkUnit.h"
#include "fun_Prompt.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <tuple>
#include <vector>

class TDataSet;

// What a grid column holds.
enum TEntryCell
{
    ecMaterial,       // the material's name; typed text is the lookup text
    ecModelAndSize,   // model and size; never edited
    ecUnit,           // Space cycles the unit
    ecPosition,       // typed text is the position lookup text
    ecBatch,          // the batch number as typed or chosen
    ecQty,            // quantity in the line's unit
    ecPrice,          // unit price per entered unit
    ecAmount,         // amount without tax (a stock-out's cost)
    ecProductionDate, // "yyyy.mm.dd"
    ecShelfLife,      // days
    ecKindOwn,        // a column of the kind's own (a direction, a counted quantity)
};

// The keys a cell editor takes in a column.
enum TEntryKeys
{
    ekAny,
    ekNone,          // every character is dropped
    ekSignedNumber,  // digits, ".", "-"
    ekNumber,        // digits, "."
    ekDate,          // digits, "."
    ekDigits,        // digits
};

enum TEntryAlign { eaLeft, eaCentre, eaRight };

struct TEntryColumn
{
    TEntryCell cell;
    QString caption;
    TEntryAlign align;
    int width;
    TEntryKeys keys;
    // The columns that take the width of this one while it is hidden (the
    // same one twice: it takes it all).
    int shareLeft = -1, shareRight = -1;
};

// What a header field is and how Enter in it looks its text up.
enum TEntryLookup
{
    elBillNo,
    elDepartment,
    elStoreRoom,
    elKeeper,
    elSupplier,
    elType,   // a bill type from the kind's type list
    elPosition, // a position within the store room of the field's storeField
    elDate,   // the date labels with the calendar button (not an edit)
    elOther,  // a field of the kind's own
};

struct TEntryField
{
    QString name;    // object name of the edit ("edtbm")
    QString caption; // "部门："
    TEntryLookup lookup;
    int line;        // header line it is placed on, from 0
    int column;      // place on that line, from 0
    int maxLength = 0;
    // The header check's message; the check itself is the field's lookup kind's
    // (CheckDepartment ...) or the kind's CheckOwnField.
    QString checkMessage;
    // A position field: the store-room field it looks positions up in, and
    // the refusal of a key while that store room is not chosen.
    int storeField = -1;
    QString noStoreMessage;
};

// A message box the window shows: its text, title and icon.
struct TEntryNotice
{
    QString text;
    QString title;
    Prompt::Icon icon = Prompt::Icon::Information;
};

// The window's messages that a kind may word its own way; the defaults are
// those of the stock bills.
struct TEntryTexts
{
    TEntryNotice noLines{QStringLiteral("没有数据，无法保存！"), QStringLiteral("错误"),
                         Prompt::Icon::Error};
    TEntryNotice saveQuestion{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("询问"),
                              Prompt::Icon::Question};
    // Whether preview and print ask it too before their save.
    bool printAsksSaveQuestion = true;
    // Preview and print without lines, titled "提示".
    QString noLinesPreview = QStringLiteral("没有数据，无法预览！");
    QString noLinesPrint = QStringLiteral("没有数据，无法打印！");
    // A new bill's number that a live bill holds.
    TEntryNotice numberTaken{QStringLiteral("单据号重复，请重新输入单据号"), QStringLiteral("错误"),
                             Prompt::Icon::Error};
    // "修改" with lines in the window: a question whether to drop them, or,
    // with editRefusesUnsaved, a refusal until they are saved.
    TEntryNotice editUnsaved{QStringLiteral("当前数据未保存,是否放弃?"), QStringLiteral("询问"),
                             Prompt::Icon::Question};
    bool editRefusesUnsaved = false;
    // The bill asked for is not the operator's to change, or is not there.
    TEntryNotice editRefused{QStringLiteral("此单据不存在或您没权限修改!"), QStringLiteral("错误"),
                             Prompt::Icon::Error};
    TEntryNotice editMissing{QStringLiteral("此单据不存在!"), QStringLiteral("错误"),
                             Prompt::Icon::Error};
    // Reading the bill failed in the database; empty: the database's own
    // error box.
    TEntryNotice editFailed;
    TEntryNotice closeQuestion{QStringLiteral("当前数据未保存，是否确认退出？"),
                               QStringLiteral("询问"), Prompt::Icon::Question};
    TEntryNotice dateTooEarly{QStringLiteral("你选择的日期小于业务期的起始日期\r请重新选择日期！"),
                              QStringLiteral("错误"), Prompt::Icon::Error};
};

// The outcome of a save, with what the window shows and where the focus goes.
struct TEntrySaveResult
{
    enum TStatus { Saved, NoLines, HeaderInvalid, LineInvalid, Refused, StepFailed };
    TStatus status = Saved;
    QString message;
    QString title = QStringLiteral("错误");
    Prompt::Icon icon = Prompt::Icon::Error;
    void Describe(const TEntryNotice &notice)
    {
        message = notice.text;
        title = notice.title;
        icon = notice.icon;
    }
    void Describe(const Prompt::TShown &box)
    {
        message = box.text;
        title = box.title;
        icon = box.icon;
    }
    int field = -1;           // header field to focus
    int col = -1, row = -1;   // cell to put the editor on
    bool Ok() const { return status == Saved; }
};

class TBillEntry
{
public:
    virtual ~TBillEntry();
    TBillEntry(const TBillEntry &) = delete;
    TBillEntry &operator=(const TBillEntry &) = delete;

    // --- Description of the kind --------------------------------------------
    const std::vector<TEntryColumn> &Columns() const { return m_columns; }
    const std::vector<TEntryField> &Fields() const { return m_fields; }
    int ColumnCount() const { return int(m_columns.size()); }
    // The grid column holding a kind of cell; -1 when the kind has none.
    int ColumnOf(TEntryCell cell) const;
    int FieldOf(TEntryLookup lookup) const;
    // Hidden columns: batches without batch accounting, positions without
    // position management.
    virtual bool ColumnHidden(int col) const;
    // The grid's column widths once the hidden columns gave theirs to the
    // neighbours they name (-1: hidden); a kind may lay them out its own way.
    virtual void ArrangeColumnWidths(std::vector<int> &widths) const { Q_UNUSED(widths) }
    // The column an arrow key reaches: one step, skipping the model and size
    // and the hidden columns; col itself when there is none that way.
    int NextColumn(int col, int direction) const;
    int LastVisibleColumn() const;

    // The header field that takes the focus first: the department, else the
    // first store room.
    int FirstField() const;
    // Hidden header fields: positions without position management.
    bool FieldHidden(int field) const;
    // Whether the tool bar offers the kit command.
    virtual bool HasKit() const { return false; }
    // A store room or position just chosen in a header field: the refusal
    // when the kind may not take it (a transfer within one place); empty
    // when it stays.
    virtual QString HeaderChoiceRefusal(int field) const;
    // Enter in the column ends the line: the editor goes to the next row
    // (by default from the last visible column).
    virtual bool EnterEndsLine(int col) const { return col == LastVisibleColumn(); }
    // Space in a cell of the kind's own column: true when the cell changed.
    virtual bool SpaceInOwnCell(int col, int row);

    // Bill kind texts.
    virtual QString Title() const = 0;          // "货物入库单"
    virtual QString KindName() const = 0;       // the print bill kind, "入库单"
    virtual QString TableSuffix() const = 0;    // "_clrk"
    virtual int CounterKind() const = 0;        // ReadBillCounter kind
    virtual QString InputModeKey() const = 0;   // "rkd"
    virtual QString MaterialParam() const = 0;  // "RKLX": materials of the store room only
    virtual QString EditCaption() const = 0;    // "入库单单据号"
    virtual TEntryTexts Texts() const { return {}; }

    // --- Header ---------------------------------------------------------------
    QString FieldCode(int field) const { return m_codes.value(field); }
    QString FieldText(int field) const { return m_texts.value(field); }
    // A lookup's choice: the code and the name the field shows.
    void SetField(int field, const QString &code, const QString &text);
    // What the operator typed; the code stays until a lookup replaces it.
    void SetFieldText(int field, const QString &text);
    QString BillNo() const;
    void SetBillNo(const QString &billNo);
    // The maker shown: the signed-on operator, or a loaded bill's maker.
    QString MakerName() const { return m_makerName; }
    QString Remark() const { return m_remark; }
    void SetRemark(const QString &remark) { m_remark = remark; }
    // The remark as it is stored: trimmed, "," and "'" in their full-width forms.
    static QString StoredRemark(const QString &remark);

    // The operator's own store room, fixed in the header; empty for one bound
    // to none. Reads the database.
    void FixOperatorStoreRoom();
    bool StoreRoomFixed() const { return m_storeFixed; }
    QString StoreCode() const;
    QString StoreText() const;

    // The supplier chosen in the header.
    virtual void SetSupplier(const TGYSInfo &supplier);

    // The kind's type list (name, code), read from its type table.
    virtual QList<QPair<QString, int>> ReadTypes() const { return {}; }
    // Enter in the type field: the typed code's name when it names a type.
    virtual QString TypeName(int code) const;
    // Whether Enter in the type field looks a typed code up (else it goes on
    // to the grid, and the save checks the type).
    virtual bool TypeLookupOnEnter() const { return true; }
    // A key in the keeper field before a department was chosen.
    virtual QString NoDepartmentMessage() const { return QStringLiteral("部门不能为空。"); }

    // Bill date, YYYYMMDD. A date before the period's start is refused.
    QString BillDate() const { return m_billDate; }
    bool SetBillDate(const QDate &date);
    // The later of the period's start and the program's now.
    void SetInitialDate();
    // What a newly opened window starts with: the initial date and the
    // proposed number.
    void ProposeNewBill();
    // After the workstation took another current period (AdoptCurrentPeriod):
    // the stock read for the lines is read again from the new period's
    // tables, and a new bill takes the new period's number where it still
    // holds the one proposed, and its date too while it has no line yet, as
    // a window opened now would. What the operator typed stays: a typed
    // number, a date lines were entered under (for the save to check), and
    // an edited bill stays with the period it was loaded from. True when the
    // date or number changed.
    bool FollowPeriod();

    // --- Numbering and modes -------------------------------------------------
    // The number a new bill starts with: the counter's (CounterBillNo) in the
    // network edition, else the next after the highest of the table.
    QString ProposeBillNo() const;
    QString ReadCounter() const;
    bool Editing() const { return m_editing; }
    QString EditBillNo() const { return m_editBillNo; }
    // The number the find-bill dialog proposes: the edited bill's + 1.
    QString NextEditProposal() const;

    int InputMode() const { return m_inputMode; }
    void ReadInputModeSetting();
    // 0 code, 1 name, 2 article number, 3 barcode, then 0 again; written back.
    void CycleInputMode();
    QString InputModeCaption() const;
    QString MaterialColumnCaption() const;

    // --- Lines and cells -----------------------------------------------------
    virtual int LineCount() const = 0;
    virtual TBillLine &Line(int index) = 0;
    const TBillLine &Line(int index) const { return const_cast<TBillEntry *>(this)->Line(index); }
    bool HasLine(int row) const { return row >= 1 && row <= LineCount(); }

    // Grid rows, the title row included; never fewer than MinRows.
    static constexpr int kMinRows = 7;
    int MinRows() const { return m_minRows; }
    int RowCount() const { return m_rowCount; }
    void AppendRow() { ++m_rowCount; }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    QString Cell(TEntryCell cell, int row) const { return Cell(ColumnOf(cell), row); }

    // A keystroke in the cell editor: the text goes into the cell by the
    // column's rules and the line follows. False when the text is not a
    // number where one is needed: the cell keeps the text and counts as
    // invalid until it converts (CellValid). A kind with other rules for a
    // column (a stock-out's quantity) overrides it and calls this for the rest.
    virtual bool EditCell(int col, int row, const QString &text);
    bool CellValid(int col, int row) const;
    // Why the editor may not leave the cell; empty when it may.
    QString LeaveCellMessage(int col, int row) const;

    // A material chosen on a row at most one below the last line. False (and
    // nothing changed) on a row further down.
    bool SetMaterial(int row, const TCailiaoInfo &material);
    bool CanChooseMaterial(int row) const { return row >= 1 && row <= LineCount() + 1; }
    void SetPosition(int row, const QString &positionCode);
    void SetBatch(int row, const QString &batch);
    // Space in the unit column: base -> second -> third -> base, skipping
    // units the material lacks.
    void CycleUnit(int row);

    // Line insertion and deletion at a grid row, keeping MinRows.
    void InsertRow(int row);
    void DeleteRow(int row);

    QString QtyTotal() const;
    QString AmountTotal() const;

    // The kit's contents (rows of f_bzsl and the material's columns) added
    // after the last line, each at its standard quantity x kitCount.
    void AddKitLines(const TDataSet &kit, double kitCount);

    // The batches in stock a batch cell may choose from; none by default.
    virtual QStringList BatchChoices(int row) const;
    // Enter on a quantity cell: empty text when the line may go on, else the
    // refusal's message.
    virtual QString CheckQtyCell(int row) const;
    // The hint line's text for a cell; empty hides it.
    virtual QString Hint(int col, int row) const;

    // --- Whole bill ----------------------------------------------------------
    // The operator's own checks pass; saves the bill. The window asks
    // "数据是否正确，存盘否？" before.
    TEntrySaveResult Save();
    // After a save: the form cleared, the next number, edit mode off.
    void BeginNextBill();
    void ClearForm();
    // "新单": cleared, the counter's number, edit mode off.
    void NewBill();
    // The right to change the saved bill (CanModifyBill).
    bool MayEdit(const QString &billNo) const;
    // Loads the live lines of a saved bill of the current period for editing;
    // false, with the form unchanged, when there are none.
    bool LoadForEdit(const QString &billNo);
    // Whether the form holds what was entered and not saved: the lines of a
    // new bill, or a loaded bill changed since it was loaded. Leaving it, or
    // another bill in its place, asks first only then.
    bool Unsaved() const;

    // The head grid and the line grid for PrintBill, of the lines as the
    // save stores them (the header copied into each).
    virtual TBillPrintGrids PrintGrids() const = 0;
    TTextGrid HeadGrid() const { return PrintGrids().head; }
    TTextGrid LineGrid() const { return PrintGrids().lines; }

    // The error box text for a cell that does not convert.
    static const QString kBadNumber;

protected:
    TBillEntry(std::vector<TEntryColumn> columns, std::vector<TEntryField> fields);

    virtual void InsertLine(int index) = 0; // index == LineCount() appends
    virtual void DeleteLine(int index) = 0;
    virtual void ClearLines() = 0;

    // Fills a line's material fields (base unit chosen); a kind adds its own.
    virtual void FillMaterial(int index, const TCailiaoInfo &material);
    // After the material was set and its cells shown (automatic batches).
    virtual void AfterMaterial(int row);
    // Takes the quantity, price and amount cells into the line and recomputes
    // its derived values. A kind with other money rules overrides it.
    virtual void StoreLine(int row);
    // The cell text of a loaded line for a column.
    virtual QString LineCellText(int row, TEntryCell cell) const;
    // The figure a loaded line's quantity, price or amount cell shows, before
    // it is rounded to the cell's decimals.
    virtual double LineCellValue(int row, TEntryCell cell) const;
    // A kind's own column: a keystroke in it. Returns whether it converted.
    virtual bool EditOwnCell(int col, int row, const QString &text);
    // The checks of the kind's own header fields.
    virtual bool CheckOwnField(int field) const;
    // The line checks in the kind's order: empty message when the line passes.
    virtual QString CheckLine(int row, int &col) const = 0;
    // The checks of a line's cells in the order given, with the texts the
    // kinds share: a material, a unit, a position (when managed), a quantity
    // that is not 0, a price and an amount; a kind's own cell by
    // OwnCellMissing.
    QString CheckLineCells(int row, int &col, std::initializer_list<TEntryCell> cells) const;
    virtual QString OwnCellMissing(int row) const
    {
        Q_UNUSED(row)
        return QString();
    }
    // The stock balance of a material (one batch of it under batch
    // accounting) in a store room, read once per bill: a keystroke in a
    // quantity never reads the database. Forgotten with the form.
    const TStockBalance &StockBalance(const QString &storeCode, const QString &materialCode,
                                      const QString &batch) const;
    // The price a quantity proposes in the line's unit: the stock's cost per
    // base unit, else the latest price (also per base unit).
    static double ProposedPrice(const TBillLine &line, double unitCost, double latestPrice);
    // Checks of the whole bill after the line checks (stock); Saved passes.
    virtual TEntrySaveResult CheckBill() { return {}; }
    // Before the header is copied: a new bill's automatic batches.
    virtual void BeforeSave() {}
    // The header into a line: what every kind stores (date, number, store
    // room, maker, remark), then the kind's own fields.
    void CopyHeader(TBillLine &line) const;
    virtual void CopyHeaderIntoLine(TBillLine &line) const = 0;
    // The kind's save: -1 success, else the failed step's message in message.
    virtual int SaveLines(QString &message) = 0;
    // A failed save's result as the kind describes it (a refusal of its own
    // rules with the cell to go to); the step's message by default.
    virtual void DescribeSaveFailure(int step, TEntrySaveResult &result) const
    {
        Q_UNUSED(step)
        Q_UNUSED(result)
    }
    // A save the stock check refused (kStepStockShort): an information box
    // with the editor on the quantity cell of the refused line.
    static void DescribeStockRefusal(int step, int refusedLine, int qtyCol,
                                     TEntrySaveResult &result);
    // The kind's load: one line per live row, with its names; the header from
    // the first. No rows: false with nothing changed; else it clears the form
    // (ClearForm) before it fills it, and keeps the lines as stored in
    // m_loadedLines.
    virtual bool LoadLines(const QString &billNo) = 0;
    // The edited bill as it was loaded, for the save to find it unchanged
    // (see SaveBill); none for a new bill.
    const TBillRows *LoadedLines() const { return m_editing ? &m_loadedLines : nullptr; }

    // Parsing of a number cell: empty is 0.
    static bool ParseNumber(const QString &text, double &value);
    // A number cell's figure: the loaded line's own while the cell keeps the
    // text it was loaded with, else the cell's text.
    double CellNumber(TEntryCell cell, int row) const;
    void ShowLineCells(int row);
    void SetFieldCode(int field, const QString &code) { m_codes[field] = code; }
    void SetBillDateText(const QString &yyyymmdd) { m_billDate = yyyymmdd; }
    void SetMakerName(const QString &name) { m_makerName = name; }
    void SetInvalid(int col, int row, bool invalid);
    // While a saved bill is taken into the form: its lines keep their stored
    // figures, no rule of the entry reads stock for them.
    bool Loading() const { return m_loading; }
    // Clears the kind's own header state (lookup records) with the form.
    virtual void ClearOwnHeader() {}

    std::vector<TEntryColumn> m_columns;
    std::vector<TEntryField> m_fields;
    QString m_lastBatch; // the last automatic batch of this bill
    QString m_savedBillNo;
    bool m_savedWasEdit = false;
    bool m_editing = false;
    QString m_editBillNo;
    // The period the edited bill was loaded from (LoadLines reads the current one).
    QString m_editPeriod;
    TBillRows m_loadedLines;
    QString m_makerName;

private:
    // The number a window or the next bill proposed, kept to tell it from
    // one the operator typed.
    void SetProposedBillNo(const QString &billNo);

    // A grid row's cell texts, and the figures of a loaded line held beside
    // its number cells: a cell shows its figure rounded, and a bill saved
    // again unchanged must keep what it stored.
    struct TGridRow
    {
        QStringList texts;
        QHash<int, double> held; // by column; gone once the cell changes
    };
    QStringList &RowCells(int row);
    // What the operator sees of the bill: header and cells.
    QStringList FormState() const;

    QList<QString> m_codes;
    QList<QString> m_texts;
    QString m_remark;
    QString m_billDate;
    // The current period the form's proposals and stock were read in, and
    // the date and number proposed there.
    QString m_period;
    QString m_proposedDate;
    QString m_proposedBillNo;
    bool m_storeFixed = false;
    int m_inputMode = 0;
    int m_minRows = kMinRows;
    bool m_loading = false;
    int m_rowCount = kMinRows;
    QList<TGridRow> m_cells; // by grid row; row 0 unused
    mutable std::map<std::tuple<QString, QString, QString>, TStockBalance> m_stockBalances;
    QSet<qint64> m_invalid;     // (row << 16 | col) of cells that do not convert
    QStringList m_loadedState;  // FormState of an edited bill as it was loaded
};

// A kind's lines kept in its bill class's Records.
template <class TClass> class TBillEntryOf : public TBillEntry
{
public:
    TClass Bill;

    int LineCount() const override { return Bill.Records.Count(); }
    TBillLine &Line(int index) override { return Bill.Records.Items(index); }
    auto &Record(int index) { return Bill.Records.Items(index); }
    const auto &Record(int index) const { return Bill.Records.Items(index); }
    // The lines with the header copied in, as the save would store them.
    auto LinesWithHeader() const
    {
        auto lines = Bill.Records;
        for (int i = 0; i < lines.Count(); ++i)
            CopyHeader(lines.Items(i));
        return lines;
    }

protected:
    using TBillEntry::TBillEntry;
    void InsertLine(int index) override { Bill.Records.Insert(index); }
    void DeleteLine(int index) override { Bill.Records.Delete(index); }
    void ClearLines() override { Bill.Records.Clear(); }
};
