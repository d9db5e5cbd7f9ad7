#pragma once
// The entry window every bill kind shares: the title, the header edits with
// their lookups, the date labels, the bill grid with its cell editor laid over
// the current cell, the totals, the remark, the hint line and the maker, the
// tool bar with its shortcuts, and the routes of Enter and the arrow keys
// through the visible columns. The bill itself lives in a TBillEntry; a kind's
// window hands in its entry and adds only what differs (its kit dialog,
// checks of its own cells).
#include "cls_BillEntry.h"
#include "cls_DataSet.h"
#include "cls_LinkUnit.h"
#include "gui_FigureFrame.h"
#include "gui_GridCellEditor.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QSize>
#include <QList>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QLineEdit;
class QListWidget;
class QAction;
class TTitleStringGrid;

class TBillEntryWindow : public QWidget
{
    Q_OBJECT
public:
    enum TCommand { cmNew, cmInsert, cmSave, cmDelete, cmEdit, cmPreview, cmPrint, cmInput, cmKit,
                    cmClose };

    TBillEntryWindow(std::unique_ptr<TBillEntry> entry, const QString &windowClass,
                     const QString &caption, QWidget *parent = nullptr);
    ~TBillEntryWindow() override;

    TBillEntry &Entry() { return *m_entry; }
    // Runs a command as its tool button does (nothing while a lookup list is open).
    void RunCommand(TCommand command);

    // The header edit of a field (nullptr for the date).
    QLineEdit *FieldEdit(int field) const;
    int CurrentCol() const { return m_col; }
    int CurrentRow() const { return m_row; }
    // Makes a cell the current one and puts the editor on it.
    void SetCurrentCell(int col, int row);

    TTitleStringGrid *sgdinput = nullptr;
    TGridCellEditor *edtCELLS = nullptr;
    QLineEdit *edtbz = nullptr;
    QLineEdit *edtdjrq = nullptr; // receives the calendar's "yyyy.mm.dd"
    QLabel *labnian = nullptr, *labyue = nullptr, *labri = nullptr;
    // The calendar button of the bill date: where a save refused for its date
    // puts the focus.
    QToolButton *m_dateButton = nullptr;
    QLabel *labslhj = nullptr, *labjehj = nullptr;
    QLabel *labHint = nullptr, *labzdr = nullptr;
    QListWidget *lstType = nullptr;  // the type list under the type field
    QListWidget *lbxBatch = nullptr; // the batches in stock
    QAction *btnInput = nullptr; // its caption names the input mode
    QLabel *labhj = nullptr, *labbz = nullptr; // the totals' and the remark's captions

protected:
    // Gives a tool-bar command (by its object name, "btnNew") the keys a
    // kind's window lists for it.
    void GiveCommandKey(const QString &name, const QList<QKeySequence> &keys);
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The kit command; a kind's window opens its kit dialog and hands the
    // kit's contents to Entry().AddKitLines, then calls KitLinesAdded.
    virtual void RunKit() {}
    void KitLinesAdded();
    // A key in a header edit or in the cell editor; true when it was handled
    // (or dropped). A kind's own keys (Space toggling a direction) come first.
    virtual bool HeaderKey(int field, QKeyEvent *key);
    virtual bool CellKey(QKeyEvent *key);
    // Enter in a header field; the default runs the field's lookup.
    virtual void HeaderEnter(int field);
    // Enter in a cell; the default follows the columns' roles.
    virtual void CellEnter();
    // After a material, a position or a batch was chosen on a row (a
    // stock-out's expiry notice).
    virtual void CellChosen(TEntryCell cell, int row)
    {
        Q_UNUSED(cell)
        Q_UNUSED(row)
    }
    // "修改" asks for the number of the bill to load; nullopt when the
    // operator cancels. The default is the find-bill dialog proposing the
    // number after the last one edited.
    virtual std::optional<QString> AskEditBillNo();
    // A kind's static texts where they differ from the stock-in's: the
    // totals' and the remark's captions (their blanks set them under the
    // columns; an empty remark keeps its caption), and the hint a tool
    // button shows (by default its key).
    void SetCaptions(const QString &totals, const QString &remark = {});
    void SetButtonHint(const QString &button, const QString &hint);
    // The window's whole view taken again from the entry.
    void ShowEntry();
    void ShowRow(int row);
    void ShowTotals();
    void FocusField(int field);
    // Waits for the lookup list to close.
    void FinishLookup();
    // Colours the header edits: the focused one (changed gaining or losing
    // the focus now) and the one whose list is open in the tooltip colour.
    void PaintFields(QLineEdit *changed, bool focusIn);
    // The next or previous header field in entry order (-1 past either end).
    int NeighbourField(int field, int direction, bool skipFixedStore) const;
    // The field the focus goes to first: the kind's, or the one after a
    // fixed store room.
    int FirstFocus() const;

