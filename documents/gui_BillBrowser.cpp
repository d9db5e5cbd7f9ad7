/*
 * Shows saved bills one at a time in a read-only form that a TBrowserLayout describes, while a
 * TBillBrowser holds the current bill and does the moving, finding and deleting. The constructor
 * builds the toolbar and the panel, then opens the first bill to show. Toolbar buttons and keys
 * both end in RunCommand, which passes the command to the browser, shows its notice and redraws
 * with ShowBill. ShowBill fills the widgets, then fits the columns and places the totals, in that
 * order, because each step measures what the one before has set.
 */
#include "gui_BillBrowser.h"

#include "gui_Launcher.h"
#include "frm_searchcondition.h"
#include "fun_CurrentPeriod.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_inputpublic.h"
#include "gui_CellWidth.h"
#include "gui_DialogRunner.h"
#include "gui_PrintBill.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grid shows at least the title row and six lines.
constexpr int kMinRows = 7;
// Also used for the height of the grid and of the totals strip, so those follow when it changes.
constexpr int kRowHeight = 20;

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *Value(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(24);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLineEdit *Field(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Read-only rather than disabled: the field can still take the focus, which eventFilter marks
    // with a colour.
    edit->setReadOnly(true);
    return edit;
}

// The toolbar keys that an edit field or a grid would otherwise use for itself. The Ctrl shortcuts
// are not held back here.
bool IsCommandKey(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

TBrowserColumn TextColumn(const QString &caption, int width,
                          std::function<QString(const TBillLine &line)> text,
                          Qt::Alignment alignment)
{
    // Wraps a function of the line alone in the form that columns have, which also receives the
    // browser; text is moved into the closure, so the column owns it.
    return {caption, width, alignment,
            [text = std::move(text)](const TBillBrowser &, const TBillLine &l) { return text(l); }};
}

TBrowserColumn TextColumn(const QString &caption, int width, QString TBillLine::*field,
                          Qt::Alignment alignment)
{
    return TextColumn(caption, width, [field](const TBillLine &l) { return l.*field; }, alignment);
}

TBrowserColumn QtyColumn(int width)
{
    return {QStringLiteral("数量"), width, Qt::AlignRight,
            [](const TBillBrowser &b, const TBillLine &l) {
                // Quantity and amount are asked of the browser, which may show them differently
                // from the line's own fields; the price is taken straight from the line.
                return FormatByPrecision(pkQuantity, b.ShownQty(l));
            }};
}

TBrowserColumn PriceColumn(int width)
{
    return {QStringLiteral("单价"), width, Qt::AlignRight,
            [](const TBillBrowser &, const TBillLine &l) {
                return FormatByPrecision(pkPrice, l.UnitPrice);
            }};
}

TBrowserColumn AmountColumn(int width)
{
    return {QStringLiteral("金额"), width, Qt::AlignRight,
            [](const TBillBrowser &b, const TBillLine &l) {
                return FormatByPrecision(pkAmount, b.ShownAmount(l));
            }};
}

QString ShownProductionDate(const QString &d)
{
    if (d.isEmpty())
        return QString();
    // Eight characters are a date without separators. Otherwise the parts are read at 0, 5 and 8,
    // past whatever separators stand at 4 and 7: "2003-01-15" becomes "2003.01.15".
    if (d.size() == 8)
        return DottedDate(d);
    return d.mid(0, 4) + u'.' + d.mid(5, 2) + u'.' + d.mid(8, 2);
}

QString ShownShelfLife(int days)
{
    // A shelf life of 0 shows as a blank cell, not as "0".
    return days == 0 ? QString() : QString::number(days);
}

TBillBrowserWindow::TBillBrowserWindow(const TBrowserKind &kind, const TBrowserLayout &layout,
                                       const TWindowArgs &args, QWidget *parent)
    : QWidget(parent), m_layout(layout), m_browser(std::make_unique<TBillBrowser>(kind))
{
    setObjectName(layout.windowClass);
    setWindowTitle(layout.caption);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The order of the rows is the order of the buttons. A new command needs a row here and a case
    // in RunCommand.
    const struct
    {
        const char *name, *caption, *key;
        TCommand command;
    } commands[] = {
        {"btnFirst", "首单", "Home", cmFirst},
        {"btnFront", "前单", "PgUp", cmPrior},
        {"btnNext", "后单", "PgDown", cmNext},
        {"btnEnd", "末单", "End", cmLast},
        {"btnBillNo", "单号", "Ctrl+Q", cmFind},
        {"btnDeleteBill", "删单", "Ctrl+D", cmDelete},
        {"btnPreview", "预览", "Ctrl+W", cmPreview},
        {"btnPrint", "打印", "Ctrl+P", cmPrint},
        {"btnClose", "退出", "Esc", cmClose},
    };
    for (const auto &c : commands) {
        QAction *a = ToolBar1->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QLatin1String(c.name));
        a->setShortcut(QKeySequence(QLatin1String(c.key)));
        // The key works only while the focus is inside this window, so several open browsers can
        // use the same keys. For that the action is added to the window too, not just to the
        // toolbar, whose own children seldom have the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A layout's hint is found by the button's object name, and replaces the key name as the
        // tool tip.
        const auto hint = layout.hints.find(a->objectName());
        a->setToolTip(hint != layout.hints.end() ? hint->second : QLatin1String(c.key));
        // A hidden button's key does nothing: QAction turns the shortcut of
        // an invisible action off.
        addAction(a);
        // Copied because the lambda outlives the local commands table that c refers to.
        const TCommand command = c.command;
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
        if (command == cmFind || command == cmPreview)
            ToolBar1->addSeparator();
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ToolBar1);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(BuildPanel());
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();

    // Must follow BuildPanel, since ShowBill writes into the labels, fields and grid made there.
    GuardSlot([this, &args] {
        Notify(m_browser->Open(args.drillPeriod, args.drillBillNo));
        ShowBill();
    });
    // Queued: the deletion that learnt of another period has ended by then.
    connect(&TPeriodFollowers::Instance(), &TPeriodFollowers::Adopted, this,
            [this] {
                // Redraws only when FollowPeriod reports that the shown bill is affected.
                GuardSlot([this] {
                    if (m_browser->FollowPeriod())
                        ShowBill();
                });
            },
            Qt::QueuedConnection);
}

// Defined here, where TBillBrowser is a complete type, as the unique_ptr that owns it needs.
TBillBrowserWindow::~TBillBrowserWindow() = default;

// Creates the widgets that the other methods reach through members. It reads the batch and
// position switches as they are now; nothing here is rearranged when they change later.
QWidget *TBillBrowserWindow::BuildPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBill"));
    panel->setAutoFillBackground(true);
    // The palette's window colour is painted only because the panel fills its own background; a
    // child widget otherwise lets its parent show through.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto *v = new QVBoxLayout(panel);

    auto *title = new QLabel(m_layout.title, panel);
    title->setObjectName(QStringLiteral("labTitle"));
    QFont big = title->font();
    big.setPixelSize(22);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);

    // The date as year, month and day labels, and the number.
    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch();
    labnian = Value(QStringLiteral("labnian"), panel);
    labyue = Value(QStringLiteral("labyue"), panel);
    labri = Value(QStringLiteral("labri"), panel);
    dateRow->addWidget(labnian);
    dateRow->addWidget(new QLabel(QStringLiteral("年"), panel));
    dateRow->addWidget(labyue);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), panel));
    dateRow->addWidget(labri);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), panel));
    dateRow->addStretch();
    dateRow->addWidget(new QLabel(QStringLiteral("№："), panel));
    labDjh = Value(QStringLiteral("labDjh"), panel);
    labDjh->setMinimumWidth(110);
    labDjh->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dateRow->addWidget(labDjh);
    v->addLayout(dateRow);

    // Header fields, two to a row.
    auto *head = new QGridLayout;
    // Each field takes two grid cells, caption and edit: field 3 goes to row 1 with its caption in
    // column 2 and its edit in column 3.
    int i = 0;
    for (const TBrowserField &f : m_layout.fields) {
        QLineEdit *edit = Field(f.name, panel);
        edit->installEventFilter(this);
        // Kept in layout order, hidden ones included, because ShowBill pairs fields[i] with
        // m_layout.fields[i].
        fields.push_back(edit);
        QLabel *caption = Caption(f.caption, panel);
        head->addWidget(caption, i / 2, (i % 2) * 2);
        head->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        if (f.position && !g_bPositionManagement) {
            caption->hide();
            edit->hide();
        }
        // Hidden fields are counted as well, so the others keep their cells.
        ++i;
    }
    v->addLayout(head);
    if (m_layout.check) {
        // The box only shows what the bill says: its panel takes no input.
        auto *box = new QWidget(panel);
        box->setObjectName(QStringLiteral("pnlCheck"));
        box->setEnabled(false);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(m_layout.check->caption, box);
        check->setObjectName(m_layout.check->name);
        row->addWidget(check);
        row->addStretch();
        v->addWidget(box);
    }

    sgdinput = new TTitleStringGrid(panel);
    sgdinput->setObjectName(QStringLiteral("sgdinput"));
    // Grid column c is layout column c throughout the class; hidden columns stay in the grid, so
    // the numbers never shift.
    for (const TBrowserColumn &c : m_layout.columns) {
        TColumn *column = sgdinput->Columns().Add();
        column->Title()->SetCaption(c.caption);
        column->SetAlignment(c.alignment);
        column->SetReadOnly(true);
    }
    // The opening widths are read after the columns are arranged and before SizeGrid first runs,
    // which takes them as its lower limits and skips columns that have none recorded.
    ArrangeColumns();
    for (int c = 0; c < sgdinput->ColCount(); ++c)
        m_openingWidths.push_back(sgdinput->ColWidths(c));
    sgdinput->SetDefaultRowHeight(kRowHeight);
    sgdinput->SetRowCount(kMinRows);
    sgdinput->installEventFilter(this);
    v->addWidget(sgdinput, 0, Qt::AlignHCenter);

    // The totals stand under their columns.
    m_totals = new QWidget(panel);
    // The strip has no layout, as PlaceTotals sets the positions of its two total labels by hand.
    // The 2 extra pixels leave one above and one below them.
    m_totals->setFixedHeight(kRowHeight + 2);
    auto *sum = new QLabel(QStringLiteral("合                    计"), m_totals);
    sum->move(8, 2);
    labslhj = new QLabel(m_totals);
    labslhj->setObjectName(QStringLiteral("labslhj"));
    labjehj = new QLabel(m_totals);
    labjehj->setObjectName(QStringLiteral("labjehj"));
    for (QLabel *l : {labslhj, labjehj})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(m_totals);

    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("备         注"), panel));
    edtbz = Field(QStringLiteral("edtbz"), panel);
    edtbz->installEventFilter(this);
    foot->addWidget(edtbz);
    v->addLayout(foot);
    auto *maker = new QHBoxLayout;
    maker->addStretch();
    maker->addWidget(new QLabel(QStringLiteral("制单人："), panel));
    labzdr = Value(QStringLiteral("labzdr"), panel);
    labzdr->setMinimumWidth(80);
    maker->addWidget(labzdr);
    v->addLayout(maker);
    SizeGrid();
    return panel;
}

