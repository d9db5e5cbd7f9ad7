/*
 * Displays what a TGridArchive controller holds and turns keys, cell changes and tool-bar clicks
 * into its commands. The commands that work on the rows run through Guard, which afterwards
 * redraws grid, cursor and editor from the controller, so the screen follows the controller's
 * state even when a command failed or was refused. The grid itself is not editable: typed text
 * lives in the floating line edit until a command hands it over. The first show sets the archive
 * period and loads the rows, and closing passes on the text still in the editor.
 */
#include "gui_GridArchiveWindow.h"

#include "cls_DataSet.h"
#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_ImportLayouts.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_ArchivesShareFunction.h"
#include "gui_ExcelImport.h"
#include "gui_Laydex.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui_Launcher.h"

TGridArchiveWindow::TGridArchiveWindow(const TGridArchiveLook &look, TGridArchiveDef def,
                                       QWidget *parent)
    : QWidget(parent), m_archive(std::move(def), BoxPrompter())
{
    setObjectName(look.windowName);
    setWindowTitle(look.caption);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = m_toolBar->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Limits the key to this window and its children, so several open archives do not
            // compete for the same shortcut. For that the action must also belong to the window;
            // on the tool bar alone it would not react while the editor has the focus.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            a->setToolTip(key.toString());
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
    };
    add("tbAdd", QStringLiteral("增加"), QKeySequence(QStringLiteral("Ctrl+I")),
        &TGridArchiveWindow::tbAddClick);
    add("tbDelete", QStringLiteral("删除"), QKeySequence(QStringLiteral("Ctrl+D")),
        &TGridArchiveWindow::tbDeleteClick);
    add("tbPreview", QStringLiteral("预览"), QKeySequence(QStringLiteral("Ctrl+W")),
        &TGridArchiveWindow::tbPreviewClick);
    add("tbPrint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")),
        &TGridArchiveWindow::tbPrintClick);
    if (look.refreshAndImport) {
        add("btnRefresh", QStringLiteral("刷新"), QKeySequence(), &TGridArchiveWindow::btnRefreshClick);
        add("btn_dr", QStringLiteral("导入"), QKeySequence(), &TGridArchiveWindow::btn_drClick);
    }
    add("tbExit", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape), &TGridArchiveWindow::tbExitClick);

    const int columns = m_archive.ColumnCount();
    m_grid = new QTableWidget(1, columns, this);
    m_grid->setObjectName(look.gridName);
    m_grid->setHorizontalHeaderLabels(look.columnCaptions);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Stops at the shorter of both counts; columns without a given width keep the default one.
    for (int c = 0; c < columns && c < look.columnWidths.size(); ++c)
        m_grid->setColumnWidth(c, look.columnWidths.at(c));
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { CellChanged(row, column); });
    // A click on a caption lays the editor over the current cell again.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { Draw(); });
    // The editor is created as a child of the window, not of the grid's viewport, so it has to be
    // placed again when the rows scroll.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_editor->isVisible())
            PlaceCellEditor(m_grid, m_editor, m_archive.Column(), m_archive.Row());
    });

    m_editor = new QLineEdit(this);
    m_editor->setObjectName(look.editorName);
    m_editor->setFrame(false);
    m_editor->setStyleSheet(QStringLiteral("background: #ffffe1;"));
    m_editor->hide();
    m_editor->installEventFilter(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_toolBar);
    m_layout->addWidget(m_grid);
}

// The redraw comes after GuardSlot has dealt with a failure, so it runs in that case too and puts
// the grid cursor back to the controller's cell.
void TGridArchiveWindow::Guard(const std::function<void()> &command)
{
    GuardSlot(command);
    Draw();
}

// Defined here because the header only forward-declares TImportLayout. A member whose HasImport
// returns true overrides this with its own layout; the empty one is just the default.
TImportLayout TGridArchiveWindow::ImportLayout() const
{
    return TImportLayout();
}

