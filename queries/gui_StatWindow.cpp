/*
 * Runs one statistics report described by a TStatWindowDesc and shows its rows in a grid. Criteria
 * come from a dialog, the description's build function turns them into SQL and parameters, and the
 * run panel executes that. Its finished signal leads to Finished, which passes the rows through
 * the optional finish step, fills the grid and sets up the columns. Three sets of criteria are
 * kept in step: the current run's, the ones to fall back to on cancel, and the last ones asked
 * for. A run that ends, fails or is cancelled by the button is announced with statisticsDone.
 */
#include "gui_StatWindow.h"

#include "cls_QueryRunner.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_Laydex.h"
#include "gui_Launcher.h"
#include "gui_ResultGrid.h"
#include "gui_RunPanel.h"
#include "gui_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QCloseEvent>
#include <QPointer>
#include <QTableView>

TStatWindow::TStatWindow(const TStatWindowDesc &desc, QDialog *criteria, QWidget *parent)
    : TSystemQueryWindow(QLatin1String(desc.objectName), QString::fromUtf8(desc.caption),
                         desc.columnsKey, parent),
      m_desc(desc)
{
    AddCommand("btnSearch", QStringLiteral("查询"), QKeySequence(QStringLiteral("Ctrl+Q")),
               [this] { btnSearchClick(); });
    AddCommand("btnChoose", QStringLiteral("选项"), QKeySequence(QStringLiteral("Ctrl+D")),
               &TSystemQueryWindow::btnchooseClick);
    ToolBar1->addSeparator();
    AddCommand("btnPreview", QStringLiteral("预览"), QKeySequence(QStringLiteral("Ctrl+W")),
               [this] { btnPreviewClick(); });
    AddCommand("btnPrint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")),
               [this] { btnPrintClick(); });
    ToolBar1->addSeparator();
    AddCommand("btnExit", QStringLiteral("退出"), QKeySequence(), &TSystemQueryWindow::btnexitClick);
    if (g_iMdiWidth > 0 && g_iMdiHeight > 0)
        resize(g_iMdiWidth, g_iMdiHeight);

    TResultModel *m = sgdview->Model();
    for (const TStatColumn &c : desc.columns) {
        const QString field = QLatin1String(c.field);
        m->SetTitle(field, QString::fromUtf8(c.title));
        // A negative format leaves the column's values as they are.
        if (c.format >= 0)
            m->SetDisplayFormat(field, GetDecimalFormat(c.format));
        if (c.sum)
            m->SetFooterSum(field);
    }
    // The caption goes into the first described column, so a description with a total caption
    // needs at least one column.
    if (desc.totalCaption)
        m->SetFooterText(QLatin1String(desc.columns.front().field), QStringLiteral("合    计"));
    // Only the title-button columns sort. Every title turns its marker on a
    // click (the header does that itself); a click on any other title puts
    // the marker of the order shown back.
    sgdview->View()->setSortingEnabled(false);
    QHeaderView *header = sgdview->View()->horizontalHeader();
    header->setSectionsClickable(true);
    // The press arrives before the header moves its marker, so this is the last moment to note the
    // order shown. With the marker ascending on column 2 and a click on plain column 5, the press
    // stores (2, ascending), the header marks 5, and the click handler restores 2.
    connect(header, &QHeaderView::sectionPressed, this, [this, header](int) {
        m_sortShown = {header->sortIndicatorSection(), header->sortIndicatorOrder()};
    });
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int logical) {
        if (IsTitleButton(logical)) {
            sgdview->Model()->sort(logical, header->sortIndicatorOrder());
            return;
        }
        // Restoring the marker must not send out sortIndicatorChanged as if the order had changed.
        const QSignalBlocker block(header);
        header->setSortIndicator(m_sortShown.first, m_sortShown.second);
    });

    m_run = new TRunPanel(QBoxLayout::LeftToRight, sgdview->View(), this);
    btncancel = m_run->btncancel;
    Body()->addWidget(m_run);
    lblEarlierRun = new QLabel(
        QStringLiteral("本次统计已取消，表中仍是上次统计的结果"), this);
    lblEarlierRun->setObjectName(QStringLiteral("lblEarlierRun"));
    lblEarlierRun->setStyleSheet(QStringLiteral("color: #C00000;"));
    lblEarlierRun->hide();
    Body()->addWidget(lblEarlierRun);
    connect(btncancel, &QPushButton::clicked, this, &TStatWindow::btncancelClick);
    connect(m_run, &TRunPanel::finished, this, &TStatWindow::Finished);

    GuardSlot([this] {
        m_rightCode = GetRightCode(QString::fromUtf8(m_desc.caption));
        if (!m_rightCode.isEmpty())
            LogModuleEnter(m_rightCode);
    });
    // Without a criteria dialog of this type the window opens with no run started.
    if (auto *dialog = qobject_cast<TStatCriteriaDialog *>(criteria))
        RunStatistics(dialog->Values());
}

bool TStatWindow::IsTitleButton(int logical) const
{
    const QString field = sgdview->Model()->FieldName(logical);
    for (const TStatColumn &c : m_desc.columns)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return c.titleButton;
    return false;
}

