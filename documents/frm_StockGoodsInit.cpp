/*
 * Enters, changes, deletes, imports and prints opening-stock bills in a grid window. m_bill holds
 * the bill and its rules and reaches the grid through TGridCells, while one floating editor,
 * edtCELLS, does the typing for the current cell (m_col, m_row). Its keys pass through eventFilter
 * to CellKey; CommitOpeningStockCell hands the text to m_bill before SetCurrentCell moves the
 * editor and reloads it from the grid. The constructor builds the widgets, and the first show runs
 * FormShow for settings, date and bill number. After the row count changes, FitPriceColumn has to
 * run.
 */
#include "frm_StockGoodsInit.h"

#include "fun_BillSave.h"
#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "gui_PaperBill.h"

#include "gui_Print.h"

#include "frm_InputCalendar.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_StockGoodsInit.h"
#include "fun_StockGoodsInitImport.h"
#include "gui_ArchivesShareFunction.h"
#include "gui_DialogRunner.h"
#include "gui_ExcelImport.h"
#include "gui_Launcher.h"
#include "gui_Laydex.h"
#include "gui_LinkList.h"
#include "gui_Print.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <algorithm>
#include <functional>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
const QString kTitle = QStringLiteral("库存货物初始化");
// clInfoBk: the colour of a field or cell being edited.
const QString kEditing = QStringLiteral("background-color: #FFFFE1;");
// The colour of kEditing again, as the number the lookup calls take.
const quint32 kListColour = 0xFFFFE1;

// How one grid column looks. The entries of kColumns stand in the order of the ic column
// constants, since SetupColumns adds them in turn and FormShow reads widths by constant; a new
// column needs its place in both.
struct TColumnLook
{
    // UTF-8 text, converted with fromUtf8 when the column is made.
    const char *caption;
    int width;
    Qt::Alignment alignment;
};
const TColumnLook kColumns[icColumnCount] = {
    {"货物名称", 175, Qt::AlignLeft}, {"规格型号", 67, Qt::AlignLeft},
    {"单位", 47, Qt::AlignHCenter},   {"仓位名称", 71, Qt::AlignLeft},
    {"批次", 67, Qt::AlignLeft},      {"入库日期", 67, Qt::AlignLeft},
    {"生产日期", 62, Qt::AlignLeft},  {"保质期(天)", 64, Qt::AlignLeft},
    {"数量", 50, Qt::AlignRight},     {"单价", 56, Qt::AlignRight},
    {"金额", 64, Qt::AlignRight},     {"", 60, Qt::AlignLeft},
};

QLabel *Label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

// The grid as the bill's rules reach it.
class TfrmStockGoodsInit::TGridCells : public IInitCells
{
public:
    // Keeps a reference to the window's pointer, not a copy: the adapter is made in the
    // initialiser list, before the constructor body creates the grid. No cell may be read or set
    // until sgdinput has been assigned.
    explicit TGridCells(TTitleStringGrid *&grid) : m_grid(grid) {}
    QString Cells(int col, int row) const override { return m_grid->Cells(col, row); }
    void SetCells(int col, int row, const QString &text) override { m_grid->SetCells(col, row, text); }
    int RowCount() const override { return m_grid->RowCount(); }
    void SetRowCount(int count) override { m_grid->SetRowCount(count); }

private:
    TTitleStringGrid *&m_grid;
};

