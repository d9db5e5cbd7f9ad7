/*
 * Shows the rows of one query, read by a runner that reports back through signals while the window
 * stays usable. RunQuery() keeps the previous conditions and memo, builds the statement and starts
 * the runner; FirstRows() sets the old rows aside and shows the first new ones, and Finished()
 * adds the rest. btncancelClick() puts back whatever had been replaced by then. m_asked holds the
 * conditions last asked for and fills the next condition dialog, while m_values goes back to the
 * earlier ones on a cancel.
 */
#include "gui_QueryResultWindow.h"

#include "cls_QueryRunner.h"
#include "frm_SearchWait.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_QueryBuilder.h"
#include "fun_Rights.h"
#include "fun_SearchPublic.h"
#include "gui_CallBillQueryForm.h"
#include "gui_DialogRunner.h"
#include "gui_QueryConditionDialog.h"
#include "gui_ResultGrid.h"
#include "gui_RunPanel.h"
#include "gui_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

TQueryResultWindow::TQueryResultWindow(const TQueryDescription &query, const TWindowArgs &args,
                                       QWidget *parent)
    : TSystemQueryWindow(query.windowClass, query.caption,
                         ColumnsKey(query.layoutModule, query.layoutGrid), parent),
      m_query(query), m_runner(new TQueryRunner(this))
{
    SetPrintTitle(query.printTitle);
    AddCommand("btnsearch", QStringLiteral("条件"), QKeySequence(QStringLiteral("Ctrl+Q")),
               [this] { btnsearchClick(); });
    AddCommand("btnchoose", query.chooseCaption, QKeySequence(query.chooseKey),
               &TSystemQueryWindow::btnchooseClick);
    AddCommand("btnpreview", QStringLiteral("预览"), QKeySequence(QStringLiteral("Ctrl+W")),
               &TSystemQueryWindow::btnpreviewClick);
    AddCommand("btnprint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")),
               &TSystemQueryWindow::btnprintClick);
    if (query.zeroFilter)
        AddCommand("btnfilter", QStringLiteral("过滤"), QKeySequence(QStringLiteral("Ctrl+F")),
                   [this] { btnfilterClick(); });
    AddCommand("btnexit", QStringLiteral("退出"), QKeySequence(query.exitKey),
               &TSystemQueryWindow::btnexitClick);
    if (query.downloadCommand)
        AddCommand("btndownload", QStringLiteral("提取"), QKeySequence(QStringLiteral("Ctrl+D")),
                   [] {})
            ->setVisible(false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setMaximumHeight(90);
    m_run = new TRunPanel(QBoxLayout::TopToBottom, sgdview->View(), this);
    Animate1 = m_run->Animate1;
    lblprogress = m_run->lblprogress;
    btncancel = m_run->btncancel;
    connect(btncancel, &QPushButton::clicked, this, &TQueryResultWindow::btncancelClick);
    auto *top = new QHBoxLayout;
    top->addWidget(Memo1, 1);
    top->addWidget(m_run);
    Body()->addLayout(top);

    TResultModel *m = sgdview->Model();
    // Titles, sums and formats are tied to field names, so they can be set before any rows exist.
    // A negative format leaves the column without a display format.
    for (const TQueryColumn &c : query.columns) {
        m->SetTitle(c.field, c.title);
        if (c.sum)
            m->SetFooterSum(c.field);
        if (c.format >= 0)
            m->SetDisplayFormat(c.field, GetDecimalFormat(c.format));
    }
    m->SetSortAsBillNo(QStringLiteral("f_djh"));
    if (query.hasStatus)
        m->SetSumSkip(QStringLiteral("f_scbz"), QStringLiteral("1"));
    QHeaderView *header = sgdview->View()->horizontalHeader();
    // The footer is set again after a column is moved, as it is after each change of rows.
    if (query.gridFooter) {
        connect(header, &QHeaderView::sectionClicked, this,
                [this](int logical) { WidenColumnToTitle(*sgdview, sgdview->PositionOf(logical)); });
        connect(header, &QHeaderView::sectionMoved, this, [this] { SetGridFooter(*sgdview); });
    }
    // Rows open a bill only where the description names a bill window in drillTitle.
    if (!query.drillTitle.isEmpty())
        connect(sgdview, &TResultGrid::rowActivated, this,
                [this](int row) { GuardSlot([&] { OpenRow(row); }); });
    connect(m_runner, &TQueryRunner::progress, m_run, &TRunPanel::ShowRows);
    connect(m_runner, &TQueryRunner::firstRows, this, &TQueryResultWindow::FirstRows);
    connect(m_runner, &TQueryRunner::finished, this, &TQueryResultWindow::Finished);

    m_rightCode = GetRightCode(query.caption);
    // Paired with LogModuleExit() in closeEvent(), which uses the same right code.
    LogModuleEnter(m_rightCode);
    ApplyStoredLayout();
    // Opened with a condition dialog, the window runs at once with its values. Any other or a null
    // condition fails the cast, and the window waits for the operator.
    if (auto *dialog = qobject_cast<TQueryConditionDialog *>(args.condition))
        RunQuery(dialog->Values());
}