void TBillBrowserWindow::ArrangeColumns()
{
    // Sets the layout's widths first, so that hiding and filling below start from known values.
    for (int c = 0; c < int(m_layout.columns.size()); ++c)
        sgdinput->SetColWidths(c, m_layout.columns[size_t(c)].width);
    TTitleGridColumnList columns(*sgdinput);
    // A negative number means that the layout has no such column.
    if (!g_bBatchAccounting && m_layout.batch.column >= 0)
        HideBatchColumn(columns, m_layout.batch.column, m_layout.batch.left,
                        m_layout.batch.right);
    if (!g_bPositionManagement && m_layout.position.column >= 0)
        HidePositionColumn(columns, m_layout.position.column, m_layout.position.left,
                           m_layout.position.right);
    if (!g_bBatchAccounting)
        for (int c : m_layout.batchDetails)
            columns.SetColumnVisible(c, false);
    if (m_layout.fillColumns.empty())
        return;
    // Widths count one grid line each, as a hidden column's share does.
    int left = 0;
    // The full width the layout planned is the budget. Visible columns outside the fill list take
    // their present width from it, fill columns only their grid line, and what is left is shared
    // among the fill columns.
    for (const TBrowserColumn &c : m_layout.columns)
        left += c.width + 1;
    for (int c = 0; c < columns.ColumnCount(); ++c)
        if (std::ranges::find(m_layout.fillColumns, c) != m_layout.fillColumns.end())
            left -= 1;
        else if (columns.ColumnVisible(c))
            left -= columns.ColumnWidth(c) + 1;
    // The last fill column takes the remainder of the division, so no pixel is lost: 241 over two
    // columns gives 120 and 121.
    const int n = int(m_layout.fillColumns.size());
    for (int i = 0; i < n; ++i)
        columns.SetColumnWidth(m_layout.fillColumns[size_t(i)],
                               i + 1 < n ? left / n : left - (n - 1) * (left / n));
}

