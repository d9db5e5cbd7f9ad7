/*
 * Runs an entry form that looks like the paper bill: the window keeps the widgets, the current
 * cell and the open lookups, while a TBillEntry holds the bill and judges it. What is typed or
 * chosen goes into the entry first, and rows, totals and hint are then read back from it. Keys
 * come in through the event filter and commands from the tool bar; either may wait in a list or a
 * box, so whatever arrives during an unfinished step is queued and replayed in order. Saving,
 * printing and loading a bill end in showing the whole entry anew.
 */
#include "gui_BillEntryWindow.h"

#include "gui_PaperBill.h"

#include "gui_Launcher.h"
#include "PrintData.h"
#include "frm_EditBill.h"
#include "frm_InputCalendar.h"
#include "fun_CurrentPeriod.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "fun_inputpublic.h"
#include "gui_DialogRunner.h"
#include "gui_LinkList.h"
#include "gui_BillEntryPrint.h"
#include "gui_CellWidth.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The focused field and the lookup lists in the pale yellow of tool tips.
const QColor kFocusColour(0xFF, 0xFF, 0xE1);
// The same digits as kFocusColour in a plain number, the form the link lookups are given. Change
// both together, or a field and its list no longer match.
constexpr quint32 kEntryListColour = 0xFFFFE1;
constexpr int kEntryRowHeight = 20;
// Lookup lists open this large under their field or cell.
constexpr int kListWidth = 300;
constexpr int kListHeight = 200;
const QString kError = QStringLiteral("错误");
const QString kNotice = QStringLiteral("提示");
const QString kQuestion = QStringLiteral("询问");

Qt::Alignment AlignmentOf(TEntryAlign a)
{
    switch (a) {
    case eaCentre: return Qt::AlignCenter;
    case eaRight: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Works on a copy of the widget's palette, so the other colour roles stay as they are; nothing
// changes on screen until the copy is set back.
void SetBase(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

void Show(const TEntryNotice &notice)
{
    Prompt::Message(notice.text, notice.title, notice.icon);
}

// A Yes/No question; true for Yes.
bool Confirm(const TEntryNotice &question, Prompt::Answer defaultAnswer)
{
    return Prompt::Ask(question.text, question.title, Prompt::Buttons::YesNo, defaultAnswer,
                       question.icon) == Prompt::Answer::Yes;
}

// The window's look at the keys of the whole program.
class TAppKeys : public QObject
{
public:
    // The owner becomes the Qt parent, so this object is deleted along with the window and Qt then
    // drops it from the application's event filters; nobody has to remove it by hand.
    TAppKeys(QObject *owner, std::function<bool(QObject *, QEvent *)> filter)
        : QObject(owner), m_filter(std::move(filter))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_filter;
};

} // namespace

// The entry parameter is empty once the initialiser list has run, so the body has to use m_entry.
// The widgets are built first and Open comes near the end, because it writes into the fields, the
// grid, the totals and the 编码 button, all of which must exist by then.
TBillEntryWindow::TBillEntryWindow(std::unique_ptr<TBillEntry> entry, const QString &windowClass,
                                   const QString &caption, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_caption(caption)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    GiveCommandKeysPriority(this);
    // Keys typed right after a box of this window was answered (see
    // KeyForClosedBox).
    qApp->installEventFilter(new TAppKeys(this, [this](QObject *watched, QEvent *event) {
        return KeyForClosedBox(watched, event);
    }));

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The order of the rows is the order of the buttons. An empty key string gives a button with
    // neither tip nor shortcut, as for 新单 and 套件.
    const struct
    {
        const char *name, *caption, *key;
        TCommand command;
    } commands[] = {
        {"btnNew", "新单", "", cmNew},         {"btninsert", "插行", "Ctrl+I", cmInsert},
        {"btnSave", "保存", "Ctrl+S", cmSave},  {"btnDelete", "删行", "Ctrl+D", cmDelete},
        {"btnEdit", "修改", "Ctrl+E", cmEdit},  {"btnSet", "套件", "", cmKit},
        {"btnPreview", "预览", "Ctrl+W", cmPreview}, {"btnPrint", "打印", "Ctrl+P", cmPrint},
        {"btnInput", "编码", "Ctrl+M", cmInput}, {"btnClose", "退出", "Esc", cmClose},
    };
    for (const auto &c : commands) {
        // Without a kit the action is not created at all, so a later search for btnSet finds
        // nothing; SetButtonHint and GiveCommandKey both put up with that.
        if (c.command == cmKit && !m_entry->HasKit())
            continue;
        QAction *a = toolBar->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QLatin1String(c.name));
        if (*c.key) {
            a->setToolTip(QLatin1String(c.key));
            // GiveCommandKey looks the action up among the window's children by object name, so
            // the name has to be set before this call.
            GiveCommandKey(a->objectName(), {QKeySequence(QLatin1String(c.key))});
        }
        // Copied out of the table row, because the lambda lives on after the local table is gone.
        const TCommand command = c.command;
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
        if (c.command == cmInput)
            btnInput = a;
    }

    auto *paper = new TPaperBill(m_entry->Title(), this);
    QWidget *panel = paper;
    QVBoxLayout *body = paper->Body();
    BuildHeader(paper);

    BuildGrid();
    body->addWidget(sgdinput, 0, Qt::AlignLeft);

    // This strip has no layout: SizeGrid places the two totals by hand under their columns. That
    // is also why it needs a fixed height, since nothing inside it would ask for one.
    auto *totals = new QWidget(panel);
    totals->setObjectName(QStringLiteral("pnlTotals"));
    totals->setFixedHeight(kEntryRowHeight + 2);
    labhj = new QLabel(QStringLiteral("合                           计"), totals);
    labhj->setObjectName(QStringLiteral("labhj"));
    labhj->move(4, 2);
    labslhj = new QLabel(totals);
    labslhj->setObjectName(QStringLiteral("labslhj"));
    labslhj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjehj = new QLabel(totals);
    labjehj->setObjectName(QStringLiteral("labjehj"));
    labjehj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    body->addWidget(totals);

    auto *remark = new QHBoxLayout;
    labbz = new QLabel(QStringLiteral("备         注"), panel);
    labbz->setObjectName(QStringLiteral("labbz"));
    remark->addWidget(labbz);
    edtbz = new QLineEdit(panel);
    edtbz->setObjectName(QStringLiteral("edtbz"));
    edtbz->setMaxLength(200);
    edtbz->installEventFilter(this);
    // textEdited comes from the operator's typing and not from setText, so ShowEntry can fill the
    // field without the text being written back into the entry.
    connect(edtbz, &QLineEdit::textEdited, this, [this](const QString &t) { m_entry->SetRemark(t); });
    remark->addWidget(edtbz, 1);
    body->addLayout(remark);

    auto *bottom = new QHBoxLayout;
    labHint = new QLabel(panel);
    labHint->setObjectName(QStringLiteral("labHint"));
    QFont bold = labHint->font();
    bold.setBold(true);
    labHint->setFont(bold);
    QPalette green = labHint->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    labHint->setPalette(green);
    // Room for the longest hint (the transfer's stock, two lines) from the
    // start: a hint that comes and goes never squeezes the grid and its
    // totals, nor changes the window's size.
    labHint->setFixedHeight(QFontMetrics(bold).lineSpacing() * 2 + 2);
    labHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QSizePolicy keep = labHint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    labHint->setSizePolicy(keep);
    labHint->hide();
    bottom->addWidget(labHint);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("制单人："), panel));
    labzdr = new QLabel(panel);
    labzdr->setObjectName(QStringLiteral("labzdr"));
    bottom->addWidget(labzdr);
    body->addLayout(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(panel, 1);

    // A child of the window but in none of its layouts, so it can be laid over the paper in window
    // coordinates. Enter in the list comes through the event filter, and a double click leads to
    // the same TakeType.
    lstType = new QListWidget(this);
    lstType->setObjectName(QStringLiteral("lstType"));
    lstType->hide();
    lstType->installEventFilter(this);
    connect(lstType, &QListWidget::itemDoubleClicked, this, [this] { TakeType(); });

    lbxBatch = new QListWidget(this);
    lbxBatch->setObjectName(QStringLiteral("lbxBatch"));
    lbxBatch->hide();
    lbxBatch->installEventFilter(this);
    connect(lbxBatch, &QListWidget::itemDoubleClicked, this, [this] { TakeBatch(); });

    // Stays hidden: it is handed to the calendar and carries the chosen date to DateChosen as
    // text. The signal has to be textChanged, as textEdited would not fire for a text set by code.
    edtdjrq = new QLineEdit(this);
    edtdjrq->setObjectName(QStringLiteral("edtdjrq"));
    edtdjrq->hide();
    connect(edtdjrq, &QLineEdit::textChanged, this, [this](const QString &t) { DateChosen(t); });

    GuardSlot([this] { Open(); });
    // Queued: the save that learnt of another period has ended by then.
    connect(&TPeriodFollowers::Instance(), &TPeriodFollowers::Adopted, this,
            [this] { GuardSlot([this] { FollowPeriod(); }); }, Qt::QueuedConnection);
}