// m_bill is given *m_cells, so m_cells has to be initialised before it; the order of the members
// in the class decides that.
TfrmStockGoodsInit::TfrmStockGoodsInit(QWidget *parent)
    : QWidget(parent), m_cells(std::make_unique<TGridCells>(sgdinput)), m_bill(*m_cells)
{
    setObjectName(QStringLiteral("TfrmStockGoodsInit"));
    setWindowTitle(QStringLiteral("货物库存初始化"));
    GiveCommandKeysPriority(this);

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Makes one tool button with its shortcuts. run is captured by value in the connection because
    // it is called long after this constructor has returned.
    auto command = [&](const char *name, const char *caption,
                       std::initializer_list<QKeySequence> keys, std::function<void()> run) {
        QAction *a = toolBar->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(QList<QKeySequence>(keys));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context covers the widgets an action belongs to and their children. Without
        // adding the action to the window too, the keys would work only while the tool bar had the
        // focus.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, run] {
            // The keys wait while a lookup list is open.
            if (!m_link.IsListOpen())
                run();
        });
        return a;
    };
    auto key = [](const char *k) { return QKeySequence(QLatin1String(k)); };
    btninsert = command("btninsert", "插行", {key("Ctrl+I")}, [this] { btninsertClick(); });
    btnsave = command("btnsave", "保存", {key("Ctrl+S")}, [this] { btnsaveClick(); });
    btndelete = command("btndelete", "删行", {key("Ctrl+D")}, [this] { btndeleteClick(); });
    btnStyle = command("btnStyle", "名称", {}, [this] { btnStyleClick(); });
    // Preview and print share Print and differ in the flag alone: 0 here, 1 for btnprint.
    btnpreviw = command("btnpreviw", "预览", {key("Ctrl+W")},
                        [this] { Print(PrintLayer::TPrintTarget::FromFlag(0, this)); });
    btnprint = command("btnprint", "打印", {key("Ctrl+P")},
                       [this] { Print(PrintLayer::TPrintTarget::FromFlag(1, this)); });
    btnUpdate = command("btnUpdate", "修改", {key("Ctrl+U")}, [this] { btnUpdateClick(); });
    btnDeleteBill = command("btnDeleteBill", "删单", {}, [this] { btnDeleteBillClick(); });
    btn_dr = command("btn_dr", "导入", {}, [this] { btn_drClick(); });
    btnclose = command("btnclose", "退出", {key("Ctrl+X"), QKeySequence(Qt::Key_Escape)}, [this] {
        CloseWholeWindow(this);
    });
    // There is nothing to delete until LoadOpeningStockBill has brought in a saved bill.
    btnDeleteBill->setEnabled(false);

    // Header on a white panel.
    auto *header = new TPaperBill(kTitle, this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    QWidget *date = header->MakeDate(QStringLiteral("btnGjrq"));
    labnian = header->labnian;
    labyue = header->labyue;
    labri = header->labri;
    btnGjrq = header->dateButton;
    btnGjrq->setText(QStringLiteral("..."));
    connect(btnGjrq, &QToolButton::clicked, this, [this] { GuardSlot([this] { btnGjrqClick(); }); });
    // Never shown: it carries the date to the calendar and back in btnGjrqClick.
    edtdate = new QLineEdit(header);
    edtdate->setObjectName(QStringLiteral("edtdate"));
    edtdate->hide();
    edtCkmc = new QLineEdit(header);
    edtCkmc->setObjectName(QStringLiteral("edtCkmc"));
    edtCkmc->setMinimumWidth(200);
    edtCkmc->installEventFilter(this);
    // textEdited comes from typing and not from setText, so the names written by ShowHeader and
    // LookupStoreRoom leave the chosen code alone.
    connect(edtCkmc, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A name typed over no longer names the chosen store room.
        m_bill.SetStoreRoom(QString(), text);
    });
    connect(edtCkmc, &QLineEdit::returnPressed, this, [this] { GuardSlot([this] { LookupStoreRoom(); }); });
    labZdr = Label(QString(), header);
    labZdr->setObjectName(QStringLiteral("labZdr"));
    edtDjh = new QLineEdit(header);
    edtDjh->setObjectName(QStringLiteral("edtDjh"));
    edtDjh->setMaxLength(12);
    edtDjh->installEventFilter(this);
    edtDjh->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtDjh));
    // textChanged, unlike textEdited, also follows setText, so a proposed or loaded number reaches
    // m_bill by the same way as a typed one.
    connect(edtDjh, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_bill.billNo = text.trimmed(); });
    connect(edtDjh, &QLineEdit::returnPressed, this, [this] { edtCkmc->setFocus(); });

    header->AddField(QStringLiteral("日期："), date, 0, 0);
    header->AddField(QStringLiteral("仓库名称"), edtCkmc, 0, 1);
    header->AddField(QStringLiteral("制单人："), labZdr, 0, 2);
    header->AddField(QStringLiteral("NO："), edtDjh, 0, 3);

    sgdinput = new TTitleStringGrid(this);
    sgdinput->setObjectName(QStringLiteral("sgdinput"));
    SetupColumns();
    // A click leaves the old cell, so its text is committed first; SetCurrentCell would overwrite
    // the editor with the clicked cell's text. The clicked cell becomes current whatever the
    // commit returns. Row 0 is the title row and is ignored.
    connect(sgdinput, &TTitleStringGrid::CellMouseDown, this, [this](int col, int row, Qt::MouseButton) {
        GuardSlot([&] {
            if (row < 1)
                return;
            if (TStockGoodsInit::TakesOnMove(m_col))
                CommitOpeningStockCell(m_col);
            SetCurrentCell(col, row);
            edtCELLS->EditInPlace();
        });
    });
    // The editor and the two totals are placed by the pixel position of cells, so they have to be
    // moved whenever the grid scrolls.
    connect(sgdinput, &TTitleStringGrid::TopLeftChanged, this, [this] {
        PlaceCellEditor();
        PlaceTotals();
    });

    // A child of the viewport, so it is clipped to the cell area and its geometry counts from the
    // viewport's corner.
    edtCELLS = new TGridCellEditor(sgdinput->viewport());
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    edtCELLS->setStyleSheet(kEditing);
    edtCELLS->installEventFilter(this);
    // The range from icShelfLife to icAmount takes in shelf life, quantity, price and amount,
    // which stand side by side in kColumns. The message and target column that TakeCell returns
    // are left aside while typing; CommitOpeningStockCell acts on them when the cell is left.
    connect(edtCELLS, &QLineEdit::textEdited, this, [this](const QString &) {
        // Batch, shelf life and the figures follow the editor as it is typed.
        if (m_col == icBatch || (m_col >= icShelfLife && m_col <= icAmount))
            GuardSlot([this] {
                m_bill.TakeCell(m_col, m_row, edtCELLS->text());
                ShowTotals();
            });
    });

    m_totals = new QWidget(this);
    m_totals->setObjectName(QStringLiteral("pnlTotals"));
    m_totals->setMinimumHeight(22);
    m_totalsCaption = Label(QStringLiteral("合                    计"), m_totals);
    labslsum = Label(QString(), m_totals);
    labslsum->setObjectName(QStringLiteral("labslsum"));
    labslsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjesum = Label(QString(), m_totals);
    labjesum->setObjectName(QStringLiteral("labjesum"));
    labjesum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(header);
    layout->addWidget(sgdinput, 1);
    layout->addWidget(m_totals);

    m_print = std::make_unique<TLaydex>();
    GuardSlot([this] {
        m_bill.ReadInputMode();
        ShowInputMode();
    });
}