TQueryResultWindow::~TQueryResultWindow() = default;

bool TQueryResultWindow::IsRunning() const
{
    return m_runner->IsRunning();
}

void TQueryResultWindow::btnsearchClick()
{
    // The dialog is a child of this window and may be destroyed with it while it is open. The
    // guarded pointer is then null, ok becomes false, and nothing below touches the window.
    QPointer<TQueryConditionDialog> dialog = new TQueryConditionDialog(m_query, this);
    const QString today = GetServerNow().toString(QStringLiteral("yyyy.MM.dd"));
    dialog->SetDates(today, today);
    // The order matters: today's date stands when nothing has been asked yet, and the dates of the
    // last request replace it otherwise.
    dialog->SetValues(m_asked);
    // SetValues() has just filled in the last status; without restoreStatus it goes back to the
    // first item.
    if (!m_query.restoreStatus && dialog->cmbscbz)
        dialog->cmbscbz->setCurrentIndex(0);
    const bool ok = ExecDialog(dialog) == QDialog::Accepted && dialog;
    // A cancelled dialog keeps the conditions and rows of the last run.
    const TQueryValues values = ok ? dialog->Values() : TQueryValues();
    delete dialog.data();
    if (ok)
        RunQuery(values);
}

void TQueryResultWindow::RunQuery(const TQueryValues &values)
{
    // A running query is cancelled first, so that the values and memo saved below are those of the
    // rows on screen and not of the unfinished run.
    if (IsRunning())
        btncancelClick();
    m_asked = values;
    // As YYYYMMDD texts the dates compare in calendar order: "20240201" is greater than
    // "20240131".
    if (values.begin > values.end) {
        // The rejected conditions stay for the next 条件, whose dialog shows
        // them to be put right; the rows of the last run stay too.
        m_values = values;
        Memo1->setPlainText(DateMemoLine(values));
        Prompt::Message(QStringLiteral("起始日期不能大于结束日期!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        Q_EMIT queryDone();
        return;
    }
    // Read first: a failure here leaves the window as the last run left it.
    const QStringList periods =
        GetPeriodList(values.begin, values.end).split(u';', Qt::SkipEmptyParts);
    // Saved for btncancelClick(). The rows are not set aside here but in FirstRows(), so they stay
    // visible until new ones arrive.
    m_previousValues = m_values;
    m_previousMemo = Memo1->toPlainText();
    m_values = values;
    const TBuiltQuery built = BuildPeriodQuery(m_query, values, periods);
    Memo1->setPlainText(built.memo.join(u'\n'));
    if (built.sql.isEmpty()) {
        // Rows of other conditions must not stand under these.
        sgdview->Close();
        Prompt::Message(QStringLiteral("所选日期范围内没有业务期"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        Q_EMIT queryDone();
        return;
    }
    ShowRun(true);
    m_runner->Start(built.sql, built.params);
}

// Does nothing when no query runs. Otherwise it ends the run for good, with queryDone emitted
// here. m_asked is left alone, so the next condition dialog still shows the cancelled conditions.
void TQueryResultWindow::btncancelClick()
{
    if (!m_runner->IsRunning())
        return;
    m_runner->Cancel();
    m_values = m_previousValues;
    Memo1->setPlainText(m_previousMemo);
    // Empty when the run was cancelled before its first rows came; the grid then still shows the
    // old rows and needs no repair.
    if (m_previousRows) {
        sgdview->PutBackTable(std::move(*m_previousRows));
        m_previousRows.reset();
        ApplyColumns();
        ApplyFooter();
        // Which rows are hidden is a state of the view, not of the table, so the filter has to be
        // worked out again for the rows put back.
        ApplyZeroFilter();
    }
    ShowRun(false);
    Q_EMIT queryDone();
}

// The first screen of rows shows while the rest is read, in the columns as
// the operator left them; the rows before wait aside in case the run is
// cancelled.
void TQueryResultWindow::FirstRows()
{
    // Taken once per run: a further call would otherwise replace the old rows with part of the new
    // ones.
    if (!m_previousRows)
        m_previousRows = sgdview->TakeTable();
    sgdview->SetTable(m_runner->TakeResult());
    // The zero filter is not applied yet, so rows it hides can show until Finished() runs.
    ApplyColumns();
    ApplyFooter();
}

void TQueryResultWindow::Finished(const QString &error)
{
    ShowRun(false);
    // Read before the reset below. It tells whether the grid already holds the first rows and the
    // result must be appended, or whether the result is the whole table.
    const bool shownEarly = m_previousRows.has_value();
    m_previousRows.reset();
    GuardSlot([&] {
        if (!error.isEmpty()) {
            // After a failure the rows shown early are removed too, since they would pass for a
            // complete result. The memo keeps the failed conditions.
            sgdview->Close();
            Prompt::Message(RunFailureText(error, m_query.errorMessage), QStringLiteral("提示"),
                            Prompt::Icon::Question);
        } else {
            if (shownEarly) {
                sgdview->AppendTable(m_runner->TakeResult());
                // A sort chosen while the first rows showed takes in the rest.
                const QHeaderView *h = sgdview->View()->horizontalHeader();
                if (h->sortIndicatorSection() >= 0)
                    sgdview->Model()->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
            } else
                sgdview->SetTable(m_runner->TakeResult());
            ApplyColumns();
            FitAndStoreColumns();
            ApplyColumns();
            ApplyFooter();
            ApplyZeroFilter();
            sgdview->View()->setFocus();
        }
    });
    // Emitted after success and failure alike, once the grid has its final state.
    Q_EMIT queryDone();
}

void TQueryResultWindow::ApplyFooter()
{
    if (m_query.gridFooter)
        SetGridFooter(*sgdview);
}

void TQueryResultWindow::ShowRun(bool running)
{
    m_run->SetRunning(running);
}

// Columns that the description does not name (the deleted flag) stay hidden,
// and so do the batches without batch accounting. The desktop database names
// a result column as its table declares it (f_Clmc), so names match whatever
// their letter case.
void TQueryResultWindow::ApplyColumns()
{
    const TResultModel *m = sgdview->Model();
    // p is the position on screen, which differs from the model's column once columns have been
    // moved; hence the translation. The loop only hides, so a column the operator has hidden is
    // not brought back.
    for (int p = 0; p < sgdview->ColumnCount(); ++p) {
        const QString field = m->FieldName(sgdview->LogicalColumn(p));
        const auto it = std::find_if(m_query.columns.cbegin(), m_query.columns.cend(),
                                     [&](const TQueryColumn &c) {
                                         return c.field.compare(field, Qt::CaseInsensitive) == 0;
                                     });
        if (it == m_query.columns.cend() || (it->batch && !g_bBatchAccounting))
            sgdview->SetColumnVisible(p, false);
    }
}

void TQueryResultWindow::btnfilterClick()
{
    m_zeroFilter = !m_zeroFilter;
    ApplyZeroFilter();
}

// Hides a row when every one of the zero fields present in the result is 0: quantities 0 and 0
// hide it, 0 and 5 do not. A text that is no number, or an empty one, also counts as 0. With none
// of the fields present no row is hidden.
void TQueryResultWindow::ApplyZeroFilter()
{
    const TResultModel *m = sgdview->Model();
    QList<int> columns;
    for (const QString &f : m_query.zeroFields)
        if (m->FieldIndex(f) >= 0)
            columns << m->FieldIndex(f);
    QTableView *view = sgdview->View();
    for (int r = 0; r < m->rowCount(); ++r) {
        bool zero = !columns.isEmpty();
        for (int c : columns)
            zero = zero && m->Value(r, c).toDouble() == 0;
        // Set for every row, not just the zero ones, so that switching the filter off shows the
        // hidden rows again.
        view->setRowHidden(r, m_zeroFilter && zero);
    }
}

// Opens the bill of a row in the period its date falls in. Without a bill number column, a date
// column or a period for that date, nothing opens and no message appears.
void TQueryResultWindow::OpenRow(int row)
{
    const TResultModel *m = sgdview->Model();
    const int billColumn = m->FieldIndex(QStringLiteral("f_djh"));
    const int dateColumn = m->FieldIndex(m_query.drillDateField);
    if (row < 0 || row >= m->rowCount() || billColumn < 0 || dateColumn < 0)
        return;
    const QString date = NormalizeDate(m->Value(row, dateColumn).toString(), QStringLiteral("-"));
    // One day is asked for as a range from itself to itself, and the first entry of the list is
    // used.
    const QString period = GetPeriodList(date, date).section(u';', 0, 0);
    if (period.isEmpty())
        return;
    OpenBillQueryByTitle(m_query.drillTitle, period, m->Value(row, billColumn).toString());
}

void TQueryResultWindow::closeEvent(QCloseEvent *event)
{
    // The runner is cancelled directly and not through btncancelClick(): a closing window needs no
    // old rows back and emits no queryDone here.
    m_runner->Cancel();
    StoreLayout();
    GuardSlot([&] { LogModuleExit(m_rightCode); });
    TSystemQueryWindow::closeEvent(event);
}