TBillEntryWindow::~TBillEntryWindow() = default;

// An empty remark keeps the caption set by the constructor, whereas the totals caption is replaced
// in any case. labhj stands in no layout, so it must be resized to its new text here.
void TBillEntryWindow::SetCaptions(const QString &totals, const QString &remark)
{
    labhj->setText(totals);
    labhj->adjustSize();
    if (!remark.isEmpty())
        labbz->setText(remark);
}

// Changes only the tip, not the shortcut. A name without a button in this window is passed over
// silently.
void TBillEntryWindow::SetButtonHint(const QString &button, const QString &hint)
{
    if (auto *a = findChild<QAction *>(button))
        a->setToolTip(hint);
}

// Keeps m_edits index for index with the entry's fields, which FieldEdit and the event filter rely
// on. The date has no line edit, so a null takes its place, and every loop over m_edits has to
// test for it.
void TBillEntryWindow::BuildHeader(TPaperBill *paper)
{
    const std::vector<TEntryField> &fields = m_entry->Fields();
    for (int f = 0; f < int(fields.size()); ++f) {
        const TEntryField &field = fields[size_t(f)];
        if (field.lookup == elDate) {
            m_edits.append(nullptr);
            QWidget *date = paper->MakeDate(field.name);
            labnian = paper->labnian;
            labyue = paper->labyue;
            labri = paper->labri;
            QToolButton *button = paper->dateButton;
            m_dateButton = button;
            connect(button, &QToolButton::clicked, this, [this, button] {
                // The picker frees itself when it closes.
                QPointer<TfrmInputCalendar> calendar = new TfrmInputCalendar(this, edtdjrq, true);
                calendar->move(button->mapToGlobal(QPoint(0, button->height() + 20)));
                ExecDialog(calendar);
            });
            paper->AddField(field.caption, date, field.line, field.column);
            continue;
        }
        QLineEdit *edit =
            paper->AddEdit(field.caption, field.name, field.line, field.column, field.maxLength);
        edit->installEventFilter(this);
        // Typed text reaches the entry at once, but a looked-up field gets its code only later,
        // when HeaderEnter takes a choice and calls SetField. The index f is captured by value
        // because the lambda outlives the loop.
        connect(edit, &QLineEdit::textEdited, this,
                [this, f](const QString &text) { m_entry->SetFieldText(f, text); });
        m_edits.append(edit);
        // A hidden field still has its edit, so the indexes of m_edits stay right. Its caption is
        // found at twice the field's column: for a field in column 1 the caption is looked for in
        // layout column 2.
        if (m_entry->FieldHidden(f)) {
            edit->hide();
            if (QLayoutItem *caption =
                    paper->Fields()->itemAtPosition(field.line, field.column * 2))
                caption->widget()->hide();
        }
    }
}

// The order of the steps counts: columns are added and given their widths, then some are hidden,
// then ArrangeColumnWidths has its say. Only after that are the opening widths recorded, because
// SizeGrid starts from them each time and must find the settled values.
void TBillEntryWindow::BuildGrid()
{
    sgdinput = new TTitleStringGrid(this);
    sgdinput->setObjectName(QStringLiteral("sgdinput"));
    // The keyboard belongs to edtCELLS, which lies over the current cell. A click or Tab must not
    // move it to the grid, whose own keys the event filter does not handle.
    sgdinput->setFocusPolicy(Qt::NoFocus);
    const std::vector<TEntryColumn> &columns = m_entry->Columns();
    for (const TEntryColumn &c : columns) {
        TColumn *column = sgdinput->Columns().Add();
        column->Title()->SetCaption(c.caption);
        column->SetAlignment(AlignmentOf(c.align));
    }
    for (int i = 0; i < int(columns.size()); ++i)
        sgdinput->SetColWidths(i, columns[size_t(i)].width);
    TTitleGridColumnList list(*sgdinput);
    std::vector<int> widths;
    for (int i = 0; i < int(columns.size()); ++i) {
        const TEntryColumn &c = columns[size_t(i)];
        if (!m_entry->ColumnHidden(i))
            continue;
        if (c.shareLeft >= 0)
            HideBatchColumn(list, i, c.shareLeft, c.shareRight);
        else
            list.SetColumnVisible(i, false);
    }
    // The entry sees -1 for a hidden column. After it has arranged the list, values below 0 are
    // skipped when the widths are written back, so a hidden column is left alone.
    for (int i = 0; i < int(columns.size()); ++i)
        widths.push_back(list.ColumnVisible(i) ? list.ColumnWidth(i) : -1);
    m_entry->ArrangeColumnWidths(widths);
    for (int i = 0; i < int(columns.size()); ++i)
        if (widths[size_t(i)] >= 0)
            list.SetColumnWidth(i, widths[size_t(i)]);
    // The cell editor marks the current cell; the grid's own selection would
    // mark a second one.
    QPalette plain = sgdinput->palette();
    plain.setColor(QPalette::Highlight, plain.color(QPalette::Base));
    plain.setColor(QPalette::HighlightedText, plain.color(QPalette::Text));
    sgdinput->setPalette(plain);
    sgdinput->SetDefaultRowHeight(kEntryRowHeight);
    // Row 0 is the title and is counted: a minimum of 9 rows means 8 lines for goods.
    sgdinput->SetRowCount(m_entry->MinRows());
    sgdinput->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgdinput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(sgdinput, &TTitleStringGrid::CellMouseDown, this,
            [this](int col, int row, Qt::MouseButton) {
                // A click leaves the current cell by the same check as the arrow keys, and a click
                // on the title row does nothing. The step is opened first, so that keys typed
                // ahead wait until the new cell is current.
                TStep step(*this);
                if (row >= 1 && LeaveCell()) {
                    SetCurrentCell(col, row);
                    edtCELLS->EditInPlace();
                }
            });
    connect(sgdinput, &TTitleStringGrid::TopLeftChanged, this, [this] { PlaceEditor(); });

    // A child of the viewport, so it is clipped where the cells are. CellRect answers in the
    // grid's own coordinates, which is why PlaceEditor and RefitGrid take the viewport's position
    // off before they set the geometry.
    edtCELLS = new TGridCellEditor(sgdinput->viewport());
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    SetBase(edtCELLS, kFocusColour);
    edtCELLS->installEventFilter(this);
    // The whole row is read back after each typed character, since the entry may change other
    // cells along with this one. The editor's own text is not rewritten, which leaves the
    // operator's cursor where it is.
    connect(edtCELLS, &QLineEdit::textEdited, this, [this](const QString &text) {
        GuardSlot([&] {
            m_entry->EditCell(m_col, m_row, text);
            ShowRow(m_row);
            ShowTotals();
            ShowHint();
        });
    });
    // Kept apart from the list below because SizeGrid takes the scroll bar's width off this column
    // only. In the list a width below 0 marks a hidden column.
    m_lastColWidth = sgdinput->ColWidths(m_entry->LastVisibleColumn());
    for (int c = 0; c < sgdinput->ColCount(); ++c)
        m_openingWidths.push_back(sgdinput->ColWidths(c));
    m_figureWidths.assign(m_openingWidths.size(), 0);
}

// Decides which columns may grow with their contents. Right alignment is enough, whatever keys the
// column takes; otherwise the keys for numbers, digits or dates make it count. Other text columns
// keep their opening width.
bool TBillEntryWindow::HoldsFigures(int col) const
{
    const TEntryColumn &c = m_entry->Columns()[size_t(col)];
    return c.align == eaRight || c.keys == ekSignedNumber || c.keys == ekNumber ||
           c.keys == ekDate || c.keys == ekDigits;
}