// A window can be destroyed without a closeEvent, so the lookup list is hidden here as well.
TfrmStockGoodsInit::~TfrmStockGoodsInit()
{
    m_link.List().HideList();
}

// Adds the columns in the order of kColumns. Width -1 takes a column out of sight but keeps its
// index, so the ic constants still fit; FormShow hides further columns in the same way.
void TfrmStockGoodsInit::SetupColumns()
{
    sgdinput->SetLineColor(QColor(0, 128, 0));
    sgdinput->SetTitleColor(Qt::white);
    sgdinput->SetTitle3D(false);
    for (const TColumnLook &c : kColumns) {
        TColumn *column = sgdinput->Columns().Add();
        column->Title()->SetCaption(QString::fromUtf8(c.caption));
        column->SetAlignment(c.alignment);
        // The cell editor does the typing.
        column->SetReadOnly(true);
    }
    for (int col = 0; col < icColumnCount; ++col)
        sgdinput->SetColWidths(col, kColumns[col].width);
    sgdinput->SetColWidths(icInDate, -1);
    sgdinput->SetColWidths(icGoodsCode, -1);
    sgdinput->SetRowCount(TStockGoodsInit::kStartRows);
    sgdinput->SetDefaultRowHeight(20);
}

// Runs FormShow on the first show alone; later shows leave the entered bill as it is.
void TfrmStockGoodsInit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow, which can open a message and so let further events in; a second show
    // event then finds the flag already up.
    m_shown = true;
    GuardSlot([this] { FormShow(); });
}

// Prepares the window once. ReadSettings must come before Positions and Batches are asked, and the
// column widths must be settled before m_priceWidth is noted.
void TfrmStockGoodsInit::FormShow()
{
    FillMdiClient(this);
    m_bill.SetDate(GetServerNow().date());
    labZdr->setText(g_sOperatorName);
    m_bill.makerName = g_sOperatorName;

    // Columns the settings leave out give their width to their neighbours.
    m_bill.ReadSettings();
    if (!m_bill.Positions()) {
        // With the widths of kColumns the name column grows from 175 to 175 + 71 + 1 = 247.
        sgdinput->SetColWidths(icGoodsName,
                               sgdinput->ColWidths(icGoodsName) + kColumns[icPosition].width + 1);
        sgdinput->SetColWidths(icPosition, -1);
    }
    // Without batches the batch width goes to the name column, and the widths of production date
    // and shelf life are shared by the three figures: w = 62 + 64 = 126 and third = 42, so
    // quantity becomes 50 + 43 = 93, price 56 + 43 = 99 and amount 64 + 42 = 106. The amount takes
    // w - 2 * third, so rounding loses no pixel.
    if (!m_bill.Batches()) {
        sgdinput->SetColWidths(icGoodsName,
                               sgdinput->ColWidths(icGoodsName) + kColumns[icBatch].width + 1);
        sgdinput->SetColWidths(icBatch, -1);
        const int w = kColumns[icProdDate].width + kColumns[icShelfLife].width;
        const int third = qRound(w / 3.0);
        sgdinput->SetColWidths(icQty, sgdinput->ColWidths(icQty) + third + 1);
        sgdinput->SetColWidths(icPrice, sgdinput->ColWidths(icPrice) + third + 1);
        sgdinput->SetColWidths(icAmount, sgdinput->ColWidths(icAmount) + w - 2 * third);
        sgdinput->SetColWidths(icProdDate, -1);
        sgdinput->SetColWidths(icShelfLife, -1);
    }
    // The full price width, from which FitPriceColumn works; it has to be read after the widening
    // above.
    m_priceWidth = sgdinput->ColWidths(icPrice);

    // A bound store room is fixed: the field turns read-only here, and LookupStoreRoom goes
    // straight on to the grid.
    m_bill.ReadBoundStoreRoom();
    edtCkmc->setReadOnly(m_bill.IsBound());
    ShowHeader();
    ShowTotals();
    SetCurrentCell(0, 1);

    // First activation: a proposed number sends the operator to the store room.
    const bool proposed = ProposeOpeningStockBillNo();
    // Without a proposal the focus is already in edtDjh, where ProposeOpeningStockBillNo put it.
    if (proposed)
        edtCkmc->setFocus();
}

