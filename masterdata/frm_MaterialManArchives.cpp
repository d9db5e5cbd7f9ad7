/*
 * Extends the shared grid archive with a drop-down list of departments for the third column.
 * Reaching that column opens the list over the grid and gives it the keyboard; Enter or a double
 * click runs Pick(), which writes the name into the archive cell and returns to the editor. The
 * event filter watches both the list and the cell editor, so that Esc, loss of focus and Enter in
 * an empty department cell are handled here before the base class sees them.
 */
#include "frm_MaterialManArchives.h"

#include "fun_GridArchives.h"
#include "fun_ImportLayouts.h"
#include "gui_ProgramApplication.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {
constexpr int kDepartmentColumn = 2;
}

TfrmMaterialManArchives::TfrmMaterialManArchives(QWidget *parent)
    : TGridArchiveWindow({QStringLiteral("TfrmMaterialManArchives"), QStringLiteral("业务员档案管理"),
                          {QStringLiteral("业务员编码"), QStringLiteral("业务员名称"),
                           QStringLiteral("所属部门名称")},
                          {138, 157, 481},
                          QStringLiteral("sgdMaterialMan"),
                          QStringLiteral("edtMaterialMan")},
                         MaterialManArchiveDef(), parent)
{
    lsbMaterialMan = new QListWidget(this);
    lsbMaterialMan->setObjectName(QStringLiteral("lsbMaterialMan"));
    lsbMaterialMan->setStyleSheet(QStringLiteral("background: #ffffe1;"));
    lsbMaterialMan->hide();
    // Esc in the list closes the list, not the window.
    MarkAsPickList(lsbMaterialMan);
    lsbMaterialMan->installEventFilter(this);
    connect(lsbMaterialMan, &QListWidget::itemDoubleClicked, this, [this] { Pick(); });
}

TImportLayout TfrmMaterialManArchives::ImportLayout() const
{
    return MaterialManImportLayout();
}

void TfrmMaterialManArchives::FirstShow()
{
    // Departments added while the window is open show after it is opened again.
    lsbMaterialMan->addItems(DepartmentNames());
    TGridArchiveWindow::FirstShow();
}

void TfrmMaterialManArchives::CellReached()
{
    // m_picked is set while Pick() redraws. Without this test, a call arriving during that redraw
    // would open the list again right after a choice.
    if (Archive().Column() != kDepartmentColumn || m_picked) {
        lsbMaterialMan->hide();
        return;
    }
    const QRect e = Editor()->geometry();
    // The list is 150 high and opens above the editor when there is room. With the editor at top
    // 300 it covers 150 to 299; with top 40 and height 20 it starts at 60, just below.
    const int top = e.top() >= 250 ? e.top() - 150 : e.bottom() + 1;
    lsbMaterialMan->setGeometry(e.left(), top, e.width(), 150);
    lsbMaterialMan->show();
    lsbMaterialMan->raise();
    lsbMaterialMan->setFocus();
}

void TfrmMaterialManArchives::Pick()
{
    // With no current item the cell keeps its text, and the list closes all the same.
    if (QListWidgetItem *item = lsbMaterialMan->currentItem())
        Archive().SetCell(Archive().Row(), kDepartmentColumn, item->text());
    lsbMaterialMan->hide();
    m_picked = true;
    Draw();
    m_picked = false;
    Editor()->setFocus();
}

bool TfrmMaterialManArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lsbMaterialMan) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Pick();
                return true;
            }
            // No department chosen: the keyboard back in the cell, the row
            // unchanged.
            if (key == Qt::Key_Escape) {
                Editor()->setFocus();
                lsbMaterialMan->hide();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Clicking elsewhere closes the list without a choice, so it does not stay open over
            // the grid.
            lsbMaterialMan->hide();
        }
        // Other keys, such as the arrows, go on to the list itself.
        return false;
    }
    // Enter in the department cell left empty (its list closed by Esc)
    // lists the departments again rather than going on without one.
    if (watched == Editor() && event->type() == QEvent::KeyPress && !lsbMaterialMan->isVisible() &&
        Archive().Column() == kDepartmentColumn && Editor()->text().trimmed().isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CellReached();
            return true;
        }
    }
    return TGridArchiveWindow::eventFilter(watched, event);
}