// Row 0 stands for the totals, whose width is measured from the two labels; a higher number
// measures that row's cells. The answer is true when some column on screen is now too narrow, and
// the caller then has to refit the grid.
bool TBillEntryWindow::NoteFigures(int row)
{
    bool grows = false;
    for (int col = 0; col < int(m_figureWidths.size()) && col < m_entry->ColumnCount(); ++col) {
        if (m_openingWidths[size_t(col)] < 0 || !HoldsFigures(col))
            continue;
        int needed = 0;
        if (row > 0) {
            const TColumn *c = sgdinput->ColumnAt(col);
            needed = CellWidthFor(*sgdinput, c ? c->Font() : sgdinput->font(), sgdinput->Cells(col, row));
        } else if (col == m_entry->ColumnOf(ecQty)) {
            needed = CellWidthFor(*sgdinput, labslhj->font(), labslhj->text());
        } else if (col == m_entry->ColumnOf(ecAmount)) {
            needed = CellWidthFor(*sgdinput, labjehj->font(), labjehj->text());
        }
        int &widest = m_figureWidths[size_t(col)];
        if (needed <= widest)
            continue;
        // The widest need is kept and does not fall until ShowEntry clears it. In a column 60
        // wide, a need that rises from 40 to 55 is noted without a refit; at 75 the answer becomes
        // true; a later text that needs 70 changes nothing.
        widest = needed;
        grows = grows || sgdinput->ColWidths(col) < needed;
    }
    return grows;
}

// Runs in the middle of typing: an edited cell leads through ShowRow or ShowTotals to NoteFigures
// and, when a column has become too narrow, to here. The columns to the right of it then move, so
// the editor may have to move as well.
void TBillEntryWindow::RefitGrid()
{
    SizeGrid();
    // Only the editor's place: its text is the operator's, typed or not.
    const QRect rect = sgdinput->CellRect(m_col, m_row);
    if (!rect.isEmpty())
        edtCELLS->setGeometry(rect.translated(-sgdinput->viewport()->pos()));
    m_frame.Grow(this, sgdinput);
}

// Works every width out from the opening widths and the noted figures, not from the widths on
// screen. Calling it again therefore gives the same result, and columns can shrink once ShowEntry
// has cleared the noted figures.
void TBillEntryWindow::SizeGrid()
{
    // The last column gives way to the scroll bar while the rows outgrow the view.
    const int last = m_entry->LastVisibleColumn();
    const bool scrolling = sgdinput->RowCount() > m_entry->MinRows();
    for (int c = 0; c < sgdinput->ColCount() && c < int(m_openingWidths.size()); ++c) {
        // With a last column of 100 and a scroll bar of 17, 83 is left for the column; if a figure
        // in it needs 90, it gets 90.
        const int opening = c == last ? m_lastColWidth - (scrolling ? g_iVScrollWidth : 0)
                                      : m_openingWidths[size_t(c)];
        // The last column is set even if the bar takes more than it has. The noted width is at
        // least 0, so the result cannot fall below 0 and pass for a hidden column.
        if (opening >= 0 || c == last)
            sgdinput->SetColWidths(c, std::max(opening, m_figureWidths[size_t(c)]));
    }
    // Each shown column adds its width and one grid line: columns of 60 and 80 with lines of 1
    // pixel make 142, and the fixed width becomes 144.
    int width = 0;
    for (int c = 0; c < sgdinput->ColCount(); ++c)
        if (sgdinput->ColWidths(c) >= 0)
            width += sgdinput->ColWidths(c) + sgdinput->GridLineWidth();
    // The height stays that of the minimum rows, however many there are; further rows are reached
    // by scrolling. With 9 rows and lines of 1 pixel it is the title's height plus 8 times 21 plus
    // 2.
    const int height = sgdinput->horizontalHeader()->sizeHint().height()
                       + (m_entry->MinRows() - 1) * (kEntryRowHeight + sgdinput->GridLineWidth()) + 2;
    sgdinput->setFixedSize(width + 2, height);
    // The totals stand under their columns, where the grid lays them out
    // (its cells stand side by side, each drawing its own line).
    for (auto [cell, total] : {std::pair{ecQty, labslhj}, std::pair{ecAmount, labjehj}}) {
        const int c = m_entry->ColumnOf(cell);
        if (c < 0 || sgdinput->ColWidths(c) < 0)
            continue;
        total->setGeometry(sgdinput->frameWidth() + sgdinput->columnViewportPosition(c), 1,
                           sgdinput->ColWidths(c), kEntryRowHeight);
    }
}

// QList's value answers null for an index out of range, so a field number below 0 may be passed.
// The date field gives null too, so callers that may meet either must test the result.
QLineEdit *TBillEntryWindow::FieldEdit(int field) const
{
    return m_edits.value(field);
}

void TBillEntryWindow::Open()
{
    // Kept in the order read, because TakeType pairs the row chosen in the list with the type at
    // the same index.
    m_types = m_entry->ReadTypes();
    m_entry->ProposeNewBill();
    m_entry->ReadInputModeSetting();
    ShowInputMode();
    ShowEntry();
}

// Refreshes only the number and the date, so the lines and the other fields keep what the operator
// has entered. When the entry answers false, nothing on the screen is touched.
void TBillEntryWindow::FollowPeriod()
{
    if (!m_entry->FollowPeriod())
        return;
    if (QLineEdit *number = FieldEdit(m_entry->FieldOf(elBillNo)))
        number->setText(m_entry->BillNo());
    ShowDate();
}

void TBillEntryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_activated)
        return;
    // Show events come again whenever the window is hidden and shown, but the first activation
    // must run once. The flag is set before the work, because a message box in FirstActivation
    // runs an event loop of its own.
    m_activated = true;
    CentreInMdiClient(this);
    GuardSlot([this] { FirstActivation(); });
}

void TBillEntryWindow::FirstActivation()
{
    m_entry->FixOperatorStoreRoom();
    const int store = m_entry->FieldOf(elStoreRoom);
    // The fixed store room is shown but cannot be typed over; FirstFocus and the Enter key then
    // pass over it, while the arrow keys still stop there.
    if (m_entry->StoreRoomFixed() && FieldEdit(store)) {
        FieldEdit(store)->setText(m_entry->StoreText());
        FieldEdit(store)->setReadOnly(true);
    }
    // The notice leaves the keyboard where it is without it, in the first
    // field: the keys of a first opening land where those of a later one do.
    if (g_iEdition == 1 && m_entry->ReadCounter() == QLatin1String("00000001"))
        Prompt::Message(QStringLiteral("为了保证网络上各站点的单据号不重复，\r\n请各站点自己设定单据号!"),
                        kNotice, Prompt::Icon::Information);
    // The MDI area activates the new child after this; the field takes the
    // focus once that has happened.
    QTimer::singleShot(0, this, [this] { FocusField(FirstFocus()); });
}

// --- Showing the entry --------------------------------------------------------

void TBillEntryWindow::ShowEntry()
{
    for (int f = 0; f < m_edits.size(); ++f)
        if (QLineEdit *e = m_edits.at(f))
            e->setText(m_entry->FieldText(f));
    // While a stored bill is being edited its number must not change, so the field can be typed in
    // only for a new bill.
    if (QLineEdit *number = FieldEdit(m_entry->FieldOf(elBillNo)))
        number->setReadOnly(m_entry->Editing());
    edtbz->setText(m_entry->Remark());
    labzdr->setText(m_entry->MakerName());
    ShowDate();
    const int rows = m_entry->RowCount();
    sgdinput->SetRowCount(rows);
    // Another bill: its own figures make the columns wide.
    std::fill(m_figureWidths.begin(), m_figureWidths.end(), 0);
    // While this is set, ShowRow still notes the widths but does not refit the grid for each row;
    // SizeGrid does that once after the loop.
    m_showingEntry = true;
    for (int row = 1; row < rows; ++row)
        ShowRow(row);
    m_showingEntry = false;
    SizeGrid();
    m_frame.Shrink(this, sgdinput);
    m_frame.Grow(this, sgdinput);
    ShowTotals();
    // The new bill may have fewer rows than the last one, so the old row is brought back into
    // range. This needs at least two rows, the title and one line, as std::clamp must not get an
    // upper bound below the lower one.
    m_row = std::clamp(m_row, 1, rows - 1);
    sgdinput->SetCurrentCell(m_col, m_row);
    PlaceEditor();
}

