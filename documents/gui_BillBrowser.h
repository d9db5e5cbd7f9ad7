#pragma once
// The window every bill browser is: a tool bar "ToolBar1" with the commands
// 首单, 前单, 后单, 末单, 单号, 删单, 预览, 打印 and 退出 (their keys act while
// their buttons are shown, so a browser stripped by the drill-down opener
// answers only 预览, 打印 and 退出), and a white panel laid out like the
// paper bill: the title, the bill date, the number, the header fields, the
// read-only line grid with its totals, the remark and the maker. A browser
// window is a TBrowserLayout (its texts and grid) over a TBrowserKind; the
// work is done by TBillBrowser.
#include "cls_BillBrowser.h"
#include "gui_FigureFrame.h"
#include "gui_Launcher.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolBar;
class TTitleStringGrid;

// A header field: its caption, object name and what it shows of the first
// line. A position field is hidden, with its caption, without position
// management.
struct TBrowserField
{
    QString caption;
    QString name;
    std::function<QString(const TBillLine &first)> text;
    bool position = false;
};

// A grid column and what it shows of a line.
struct TBrowserColumn
{
    QString caption;
    int width = 60;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::function<QString(const TBillBrowser &browser, const TBillLine &line)> text;
};

// A column hidden while a setting is off; its width goes to two neighbours
// (the same one twice takes it all).
struct TBrowserHiddenColumn
{
    int column = -1;
    int left = -1;
    int right = -1;
};

// A read-only check box on a disabled panel in the header, ticked by what
// the shown bill holds.
struct TBrowserCheck
{
    QString caption;
    QString name;
    std::function<bool(const TBillBrowser &browser)> checked;
};

struct TBrowserLayout
{
    QString windowClass; // the object name, "Tfrminstorebillsearch"
    QString caption;     // "入库单查询"
    QString title;       // "货物入库单"
    std::vector<TBrowserField> fields;
    std::vector<TBrowserColumn> columns;
    int qtyColumn = -1;    // the totals stand under these columns
    int amountColumn = -1;
    TBrowserHiddenColumn batch;    // hidden without batch accounting
    TBrowserHiddenColumn position; // hidden without position management
    // Further columns hidden without batch accounting (the batch's dates):
    // their width is left to fillColumns.
    std::vector<int> batchDetails;
    // Columns that share what the grid's width leaves after the others: each
    // an equal part, the last the rest. The grid keeps the width of all the
    // columns shown.
    std::vector<int> fillColumns;
    std::optional<TBrowserCheck> check;
    // Tool-button hints that differ from the button's key, by button name
    // ("btnPreview" hinted "Ctrl+V" while its key is Ctrl+W).
    std::map<QString, QString> hints;
};

// A line of the browser's kind: a window's layout belongs to one kind.
template <class TRecord> const TRecord &RecordOf(const TBillLine &line)
{
    return static_cast<const TRecord &>(line);
}

// Columns the browsers' grids share: a text of the line, and the quantity,
// unit price and amount as shown (the browser's figures, absolute for signed
// lines), right-aligned with their decimals.
TBrowserColumn TextColumn(const QString &caption, int width,
                          std::function<QString(const TBillLine &line)> text,
                          Qt::Alignment alignment = Qt::AlignLeft);
TBrowserColumn TextColumn(const QString &caption, int width, QString TBillLine::*field,
                          Qt::Alignment alignment = Qt::AlignLeft);
TBrowserColumn QtyColumn(int width);
TBrowserColumn PriceColumn(int width);
TBrowserColumn AmountColumn(int width);
// A production date of 8 characters as "yyyy.mm.dd"; another length has its
// characters 1-4, 6-7 and 9-10 joined with ".".
QString ShownProductionDate(const QString &date);
// Empty for 0.
QString ShownShelfLife(int days);

class TBillBrowserWindow : public QWidget
{
    Q_OBJECT
public:
    enum TCommand
    {
        cmFirst,
        cmPrior,
        cmNext,
        cmLast,
        cmFind,
        cmDelete,
        cmPreview,
        cmPrint,
        cmClose,
    };

    TBillBrowserWindow(const TBrowserKind &kind, const TBrowserLayout &layout,
                       const TWindowArgs &args, QWidget *parent = nullptr);
    ~TBillBrowserWindow() override;

    // Runs a command as its button does.
    void RunCommand(TCommand command);
    TBillBrowser &Browser() { return *m_browser; }

    QToolBar *ToolBar1 = nullptr;
    QLabel *labDjh = nullptr;
    QLabel *labnian = nullptr;
    QLabel *labyue = nullptr;
    QLabel *labri = nullptr;
    QLineEdit *edtbz = nullptr;
    QLabel *labzdr = nullptr;
    QLabel *labslhj = nullptr;
    QLabel *labjehj = nullptr;
    TTitleStringGrid *sgdinput = nullptr;
    // The header fields, in the order of the layout.
    std::vector<QLineEdit *> fields;
    QCheckBox *check = nullptr; // the layout's check box, if it has one

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildPanel();
    void ArrangeColumns();
    // The columns of figures widened for the bill shown, the grid as wide
    // as its columns.
    void SizeGrid();
    // Shows what the browser holds: the bill, or an empty form.
    void ShowBill();
    void PlaceTotals();
    void Notify(const TBrowserNotice &notice);
    void FindBillNo();
    void DeleteBill();
    void PrintShown(int flag);
    void CloseWindow();

    TBrowserLayout m_layout;
    std::unique_ptr<TBillBrowser> m_browser;
    QWidget *m_totals = nullptr;
    std::vector<int> m_openingWidths; // as arranged, -1 for a hidden column
    TFigureFrame m_frame;
    bool m_shown = false;
};