void TBillBrowserWindow::ShowBill()
{
    const TBillBrowser &b = *m_browser;
    // One row more than the bill has lines, for the title row: 8 lines need 9 rows, while 3 lines
    // still get the minimum of 7.
    const int rows = std::max(kMinRows, b.Count() + 1);
    // Clears up to the larger of the old and the new row count, before the count changes, so no
    // text of a longer earlier bill remains in the cells.
    for (int r = 1; r < std::max(rows, sgdinput->RowCount()); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            sgdinput->SetCells(c, r, QString());
    sgdinput->SetRowCount(rows);
    // A named empty line for first to refer to when there is no bill, so the header can be filled
    // without a special case.
    const TBillLine none;
    const TBillLine &first = b.Count() == 0 ? none : b.Line(0);
    // The date is cut by position: "20030115" gives 2003, 01 and 15. An empty date leaves all
    // three labels empty.
    labnian->setText(first.BillDate.mid(0, 4));
    labyue->setText(first.BillDate.mid(4, 2));
    labri->setText(first.BillDate.mid(6, 2));
    labDjh->setText(b.ShownBillNo());
    // The layout's text functions are not called without a bill, so they need not cope with an
    // empty line.
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(b.Count() == 0 ? QString() : m_layout.fields[i].text(first));
    edtbz->setText(first.Remark);
    labzdr->setText(first.MakerName);
    // Only some layouts have the box. It is cleared when no bill is shown, without asking the
    // layout's function.
    if (check)
        check->setChecked(b.Count() > 0 && m_layout.check->checked(b));
    // Row 0 is the title, so line i stands in row i + 1.
    for (int i = 0; i < b.Count(); ++i)
        for (int c = 0; c < int(m_layout.columns.size()); ++c)
            sgdinput->SetCells(c, i + 1, m_layout.columns[size_t(c)].text(b, b.Line(i)));
    // The totals are set before SizeGrid, which measures their text, and PlaceTotals comes last
    // because it needs the final column positions.
    labslhj->setText(m_browser->QtyTotal());
    labjehj->setText(m_browser->AmountTotal());
    SizeGrid();
    m_frame.Shrink(this, sgdinput);
    m_frame.Grow(this, sgdinput);
    PlaceTotals();
}

void TBillBrowserWindow::SizeGrid()
{
    // A column of figures is as wide as the widest of the bill's figures and
    // the total under it, never narrower than it opened.
    for (int c = 0; c < int(m_layout.columns.size()) && c < int(m_openingWidths.size()); ++c) {
        const int opening = m_openingWidths[size_t(c)];
        // Text columns keep their width. A negative opening width belongs to a column that takes
        // no room, and widening it would bring it into view.
        if (opening < 0 || !(m_layout.columns[size_t(c)].alignment & Qt::AlignRight))
            continue;
        const TColumn *column = sgdinput->ColumnAt(c);
        const QFont font = column ? column->Font() : sgdinput->font();
        // Starts from the opening width each time, so a column widened for one bill narrows again
        // for the next.
        int width = opening;
        // Measures every row, not just those in view, so scrolling never uncovers a figure too
        // wide for its column.
        for (int r = 1; r < sgdinput->RowCount(); ++r)
            width = std::max(width, CellWidthFor(*sgdinput, font, sgdinput->Cells(c, r)));
        for (QLabel *total : {c == m_layout.qtyColumn ? labslhj : nullptr,
                              c == m_layout.amountColumn ? labjehj : nullptr})
            if (total)
                width = std::max(width, CellWidthFor(*sgdinput, total->font(), total->text()));
        if (sgdinput->ColWidths(c) != width)
            sgdinput->SetColWidths(c, width);
    }
    int width = 0;
    for (int c = 0; c < sgdinput->ColCount(); ++c)
        width += std::max(0, sgdinput->ColWidths(c)) + sgdinput->GridLineWidth();
    // The width always includes room for the vertical scroll bar. The height is fixed at the
    // header and six lines, so a longer bill scrolls instead of making the grid taller.
    sgdinput->setFixedSize(width + 2 * sgdinput->frameWidth() +
                               sgdinput->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                           sgdinput->horizontalHeader()->sizeHint().height() +
                               (kMinRows - 1) * (kRowHeight + 1) + 2 * sgdinput->frameWidth());
}

void TBillBrowserWindow::PlaceTotals()
{
    // Both corners are mapped to the window, and their difference is the viewport's place as seen
    // from the totals strip. With the viewport at x 30 and the strip at 12, a column at 200 gets
    // its label at 218.
    const QPoint origin =
        sgdinput->viewport()->mapTo(this, QPoint(0, 0)) - m_totals->mapTo(this, QPoint(0, 0));
    for (const auto &[label, col] : {std::pair{labslhj, m_layout.qtyColumn},
                                     std::pair{labjehj, m_layout.amountColumn}}) {
        // A layout without this total gives a negative column number.
        if (col < 0) {
            label->hide();
            continue;
        }
        // The width is kept from going below 0 because a hidden column reports a width of 0.
        label->setGeometry(origin.x() + sgdinput->columnViewportPosition(col), 1,
                           std::max(0, sgdinput->columnWidth(col) - 2), kRowHeight);
    }
}

void TBillBrowserWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed again here because the layouts may not yet have given the widgets their positions
    // when the constructor called ShowBill.
    PlaceTotals();
    // Centred on the first showing only, so that a window the operator has moved stays where it is
    // when it is shown again.
    if (m_shown)
        return;
    m_shown = true;
    CentreInMdiClient(this);
}