void TBillEntryWindow::ShowRow(int row)
{
    // Only the cells that changed repaint.
    for (int col = 0; col < m_entry->ColumnCount(); ++col)
        if (const QString text = m_entry->Cell(col, row); sgdinput->Cells(col, row) != text)
            sgdinput->SetCells(col, row, text);
    if (NoteFigures(row) && !m_showingEntry)
        RefitGrid();
}

// The labels have to be filled before NoteFigures is called, because for row 0 it measures their
// texts.
void TBillEntryWindow::ShowTotals()
{
    labslhj->setText(m_entry->QtyTotal());
    labjehj->setText(m_entry->AmountTotal());
    if (NoteFigures(0))
        RefitGrid();
}

void TBillEntryWindow::ShowDate()
{
    // The entry's date is eight characters without separators: "20240315" is shown as 2024, 03 and
    // 15.
    const QString d = m_entry->BillDate();
    labnian->setText(d.mid(0, 4));
    labyue->setText(d.mid(4, 2));
    labri->setText(d.mid(6, 2));
}

// Takes the calendar's form with points, "2024.03.15". ShowDate runs whether the entry accepts the
// date or not, so the paper shows what the entry holds and not what was picked. An empty text is
// no choice and is ignored.
void TBillEntryWindow::DateChosen(const QString &text)
{
    if (text.isEmpty())
        return;
    GuardSlot([&] {
        if (!m_entry->SetBillDate(QDate::fromString(text, QStringLiteral("yyyy.MM.dd"))))
            Show(m_entry->Texts().dateTooEarly);
        ShowDate();
    });
}

void TBillEntryWindow::ShowInputMode()
{
    btnInput->setText(m_entry->InputModeCaption());
    if (TColumn *c = sgdinput->ColumnAt(m_entry->ColumnOf(ecMaterial)))
        c->Title()->SetCaption(m_entry->MaterialColumnCaption());
}

// Brings the wanted cell into the grid before moving there, so callers may pass a row beyond the
// end or a column of -1: the nearest valid cell is taken, and the title row turns into row 1.
// Editor and keyboard follow.
void TBillEntryWindow::SetCurrentCell(int col, int row)
{
    m_col = std::clamp(col, 0, m_entry->ColumnCount() - 1);
    m_row = std::clamp(row, 1, sgdinput->RowCount() - 1);
    sgdinput->SetCurrentCell(m_col, m_row);
    PlaceEditor();
    edtCELLS->setFocus();
}

// Lays the editor over the current cell and fills it from the entry, so any text not yet in the
// entry would be lost. It runs after each move and also whenever the grid scrolls.
void TBillEntryWindow::PlaceEditor()
{
    const QRect rect = sgdinput->CellRect(m_col, m_row);
    edtCELLS->setText(m_entry->Cell(m_col, m_row));
    edtCELLS->setAlignment(AlignmentOf(m_entry->Columns()[size_t(m_col)].align));
    edtCELLS->setReadOnly(m_entry->Columns()[size_t(m_col)].cell == ecModelAndSize);
    // An empty rectangle means that the cell is scrolled out of view. The editor comes back
    // through the same route, when scrolling brings the cell in again.
    if (rect.isEmpty()) {
        edtCELLS->hide();
        return;
    }
    edtCELLS->setGeometry(rect.translated(-sgdinput->viewport()->pos()));
    edtCELLS->show();
    edtCELLS->raise();
    edtCELLS->Reached();
    ShowHint();
}

// The text is set even if the editor lacks the keyboard and the label stays hidden; the event
// filter then only has to show the label when the editor gets the focus.
void TBillEntryWindow::ShowHint()
{
    const QString hint = m_entry->HasLine(m_row) ? m_entry->Hint(m_col, m_row) : QString();
    labHint->setText(hint);
    labHint->setVisible(!hint.isEmpty() && edtCELLS->hasFocus());
}

// Touches only fields that have a code, which means a choice was made. In a field without one the
// text is still the operator's half-typed search and must stay.
void TBillEntryWindow::TakeOverLookups()
{
    // The names of header choices made in lists that closed meanwhile.
    for (int f = 0; f < m_edits.size(); ++f)
        if (QLineEdit *e = m_edits.at(f); e && !m_entry->FieldCode(f).isEmpty()
                                          && e->text() != m_entry->FieldText(f))
            e->setText(m_entry->FieldText(f));
}

// Ends every lookup in the same way: when it returns, no list is open, and the record the caller
// handed to the lookup holds the choice or has stayed empty. Callers must therefore read that
// record only after this call.
void TBillEntryWindow::FinishLookup()
{
    // Keys typed ahead of the list are the list's.
    PostHeldKeys();
    WaitForLinkList(m_link);
    // A list kept in memory (no drop-down installed) has nothing to wait for;
    // its choice is taken as it stands.
    if (m_link.IsListOpen())
        m_link.CloseList();
    PaintFields(nullptr, false);
}

// The field in changed takes its state from focusIn, because the call comes from inside its own
// focus event; the others are asked directly. With a null pointer all are asked. m_listEdit keeps
// its value after a list closes, hence the test for an open list as well.
void TBillEntryWindow::PaintFields(QLineEdit *changed, bool focusIn)
{
    // The field being typed in is drawn in the tooltip colour, and keeps it
    // while its lookup list or the type list is open.
    for (QLineEdit *e : std::as_const(m_edits)) {
        if (!e)
            continue;
        const bool focused = e == changed ? focusIn : e->hasFocus();
        const bool listOpen = (m_link.IsListOpen() || lstType->isVisible()) && e == m_listEdit;
        SetBase(e, focused || listOpen ? kFocusColour : QColor(Qt::white));
    }
}

// Besides the line edits only the date can be reached, through its button. The test for field >= 0
// keeps a missing field from matching a missing date.
void TBillEntryWindow::FocusField(int field)
{
    if (QLineEdit *e = FieldEdit(field)) {
        e->setFocus();
        e->end(false);
    } else if (field >= 0 && field == m_entry->FieldOf(elDate) && m_dateButton) {
        m_dateButton->setFocus();
    }
}

int TBillEntryWindow::FirstFocus() const
{
    const int first = m_entry->FirstField();
    const TEntryField &f = m_entry->Fields()[size_t(first)];
    // The fixed store room is the one that FieldOf names. A bill with a second store room field
    // keeps that one open to choice, so the index is compared as well as the kind.
    if (f.lookup == elStoreRoom && m_entry->StoreRoomFixed() && first == m_entry->FieldOf(elStoreRoom))
        return NeighbourField(first, +1, true);
    return first;
}

// Walks in the given direction and answers -1 past either end. The starting field need not exist:
// the number of fields with direction -1 gives the last usable field, which is how Up leaves the
// first row of the grid. With the date at index 1, Down from 0 gives 2.
int TBillEntryWindow::NeighbourField(int field, int direction, bool skipFixedStore) const
{
    const std::vector<TEntryField> &fields = m_entry->Fields();
    for (int f = field + direction; f >= 0 && f < int(fields.size()); f += direction) {
        const TEntryField &x = fields[size_t(f)];
        if (x.lookup == elDate || m_entry->FieldHidden(f))
            continue;
        if (skipFixedStore && f == m_entry->FieldOf(elStoreRoom) && m_entry->StoreRoomFixed())
            continue;
        return f;
    }
    return -1;
}

void TBillEntryWindow::GoToGrid(int col, int row)
{
    SetCurrentCell(col, row);
}

// --- Keys ---------------------------------------------------------------------

// A step of the window (a key, a command, a click) may wait for the operator
// in a lookup list or a box; meanwhile the event loop delivers whatever was
// typed ahead. What reaches the window's own fields then would act on a step
// not finished (a second lookup on the cell whose first one just chose, a
// quantity typed into the material): it waits until the step is done and
// then goes on in the order typed, to the field that has the keyboard then.
TBillEntryWindow::TStep::TStep(TBillEntryWindow &window) : m_window(window)
{
    // A counter and not a flag, because steps nest: a command may come in while an outer step is
    // waiting in a lookup list.
    ++m_window.m_steps;
}

TBillEntryWindow::TStep::~TStep()
{
    // Only the end of the outermost step releases the queue.
    if (--m_window.m_steps == 0)
        m_window.PostHeldKeys();
}

