/*
 * Shows the rows a TLink lookup finds in a drop-down list and sends the operator's keys, double
 * clicks and leaving back to that TLink. The engine drives the list through TLinkDropDown, which
 * creates the tree widget on first use, and the widget answers by calling the engine's events.
 * AttachLookup ties a lookup to an edit or a grid column: Enter starts it, and the handler set on
 * the engine passes the accepted record to the caller's fill function. WaitForLinkList serves
 * callers that need the choice before they go on; it relies on the signal the widget sends when it
 * is hidden.
 */
#include "gui_LinkList.h"

#include "GbText.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_ProgramApplication.h"
#include "gui_TitleGrids.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

// Sets the tree up as a flat, read-only table in which whole rows are chosen one at a time. It
// starts hidden and without a parent; Prepare gives it one.
TLinkListWidget::TLinkListWidget(TLink &link) : m_link(link)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // Esc closes the list, never the window it drops in.
    MarkAsPickList(this);
    hide();
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *, int) { Guarded(&TLink::ChooseSelected); });
}

// The list's events run lookups of their own; a database failure there has
// no caller to go to, so it is shown here.
void TLinkListWidget::Guarded(void (TLink::*event)())
{
    GuardSlot([&] { (m_link.*event)(); });
}

// The keys handled here return without reaching the base class, so Left and Right never scroll or
// fold the tree. Other keys, such as Up and Down, keep their usual meaning.
void TLinkListWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right: Guarded(&TLink::ChooseSelected); return;
    case Qt::Key_Escape: Guarded(&TLink::CancelList); return;
    case Qt::Key_Left: Guarded(&TLink::LevelUp); return;
    default: QTreeWidget::keyPressEvent(event);
    }
}

void TLinkListWidget::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    // Another window or a popup taking the focus is not the operator leaving the list.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // A focus loss that arrives once the list is hidden is not reported as leaving it.
    if (isVisible())
        Guarded(&TLink::ListExit);
}

// Whatever closed the list, a choice, Esc or its window going away, the signal goes out from here,
// and WaitForLinkList ends on it.
void TLinkListWidget::hideEvent(QHideEvent *event)
{
    QTreeWidget::hideEvent(event);
    Q_EMIT listHidden();
}

// Called once per added row, with that row's texts, and with an empty list to measure the titles
// alone. Columns only ever grow, so the widest row so far decides. With 'A' 7 pixels wide, "AB啊"
// has 4 bytes and asks for 28 pixels.
void TLinkListWidget::FitColumns(const QStringList &texts)
{
    // Lengths count GB2312 bytes, so a Chinese character counts twice.
    const QFontMetrics fm(font());
    const QFontMetrics hm(header()->font());
    const int a = fm.horizontalAdvance(u'A');
    const int wide = hm.horizontalAdvance(QStringLiteral("啊"));
    int total = 0;
    for (int c = 0; c < columnCount(); ++c) {
        int w = columnWidth(c);
        if (c < texts.size())
            w = std::max(w, a * GbByteLength(texts.at(c)));
        // Titles get a full Chinese character's width per byte, so a title of two Chinese
        // characters reserves the room of four.
        w = std::max(w, GbByteLength(headerItem()->text(c)) * wide);
        setColumnWidth(c, w);
        total += w;
    }
    resize(total + 4, height());
}

// ---------------------------------------------------------------------------

TLinkDropDown::TLinkDropDown(TLink &link) : m_link(link) {}

// If the parent window has already deleted the list, the QPointer is null and the delete does
// nothing.
TLinkDropDown::~TLinkDropDown()
{
    delete m_widget.data();
}

// Also makes a fresh list when the former one went down with its window. The new one has no parent
// until the next Prepare, so a lookup has to start there.
TLinkListWidget *TLinkDropDown::Widget()
{
    if (!m_widget)
        m_widget = new TLinkListWidget(m_link);
    return m_widget;
}