// Asks before closing as long as the bill has lines, with No as the default answer; a bill without
// lines closes unasked. Ignoring the event keeps the window open.
void TfrmStockGoodsInit::closeEvent(QCloseEvent *event)
{
    if (m_bill.LineCount() > 0 &&
        Prompt::Ask(QStringLiteral("有数据未保存，是否确认退出？"), QStringLiteral("退出？"),
                    Prompt::Buttons::YesNo, Prompt::Answer::No) != Prompt::Answer::Yes) {
        event->ignore();
        return;
    }
    m_link.List().HideList();
    event->accept();
}

void TfrmStockGoodsInit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceTotals();
}

// --- Header and totals -------------------------------------------------------

void TfrmStockGoodsInit::ShowHeader()
{
    // Copies the header from m_bill to the widgets, so a change made in the bill shows only after
    // this call.
    labnian->setText(m_bill.year);
    labyue->setText(m_bill.month);
    labri->setText(m_bill.day);
    edtCkmc->setText(m_bill.StoreName());
    labZdr->setText(m_bill.makerName);
    // Setting an equal text would still throw the cursor to the end of the field.
    if (edtDjh->text() != m_bill.billNo)
        edtDjh->setText(m_bill.billNo);
}

void TfrmStockGoodsInit::ShowTotals()
{
    labslsum->setText(m_bill.QtyTotal());
    labjesum->setText(m_bill.AmountTotal());
    // Column widths change with the settings and the rows: follow them.
    PlaceTotals();
}

// Puts each total under its own column. It needs the current column widths and scroll position,
// hence the calls from resizing, scrolling and ShowTotals.
void TfrmStockGoodsInit::PlaceTotals()
{
    // A resize or scroll may come before the constructor has made the totals row.
    if (!m_totals)
        return;
    const int left = sgdinput->x();
    const int h = m_totals->height();
    m_totalsCaption->setGeometry(left + 4, 0, 200, h);
    auto place = [&](QLabel *label, int col) {
        // Only the left edge and the width matter, so the top visible row serves for the
        // measuring. An empty rectangle means that the column is out of view, and its total is
        // hidden with it.
        const QRect cell = sgdinput->CellRect(col, sgdinput->TopRow());
        if (cell.isEmpty()) {
            label->hide();
            return;
        }
        label->setGeometry(left + cell.left(), 0, cell.width(), h);
        label->show();
    };
    place(labslsum, icQty);
    place(labjesum, icAmount);
}

void TfrmStockGoodsInit::ShowInputMode()
{
    // Any mode other than bm, hh and tm is shown as the name mode.
    const QString mode = m_bill.InputMode();
    btnStyle->setText(mode == u"bm"   ? QStringLiteral("编码")
                      : mode == u"hh" ? QStringLiteral("货号")
                      : mode == u"tm" ? QStringLiteral("条码")
                                      : QStringLiteral("名称"));
}

void TfrmStockGoodsInit::FitPriceColumn()
{
    // More rows than fit: the price column leaves room for the scroll bar.
    const int width = sgdinput->RowCount() > TStockGoodsInit::kStartRows
                          ? m_priceWidth - g_iVScrollWidth
                          : m_priceWidth;
    if (sgdinput->ColWidths(icPrice) != width)
        sgdinput->SetColWidths(icPrice, width);
}

// --- Cell editor ---------------------------------------------------------------

void TfrmStockGoodsInit::SetCurrentCell(int col, int row)
{
    // Callers may pass a cell beyond the edge: Up in row 1 asks for row 0 and stays in row 1, and
    // Down in the last row stays there. Columns end at icAmount, so the hidden goods code is never
    // edited. The inner max keeps the upper bound from falling below 1, as clamp requires.
    m_col = std::clamp(col, 0, int(icAmount));
    m_row = std::clamp(row, 1, std::max(1, sgdinput->RowCount() - 1));
    sgdinput->SetCurrentCell(m_col, m_row);
    // The mode comes before the text, so that the new cell's text is loaded under its own length
    // limit.
    SetCellEditorMode();
    PlaceCellEditor();
}

void TfrmStockGoodsInit::SetCellEditorMode()
{
    // Model, unit and position take no typing: model and unit are passed over with Enter, and a
    // position is chosen from the list that Enter opens.
    edtCELLS->setReadOnly(m_col >= icModel && m_col <= icPosition);
    if (m_col == icGoodsName || m_col == icBatch)
        m_maxLength = 20;
    else if (m_col == icInDate || m_col == icProdDate)
        m_maxLength = 10;
    // Columns without a limit of their own keep the one set last, as m_maxLength outlives the
    // call.
    edtCELLS->setMaxLength(m_maxLength);
}