bool TBillEntryWindow::StepUnfinished()
{
    // A list or a box open takes what is typed.
    return m_steps > 0 && !m_link.IsListOpen() && !lstType->isVisible() && !lbxBatch->isVisible()
           && !QApplication::activeModalWidget();
}

bool TBillEntryWindow::HoldsKeys()
{
    // Keys typed before go first.
    return !m_held.empty() || StepUnfinished();
}

// At most one replay is under way at a time, which keeps the keys in order. It is queued, so the
// event now being handled ends before the next key goes out.
void TBillEntryWindow::PostHeldKeys()
{
    if (m_held.empty() || m_replayPosted)
        return;
    m_replayPosted = true;
    QMetaObject::invokeMethod(this, [this] { ReplayHeldKeys(); }, Qt::QueuedConnection);
}

void TBillEntryWindow::ReplayHeldKeys()
{
    m_replayPosted = false;
    // Leaving without another post loses nothing: the end of the unfinished step posts the replay
    // again.
    if (m_held.empty() || StepUnfinished())
        return;
    QWidget *to = QApplication::focusWidget();
    if (m_held.front().key && (!to || !to->window()->isVisible())) {
        // The keyboard not back yet from a box just closed: a moment later,
        // for a second at most.
        if (++m_waitsForKeyboard > 50) {
            // After 50 waits of 20 ms each the keyboard has still not come back. The whole queue
            // is dropped, commands included, so that old keys do not land in some field much
            // later.
            m_held.clear();
            m_waitsForKeyboard = 0;
            return;
        }
        m_replayPosted = true;
        QTimer::singleShot(20, this, [this] { ReplayHeldKeys(); });
        return;
    }
    m_waitsForKeyboard = 0;
    // Taken off the queue before it is delivered: the delivery may open a list and run an event
    // loop, and the replay in there must find the next key, not this one again.
    THeldKey next = std::move(m_held.front());
    m_held.pop_front();
    // The rest after this one, also when this one opens a list or a box and
    // waits in it.
    PostHeldKeys();
    if (!next.key) {
        // Lets the command past the test in RunCommand, which would put it back at the end of the
        // queue while others still wait. The old value is restored instead of false, because
        // replays can nest.
        const bool before = std::exchange(m_handingOnCommand, true);
        RunCommand(next.command);
        m_handingOnCommand = before;
        return;
    }
    QKeyEvent *key = next.key.get();
    // The event filter knows a replayed key by its address and lets it through. Without this mark
    // it would be held once more as long as later keys wait.
    QKeyEvent *before = std::exchange(m_delivering, key);
    QCoreApplication::sendEvent(to, key);
    m_delivering = before;
}

// Sees the key presses of the whole program and takes only those sent to a box that is already
// hidden and whose parent lies in the same top-level window. True means the key was taken and the
// box does not get it.
bool TBillEntryWindow::KeyForClosedBox(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    QWidget *box = static_cast<QWidget *>(watched)->window();
    if (box->isVisible() || box == window() || !box->parentWidget()
        || box->parentWidget()->window() != window())
        return false;
    // The keyboard is still on the box the operator has just answered
    // until the window system hands it back; what is typed meanwhile is
    // this window's, when it is the one in front.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Each entry window installs a filter of its own, so several may see the same key. Only the
    // one in the active MDI child may take it.
    if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
        return false;
    // Cloned because Qt's event does not outlive this call. The command beside it is mere filler:
    // a held item with a key is replayed as a key, and its command is not looked at.
    m_held.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event)->clone()), cmClose});
    PostHeldKeys();
    return true;
}

bool TBillEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && e != edtCELLS) {
            if (event->type() == QEvent::FocusIn) {
                TakeOverLookups();
                e->end(false);
            }
            PaintFields(e, event->type() == QEvent::FocusIn);
        }
        if (watched == edtCELLS) {
            if (event->type() == QEvent::FocusIn)
                TakeOverLookups();
            labHint->setVisible(event->type() == QEvent::FocusIn && !labHint->text().isEmpty());
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Held before anything else is decided, so that the key is judged by the field that has the
    // keyboard when it is replayed, not by the present one.
    if (key != m_delivering && HoldsKeys()) {
        m_held.push_back({std::unique_ptr<QKeyEvent>(key->clone()), cmClose});
        return true;
    }
    // Combinations with Ctrl or Alt are left to the shortcuts and to the edit's own handling, such
    // as copy and paste.
    if (key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier))
        return QWidget::eventFilter(watched, event);
    bool handled = false;
    // Opened only after the test for held keys, since this step would itself make that test hold
    // the key back.
    TStep step(*this);
    GuardSlot([&] {
        if (watched == edtCELLS) {
            handled = CellKey(key);
        } else if (watched == lstType) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                TakeType();
                handled = true;
            }
        } else if (watched == lbxBatch) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                TakeBatch();
                handled = true;
            }
        } else if (watched == edtbz) {
            if (key->key() == Qt::Key_Up) {
                SetCurrentCell(0, sgdinput->RowCount() - 1);
                handled = true;
            }
        } else if (const int field = int(m_edits.indexOf(qobject_cast<QLineEdit *>(watched)));
                   field >= 0) {
            handled = HeaderKey(field, key);
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

// True means the key is used up and the edit does not see it; false lets the edit type it.
bool TBillEntryWindow::HeaderKey(int field, QKeyEvent *key)
{
    const TEntryField &f = m_entry->Fields()[size_t(field)];
    const int k = key->key();
    // The keeper is looked up within a department, so a chosen one is needed first. The code
    // counts, not the text: a department typed but not chosen is still missing. Tab, Backtab and
    // Shift pass, so the operator can walk past the field; Shift is pressed on the way to Backtab.
    if (f.lookup == elKeeper && m_entry->FieldCode(m_entry->FieldOf(elDepartment)).isEmpty()
        && k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Shift) {
        Prompt::Message(m_entry->NoDepartmentMessage(), kError, Prompt::Icon::Error);
        FocusField(m_entry->FieldOf(elDepartment));
        return true;
    }
    // The same rule for a position, which is looked up within the store room named by its
    // storeField; a bill with two store rooms can thus tie each position to its own.
    if (f.lookup == elPosition && m_entry->FieldCode(f.storeField).isEmpty()
        && k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Shift) {
        Prompt::Message(f.noStoreMessage, kError, Prompt::Icon::Error);
        FocusField(f.storeField);
        return true;
    }
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: HeaderEnter(field); return true;
    case Qt::Key_Up: {
        const int up = NeighbourField(field, -1, false);
        if (up >= 0)
            FocusField(up);
        return true;
    }
    case Qt::Key_Down: {
        const int down = NeighbourField(field, +1, false);
        if (down >= 0)
            FocusField(down);
        else
            GoToGrid(m_col, m_row);
        return true;
    }
    default: break;
    }
    if (f.lookup == elBillNo) {
        // Digits and the characters from "A" to "z".
        const QString t = key->text();
        // The range from A to z takes in the six signs between Z and a, such as the underscore,
        // while a space or a hyphen is swallowed. Backspace and the like carry no printable text
        // and pass.
        if (!t.isEmpty() && t.at(0).isPrint()
            && !(t.at(0).isDigit() || (t.at(0) >= u'A' && t.at(0) <= u'z')))
            return true;
    }
    return false;
}