void TGridArchiveWindow::Draw()
{
    // Changing the row count and setting the current cell make the grid emit currentCellChanged.
    // While this flag is set CellChanged ignores that, otherwise a redraw would count as leaving
    // the cell and start another command.
    m_drawing = true;
    const QList<QStringList> &rows = m_archive.Rows();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < m_archive.ColumnCount(); ++c) {
            QTableWidgetItem *item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            // value() gives an empty text when a row holds fewer fields than the grid has columns.
            item->setText(rows.at(r).value(c));
        }
    }
    m_grid->setCurrentCell(m_archive.Row(), m_archive.Column());
    m_grid->scrollToItem(m_grid->currentItem());
    if (isVisible()) {
        PlaceCellEditor(m_grid, m_editor, m_archive.Column(), m_archive.Row());
        m_editor->setText(m_archive.EditorText());
        m_editor->setCursorPosition(int(m_editor->text().size()));
        const int column = m_archive.Column();
        const bool picked = m_archive.Def().pickedColumns.contains(column);
        m_editor->setReadOnly(picked);
        // A column without a limit yields 0 and gets 32767, the default of QLineEdit. It must be
        // set each time because one editor serves all columns and would otherwise keep the limit
        // of the column before.
        const int limit = m_archive.Def().limits.value(column);
        m_editor->setMaxLength(limit > 0 ? limit : 32767);
        // After the length, which sets the text anew.
        if (m_archive.Column() == 0 && !m_archive.Proposal().isEmpty()
            && m_archive.EditorText() == m_archive.Proposal())
            ShowProposedCode(m_editor, m_archive.Proposal());
    }
    // Cleared before the hook, so CellReached runs on a finished drawing and cell changes it
    // causes are handled as usual.
    m_drawing = false;
    if (isVisible())
        CellReached();
}

// Grid and controller disagree here until Guard redraws. Example: the controller stands at row 2,
// column 0 and the operator clicks row 5, column 1. Leave gets the editor text for the old cell;
// if it returns true, Select moves the controller to 5, 1. If it returns false, the controller
// stays at 2, 0 and the redraw moves the grid cursor back there.
void TGridArchiveWindow::CellChanged(int row, int column)
{
    // Row or column is -1 when the grid has no current cell.
    if (m_drawing || row < 0 || column < 0)
        return;
    if (row == m_archive.Row() && column == m_archive.Column())
        return;
    Guard([&] {
        // Leaving the cell saves it; a refused code keeps the cursor there.
        if (m_archive.Leave(m_editor->text()))
            m_archive.Select(row, column);
    });
}

