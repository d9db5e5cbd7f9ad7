/*
 * Gives a query window its common frame: a tool bar above, room for the derived window's own
 * widgets, and the grid below, with the grid's layout kept in the settings. A derived window adds
 * its commands and fills the grid, then calls FitAndStoreColumns or ApplyStoredLayout once the
 * columns exist. Widths, order and visibility lie in three entries under m_columnsKey, which every
 * method for storing and loading shares. Closing stores the widths again, whichever way the window
 * is closed.
 */
#include "gui_SystemQueryWindow.h"

#include "fun_SearchPublic.h"
#include "frm_chooseUnit.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_Laydex.h"
#include "gui_ResultGrid.h"
#include "gui_SearchPublic.h"
#include "gui_Launcher.h"

#include <QAction>
#include <QKeyEvent>
#include <QMdiArea>
#include <QToolBar>
#include <QVBoxLayout>

TSystemQueryWindow::TSystemQueryWindow(const QString &objectName, const QString &caption,
                                       const QString &columnsKey, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_printTitle(caption), m_columnsKey(columnsKey)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sgdview = new TResultGrid(this);
    sgdview->setObjectName(QStringLiteral("sgdview"));
    sgdview->SetFooterVisible(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar1);
    // Left empty for the derived window, which reaches it through Body(); what it adds appears
    // between the tool bar and the grid.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    layout->addWidget(sgdview, 4);
}

QAction *TSystemQueryWindow::AddCommand(const char *name, const QString &text,
                                        const QKeySequence &shortcut,
                                        void (TSystemQueryWindow::*slot)())
{
    // The member is called on this object through the general overload, so both kinds of command
    // get the same set-up.
    return AddCommand(name, text, shortcut, [this, slot] { (this->*slot)(); });
}

QAction *TSystemQueryWindow::AddCommand(const char *name, const QString &text,
                                        const QKeySequence &shortcut, std::function<void()> run)
{
    // The shortcut works only while the focus is inside this window, so several open query windows
    // can use the same Ctrl keys without a conflict. For that the action must belong to the window
    // as well as to the tool bar, hence the two addAction calls.
    auto *a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { GuardSlot(run); });
    ToolBar1->addAction(a);
    addAction(a);
    return a;
}

void TSystemQueryWindow::ShowRowCount()
{
    // A grid without columns has no first field to carry the count, so nothing is written.
    TResultModel *m = sgdview->Model();
    if (m->columnCount() > 0)
        m->SetFooterText(m->FieldName(0), QStringLiteral("共%1条").arg(m->rowCount()));
}

void TSystemQueryWindow::ApplyStoredLayout()
{
    sgdview->LoadLayout(m_columnsKey + u'\\' + kColWidths, m_columnsKey + u'\\' + kColIndex,
                        m_columnsKey + u'\\' + kColVisible);
}

void TSystemQueryWindow::StoreColumnWidths()
{
    SaveGridColWidths(*sgdview, m_columnsKey + u'\\' + kColWidths, BoxPrompter());
}

void TSystemQueryWindow::StoreLayout()
{
    // Without columns there is no order or visibility to save, and the stored entries stay as they
    // are.
    StoreColumnWidths();
    if (sgdview->ColumnCount() > 0)
        SaveGridOrderAndVisibility(*sgdview, m_columnsKey + u'\\' + kColIndex,
                                   m_columnsKey + u'\\' + kColVisible);
}

void TSystemQueryWindow::FitAndStoreColumns()
{
    // The order matters: the fitted widths are stored first, so loading the layout brings back the
    // operator's order and visibility together with the new widths. Loaded earlier, the old widths
    // would return.
    AutoSizeGridColumns(*sgdview);
    StoreColumnWidths();
    ApplyStoredLayout();
}

void TSystemQueryWindow::btnchooseClick()
{
    auto chooser = TfrmChoose::CreateForGrid(*sgdview, m_columnsKey + u'\\' + kColIndex,
                                             m_columnsKey + u'\\' + kColVisible);
    ExecDialog(chooser.get());
}

bool TSystemQueryWindow::Print(const PrintLayer::TPrintTarget &target)
{
    TLaydex print;
    print.AddTitle(m_printTitle, 1, 1);
    print.AddTitle(QStringLiteral("第<当前页号>／<总页号>页"), 3, 2);
    print.AddFooter(QStringLiteral("制表：        "), 0, 2);
    return print.PrintDBGridEh(*sgdview, target);
}

void TSystemQueryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fills the MDI client from its top left corner.
    FillMdiClient(this);
    // The grid has the keyboard, unless a run that began before the window
    // showed gave it to its "取消".
    const QWidget *asked = focusWidget();
    if (!asked || !asked->isVisibleTo(this))
        sgdview->View()->setFocus();
}

void TSystemQueryWindow::closeEvent(QCloseEvent *event)
{
    // Only the widths are saved here; a derived window that wants order and visibility kept as
    // well calls StoreLayout.
    StoreColumnWidths();
    QWidget::closeEvent(event);
}

void TSystemQueryWindow::btnexitClick()
{
    // The frame asks the window first, so its close handlers run as well.
    CloseWholeWindow(this);
}

void TSystemQueryWindow::keyPressEvent(QKeyEvent *event)
{
    // Reached only when the focused child has not used the key itself.
    if (event->key() == Qt::Key_Escape) {
        btnexitClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