// Confirms a field: its text is looked up according to the kind of field, FinishLookup waits for
// the choice, and take stores it and moves on. The record is cleared after each lookup, so that a
// later one that ends without a choice does not find the old one.
void TBillEntryWindow::HeaderEnter(int field)
{
    QLineEdit *edit = FieldEdit(field);
    const TEntryField &f = m_entry->Fields()[size_t(field)];
    const int nextField = NeighbourField(field, +1, true);
    QWidget *next = nextField >= 0 ? static_cast<QWidget *>(FieldEdit(nextField)) : edtCELLS;
    const QString text = edit->text().trimmed();
    const QPoint below = edit->mapTo(this, QPoint(0, edit->height()));
    m_listEdit = edit;
    auto goNext = [&] {
        if (nextField >= 0)
            FocusField(nextField);
        else
            GoToGrid(m_col, m_row);
    };
    // An empty code means that nothing was chosen, and the field stays as it is. The choice is
    // stored before it is judged, because HeaderChoiceRefusal is given only the field and looks at
    // the entry; a refused choice is then taken out again.
    auto take = [&](const QString &code, const QString &name) {
        if (code.isEmpty())
            return;
        m_entry->SetField(field, code, name);
        edit->setText(name);
        if (const QString refusal = m_entry->HeaderChoiceRefusal(field); !refusal.isEmpty()) {
            Prompt::Message(refusal, kError, Prompt::Icon::Error);
            m_entry->SetField(field, QString(), QString());
            edit->clear();
            FocusField(field);
            return;
        }
        goNext();
    };
    switch (f.lookup) {
    case elBillNo:
    case elDate:
    case elOther: goNext(); return;
    case elDepartment:
        m_link.LookupDepartment(TLink::lmCode, text, m_lookupData, this, below.x(), below.y(), kListWidth, kListHeight,
                                m_department, edit, next, kEntryListColour);
        FinishLookup();
        take(m_department.bmbm, m_department.bmmc);
        m_department = {};
        return;
    case elStoreRoom:
        if (m_entry->StoreRoomFixed() && field == m_entry->FieldOf(elStoreRoom)) {
            goNext();
            return;
        }
        m_link.LookupStoreRoom(TLink::lmCode, text, m_lookupData, this, below.x(), below.y(), kListWidth, kListHeight,
                               m_storeRoom, edit, next, kEntryListColour);
        FinishLookup();
        take(m_storeRoom.ckbm, m_storeRoom.ckmc);
        m_storeRoom = {};
        return;
    case elKeeper: {
        m_link.LookupKeeper(TLink::lmCode, text, m_lookupData, this, below.x(), below.y(), kListWidth, kListHeight,
                            m_keeper, edit, next,
                            m_entry->FieldCode(m_entry->FieldOf(elDepartment)), kEntryListColour);
        // No list and no choice: nobody matched. Without a word the field
        // would seem dead, and the save would refuse the empty keeper later.
        const bool none = !m_link.IsListOpen() && m_keeper.clybm.isEmpty();
        // Comes after none has been worked out, because it closes the list: a list that the
        // operator cancelled would otherwise look the same as no match, and the notice would
        // appear wrongly.
        FinishLookup();
        if (none) {
            const QString department = FieldEdit(m_entry->FieldOf(elDepartment))->text().trimmed();
            Prompt::Message(text.isEmpty()
                                ? QStringLiteral("部门“%1”没有可选的业务员，请先在业务员档案中录入").arg(department)
                                : QStringLiteral("部门“%1”没有编码以“%2”开头的业务员").arg(department, text),
                            kNotice, Prompt::Icon::Information);
            FocusField(field);
        }
        take(m_keeper.clybm, m_keeper.clymc);
        m_keeper = {};
        return;
    }
    case elSupplier:
        // A text with Chinese characters is searched for as a name, as 华东 would be; one like "01"
        // is searched for as a code. The notice below makes the same distinction.
        m_link.LookupSupplier(HasDoubleByteChar(text) ? TLink::lmName : TLink::lmCode, text,
                              m_lookupData, this, below.x(), below.y(), kListWidth, kListHeight, m_supplier, edit,
                              next, kEntryListColour);
        if (!m_link.IsListOpen() && m_supplier.gysbm.isEmpty()) {
            // Nobody matched: say so, as for the keeper.
            FinishLookup();
            Prompt::Message(text.isEmpty() ? QStringLiteral("没有可选的供应商，请先在供应商档案中录入")
                            : HasDoubleByteChar(text)
                                ? QStringLiteral("没有名称含“%1”的供应商").arg(text)
                                : QStringLiteral("没有编码以“%1”开头的供应商").arg(text),
                            kNotice, Prompt::Icon::Information);
            FocusField(field);
            m_supplier = {};
            return;
        }
        FinishLookup();
        if (!m_supplier.gysbm.isEmpty()) {
            // The entry gets the whole supplier record and not just code and name, so this case
            // does not go through take and asks for no refusal.
            m_entry->SetSupplier(m_supplier);
            edit->setText(m_supplier.gysmc);
            goNext();
        }
        m_supplier = {};
        return;
    case elPosition:
        m_link.LookupPosition(TLink::lmCode, text, m_lookupData, this, below.x(), below.y(),
                              kListWidth, kListHeight, m_position, edit, next,
                              m_entry->FieldCode(f.storeField), kEntryListColour);
        FinishLookup();
        // A position is shown by its code, which therefore stands for the name as well.
        take(m_position.cwbm, m_position.cwbm);
        m_position = {};
        return;
    case elType: TypeEnter(field); return;
    }
}

// An empty field opens the list. A whole number is taken as a type's code and replaced by its
// name, and an unknown code opens the list too. Any other text, such as a name already chosen, is
// left as it is and the cursor goes on to the grid.
void TBillEntryWindow::TypeEnter(int field)
{
    QLineEdit *edit = FieldEdit(field);
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        ShowTypeList();
        return;
    }
    // Bills that do not look the type up on Enter go to the first cell of the first row, whatever
    // the text is; the others return to the cell last used.
    if (!m_entry->TypeLookupOnEnter()) {
        GoToGrid(0, 1);
        return;
    }
    bool isCode = false;
    const int code = text.toInt(&isCode);
    if (isCode) {
        const QString name = m_entry->TypeName(code);
        if (name.isEmpty()) {
            ShowTypeList();
            return;
        }
        m_entry->SetField(field, QString::number(code), name);
        edit->setText(name);
    }
    GoToGrid(m_col, m_row);
}

void TBillEntryWindow::ShowTypeList()
{
    QLineEdit *edit = FieldEdit(m_entry->FieldOf(elType));
    m_listEdit = edit;
    lstType->clear();
    for (const auto &t : std::as_const(m_types))
        lstType->addItem(t.first);
    if (lstType->count() == 0) {
        // "入库类型" or "出库类型", kept in the window of that name + "维护".
        const int field = m_entry->FieldOf(elType);
        const QString type = m_entry->Fields()[size_t(field)].caption;
        Prompt::Message(QStringLiteral("没有可选的%1，请先在%1维护中录入").arg(type), kNotice,
                        Prompt::Icon::Information);
        FocusField(field);
        return;
    }
    const QPoint below = edit->mapTo(this, QPoint(0, edit->height()));
    lstType->setGeometry(below.x(), below.y(), edit->width(), 120);
    lstType->setCurrentRow(0);
    lstType->show();
    lstType->raise();
    lstType->setFocus();
}

void TBillEntryWindow::TakeType()
{
    const int index = lstType->currentRow();
    lstType->hide();
    // Only after the list is hidden, because PaintFields keeps the field tinted as long as the
    // list is visible.
    PaintFields(nullptr, false);
    const int field = m_entry->FieldOf(elType);
    if (index >= 0 && index < m_types.size()) {
        m_entry->SetField(field, QString::number(m_types.at(index).second), m_types.at(index).first);
        FieldEdit(field)->setText(m_types.at(index).first);
    }
    GoToGrid(m_entry->TypeLookupOnEnter() ? m_col : 0, m_entry->TypeLookupOnEnter() ? m_row : 1);
}

// Judges one character and not the whole number, so a second point is not stopped here. Keys
// without printable text, such as Backspace, pass in every column. CellKey turns the answer round:
// a character not allowed is swallowed.
bool TBillEntryWindow::KeyAllowed(const QString &text) const
{
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    const QChar c = text.at(0);
    switch (m_entry->Columns()[size_t(m_col)].keys) {
    case ekAny: return true;
    case ekNone: return false;
    case ekSignedNumber: return c.isDigit() || c == u'.' || c == u'-';
    case ekNumber:
    case ekDate: return c.isDigit() || c == u'.';
    case ekDigits: return c.isDigit();
    }
    return true;
}

// The entry judges the cell, and an empty message is its consent. Arrow keys, Enter, clicks and
// saving ask here first; after a refusal the cursor stays and the keyboard returns to the cell.
bool TBillEntryWindow::LeaveCell()
{
    const QString message = m_entry->LeaveCellMessage(m_col, m_row);
    if (message.isEmpty())
        return true;
    Prompt::Message(message, kError, Prompt::Icon::Error);
    edtCELLS->setFocus();
    return false;
}