// Returns true when the key is used up; false passes it on to the line edit for normal typing.
bool TGridArchiveWindow::EditorKey(QKeyEvent *key)
{
    // Copied before any command, since the redraw in Guard replaces the editor's text.
    const QString editor = m_editor->text();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Tab moves on to the next cell as Enter does: leaving the editor for the
    // grid would hide it, and what the operator typed next went nowhere.
    case Qt::Key_Tab:
        Guard([&] { m_archive.Enter(editor); });
        return true;
    case Qt::Key_Backtab:
        Guard([&] { m_archive.Left(editor, true); });
        return true;
    case Qt::Key_Up:
        Guard([&] { m_archive.Up(editor); });
        return true;
    case Qt::Key_Down:
        Guard([&] { m_archive.Down(editor); });
        return true;
    case Qt::Key_Right: {
        const bool atEnd = m_editor->cursorPosition() >= editor.size();
        // Remembered to see whether the controller moved on. If it did, the key is used up, or it
        // would act again on the text of the new cell.
        const int column = m_archive.Column();
        Guard([&] { m_archive.Right(editor, atEnd); });
        return atEnd || m_archive.Column() != column;
    }
    case Qt::Key_Left: {
        const bool atStart = m_editor->cursorPosition() == 0;
        const int column = m_archive.Column();
        // Away from the start no command runs, because the redraw would put the cursor at the end
        // of the text and the key could not step through it.
        if (atStart)
            Guard([&] { m_archive.Left(editor, true); });
        return atStart || m_archive.Column() != column;
    }
    default:
        break;
    }
    // Control combinations such as Ctrl+C carry a text that is not printable, so they still reach
    // the editor. In a code column of digits "7" passes and "a" is swallowed.
    const QString text = key->text();
    if (text == u"'")
        return true;
    // Codes of digits take only digits (and Backspace, which has no text).
    if (m_archive.Column() == 0 && m_archive.Def().codeWidth > 0 && !text.isEmpty() &&
        text.at(0).isPrint() && !(text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9'))
        return true;
    return false;
}

bool TGridArchiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return EditorKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void TGridArchiveWindow::FirstShow()
{
    m_archive.Refresh(true);
}

void TGridArchiveWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Show events come again, for example after minimizing. The flag is set before loading, so no
    // second show event starts another load, not even after a failed one.
    m_shown = true;
    // The archive fills the MDI client; a fixed-size one sits in its middle.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea()) {
        // Centring takes half the difference: a client 1000 wide and a window 600 wide give x =
        // 200.
        const QSize client = sub->mdiArea()->viewport()->size();
        if (FillsClient())
            sub->setGeometry(QRect(QPoint(0, 0), client));
        else
            sub->move((client.width() - sub->width()) / 2, (client.height() - sub->height()) / 2);
    }
    // CreatePOSDM and the archive period come first, so both are in place when FirstShow loads the
    // rows.
    Guard([&] {
        CreatePOSDM();
        g_sArchivePeriod = g_sCurPeriod;
        FirstShow();
    });
}

// A window that was never shown has loaded nothing and skips the controller's Close. GuardSlot is
// used directly because a closing window needs no redraw, and the event is accepted even when
// Close failed.
void TGridArchiveWindow::closeEvent(QCloseEvent *event)
{
    if (m_shown)
        GuardSlot([&] { m_archive.Close(m_editor->text()); });
    event->accept();
}

void TGridArchiveWindow::tbAddClick()
{
    // Asked outside Guard, so a refusal causes no redraw and the text being typed stays in the
    // editor.
    if (!CanAdd())
        return;
    Guard([&] { m_archive.Add(m_editor->text()); });
}

void TGridArchiveWindow::tbDeleteClick()
{
    Guard([&] { m_archive.Delete(); });
}

// Prints the result of the definition's own query, not the grid's cells, so text still in the
// editor does not appear. Preview passes flag 0 and print passes 1.
void TGridArchiveWindow::PrintList(int flag)
{
    if (!CanPrint())
        return;
    Guard([&] {
        const TGridArchiveDef &def = m_archive.Def();
        const auto [sql, params] = def.printQuery();
        TDataSet query;
        query.Open(sql, params);
        TLaydex laydex;
        laydex.AddTitle(def.printTitle, 1, 1);
        if (def.printPageLine)
            laydex.AddTitle(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
        laydex.PrintQuery(query, def.printCaptions, flag);
    });
}

void TGridArchiveWindow::tbPreviewClick()
{
    PrintList(0);
}

void TGridArchiveWindow::tbPrintClick()
{
    PrintList(1);
}

void TGridArchiveWindow::btnRefreshClick()
{
    Guard([&] { m_archive.Refresh(); });
}

void TGridArchiveWindow::btn_drClick()
{
    if (!HasImport())
        return;
    // Stays false when the import throws inside Guard, so the reload follows only a run that
    // reported success.
    bool refresh = false;
    Guard([&] { refresh = RunExcelImport(this, ImportLayout()); });
    if (refresh)
        btnRefreshClick();
}

void TGridArchiveWindow::tbExitClick()
{
    CloseWholeWindow(this);
}