void TLinkDropDown::Prepare(QObject *parent, quint32 colour)
{
    TLinkListWidget *w = Widget();
    // A list that already has a parent keeps it, and a parent that is no widget is ignored.
    if (!w->parentWidget())
        if (auto *p = qobject_cast<QWidget *>(parent))
            w->setParent(p);
    w->header()->setSectionsClickable(false);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->clear();
    w->setColumnCount(0);
    QPalette pal = w->palette();
    // The colour is read as 0xRRGGBB; QColor::fromRgb ignores the alpha byte, so the background is
    // opaque.
    pal.setColor(QPalette::Base, QColor::fromRgb(QRgb(colour)));
    w->setPalette(pal);
}

// Fixed widths give each column 15 letters and the list 32, which fits two columns with two
// letters to spare. Otherwise the widths start at 0, so that none is left over from an earlier
// lookup, and FitColumns widens them to the titles.
void TLinkDropDown::SetColumns(const QStringList &titles, bool fixedWidths)
{
    TLinkListWidget *w = Widget();
    w->setColumnCount(int(titles.size()));
    w->setHeaderLabels(titles);
    const int a = QFontMetrics(w->font()).horizontalAdvance(u'a');
    for (int c = 0; c < titles.size(); ++c)
        w->setColumnWidth(c, fixedWidths ? 15 * a : 0);
    if (fixedWidths)
        w->resize(32 * a, w->height());
    else
        w->FitColumns({});
}

// A 0 leaves that dimension as it is: SetSize(0, 200) keeps the fitted width and changes the
// height alone.
void TLinkDropDown::SetSize(int width, int height)
{
    TLinkListWidget *w = Widget();
    if (height)
        w->resize(w->width(), height);
    if (width)
        w->resize(width, w->height());
}

// Moves the list back inside its parent when it would pass the right or bottom edge. In a parent
// 800 wide, a list 300 wide asked for at 600 lands at 500. It reckons with the current size, so
// the size must be set first.
void TLinkDropDown::Place(int left, int top)
{
    TLinkListWidget *w = Widget();
    if (QWidget *p = w->parentWidget()) {
        const QRect client = p->contentsRect();
        if (left + w->width() > client.width())
            left = client.width() - w->width();
        if (top + w->height() > client.height())
            top = client.height() - w->height();
    }
    w->move(left, top);
}

void TLinkDropDown::ClearItems()
{
    Widget()->clear();
}

void TLinkDropDown::AddItem(const QStringList &texts)
{
    TLinkListWidget *w = Widget();
    w->addTopLevelItem(new QTreeWidgetItem(texts));
    w->FitColumns(texts);
}

// The queries look at m_widget directly instead of calling Widget(), so that asking about a list
// does not create one.
int TLinkDropDown::ItemCount() const
{
    return m_widget ? m_widget->topLevelItemCount() : 0;
}