// Moves the editor over the current cell and reloads its text from the grid. Text that has not
// been taken into the grid by then is replaced, so a commit has to come first.
void TfrmStockGoodsInit::PlaceCellEditor()
{
    const QRect rect = sgdinput->CellRect(m_col, m_row);
    edtCELLS->setText(sgdinput->Cells(m_col, m_row));
    if (rect.isEmpty()) {
        edtCELLS->hide();
        return;
    }
    // CellRect counts from the grid's corner and the editor from the viewport's, so the viewport's
    // offset is taken off.
    edtCELLS->setGeometry(rect.translated(-sgdinput->viewport()->pos()));
    edtCELLS->show();
    edtCELLS->raise();
    edtCELLS->Reached();
    // The editor leaves the focus alone while the store room or bill number is being typed;
    // otherwise a scroll or refresh would pull the operator out of the header.
    if (isVisible() && !edtCkmc->hasFocus() && !edtDjh->hasFocus())
        edtCELLS->setFocus();
}

// Hands the editor's text to the bill's rules, then shows the new totals, any message and the
// column the rules ask for. False means that the entry was not taken, and the key handlers then
// stay where they are.
bool TfrmStockGoodsInit::CommitOpeningStockCell(int col)
{
    const TStockGoodsInit::TTake take = m_bill.TakeCell(col, m_row, edtCELLS->text());
    ShowTotals();
    if (!take.message.isEmpty())
        Prompt::Message(take.message, kHint, Prompt::Icon::Information);
    // A negative column means no move; the editor then keeps the text as typed.
    if (take.goToColumn >= 0)
        SetCurrentCell(take.goToColumn, m_row);
    return take.taken;
}

void TfrmStockGoodsInit::MoveTo(int col, int row)
{
    SetCurrentCell(col, row);
}

// The point just under the editor in window coordinates, where the lookup lists open. The editor's
// geometry is relative to the viewport and therefore mapped from there.
QPoint TfrmStockGoodsInit::BelowEditor() const
{
    return edtCELLS->parentWidget()->mapTo(this, edtCELLS->geometry().bottomLeft()) + QPoint(0, 1);
}

// Lets the operator choose goods from a list, starting from the typed text, and fills the row with
// the choice.
void TfrmStockGoodsInit::LookupGoods()
{
    const QString typed = edtCELLS->text().trimmed();
    const QPoint at = BelowEditor();
    TCailiaoInfo goods;
    m_link.LookupMaterial(m_bill.GoodsLookupMode(typed), typed, m_lookupData, this, at.x(), at.y(),
                          200, 200, goods, edtCELLS, edtCELLS, kListColour);
    // goods is a local that the list may fill until it closes, so this wait must stay ahead of
    // reading it and of returning.
    WaitForLinkList(m_link);
    // An empty code means that nothing was chosen: the row is left unchanged and typing goes on.
    if (goods.clbm.isEmpty()) {
        edtCELLS->setFocus();
        return;
    }
    m_bill.SetGoods(m_row, goods);
    // Comes after SetGoods, when the row already holds the chosen goods.
    m_bill.FillAutoBatch(m_row);
    MoveTo(m_bill.EnterColumn(icGoodsName), m_row);
}

// Works like LookupGoods, but passes the bill's store-room code to the list as well.
void TfrmStockGoodsInit::LookupPosition()
{
    const QPoint at = BelowEditor();
    TcangWeiInfo position;
    m_link.LookupPosition(1, edtCELLS->text().trimmed(), m_lookupData, this, at.x(), at.y(), 200,
                          200, position, edtCELLS, edtCELLS, m_bill.StoreCode(), kListColour);
    WaitForLinkList(m_link);
    if (position.cwbm.isEmpty()) {
        edtCELLS->setFocus();
        return;
    }
    m_bill.SetPosition(m_row, position.cwbm);
    MoveTo(m_bill.EnterColumn(icPosition), m_row);
}

void TfrmStockGoodsInit::LookupStoreRoom()
{
    // No list for a bound store room: Enter just leads on to the grid.
    if (m_bill.IsBound()) {
        SetCurrentCell(m_col, m_row);
        edtCELLS->setFocus();
        return;
    }
    TCangKuInfo store;
    m_link.LookupStoreRoom(0, edtCkmc->text().trimmed(), m_lookupData, this, edtCkmc->x(),
                           edtCkmc->mapTo(this, QPoint(0, edtCkmc->height())).y(), 200, 200, store,
                           edtCkmc, edtCkmc, kListColour);
    WaitForLinkList(m_link);
    // After typing, the bill has no store-room code, because textEdited emptied it; closing the
    // list without a choice leaves it so.
    if (store.ckbm.isEmpty())
        return;
    m_bill.SetStoreRoom(store.ckbm, store.ckmc);
    edtCkmc->setText(store.ckmc);
    SetCurrentCell(m_col, m_row);
    // Needed although SetCurrentCell places the editor: PlaceCellEditor does not take the focus
    // while edtCkmc has it.
    edtCELLS->setFocus();
}