// Watches the header fields, the remark and the grid, on which BuildPanel installs it. Swallowing
// the ShortcutOverride event keeps the widget from claiming the key, so it goes on to the
// toolbar's shortcut; focus events are only used for the colour and still reach the widget.
bool TBillBrowserWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the command keys before its fields and grid do.
    if (event->type() == QEvent::ShortcutOverride &&
        IsCommandKey(static_cast<QKeyEvent *>(event)))
        return true;
    // A header field with the focus shows in the tool-tip colour.
    if (auto *edit = qobject_cast<QLineEdit *>(watched);
        edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Changes a copy of the field's own palette, so its other colours are kept.
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, event->type() == QEvent::FocusIn
                                       ? palette().color(QPalette::ToolTipBase)
                                       : QColor(Qt::white));
        edit->setPalette(p);
        // Puts the cursor behind the text without trailing blanks: for "AB  " that is position 2.
        if (event->type() == QEvent::FocusIn)
            edit->setCursorPosition(int(edit->text().trimmed().size()));
    }
    return QWidget::eventFilter(watched, event);
}

void TBillBrowserWindow::Notify(const TBrowserNotice &notice)
{
    // An empty notice means there is nothing to tell, so callers can pass on every result without
    // testing it.
    if (!notice.IsEmpty())
        Prompt::Message(notice.text, notice.title, notice.icon);
}