QStringList TLinkDropDown::ItemTexts(int index) const
{
    QStringList texts;
    if (!m_widget || index < 0 || index >= m_widget->topLevelItemCount())
        return texts;
    const QTreeWidgetItem *item = m_widget->topLevelItem(index);
    // One text per column of the list, so a row added with fewer texts gives empty strings at the
    // end.
    for (int c = 0; c < m_widget->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

int TLinkDropDown::SelectedIndex() const
{
    if (!m_widget)
        return -1;
    const QList<QTreeWidgetItem *> sel = m_widget->selectedItems();
    return sel.isEmpty() ? -1 : m_widget->indexOfTopLevelItem(sel.first());
}

void TLinkDropDown::SelectItem(int index)
{
    TLinkListWidget *w = Widget();
    // topLevelItem gives null for an index out of range, so -1, or 0 in an empty list, clears the
    // selection.
    if (QTreeWidgetItem *item = w->topLevelItem(index))
        w->setCurrentItem(item);
    else
        w->clearSelection();
}

void TLinkDropDown::ShowList()
{
    TLinkListWidget *w = Widget();
    w->show();
    w->raise();
    // The focus is set after show because a hidden widget cannot take it at once, and the keys
    // work only while the list has it.
    w->setFocus(Qt::OtherFocusReason);
    SelectItem(0);
}

void TLinkDropDown::HideList()
{
    if (m_widget)
        m_widget->hide();
}

bool TLinkDropDown::IsListShown() const
{
    // isHidden asks about the list itself, where isVisible would also be false while the parent
    // window is not shown.
    return m_widget && !m_widget->isHidden();
}

void TLinkDropDown::FocusControl(QObject *control)
{
    // A null control or one that is no widget leaves the focus where it is.
    if (auto *w = qobject_cast<QWidget *>(control))
        w->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------

std::unique_ptr<ILinkListView> MakeLinkDropDown(TLink &link)
{
    return std::make_unique<TLinkDropDown>(link);
}

void InstallLinkDropDown()
{
    TLink::SetListFactory(&MakeLinkDropDown);
}

void RemoveLinkDropDown()
{
    TLink::SetListFactory({});
}

void WaitForLinkList(TLink &link)
{
    if (!link.IsListOpen())
        return;
    // An engine may hold another kind of list view, which has no widget to wait for.
    auto *dropDown = dynamic_cast<TLinkDropDown *>(&link.List());
    if (!dropDown)
        return;
    TLinkListWidget *w = dropDown->Widget();
    QEventLoop loop;
    QObject::connect(w, &TLinkListWidget::listHidden, &loop, &QEventLoop::quit);
    // If the window is destroyed with the list in it, this ends the loop.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Checked after connecting and before the loop starts: a list already hidden would send no
    // further signal, and exec would not return.
    if (w->isHidden())
        return;
    loop.exec();
}

// ---------------------------------------------------------------------------

namespace {

// One attached lookup: the data set and the choice the engine fills live as
// long as the control it is attached to.
class TLookupAttachment : public QObject
{
public:
    TLookupAttachment(QObject *control, TLink &link, TLookupSpec spec)
        : QObject(control), m_link(link), m_spec(std::move(spec))
    {
    }

    // Looks text up with the list's top left corner at `at` of the control's
    // window; done runs when the engine accepts a row.
    void Run(const QString &text, QWidget *control, QPoint at, QWidget *next,
             std::function<void(const TLinkChoice &)> done)
    {
        QPointer<TLookupAttachment> self(this);
        // Set anew on each run, since several fields may share one engine and the answer must go
        // to the field that asked. The engine can keep the handler after the control is gone,
        // hence the test of self.
        m_link.SetAcceptedHandler([self, done](TLink::TKind kind) {
            if (!self)
                return;
            self->m_choice.kind = kind;
            done(self->m_choice);
        });
        QWidget *parent = control->window();
        // The list becomes a child of the window, so the point is converted from the control's
        // coordinates to the window's.
        const QPoint p = control->mapTo(parent, at);
        const QString scope = m_spec.scope ? m_spec.scope() : QString();
        const int x = p.x(), y = p.y(), w = 0, h = 200, mode = m_spec.mode;
        switch (m_spec.kind) {
        case TLink::lkCaiLiao:
            m_link.LookupMaterial(mode, text, m_ds, parent, x, y, w, h, m_choice.material, control,
                                  next);
            break;
        case TLink::lkGYS:
            m_link.LookupSupplier(mode, text, m_ds, parent, x, y, w, h, m_choice.supplier, control,
                                  next);
            break;
        case TLink::lkBuMen:
            m_link.LookupDepartment(mode, text, m_ds, parent, x, y, w, h, m_choice.department,
                                    control, next);
            break;
        case TLink::lkCaiLiaoYuan:
            m_link.LookupKeeper(mode, text, m_ds, parent, x, y, w, h, m_choice.keeper, control,
                                next, scope);
            break;
        case TLink::lkCangKu:
            m_link.LookupStoreRoom(mode, text, m_ds, parent, x, y, w, h, m_choice.storeRoom,
                                   control, next);
            break;
        case TLink::lkCangWei:
            m_link.LookupPosition(mode, text, m_ds, parent, x, y, w, h, m_choice.position, control,
                                  next, scope);
            break;
        // These kinds have no lookup here, so nothing is started for them.
        case TLink::lkTaoCan:
        case TLink::lkNone:
            break;
        }
    }

private:
    TLink &m_link;
    TLookupSpec m_spec;
    TDataSet m_ds;
    // Kept from one run to the next and not cleared here, so only the record that kind names
    // belongs to the current choice.
    TLinkChoice m_choice;
};

} // namespace

void AttachLookup(TLink &link, QLineEdit *edit, const TLookupSpec &spec,
                  std::function<void(const TLinkChoice &)> fill, QWidget *next)
{
    auto *a = new TLookupAttachment(edit, link, spec);
    // The next control may be deleted before the operator presses Enter; the QPointer then passes
    // null instead of a dangling pointer.
    QPointer<QWidget> nextControl(next);
    QObject::connect(edit, &QLineEdit::returnPressed, a, [a, edit, nextControl, fill] {
        GuardSlot([&] {
            // The edit's height as y puts the top of the list at the edit's lower edge.
            a->Run(edit->text(), edit, QPoint(0, edit->height()), nextControl, fill);
        });
    });
}

namespace {

// Watches the cell editor of one grid column: Enter there looks the typed
// text up once the grid has taken the text and moved on.
class TGridLookup : public QObject
{
public:
    TGridLookup(TTitleStringGrid *grid, int column, TLookupAttachment *attachment,
                std::function<void(const TLinkChoice &, int row)> fill, QWidget *next)
        : QObject(grid), m_grid(grid), m_column(column), m_attachment(attachment),
          m_fill(std::move(fill)), m_next(next)
    {
        // The grid's delegate takes Enter from the cell editor before any
        // filter on the editor sees it; the application's filters come first.
        qApp->installEventFilter(this);
    }

protected:
    // Returns false on every path, so the grid still handles Enter itself: it takes the text and
    // moves on, while the lookup waits in the event queue.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        QLineEdit *editor = m_grid->Editor();
        // The filter sees the key presses of the whole application; only those in this grid's
        // editor, with the current cell in the watched column, pass.
        if (!editor || watched != editor || m_grid->Col() != m_column)
            return false;
        // Row and text are read now, because by the time the queued call runs the grid may stand
        // on another cell. Enter in row 3 still fills row 3.
        const int row = m_grid->Row();
        const QString text = editor->text();
        QPointer<TGridLookup> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, row, text] {
                if (!self)
                    return;
                // The rectangle is asked for in the queued call, so scrolling caused by the move
                // is already counted.
                const QRect cell = self->m_grid->CellRect(self->m_column, row);
                GuardSlot([&] {
                    // QRect's bottom is the last pixel row inside the cell, so one more pixel
                    // starts the list below it: a cell at 20, 24 high, has its bottom at 43 and
                    // the list starts at 44.
                    self->m_attachment->Run(
                        text, self->m_grid, cell.bottomLeft() + QPoint(0, 1),
                        self->m_next ? self->m_next.data() : self->m_grid,
                        [fill = self->m_fill, row](const TLinkChoice &c) { fill(c, row); });
                });
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    TTitleStringGrid *m_grid;
    int m_column;
    TLookupAttachment *m_attachment;
    std::function<void(const TLinkChoice &, int row)> m_fill;
    QPointer<QWidget> m_next;
};

} // namespace

void AttachLookup(TLink &link, TTitleStringGrid *grid, int column, const TLookupSpec &spec,
                  std::function<void(const TLinkChoice &, int row)> fill, QWidget *next)
{
    // Neither object is stored: both are children of the grid and are deleted with it. The engine
    // is held by reference and has to live as long as lookups can start.
    new TGridLookup(grid, column, new TLookupAttachment(grid, link, spec), std::move(fill), next);
}