// Carries out the navigation keys of the cell editor. True means the key is used up, also when a
// refused entry keeps the cursor in place; false leaves the key to the editor.
bool TfrmStockGoodsInit::CellKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_col == icGoodsName) {
            LookupGoods();
        } else if (m_col == icPosition) {
            LookupPosition();
        } else if (m_col == icModel || m_col == icUnit) {
            MoveTo(m_bill.EnterColumn(m_col), m_row);
        } else if (CommitOpeningStockCell(m_col)) {
            // m_col is read after the commit, which may have moved to another column itself. A
            // negative result marks the end of the row: the cursor goes to the goods name of the
            // next row, and a row is added when this was the last.
            const int next = m_bill.EnterColumn(m_col);
            if (next >= 0) {
                MoveTo(next, m_row);
            } else {
                if (m_row == sgdinput->RowCount() - 1) {
                    sgdinput->SetRowCount(sgdinput->RowCount() + 1);
                    FitPriceColumn();
                }
                MoveTo(icGoodsName, m_row + 1);
            }
        }
        return true;
    case Qt::Key_F2:
        edtCELLS->EditInPlace();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // While the arrow still has to move within the text, the editor handles it.
        if (!edtCELLS->ArrowLeavesCell(key))
            return false;
        // Worked out before the commit, since that may change m_col and the step would then start
        // from the wrong column.
        const int next = key == Qt::Key_Left ? m_bill.LeftColumn(m_col) : m_bill.RightColumn(m_col);
        if (TStockGoodsInit::TakesOnMove(m_col) && !CommitOpeningStockCell(m_col))
            return true;
        MoveTo(next, m_row);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (TStockGoodsInit::TakesOnMove(m_col) && !CommitOpeningStockCell(m_col))
            return true;
        // SetCurrentCell holds the row within the grid; unlike Enter, Down adds no row at the end.
        MoveTo(m_col, m_row + (key == Qt::Key_Up ? -1 : 1));
        return true;
    default:
        return false;
    }
}

// Judges the typed character and not the resulting text: 1.2.3 passes here digit by digit and
// point by point. False makes eventFilter drop the key.
bool TfrmStockGoodsInit::AcceptsCharacter(const QString &text) const
{
    // Backspace, Delete and the like carry no printable text and must reach the editor.
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    if (text.contains(u'\''))
        return false;
    const QChar c = text.at(0);
    switch (m_col) {
    case icInDate:
    case icProdDate:
    case icPrice: return text.size() == 1 && (c.isDigit() || c == u'.');
    // Days are whole numbers: the column holds an integer.
    case icShelfLife: return text.size() == 1 && c.isDigit();
    // Quantity and amount may be negative, so the minus passes here; price takes digits and the
    // point.
    case icQty:
    case icAmount: return text.size() == 1 && (c.isDigit() || c == u'.' || c == u'-');
    default: return true;
    }
}

// Colours the store-room field while it has the focus and filters the keys of the cell editor;
// other events go on to QWidget.
bool TfrmStockGoodsInit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCkmc) {
        if (event->type() == QEvent::FocusIn) {
            edtCkmc->setStyleSheet(kEditing);
            edtCkmc->end(false);
        } else if (event->type() == QEvent::FocusOut) {
            edtCkmc->setStyleSheet(QString());
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != edtCELLS || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Combinations with Ctrl or Alt belong to the shortcuts and to the editor's own commands, so
    // CellKey and the character test do not see them.
    if (key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier))
        return false;
    bool handled = false;
    // The key counts as done only when GuardSlot returns true and CellKey used it; otherwise it
    // goes on to the character test.
    if (GuardSlot([&] { handled = CellKey(key->key()); }) && handled)
        return true;
    return !AcceptsCharacter(key->text());
}

// --- Commands -------------------------------------------------------------------

void TfrmStockGoodsInit::ClearOpeningStockBill()
{
    // The bill is emptied first, because the calls after it read rows, header and totals from it.
    m_bill.Clear();
    FitPriceColumn();
    ShowHeader();
    ShowTotals();
    btnDeleteBill->setEnabled(false);
    SetCurrentCell(0, 1);
    // Last, since SetCurrentCell may have given the focus to the cell editor.
    edtCkmc->setFocus();
}

// Writes the number into the field whether or not one was proposed; without a proposal the
// operator is asked for one and the focus goes to the number field.
bool TfrmStockGoodsInit::ProposeOpeningStockBillNo()
{
    const bool proposed = m_bill.ProposeBillNo();
    edtDjh->setText(m_bill.billNo);
    if (!proposed) {
        Prompt::Message(QStringLiteral("请输入单据号！"), kHint, Prompt::Icon::Information);
        edtDjh->setFocus();
    }
    return proposed;
}

bool TfrmStockGoodsInit::LoadOpeningStockBill(const QString &number)
{
    if (!m_bill.Load(number)) {
        Prompt::Message(QStringLiteral("没有单据号") + number + QStringLiteral("的明细数据，请检查"),
                        kHint, Prompt::Icon::Information);
        return false;
    }
    // The loaded bill may have changed the row count, so the price width is fitted before the
    // totals are placed under their columns.
    FitPriceColumn();
    ShowHeader();
    ShowTotals();
    btnDeleteBill->setEnabled(true);
    SetCurrentCell(0, 1);
    return true;
}