void TBillBrowserWindow::RunCommand(TCommand command)
{
    GuardSlot([this, command] {
        // Commands that break are followed by a redraw, even after a refusal or a cancelled
        // dialog. Printing leaves the shown bill as it is, and after closing there is nothing more
        // to draw, so these return.
        switch (command) {
        case cmFirst: Notify(m_browser->First()); break;
        case cmPrior: Notify(m_browser->Prior()); break;
        case cmNext: Notify(m_browser->Next()); break;
        case cmLast: Notify(m_browser->Last()); break;
        case cmFind: FindBillNo(); break;
        case cmDelete: DeleteBill(); break;
        case cmPreview: PrintShown(0); return;
        case cmPrint: PrintShown(1); return;
        case cmClose: CloseWindow(); return;
        }
        ShowBill();
    });
}

void TBillBrowserWindow::FindBillNo()
{
    // The presets are those of the period current now.
    m_browser->CheckPeriod();
    // CheckPeriod may have changed what the browser holds, so the window is brought up to date
    // before the dialog opens over it.
    ShowBill();
    Tfrmsearchcondition dialog(this);
    dialog.edtBillNo->setText(m_browser->FindBillNoPreset());
    dialog.edtDjrqBegin->setText(m_browser->FindBeginPreset());
    dialog.edtDjrqEnd->setText(m_browser->FindEndPreset());
    ExecDialog(&dialog);
    // The dialog object lives until the end of the method; hiding it keeps it off the screen while
    // the search runs and its notice is shown.
    dialog.hide();
    if (dialog.Cancelled())
        return;
    if (!fields.empty())
        fields.front()->setFocus();
    // The bill found is drawn by the ShowBill that follows in RunCommand.
    Notify(m_browser->Find(dialog.BeginDate(), dialog.EndDate(), dialog.BillNo()));
}