// True means the key is used up; false hands it to the line edit. The cases that break off end at
// the last line, where the column's own rule for characters decides.
bool TBillEntryWindow::CellKey(QKeyEvent *key)
{
    const TEntryCell cell = m_entry->Columns()[size_t(m_col)].cell;
    switch (key->key()) {
    case Qt::Key_Space:
        if (cell == ecKindOwn) {
            if (!m_entry->SpaceInOwnCell(m_col, m_row))
                break;
            ShowRow(m_row);
            ShowTotals();
            PlaceEditor();
            return true;
        }
        if (cell != ecUnit)
            break;
        m_entry->CycleUnit(m_row);
        ShowRow(m_row);
        ShowTotals();
        PlaceEditor();
        return true;
    case Qt::Key_F2:
        edtCELLS->EditInPlace();
        return true;
    case Qt::Key_Left:
        // While the arrow can still move within the text, false lets the line edit have it. At the
        // first column it also stays with the edit, as there is no cell further left.
        if (!edtCELLS->ArrowLeavesCell(key->key()) || m_col == 0)
            return false;
        if (LeaveCell())
            SetCurrentCell(m_entry->NextColumn(m_col, -1), m_row);
        return true;
    case Qt::Key_Right:
        if (!edtCELLS->ArrowLeavesCell(key->key()) || m_col == m_entry->LastVisibleColumn())
            return false;
        if (LeaveCell())
            SetCurrentCell(m_entry->NextColumn(m_col, +1), m_row);
        return true;
    case Qt::Key_Up:
        if (!LeaveCell())
            return true;
        if (m_row == 1)
            FocusField(NeighbourField(int(m_entry->Fields().size()), -1, false));
        else
            SetCurrentCell(m_col, m_row - 1);
        return true;
    case Qt::Key_Down:
        if (!LeaveCell())
            return true;
        // Down from the last row goes to the remark, and Up in the remark leads back to the last
        // row.
        if (m_row >= sgdinput->RowCount() - 1)
            edtbz->setFocus();
        else
            SetCurrentCell(m_col, m_row + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (LeaveCell())
            CellEnter();
        return true;
    default: break;
    }
    return !KeyAllowed(key->text());
}

void TBillEntryWindow::CellEnter()
{
    const TEntryCell cell = m_entry->Columns()[size_t(m_col)].cell;
    if (cell == ecMaterial) {
        if (m_entry->CanChooseMaterial(m_row))
            LookupMaterial();
        return;
    }
    if (cell == ecPosition) {
        LookupPosition();
        return;
    }
    // A batch already entered is reported to CellChosen, and the cursor goes on to the next
    // column. An empty cell opens the list if there are batches to choose from, and TakeBatch
    // carries on from there; without batches the cursor simply goes on.
    if (cell == ecBatch) {
        if (!m_entry->Cell(m_col, m_row).isEmpty()) {
            CellChosen(ecBatch, m_row);
        } else if (const QStringList batches = m_entry->BatchChoices(m_row); !batches.isEmpty()) {
            ShowBatchList(batches);
            return;
        }
    }
    if (cell == ecQty) {
        const QString refusal = m_entry->CheckQtyCell(m_row);
        if (!refusal.isEmpty()) {
            Prompt::Message(refusal, kNotice, Prompt::Icon::Information);
            edtCELLS->setFocus();
            return;
        }
    }
    if (m_entry->EnterEndsLine(m_col)) {
        // The end of a line: on to the next row, which the grid grows by.
        if (m_row >= m_entry->RowCount() - 1) {
            // The row must exist before the cursor moves, as SetCurrentCell would otherwise clamp
            // back to the old last row. With 10 rows counted, Enter in row 9 makes 11 and goes to
            // row 10. SizeGrid follows because the scroll bar may now be needed.
            m_entry->AppendRow();
            sgdinput->SetRowCount(m_entry->RowCount());
            ShowRow(m_entry->RowCount() - 1);
            SizeGrid();
        }
        SetCurrentCell(0, m_row + 1);
        return;
    }
    SetCurrentCell(m_entry->NextColumn(m_col, +1), m_row);
}

void TBillEntryWindow::LookupMaterial()
{
    const QString text = edtCELLS->text().trimmed();
    // Chinese text is searched for by name whatever the input mode is; the mode counts only for
    // other text.
    const int mode = HasDoubleByteChar(text) ? int(TLink::lmName) : m_entry->InputMode();
    const QPoint below = edtCELLS->parentWidget()->mapTo(this, edtCELLS->geometry().bottomLeft());
    m_material = {};
    // The lookup is tied to the store room only when the setting is on and a store room has been
    // entered; otherwise all materials are searched.
    if (GetSysParam(m_entry->MaterialParam()) == QLatin1String("1")
        && !m_entry->StoreText().isEmpty())
        m_link.LookupStoreMaterial(mode, text, m_entry->StoreText(), m_lookupData, this, below.x(),
                                   below.y() + 1, kListWidth, kListHeight, m_material, edtCELLS, edtCELLS, kEntryListColour);
    else
        m_link.LookupMaterial(mode, text, m_lookupData, this, below.x(), below.y() + 1, kListWidth, kListHeight,
                              m_material, edtCELLS, edtCELLS, kEntryListColour);
    FinishLookup();
    const TCailiaoInfo chosen = std::exchange(m_material, {});
    const int row = m_row;
    // A cancelled lookup gets here with an empty record, and it is left to the entry to turn that
    // down; the cursor then stays in the cell.
    if (!m_entry->SetMaterial(row, chosen)) {
        edtCELLS->setFocus();
        return;
    }
    // Read again from the entry, as taking a material may have changed the number of rows.
    // CellChosen is called at the very end, when the cursor already stands in the unit column.
    sgdinput->SetRowCount(m_entry->RowCount());
    ShowRow(row);
    SizeGrid();
    ShowTotals();
    SetCurrentCell(m_entry->ColumnOf(ecUnit), row);
    CellChosen(ecMaterial, row);
}

void TBillEntryWindow::LookupPosition()
{
    const int row = m_row;
    // Positions belong to a store room, so without one the cursor goes up to that field instead of
    // opening a list.
    if (m_entry->StoreCode().isEmpty()) {
        FocusField(m_entry->FieldOf(elStoreRoom));
        return;
    }
    const QPoint below = edtCELLS->parentWidget()->mapTo(this, edtCELLS->geometry().bottomLeft());
    m_position = {};
    m_link.LookupPosition(TLink::lmName, edtCELLS->text().trimmed(), m_lookupData, this, below.x(),
                          below.y() + 1, 120, 120, m_position, edtCELLS, edtCELLS,
                          m_entry->StoreCode(), kEntryListColour);
    FinishLookup();
    const TcangWeiInfo chosen = std::exchange(m_position, {});
    if (chosen.cwbm.isEmpty()) {
        edtCELLS->setFocus();
        return;
    }
    m_entry->SetPosition(row, chosen.cwbm);
    ShowRow(row);
    SetCurrentCell(m_entry->NextColumn(m_col, +1), row);
    CellChosen(ecPosition, row);
}

void TBillEntryWindow::ShowBatchList(const QStringList &batches)
{
    lbxBatch->clear();
    lbxBatch->addItems(batches);
    const int qtyCol = m_entry->ColumnOf(ecQty);
    const QRect qty = sgdinput->CellRect(qtyCol, m_row);
    const QRect price = sgdinput->CellRect(m_entry->ColumnOf(ecPrice), m_row);
    const QPoint at = sgdinput->mapTo(this, qty.bottomLeft());
    // The list hangs under the quantity cell and covers quantity and price together, with the line
    // between them: cells of 60 and 70 give 131. The first batch is made current below, so that
    // Enter alone takes it.
    lbxBatch->setGeometry(at.x(), at.y() + 1, qty.width() + price.width() + 1, 100);
    lbxBatch->setCurrentRow(0);
    lbxBatch->show();
    lbxBatch->raise();
    lbxBatch->setFocus();
}

// Without a current item nothing is stored, but the keyboard still returns to the cell. The item
// can be read after hiding, because the list keeps it until it is next cleared.
void TBillEntryWindow::TakeBatch()
{
    QListWidgetItem *item = lbxBatch->currentItem();
    lbxBatch->hide();
    const int row = m_row;
    if (item) {
        m_entry->SetBatch(row, item->text());
        ShowRow(row);
    }
    SetCurrentCell(m_col, row);
    if (item)
        CellChosen(ecBatch, row);
}

// --- Commands -------------------------------------------------------------------

void TBillEntryWindow::GiveCommandKey(const QString &name, const QList<QKeySequence> &keys)
{
    QAction *a = findChild<QAction *>(name);
    if (!a)
        return;
    a->setShortcuts(keys);
    // The action is also added to the window itself, so its key works wherever the focus is inside
    // this window and does not reach into another entry window open beside it.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
}

void TBillEntryWindow::RunCommand(TCommand command)
{
    if (!m_handingOnCommand && HoldsKeys()) {
        m_held.push_back({nullptr, command});
        return;
    }
    // Opened after the test above, which would otherwise count this very step as unfinished and
    // queue the command.
    TStep step(*this);
    // The keys wait while a lookup list is open; Esc (which the close
    // command's shortcut takes before the list sees it) closes the list.
    if (m_link.IsListOpen()) {
        if (command == cmClose)
            m_link.CancelList();
        return;
    }
    if (lstType->isVisible() || lbxBatch->isVisible()) {
        if (command == cmClose) {
            // Noted before both lists are hidden, since it decides where the keyboard goes back
            // to: the type field or the cell.
            const bool type = lstType->isVisible();
            lstType->hide();
            lbxBatch->hide();
            if (type)
                FocusField(m_entry->FieldOf(elType));
            else
                edtCELLS->setFocus();
        }
        return;
    }
    GuardSlot([this, command] {
        switch (command) {
        case cmNew: NewBill(); break;
        case cmInsert: InsertLine(); break;
        case cmSave: Save(); break;
        case cmDelete: DeleteLine(); break;
        case cmEdit: EditBill(); break;
        case cmPreview: PrintOrPreview(0); break;
        case cmPrint: PrintOrPreview(1); break;
        case cmInput: CycleInputMode(); break;
        case cmKit: RunKit(); break;
        case cmClose: CloseWindow(); break;
        }
    });
}

// Shows all rows again, not just the last ones, so it does not matter where the new lines were
// put. The cursor ends in the last row, in the column it was in.
void TBillEntryWindow::KitLinesAdded()
{
    sgdinput->SetRowCount(m_entry->RowCount());
    for (int row = 1; row < m_entry->RowCount(); ++row)
        ShowRow(row);
    SizeGrid();
    ShowTotals();
    SetCurrentCell(m_col, m_entry->RowCount() - 1);
}

// A field named by the result goes before a row. The grid is scrolled before the cursor moves, so
// that the editor finds its cell in view: for row 10 the top row becomes 6, while rows up to 6
// scroll back to the start.
void TBillEntryWindow::ShowSaveFailure(const TEntrySaveResult &r)
{
    Prompt::Message(r.message, r.title, r.icon);
    if (r.field >= 0) {
        FocusField(r.field);
    } else if (r.row >= 1) {
        sgdinput->SetTopRow(r.row > 6 ? r.row - 4 : 1);
        SetCurrentCell(r.col, r.row);
    }
}

// True only when the bill is stored. It does not go on to the next bill: callers do that through
// AfterSave, because printing still needs the stored one in between.
bool TBillEntryWindow::SaveBill(bool printing)
{
    if (!LeaveCell())
        return false;
    const TEntryTexts texts = m_entry->Texts();
    if (m_entry->LineCount() == 0) {
        Show(texts.noLines);
        return false;
    }
    // Printing saves without asking unless the bill's texts demand the question; a plain save asks
    // each time.
    if ((!printing || texts.printAsksSaveQuestion) && !Confirm(texts.saveQuestion, Prompt::Answer::Yes))
        return false;
    const TEntrySaveResult result = m_entry->Save();
    if (!result.Ok()) {
        // A batch renumbered before the save failed shows in its cell.
        for (int row = 1; row <= m_entry->LineCount(); ++row)
            ShowRow(row);
        ShowSaveFailure(result);
        return false;
    }
    return true;
}

void TBillEntryWindow::AfterSave()
{
    // Row and column are set directly, because ShowEntry places the editor by them; SetCurrentCell
    // would also take the keyboard to the grid, while it belongs in the header now.
    m_entry->BeginNextBill();
    m_row = 1;
    m_col = 0;
    ShowEntry();
    FocusField(FirstFocus());
}

void TBillEntryWindow::Save()
{
    if (SaveBill())
        AfterSave();
}

// Flag 1 prints and 0 previews. Either way the bill is saved first, and a save refused or declined
// ends the command.
void TBillEntryWindow::PrintOrPreview(int flag)
{
    if (m_entry->LineCount() == 0) {
        const TEntryTexts texts = m_entry->Texts();
        Prompt::Message(flag == 1 ? texts.noLinesPrint : texts.noLinesPreview, kNotice,
                        Prompt::Icon::Information);
        return;
    }
    if (!SaveBill(true))
        return;
    // Copied out now, because AfterSave replaces the bill in the entry.
    const TBillPrintGrids grids = m_entry->PrintGrids();
    // The bill is saved: the form goes on to the next one even if printing fails.
    AfterSave();
    PrintEntryBill(flag, grids.head, grids.lines, m_entry->KindName());
}

void TBillEntryWindow::NewBill()
{
    // A form without lines is left as it is, header included. With lines, the question comes only
    // if something is unsaved, and No is the default answer.
    if (m_entry->LineCount() == 0)
        return;
    if (m_entry->Unsaved()
        && Prompt::Ask(QStringLiteral("是否放弃当前录入的单据，生成新单?"), kQuestion,
                       Prompt::Buttons::YesNo, Prompt::Answer::No)
               != Prompt::Answer::Yes)
        return;
    m_entry->NewBill();
    m_row = 1;
    m_col = 0;
    ShowEntry();
    FocusField(m_entry->FieldOf(elDepartment));
}

void TBillEntryWindow::EditBill()
{
    const TEntryTexts texts = m_entry->Texts();
    if (m_entry->Unsaved()) {
        // Two manners, chosen by the bill's texts: unsaved work either forbids loading another
        // bill, or may be given up after a question with No as its default.
        if (texts.editRefusesUnsaved) {
            Show(texts.editUnsaved);
            return;
        }
        if (!Confirm(texts.editUnsaved, Prompt::Answer::No))
            return;
    }
    const std::optional<QString> asked = AskEditBillNo();
    if (!asked)
        return;
    const QString billNo = asked->trimmed();
    bool loaded = false;
    try {
        if (!m_entry->MayEdit(billNo)) {
            Show(texts.editRefused);
            return;
        }
        loaded = m_entry->LoadForEdit(billNo);
    } catch (const EDatabaseError &) {
        // A database error is told in the bill's own words if it has any; otherwise it goes on to
        // the guard around RunCommand's switch.
        if (texts.editFailed.text.isEmpty())
            throw;
        Show(texts.editFailed);
        return;
    }
    if (!loaded) {
        Show(texts.editMissing);
        return;
    }
    ShowEntry();
    SetCurrentCell(0, 1);
}

std::optional<QString> TBillEntryWindow::AskEditBillNo()
{
    TfrmEditBill dialog(this);
    dialog.setWindowTitle(m_entry->EditCaption());
    dialog.edtdjh->setText(m_entry->NextEditProposal());
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return std::nullopt;
    // An empty number confirmed with OK comes back as an empty string, while cancelling gives
    // nullopt, so the caller can tell the two apart.
    return dialog.edtdjh->text();
}

void TBillEntryWindow::InsertLine()
{
    if (m_row < 1)
        return;
    m_entry->InsertRow(m_row);
    // Every row from here down has shifted, so the whole entry is shown again and not just one
    // row.
    ShowEntry();
    SetCurrentCell(m_col, m_row);
}

void TBillEntryWindow::DeleteLine()
{
    if (m_row < 1)
        return;
    m_entry->DeleteRow(m_row);
    // The cursor goes up a row, from 5 to 4 for example, but stays in row 1, as the title is no
    // place for it.
    if (m_row > 1)
        --m_row;
    ShowEntry();
    SetCurrentCell(m_col, m_row);
}

// Changes the button's caption and the column's title only; the new mode is used from the next
// material lookup on.
void TBillEntryWindow::CycleInputMode()
{
    m_entry->CycleInputMode();
    ShowInputMode();
}

// Asks nothing itself. The question about unsaved work stands in closeEvent, so that closing the
// window by its frame asks it too.
void TBillEntryWindow::CloseWindow()
{
    CloseWholeWindow(this);
}

void TBillEntryWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with everything in it. A bill without unsaved
    // changes closes without a question.
    if (m_entry->Unsaved() && !Confirm(m_entry->Texts().closeQuestion, Prompt::Answer::No)) {
        event->ignore();
        return;
    }
    event->accept();
}