void TfrmStockGoodsInit::btninsertClick()
{
    GuardSlot([this] {
        const int last = sgdinput->RowCount() - 1;
        // Looked at before the insertion, while last still names the old last row. A blank last
        // row is given up for the new one, so 20 rows stay 20; if it holds a name or model, the
        // grid grows to 21.
        const bool dropLast = sgdinput->Cells(icGoodsName, last).isEmpty() &&
                              sgdinput->Cells(icModel, last).isEmpty();
        sgdinput->InsertRow(m_row);
        if (dropLast) {
            // Emptied before the row is cut off, so no old text can return when the grid grows
            // again.
            for (int col = 0; col < icColumnCount; ++col)
                sgdinput->SetCells(col, sgdinput->RowCount() - 1, QString());
            sgdinput->SetRowCount(sgdinput->RowCount() - 1);
        }
        FitPriceColumn();
        SetCurrentCell(icGoodsName, m_row);
    });
}

void TfrmStockGoodsInit::btndeleteClick()
{
    GuardSlot([this] {
        sgdinput->RemoveRow(m_row);
        // The grid never goes below kStartRows here: a removed row is made up by a blank one at
        // the end.
        if (sgdinput->RowCount() < TStockGoodsInit::kStartRows) {
            sgdinput->SetRowCount(sgdinput->RowCount() + 1);
            for (int col = 0; col < icColumnCount; ++col)
                sgdinput->SetCells(col, sgdinput->RowCount() - 1, QString());
        }
        FitPriceColumn();
        ShowTotals();
        // The cursor goes up a row, from 5 to 4 for example, and stays in row 1 when that was the
        // one removed.
        SetCurrentCell(m_col, m_row > 1 ? m_row - 1 : 1);
    });
}

void TfrmStockGoodsInit::btnsaveClick()
{
    GuardSlot([this] {
        // The cell still open in the editor belongs to the bill, so it is committed before the
        // check; a refused entry stops the saving.
        if (TStockGoodsInit::TakesOnMove(m_col) && !CommitOpeningStockCell(m_col))
            return;
        TStockGoodsInit::TFocus focus = TStockGoodsInit::fcNone;
        const QString refusal = m_bill.CheckBeforeSave(focus);
        if (!refusal.isEmpty()) {
            Prompt::Message(refusal, kHint, Prompt::Icon::Information);
            if (focus == TStockGoodsInit::fcBillNo)
                edtDjh->setFocus();
            else if (focus == TStockGoodsInit::fcStoreRoom)
                edtCkmc->setFocus();
            return;
        }
        // Copied because Save may change billNo, while the message below must name the number that
        // was tried.
        const QString number = m_bill.billNo;
        const int result = m_bill.Save();
        // Follows the bill after every outcome, before the results are sorted out. Each failure
        // below returns with the entries kept; only the path through all of them clears the
        // window.
        btnDeleteBill->setEnabled(m_bill.Changing());
        if (result == osNumberExists) {
            Prompt::Message(QStringLiteral("单据号") + number + QStringLiteral("已存在，请检查！"), kHint,
                            Prompt::Icon::Information);
            return;
        }
        if (result == osFailed) {
            Prompt::Message(WithDatabaseCause(QStringLiteral("数据写库错误"), LastDatabaseFailure()),
                            QStringLiteral("错误"), Prompt::Icon::Error);
            return;
        }
        if (result == osRefused) {
            // The window keeps what was entered; the text says what to change.
            Prompt::Message(m_bill.Refusal(), kHint, Prompt::Icon::Information);
            return;
        }
        if (result == osBillGone) {
            // The window keeps what was entered; the bill is taken up again.
            Prompt::Message(kBillGoneNotice.text, kBillGoneNotice.title, kBillGoneNotice.icon);
            return;
        }
        // The next number stays proposed in the cleared window.
        ClearOpeningStockBill();
    });
}

void TfrmStockGoodsInit::btnStyleClick()
{
    GuardSlot([this] {
        m_bill.CycleInputMode();
        ShowInputMode();
    });
}

void TfrmStockGoodsInit::btnUpdateClick()
{
    GuardSlot([this] {
        QString number;
        // A cancelled dialog or a blank number leaves the window as it was.
        if (!InputQueryDlg(QStringLiteral("输入单据号"), QStringLiteral("单据号："), number))
            return;
        number = number.trimmed();
        if (number.isEmpty())
            return;
        LoadOpeningStockBill(number);
    });
}