void TBillBrowserWindow::DeleteBill()
{
    TBrowserNotice refusal;
    // The refusal comes before the question, so the operator is not asked about a bill that may
    // not be deleted.
    if (!m_browser->MayDelete(refusal)) {
        Notify(refusal);
        return;
    }
    // No is the preset answer, and anything other than Yes leaves the bill alone.
    if (Prompt::Ask(m_browser->DeleteQuestion(), QStringLiteral("询问"), Prompt::Buttons::YesNo,
                    Prompt::Answer::No) != Prompt::Answer::Yes)
        return;
    Notify(m_browser->DeleteShown());
}

// The flag is 0 for the preview and 1 for the printer. It goes to the refusal check as well as to
// PrintBill, so the check knows which of the two was asked for.
void TBillBrowserWindow::PrintShown(int flag)
{
    const TBrowserNotice refusal = m_browser->PrintRefusal(flag);
    if (!refusal.IsEmpty()) {
        Notify(refusal);
        return;
    }
    // The grids are taken from the browser's data, not from the window's cells, so hidden columns
    // and fitted widths on screen play no part here.
    const TBillPrintGrids grids = m_browser->PrintGrids();
    PrintBill(flag, grids.head, grids.lines, m_browser->Kind().bill->name);
}

void TBillBrowserWindow::CloseWindow()
{
    CloseWholeWindow(this);
}