    TLink m_link;
    TDataSet m_lookupData;

private:
    void BuildHeader(class TPaperBill *paper);
    void BuildGrid();
    // The columns at their widths (the opening ones, wider where a figure
    // needs it), the grid as wide as they are, the totals under them.
    void SizeGrid();
    // Columns of figures (numbers, dates, digits) are as wide as their
    // widest figure: a right-aligned figure cut at its column's width would
    // show its last digits only (")8771.0000" for 108771.0000).
    bool HoldsFigures(int col) const;
    // Takes in the figures of a row (0: the totals); true when a column must
    // grow for them.
    bool NoteFigures(int row);
    // The grid sized again after a column grew, the editor over its cell.
    void RefitGrid();
    void Open();
    // The workstation took another period: the proposals follow it.
    void FollowPeriod();
    void FirstActivation();
    void ShowDate();
    void DateChosen(const QString &text);
    void ShowInputMode();
    void PlaceEditor();
    void ShowHint();
    void TakeOverLookups();
    bool KeyAllowed(const QString &text) const;
    bool LeaveCell();
    void GoToGrid(int col, int row);
    void TypeEnter(int field);
    void ShowTypeList();
    void TakeType();
    void ShowBatchList(const QStringList &batches);
    void TakeBatch();
    void LookupMaterial();
    void LookupPosition();
    void ShowSaveFailure(const TEntrySaveResult &result);
    // printing: the save on the way to a preview or a print.
    bool SaveBill(bool printing = false);
    void Save();
    void PrintOrPreview(int flag);
    void AfterSave();
    void NewBill();
    void EditBill();
    void InsertLine();
    void DeleteLine();
    void CycleInputMode();
    void CloseWindow();

    // Keys typed ahead of a step that waits (see TStep in the source).
    class TStep
    {
    public:
        explicit TStep(TBillEntryWindow &window);
        ~TStep();

    private:
        TBillEntryWindow &m_window;
    };
    struct THeldKey
    {
        std::unique_ptr<QKeyEvent> key; // or, when empty, a command's key
        TCommand command;
    };
    bool KeyForClosedBox(QObject *watched, QEvent *event);
    bool StepUnfinished();
    bool HoldsKeys();
    void PostHeldKeys();
    void ReplayHeldKeys();
    int m_steps = 0;
    std::deque<THeldKey> m_held;
    bool m_replayPosted = false;
    // The held key or command being handed on, which passes.
    QKeyEvent *m_delivering = nullptr;
    bool m_handingOnCommand = false;
    int m_waitsForKeyboard = 0;

    std::unique_ptr<TBillEntry> m_entry;
    QString m_caption;
    QList<QLineEdit *> m_edits; // by field
    QLineEdit *m_listEdit = nullptr; // the edit whose lookup list opened last
    QList<QPair<QString, int>> m_types;
    int m_col = 0, m_row = 1;
    bool m_activated = false;
    int m_lastColWidth = 0;
    // By column: the width it opened with (-1 hidden), and what its widest
    // figure of the bill shown needs.
    std::vector<int> m_openingWidths;
    std::vector<int> m_figureWidths;
    // ShowEntry sizes the grid once after all its rows.
    bool m_showingEntry = false;
    // The MDI frame, grown for wide figures.
    TFigureFrame m_frame;
    TCailiaoInfo m_material;
    TGYSInfo m_supplier;
    TBuMenInfo m_department;
    TCaiLiaoYuanInfo m_keeper;
    TCangKuInfo m_storeRoom;
    TcangWeiInfo m_position;
};