void TfrmStockGoodsInit::btnDeleteBillClick()
{
    if (!m_bill.Changing())
        return;
    if (Prompt::Ask(QStringLiteral("确定要删除单据号为") + edtDjh->text().trimmed() +
                        QStringLiteral("的单据吗？"),
                    kHint, Prompt::Buttons::YesNo, Prompt::Answer::No) != Prompt::Answer::Yes)
        return;
    // The first handler that fits is taken, so the particular exceptions stand before
    // std::exception.
    try {
        if (!m_bill.DeleteLoaded()) {
            // Another workstation deleted or changed the bill: it is shown as
            // it stands now, or the window is emptied when it is gone.
            Prompt::Message(kBillGoneNotice.text, kBillGoneNotice.title, kBillGoneNotice.icon);
            GuardSlot([this] {
                // Copied before Load, which may change the loaded number. Load is called directly
                // because LoadOpeningStockBill would add a second message if the bill is gone.
                const QString number = m_bill.LoadedBillNo();
                if (m_bill.Load(number)) {
                    FitPriceColumn();
                    ShowHeader();
                    ShowTotals();
                    SetCurrentCell(0, 1);
                    return;
                }
                edtCELLS->clear();
                ClearOpeningStockBill();
            });
            return;
        }
    } catch (const EPeriodChanged &e) {
        // The bill belongs to the period it was loaded from, no longer current.
        Prompt::Message(StalePeriodOperationMessage(e.Current()), kHint, Prompt::Icon::Information);
        return;
    } catch (const EDatabaseError &e) {
        // Rolled back: the loaded bill stays, and so does change mode. Ended
        // for waiting on another workstation, repeating it works.
        Prompt::Message(IsDatabaseBusyFailure(e.Text()) ? DatabaseBusyText()
                                                        : QStringLiteral("删单出现问题！"),
                        kHint, Prompt::Icon::Warning);
        return;
    } catch (const std::exception &) {
        // Rolled back: the loaded bill stays, and so does change mode.
        Prompt::Message(QStringLiteral("删单出现问题！"), kHint, Prompt::Icon::Warning);
        return;
    }
    // Outside the try block and reached only after a deletion, so trouble while clearing the
    // window is not reported as a failed deletion.
    GuardSlot([this] {
        edtCELLS->clear();
        ClearOpeningStockBill();
    });
}

void TfrmStockGoodsInit::btn_drClick()
{
    GuardSlot([this] {
        // The column layout follows the same two settings as the grid. If the import returns
        // false, the window stays as it was.
        if (!RunExcelImport(this, OpeningStockImportLayout(m_bill.Positions(), m_bill.Batches()),
                            QStringLiteral("Excel选择")))
            return;
        // Read after the import and before the clearing, so that the clearing starts from the
        // number as the import left it.
        m_bill.billNo = MaxOpeningStockBillNo();
        ClearOpeningStockBill();
        Prompt::Message(QStringLiteral("导入Excel成功！"), kHint, Prompt::Icon::Information);
    });
}

void TfrmStockGoodsInit::btnGjrqClick()
{
    edtdate->setText(m_bill.year + u'.' + m_bill.month + u'.' + m_bill.day);
    QPointer<TfrmInputCalendar> calendar = new TfrmInputCalendar(this, edtdate, true);
    calendar->move(btnGjrq->mapToGlobal(QPoint(0, 30)));
    ExecDialog(calendar);
    const QString date = edtdate->text();
    // The parts are cut at fixed places, which takes ten characters: 2024.05.09 gives 2024 from 0,
    // 05 from 5 and 09 from 8. Anything shorter leaves the bill's date alone.
    if (date.size() < 10)
        return;
    // Checked before the three parts are assigned, so a refused date changes nothing in the bill.
    if (const QString refusal = m_bill.CheckBillDate(date); !refusal.isEmpty()) {
        Prompt::Message(refusal, kHint, Prompt::Icon::Information);
        return;
    }
    m_bill.year = date.mid(0, 4);
    m_bill.month = date.mid(5, 2);
    m_bill.day = date.mid(8, 2);
    ShowHeader();
}

// Serves preview and print alike; target makes the difference. Store room, number and totals are
// read from the widgets, so the paper shows what the window shows. The titles and footers must be
// added before PrintTitleGrid runs.
void TfrmStockGoodsInit::Print(const PrintLayer::TPrintTarget &target)
{
    GuardSlot([&] {
        m_print->AddTitle(kTitle, 1, 1);
        m_print->AddTitle(QStringLiteral("日期:") + m_bill.year + QStringLiteral("年") + m_bill.month +
                              QStringLiteral("月") + m_bill.day + QStringLiteral("日"),
                          2, 0);
        m_print->AddTitle(QStringLiteral("仓库：") + edtCkmc->text(), 3, 0);
        m_print->AddTitle(QStringLiteral("单据号：") + edtDjh->text(), 3, 1);
        m_print->AddTitle(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
        m_print->AddFooter(QStringLiteral("数量合计：") + labslsum->text() + QStringLiteral("  金额合计：") +
                               labjesum->text(),
                           1, 0);
        m_print->AddFooter(QStringLiteral("制单人：") + g_sOperatorCode, 1, 2);
        m_print->PrintTitleGrid(*sgdinput, target);
    });
}

// Makes the window known to the launcher by its class name. The launch arguments are not used, and
// each call creates a new window without a parent.
void RegisterStockGoodsInitWindows()
{
    RegisterWindow(QStringLiteral("TfrmStockGoodsInit"),
                   [](const TWindowArgs &) { return new TfrmStockGoodsInit; });
}