void TStatWindow::ApplyColumns()
{
    // Columns the report selects but does not show stay hidden; the position
    // column only with position management.
    for (int pos = 0; pos < sgdview->ColumnCount(); ++pos) {
        // The position on screen can differ from the model's column, so the field name is looked
        // up through the logical index.
        const QString field = sgdview->Model()->FieldName(sgdview->LogicalColumn(pos));
        bool shown = false;
        for (const TStatColumn &c : m_desc.columns)
            if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                shown = !c.hidden;
        if (field.compare(QStringLiteral("f_cwbm"), Qt::CaseInsensitive) == 0)
            shown = shown && g_bPositionManagement;
        sgdview->SetColumnVisible(pos, shown);
    }
    // Done for the first result only, so later runs leave the column widths alone. The stored
    // layout comes after the automatic sizing so that it has the last word.
    if (!m_layoutLoaded) {
        AutoSizeGridColumns(*sgdview);
        ApplyStoredLayout();
        m_layoutLoaded = true;
    }
}

void TStatWindow::RunStatistics(const TStatCriteriaValues &criteria)
{
    // Cancelling first puts m_criteria back to those of the rows shown. With A shown, B running
    // and C asked for, it returns to A, which is then saved as the previous one; cancelling C
    // later gives A again, not B.
    if (IsRunning())
        btncancelClick();
    m_asked = criteria;
    TStatQuery query;
    try {
        query = m_desc.build(criteria);
    } catch (const std::exception &e) {
        // No run was started, so the failure takes the same path as a failed run: grid closed,
        // message shown, statisticsDone sent.
        m_criteria = criteria;
        Finished(RunFailureText(e, QStringLiteral("statement")));
        return;
    }
    m_previousCriteria = m_criteria;
    m_criteria = criteria;
    m_run->Start(query.sql, query.params);
}

bool TStatWindow::IsRunning() const
{
    return m_run->IsRunning();
}

void TStatWindow::btncancelClick()
{
    // With nothing to cancel, the criteria and the label stay untouched and no signal goes out.
    if (!m_run->Cancel())
        return;
    // m_asked keeps the cancelled criteria, so the next search dialog offers them again.
    m_criteria = m_previousCriteria;
    // The rows shown are the run before's: said so, that nobody takes them
    // for the cancelled run's. A first run leaves an empty grid to say it.
    lblEarlierRun->setVisible(sgdview->Model()->rowCount() > 0);
    Q_EMIT statisticsDone();
}

void TStatWindow::Finished(const QString &error)
{
    lblEarlierRun->hide();
    TResultTable rows = m_run->TakeResult();
    QString note;
    bool ok = error.isEmpty();
    if (ok && m_desc.finish) {
        try {
            // The finish step gets the rows before the grid does and may return a note for the
            // user; an exception from it counts as a failed run.
            note = m_desc.finish(m_criteria, rows);
        } catch (const std::exception &) {
            ok = false;
        }
    }
    if (!ok) {
        sgdview->Close();
        Prompt::Message(RunFailureText(error, QStringLiteral("查询出错")),
                        QString::fromUtf8(m_desc.errorTitle),
                        m_desc.errorIcon);
        Q_EMIT statisticsDone();
        return;
    }
    // Read before the move below, which leaves nothing reliable to count in rows.
    const bool empty = rows.RowCount() == 0;
    sgdview->Model()->SetTable(std::move(rows));
    // Needs the new table in the model, since visibility is decided from its field names.
    ApplyColumns();
    if (empty)
        Prompt::Message(QStringLiteral("没有符合条件的记录"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
    if (!note.isEmpty())
        Prompt::Message(note, QStringLiteral("提示"), Prompt::Icon::Information);
    Q_EMIT statisticsDone();
}

void TStatWindow::btnSearchClick()
{
    std::unique_ptr<QWidget> created(CreateWindow(QLatin1String(m_desc.criteriaClass)));
    auto *dialog = qobject_cast<TStatCriteriaDialog *>(created.get());
    if (!dialog)
        return;
    dialog->SetValues(m_asked);
    QPointer<TStatCriteriaDialog> guard(dialog);
    if (ExecDialog(dialog) != QDialog::Accepted || !guard)
        return;
    // Copied out before the dialog is destroyed; the run starts only once it is gone.
    const TStatCriteriaValues values = dialog->Values();
    created.reset();
    show();
    RunStatistics(values);
}

void TStatWindow::PrintReport(int flag)
{
    TLaydex print;
    print.AddTitle(QString::fromUtf8(m_desc.printTitle), 1, 1);
    // An empty text adds no line; the pointer itself must not be null.
    if (*m_desc.pageLine)
        print.AddTitle(QString::fromUtf8(m_desc.pageLine), 3, 2);
    if (*m_desc.footer)
        print.AddFooter(QString::fromUtf8(m_desc.footer), 1, 2);
    print.PrintDBGridEh(*sgdview, flag);
}

void TStatWindow::closeEvent(QCloseEvent *event)
{
    // Goes to the panel directly, so closing sends no statisticsDone from here.
    m_run->Cancel();
    TSystemQueryWindow::closeEvent(event);
    // The exit is logged only for a close that was accepted, and only if a right code was found,
    // matching the entry logged in the constructor.
    if (event->isAccepted() && !m_rightCode.isEmpty())
        GuardSlot([this] { LogModuleExit(m_rightCode); });
}
