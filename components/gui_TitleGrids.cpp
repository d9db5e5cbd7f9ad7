/*
 * Shows a table of strings under a title row whose captions may span several levels, with editing
 * in place. The grid's public calls count rows with the title as row 0, while the Qt model holds
 * only the data rows, so positions are shifted by the fixed row count on the way in and out. Text,
 * row tags and objects live in the model's store; alignment, font, byte limit and captions come
 * from the column entries, which may be absent. Typing passes from the delegate's editor through
 * the model to the store at each keystroke. Merged runs are painted over the finished cells.
 */
#include "gui_TitleGrids.h"

#include "GbText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QValidator>
#include <qdrawutil.h>

namespace {

// Serves both as the starting line colour and as the grid colour at which PaintedLineColor
// switches to grey.
const QColor kSilver(192, 192, 192);
const QColor kGray(128, 128, 128);

// Refuses typing that would take the text beyond the byte limit. A text that
// is already longer when the editor loads it may still be shortened.
class TGbLengthValidator : public QValidator
{
public:
    TGbLengthValidator(int limit, QObject *parent) : QValidator(parent), m_limit(limit) {}

    // Takes the length of a text about to be loaded as the baseline, so it has to run before the
    // text is put into the editor.
    void Reset(const QString &text) { m_lastBytes = GbByteLength(text); }

    State validate(QString &input, int &) const override
    {
        const int bytes = GbByteLength(input);
        // With a limit of 10 and a loaded text of 14 bytes, cutting to 13 is accepted and the
        // baseline falls to 13, so growing back to 14 is refused. Once the text is down to 10 or
        // fewer, only the limit matters.
        if (bytes > m_limit && bytes > m_lastBytes)
            return Invalid;
        m_lastBytes = bytes;
        return Acceptable;
    }

private:
    int m_limit;
    // Mutable because validate() is const in QValidator yet has to remember the last accepted
    // length.
    mutable int m_lastBytes = 0;
};

} // namespace

// --- Model ----------------------------------------------------------------

// Model row m is grid row m + 1: the title row is the header view's.
class TTitleGridModel : public QAbstractTableModel
{
public:
    // The store's five rows include the title row, so the view starts with one row fewer than
    // that. The grid is the parent and deletes the model.
    explicit TTitleGridModel(TTitleStringGrid *grid)
        : QAbstractTableModel(grid), m_grid(grid), m_store(5, 5)
    {
    }

    const TStringGridData &Store() const { return m_store; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A table has no child items, so a valid parent has to report zero rows.
        return parent.isValid() ? 0 : m_store.RowCount() - TStringGridData::kFixedRows;
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_store.ColCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Turns away invalid indexes and those that lie outside the present size or belong to
        // another model, before the store is read.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        const int col = index.column();
        const int row = index.row() + TStringGridData::kFixedRows;
        // Null when the grid has no entry for this column; the roles below then fall back to left
        // alignment and the view's own font and background.
        TColumn *column = m_grid->ColumnAt(col);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_store.Cell(col, row);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                (column ? column->Alignment() : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter);
        case Qt::FontRole:
            return column ? QVariant(column->Font()) : QVariant();
        case Qt::BackgroundRole: {
            // A row tag is read as a colour that fills the whole row. Without a tag the invalid
            // QVariant leaves the view's normal background.
            const QVariant tag = m_store.RowTag(row);
            return tag.isValid() ? QVariant(QBrush(tag.value<QColor>())) : QVariant();
        }
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || section < 0)
            return QVariant();
        // Rows are numbered as in the grid, so the first data row, section 0, reads 1.
        if (orientation == Qt::Vertical)
            return section + TStringGridData::kFixedRows;
        TColumn *column = m_grid->ColumnAt(section);
        return column ? column->Title()->Caption() : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // The flags do not depend on the column, so the read-only rule has to be kept in setData()
        // and in the delegate.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Read-only columns still open a read-only editor, which the browsers
        // use to let the operator select a cell's text.
        if (m_grid->Options() & goEditing)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return false;
        const int col = index.column();
        const int row = index.row() + TStringGridData::kFixedRows;
        TColumn *column = m_grid->ColumnAt(col);
        // Only edits through the view are stopped here; SetCell() writes to a read-only column as
        // well.
        if (column && column->ReadOnly())
            return false;
        const QString text = value.toString();
        // An unchanged text counts as success but sends no signal, so EditTextSet stands for a
        // real change.
        if (text == m_store.Cell(col, row))
            return true;
        // The store is written before either signal goes out, so a slot that reads the cell or
        // totals the column already gets the new text.
        m_store.SetCell(col, row, text);
        Q_EMIT dataChanged(index, index);
        Q_EMIT m_grid->EditTextSet(col, row, text);
        return true;
    }

    // The path for text set by the program. Unlike setData() it ignores ReadOnly and does not emit
    // EditTextSet, so a slot on that signal may call it without setting itself off again.
    void SetCell(int col, int row, const QString &text)
    {
        m_store.SetCell(col, row, text);
        NotifyCell(col, row);
    }

    void SetObject(int col, int row, const QVariant &object)
    {
        // No signal is needed, as data() does not show objects under any role.
        m_store.SetObject(col, row, object);
    }

    void SetRowTag(int row, const QVariant &tag)
    {
        m_store.SetRowTag(row, tag);
        // The title row gives -1 here and is skipped, since it has no model row to repaint.
        const int m = row - TStringGridData::kFixedRows;
        if (m >= 0 && m < rowCount() && columnCount() > 0)
            Q_EMIT dataChanged(index(m, 0), index(m, columnCount() - 1), {Qt::BackgroundRole});
    }

    // Counts include the title row. Growing from 5 to 7 announces model rows 4 to 5 (old - 1 to
    // count - 2); shrinking from 7 to 5 removes the same two (count - 1 to old - 2). The store may
    // change only between the begin and end calls, or the view's idea of the rows no longer fits.
    void SetRowCount(int count)
    {
        const int old = m_store.RowCount();
        if (count > old) {
            beginInsertRows(QModelIndex(), old - 1, count - 2);
            m_store.SetRowCount(count);
            endInsertRows();
        } else if (count < old) {
            beginRemoveRows(QModelIndex(), count - 1, old - 2);
            m_store.SetRowCount(count);
            endRemoveRows();
        }
    }

    // Columns have no title offset, so going from 5 to 7 announces columns 5 to 6. An equal count
    // does nothing.
    void SetColCount(int count)
    {
        const int old = m_store.ColCount();
        if (count > old) {
            beginInsertColumns(QModelIndex(), old, count - 1);
            m_store.SetColCount(count);
            endInsertColumns();
        } else if (count < old) {
            beginRemoveColumns(QModelIndex(), count, old - 1);
            m_store.SetColCount(count);
            endRemoveColumns();
        }
    }

    bool InsertRow(int index)
    {
        // An index equal to the row count is allowed and adds a row at the end. The title row
        // cannot be pushed down.
        if (index < TStringGridData::kFixedRows || index > m_store.RowCount())
            return false;
        const int m = index - TStringGridData::kFixedRows;
        beginInsertRows(QModelIndex(), m, m);
        m_store.InsertRow(index);
        endInsertRows();
        return true;
    }

    void AppendRow() { SetRowCount(m_store.RowCount() + 1); }

    TStringGridData::TRemoveResult RemoveRow(int index)
    {
        const int last = m_store.RowCount() - 1;
        if (index < TStringGridData::kFixedRows || index > last)
            return TStringGridData::TRemoveResult::None;
        // True only when the row to go is the sole data row. The view is then told that its cells
        // changed, not that a row went away, so the store has to keep its row count in this case.
        if (index == last && index < TStringGridData::kFixedRows + 1) {
            const auto result = m_store.RemoveRow(index);
            NotifyRow(index);
            return result;
        }
        const int m = index - TStringGridData::kFixedRows;
        beginRemoveRows(QModelIndex(), m, m);
        const auto result = m_store.RemoveRow(index);
        endRemoveRows();
        return result;
    }

    void MoveColumn(int from, int to)
    {
        // Qt wants the position before which the column lands, counted before the move. Moving 1
        // to 3 therefore passes 4, while moving 3 to 1 passes 1. Qt refuses a move that changes
        // nothing, and the store is then left alone.
        if (!beginMoveColumns(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
            return;
        m_store.MoveColumn(from, to);
        endMoveColumns();
    }

    void MoveRow(int from, int to)
    {
        const int f = from - TStringGridData::kFixedRows;
        const int t = to - TStringGridData::kFixedRows;
        // Same rule as for columns, after both grid rows are turned into model rows.
        if (!beginMoveRows(QModelIndex(), f, f, QModelIndex(), t > f ? t + 1 : t))
            return;
        m_store.MoveRow(from, to);
        endMoveRows();
    }

    // Announces new captions and, for the cells, only alignment and font, because these are what
    // the model takes from the column entries. Both ranges need at least one row or column, or
    // their last index would be -1.
    void HeaderChanged()
    {
        if (columnCount() > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                               {Qt::TextAlignmentRole, Qt::FontRole});
    }

private:
    void NotifyCell(int col, int row)
    {
        const int m = row - TStringGridData::kFixedRows;
        if (m >= 0 && m < rowCount() && col < columnCount())
            Q_EMIT dataChanged(index(m, col), index(m, col));
    }

    void NotifyRow(int row)
    {
        const int m = row - TStringGridData::kFixedRows;
        if (m >= 0 && m < rowCount() && columnCount() > 0)
            Q_EMIT dataChanged(index(m, 0), index(m, columnCount() - 1));
    }

    TTitleStringGrid *m_grid;
    TStringGridData m_store;
};

// --- Cell painting and the in-place editor -------------------------------

class TTitleGridDelegate : public QStyledItemDelegate
{
public:
    // The grid owns the delegate and also supplies the options, colours and column entries it
    // reads while painting and editing.
    explicit TTitleGridDelegate(TTitleStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QLineEdit *Editor() const { return m_editor; }

    // Commits before closing, as the view needs the editor still open to find the cell its text
    // belongs to. NoHint leaves the next step to the caller.
    void Finish(QWidget *editor)
    {
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The base class paints first; its background would otherwise cover the lines.
        QStyledItemDelegate::paint(painter, option, index);
        const QRect r = option.rect;
        painter->save();
        painter->setPen(m_grid->PaintedLineColor());
        // QRect's right and bottom edges lie inside the cell, so each cell draws its own right and
        // bottom line and does not touch its neighbours.
        if (m_grid->Options() & goVertLine)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (m_grid->Options() & goHorzLine)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
        // The hook runs last and so may paint over text and lines. It gets the grid row, not the
        // model row, and the saved painter keeps its pen or clip from reaching the next cell.
        if (m_grid->OnDrawCell) {
            painter->save();
            m_grid->OnDrawCell(*painter, index.column(), index.row() + TStringGridData::kFixedRows,
                               r, option.state);
            painter->restore();
        }
    }

    // A right-aligned text too wide for its cell (a figure) keeps its front
    // and shows where it is cut: clipped, it would read as a smaller number.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Has to come first, since it fills in displayAlignment from the model, which the test
        // below reads.
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->displayAlignment & Qt::AlignRight)
            option->textElideMode = Qt::ElideRight;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("InplaceEdit"));
        edit->setFrame(false);
        if (TColumn *column = m_grid->ColumnAt(index.column())) {
            edit->setReadOnly(column->ReadOnly());
            edit->setFont(column->Font());
            edit->setAlignment(column->Alignment() | Qt::AlignVCenter);
            // The column's Width() is the byte limit of its text, not a pixel width. Zero or less
            // means no limit, so no validator is set.
            if (column->Width() > 0)
                edit->setValidator(new TGbLengthValidator(column->Width(), edit));
        }
        if (m_grid->EditorColor().isValid()) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, m_grid->EditorColor());
            edit->setPalette(p);
            edit->setAutoFillBackground(true);
        }
        // Every change goes to the cell at once, as the bill windows total
        // their lines while the operator types.
        auto *self = const_cast<TTitleGridDelegate *>(this);
        // textEdited fires for the user's typing but not for setText(), so loading a cell does not
        // write it back. The delegate is const here, hence the cast needed to emit its signal.
        connect(edit, &QLineEdit::textEdited, self,
                [self, edit] { Q_EMIT self->commitData(edit); });
        m_editor = edit;
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        const QString text = index.data(Qt::EditRole).toString();
        // Each keystroke is committed, the model reports the change, and the view loads the editor
        // again. Setting the same text then would throw the cursor to the end while the operator
        // types in the middle.
        if (edit->text() != text) {
            // The baseline is set before the text, so that a text over the limit is measured
            // against its own length. dynamic_cast is used because the validator lacks Q_OBJECT,
            // which qobject_cast requires.
            if (auto *v = dynamic_cast<const TGbLengthValidator *>(edit->validator()))
                const_cast<TGbLengthValidator *>(v)->Reset(text);
            edit->setText(text);
        }
        // Selects the text on the first load only. Doing it on a later load would mark what was
        // just typed, and the next key would replace it.
        if (!edit->property("loaded").toBool()) {
            edit->setProperty("loaded", true);
            edit->selectAll();
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        // A read-only editor is there for selecting text; nothing is written back from it.
        if (!edit || edit->isReadOnly())
            return;
        if (edit->text() != index.data(Qt::EditRole).toString())
            model->setData(index, edit->text(), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Plain Return or Enter is taken, including the keypad's. With Shift, Ctrl or Alt the
            // key goes on to the base class.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & ~Qt::KeypadModifier)) {
                if (auto *editor = qobject_cast<QWidget *>(object)) {
                    // The current editor must be committed and closed before the move, which may
                    // open one in the next column. Returning true then keeps the base filter from
                    // handling the same key again.
                    Finish(editor);
                    m_grid->MoveRightOnEnter(true);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TTitleStringGrid *m_grid;
    // Set from the const createEditor(). The QPointer turns null by itself when the view deletes
    // the editor.
    mutable QPointer<QLineEdit> m_editor;
};

// --- Header ---------------------------------------------------------------

TTitleHeaderView::TTitleHeaderView(TTitleStringGrid *grid)
    : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    // Lets a column be set to width 0; the style's minimum would otherwise widen it.
    setMinimumSectionSize(0);
    setDefaultSectionSize(64);
    // Only the starting mode; SetOptions() switches to Interactive when goColSizing is given.
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize TTitleHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The height follows from the title font and the number of caption levels. TitleCells() uses
    // the same formula, so the laid out cells fill the header exactly.
    size.setHeight(
        TitleHeight(QFontMetrics(m_grid->TitleFont()).height(), m_grid->TitleLevelCount()));
    return size;
}

void TTitleHeaderView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // The whole header is painted here without the base class, so the space beyond the titles gets
    // the grid's own colour.
    p.fillRect(viewport()->rect(), m_grid->Color());
    p.setFont(m_grid->TitleFont());
    const QColor text = palette().color(QPalette::ButtonText);
    for (const TTitleCell &cell : m_grid->TitleCells()) {
        const QRect r = cell.rect;
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        p.fillRect(r, m_grid->TitleColor());
        // The raised panel is one pixel smaller to the right and below, which leaves room for the
        // black lines drawn next.
        if (m_grid->Title3D())
            qDrawShadePanel(&p, r.adjusted(0, 0, -1, -1), palette(), false, 1);
        p.setPen(Qt::black);
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.save();
        // Keeps a caption wider than its cell from running into the next one.
        p.setClipRect(r);
        p.setPen(text);
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, cell.text);
        p.restore();
    }
}

// --- Grid -----------------------------------------------------------------

TTitleStringGrid::TTitleStringGrid(QWidget *parent)
    : QTableView(parent), m_columns(this), m_lineColor(kSilver)
{
    m_model = new TTitleGridModel(this);
    setModel(m_model);
    m_header = new TTitleHeaderView(this);
    setHorizontalHeader(m_header);
    m_delegate = new TTitleGridDelegate(this);
    setItemDelegate(m_delegate);

    verticalHeader()->hide();
    // Allows rows lower than the style's minimum.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false); // the delegate draws the lines in LineColor
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);

    m_titleColor = palette().color(QPalette::Button);
    m_titleFont = font();
    // Has to follow the creation of the header, which SetOptions() changes. Editing is off until
    // an option set with goEditing is given.
    SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TTitleStringGrid::TopLeftChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TTitleStringGrid::TopLeftChanged);
    // Room for five default columns of 64 and five rows of 24 pixels.
    resize(5 * 64, 5 * 24);
    setCurrentIndex(m_model->index(0, 0));
}

TTitleStringGrid::~TTitleStringGrid() = default;

// --- Cells and rows -------------------------------------------------------

QString TTitleStringGrid::Cells(int col, int row) const
{
    return m_model->Store().Cell(col, row);
}

void TTitleStringGrid::SetCells(int col, int row, const QString &text)
{
    m_model->SetCell(col, row, text);
}

QVariant TTitleStringGrid::Objects(int col, int row) const
{
    return m_model->Store().Object(col, row);
}

void TTitleStringGrid::SetObjects(int col, int row, const QVariant &object)
{
    m_model->SetObject(col, row, object);
}

int TTitleStringGrid::ColCount() const
{
    return m_model->Store().ColCount();
}

void TTitleStringGrid::SetColCount(int count)
{
    if (count == ColCount())
        return;
    // Once there are column entries, they decide the count: with 6 entries a request for 8 columns
    // is ignored.
    if (m_columns.Count() > 0 && count != m_columns.Count())
        return;
    SetColCountInternal(count);
}

// Sets the count without comparing it with the column entries, which SetColCount() does first. At
// least one column stays.
void TTitleStringGrid::SetColCountInternal(int count)
{
    m_model->SetColCount(qMax(1, count));
    RefreshTitles();
}

int TTitleStringGrid::RowCount() const
{
    return m_model->Store().RowCount();
}

void TTitleStringGrid::SetRowCount(int count)
{
    // Read before the change, because the current cell may be lost with its row.
    const int col = Col();
    m_model->SetRowCount(qMax(1, count));
    // A grid that had only its title row has no current cell; when data rows appear, the first one
    // becomes current in the remembered column.
    if (!currentIndex().isValid() && RowCount() > FixedRows())
        SetCurrentCell(col, FixedRows());
}

void TTitleStringGrid::InsertRow(int index)
{
    // Col() is taken before the insertion, and index is a grid row, so the new row itself becomes
    // current. A refused index leaves focus and current cell as they were.
    const int col = Col();
    if (!m_model->InsertRow(index))
        return;
    SetCurrentCell(col, index);
    setFocus();
}

void TTitleStringGrid::AppendRow()
{
    const int col = Col();
    m_model->AppendRow();
    SetCurrentCell(col, RowCount() - 1);
    setFocus();
}

void TTitleStringGrid::RemoveRow(int index)
{
    const int col = Col();
    // Both are read before the removal, since the view shifts its current index with the contents.
    // With rows 0 to 5 and row 5 current, removing row 2 leaves 0 to 4, and qMin below gives row
    // 4.
    const int row = Row();
    switch (m_model->RemoveRow(index)) {
    case TStringGridData::TRemoveResult::RemovedLast:
        SetCurrentCell(col, RowCount() - 1);
        break;
    case TStringGridData::TRemoveResult::Removed:
        // The current row keeps its number; the view would follow the row's
        // old contents instead.
        SetCurrentCell(col, qMin(row, RowCount() - 1));
        break;
    default:
        break;
    }
}

void TTitleStringGrid::MoveColumn(int from, int to)
{
    const int count = ColCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Widths are noted by position, reordered like the columns and set again after the move.
    // Widths 40, 60, 80 with a move from 0 to 2 become 60, 80, 40. A hidden column is noted as -1
    // and so stays hidden at its new place.
    QList<int> widths;
    for (int c = 0; c < count; ++c)
        widths.append(ColWidths(c));
    widths.move(from, to);
    m_model->MoveColumn(from, to);
    for (int c = 0; c < count; ++c)
        SetColWidths(c, widths.at(c));
    viewport()->update();
    Q_EMIT ColumnMoved(from, to);
}

void TTitleStringGrid::MoveRow(int from, int to)
{
    const int count = RowCount();
    // The title row can be neither moved nor displaced.
    if (from < FixedRows() || from >= count || to < FixedRows() || to >= count || from == to)
        return;
    QList<int> heights;
    for (int r = FixedRows(); r < count; ++r)
        heights.append(RowHeights(r));
    // The list starts with the first data row, so grid row 1 is its entry 0 and both positions are
    // shifted.
    heights.move(from - FixedRows(), to - FixedRows());
    m_model->MoveRow(from, to);
    for (int r = FixedRows(); r < count; ++r)
        SetRowHeights(r, heights.at(r - FixedRows()));
    viewport()->update();
    Q_EMIT RowMoved(from, to);
}

// --- Columns and titles ---------------------------------------------------

TColumn *TTitleStringGrid::ColumnAt(int col) const
{
    // Callers have to expect null: the grid may have more columns than entries, or none at all.
    return col >= 0 && col < m_columns.Count() ? m_columns.Items(col) : nullptr;
}

QList<TTitleColumnGeom> TTitleStringGrid::TitleGeometry() const
{
    QList<TTitleColumnGeom> geometry;
    // Entries and model columns can differ in number for a while, so only positions present in
    // both are used.
    const int count = qMin(m_columns.Count(), ColCount());
    for (int c = 0; c < count; ++c) {
        // Hidden and zero-width columns take no part in the title tree, so they do not add levels
        // to the header height.
        if (m_header->isSectionHidden(c) || m_header->sectionSize(c) <= 0)
            continue;
        // Viewport positions already include the horizontal scroll offset, so the cells can be
        // painted without further shifting.
        geometry.append({c, m_columns.Items(c)->Title()->Caption(),
                         m_header->sectionViewportPosition(c), m_header->sectionSize(c)});
    }
    return geometry;
}

int TTitleStringGrid::TitleLevelCount() const
{
    // The leading colons pick the free function; the member of the same name would hide it.
    return ::TitleLevelCount(BuildTitleTree(TitleGeometry()));
}

QList<TTitleCell> TTitleStringGrid::TitleCells() const
{
    const THeadTreeNode root = BuildTitleTree(TitleGeometry());
    const int height = TitleHeight(QFontMetrics(m_titleFont).height(), ::TitleLevelCount(root));
    return LayoutTitleTree(root, height);
}

void TTitleStringGrid::RefreshTitles()
{
    // A changed caption, width or visibility can change the number of title levels and with it the
    // header height. The view therefore lays out its header and viewport again before the repaint.
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
}

// The position is not used, because titles are laid out together and one caption can alter the
// height of the whole header.
void TTitleStringGrid::ColumnChanged(int)
{
    ColumnsChanged();
}

void TTitleStringGrid::ColumnsChanged()
{
    m_model->HeaderChanged();
    RefreshTitles();
    viewport()->update();
}

// --- Geometry -------------------------------------------------------------

int TTitleStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= ColCount())
        return DefaultColWidth();
    // The -1 for a hidden column can be handed back to SetColWidths(), which hides the column
    // again.
    return isColumnHidden(col) ? -1 : columnWidth(col);
}

void TTitleStringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    // A negative width hides the column; zero or more also shows it again if it was hidden.
    if (width < 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        setColumnWidth(col, width);
    }
    RefreshTitles();
}

int TTitleStringGrid::RowHeights(int row) const
{
    // The title height is computed by the header. While the header is not visible, its size hint
    // stands in for the actual height.
    if (row == 0)
        return m_header->isVisible() ? m_header->height() : m_header->sizeHint().height();
    if (row < FixedRows() || row >= RowCount())
        return DefaultRowHeight();
    return rowHeight(row - FixedRows());
}

void TTitleStringGrid::SetRowHeights(int row, int height)
{
    if (row < FixedRows() || row >= RowCount())
        return;
    setRowHeight(row - FixedRows(), height);
}

int TTitleStringGrid::DefaultColWidth() const
{
    return m_header->defaultSectionSize();
}

void TTitleStringGrid::SetDefaultColWidth(int width)
{
    m_header->setDefaultSectionSize(width);
    RefreshTitles();
}

int TTitleStringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TTitleStringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    // Existing rows are set one by one as well, which overrides heights given to single rows
    // earlier.
    for (int m = 0; m < m_model->rowCount(); ++m)
        setRowHeight(m, height);
}

QRect TTitleStringGrid::CellRect(int col, int row) const
{
    // An empty rectangle stands for a cell that is out of range, hidden or scrolled fully out of
    // view. A partly visible cell is returned at its full size.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount() || isColumnHidden(col))
        return QRect();
    if (row == 0) {
        const QRect r(m_header->sectionViewportPosition(col), 0, m_header->sectionSize(col),
                      m_header->height());
        if (!r.intersects(m_header->viewport()->rect()))
            return QRect();
        return r.translated(m_header->geometry().topLeft());
    }
    const QRect r = visualRect(m_model->index(row - FixedRows(), col));
    if (!r.isValid() || !r.intersects(viewport()->rect()))
        return QRect();
    // visualRect() counts from the viewport, so the result is shifted to the grid widget's
    // coordinates, the ones MouseCoord() takes.
    return r.translated(viewport()->geometry().topLeft());
}

QPoint TTitleStringGrid::MouseCoord(const QPoint &pos) const
{
    if (m_header->isVisible() && m_header->geometry().contains(pos)) {
        // Only the left offset matters for finding a section. A hit is reported as row 0, and a
        // spot beyond the last column as (-1, -1).
        const int col = m_header->logicalIndexAt(pos.x() - m_header->geometry().left());
        return col >= 0 ? QPoint(col, 0) : QPoint(-1, -1);
    }
    if (viewport()->geometry().contains(pos)) {
        const QModelIndex index = indexAt(pos - viewport()->geometry().topLeft());
        if (index.isValid())
            return QPoint(index.column(), index.row() + FixedRows());
    }
    return QPoint(-1, -1);
}

// --- Current cell and scrolling -------------------------------------------

int TTitleStringGrid::Col() const
{
    const QModelIndex current = currentIndex();
    // Without a current cell the first non-fixed column is reported, so SetRow() still has a
    // column to work with.
    return current.isValid() ? current.column() : FixedCols();
}

void TTitleStringGrid::SetCol(int col)
{
    SetCurrentCell(col, Row());
}

int TTitleStringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + FixedRows() : FixedRows();
}

void TTitleStringGrid::SetRow(int row)
{
    SetCurrentCell(Col(), row);
}

void TTitleStringGrid::SetCurrentCell(int col, int row)
{
    // Positions out of range, the title row among them, are ignored rather than moved to the
    // nearest cell.
    if (col < 0 || col >= ColCount() || row < FixedRows() || row >= RowCount())
        return;
    setCurrentIndex(m_model->index(row - FixedRows(), col));
}

QRect TTitleStringGrid::Selection() const
{
    const QItemSelection selection = selectionModel()->selection();
    // With nothing selected, the current cell is returned as a one-cell rectangle.
    if (selection.isEmpty())
        return QRect(QPoint(Col(), Row()), QPoint(Col(), Row()));
    // The starting values are such that the first range replaces all four.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (const QItemSelectionRange &range : selection) {
        left = qMin(left, range.left());
        top = qMin(top, range.top());
        right = qMax(right, range.right());
        bottom = qMax(bottom, range.bottom());
    }
    // The rectangle encloses all ranges, with rows shifted to grid rows: columns 0 to 2 and model
    // rows 1 to 3 give (0, 2) to (2, 4).
    return QRect(QPoint(left, top + FixedRows()), QPoint(right, bottom + FixedRows()));
}

int TTitleStringGrid::TopRow() const
{
    const int m = rowAt(0);
    return m < 0 ? FixedRows() : m + FixedRows();
}

void TTitleStringGrid::SetTopRow(int row)
{
    if (row < FixedRows() || row >= RowCount())
        return;
    // With scrolling per item the bar counts rows, not pixels. It stops at its maximum, so a row
    // near the end may not reach the top.
    verticalScrollBar()->setValue(row - FixedRows());
}

int TTitleStringGrid::LeftCol() const
{
    const int c = columnAt(0);
    return c < 0 ? FixedCols() : c;
}

void TTitleStringGrid::SetLeftCol(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    // Scrolling by item counts the shown columns only.
    int shown = 0;
    // If column 1 is hidden, asking for column 3 counts columns 0 and 2 and sets the bar to 2.
    for (int c = 0; c < col; ++c)
        if (!isColumnHidden(c))
            ++shown;
    horizontalScrollBar()->setValue(shown);
}

int TTitleStringGrid::VisibleRowCount() const
{
    int count = 0;
    const int height = viewport()->height();
    for (int m = qMax(0, rowAt(0)); m < m_model->rowCount(); ++m) {
        if (isRowHidden(m))
            continue;
        // Only rows that fit completely are counted. In a viewport of 100 pixels with rows of 24,
        // the fourth ends at 96 and counts, the fifth would end at 120 and ends the loop.
        if (rowViewportPosition(m) + rowHeight(m) > height)
            break;
        ++count;
    }
    return count;
}

int TTitleStringGrid::VisibleColCount() const
{
    int count = 0;
    const int width = viewport()->width();
    for (int c = qMax(0, columnAt(0)); c < ColCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // As with rows, a column cut off at the right edge is not counted.
        if (columnViewportPosition(c) + columnWidth(c) > width)
            break;
        ++count;
    }
    return count;
}

// --- Looks and behaviour --------------------------------------------------

void TTitleStringGrid::SetOptions(TGridOptions options)
{
    m_options = options;
    if (options & goEditing) {
        EditTriggers triggers = DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed;
        // Opens the editor as soon as a cell becomes current, without a key or double click.
        if (options & goAlwaysShowEditor)
            triggers |= CurrentChanged;
        setEditTriggers(triggers);
    } else {
        setEditTriggers(NoEditTriggers);
    }
    setSelectionBehavior(options & goRowSelect ? SelectRows : SelectItems);
    // Ranges are kept contiguous, which lets Selection() describe them by one rectangle.
    setSelectionMode(options & goRangeSelect ? ContiguousSelection : SingleSelection);
    setTabKeyNavigation(options.testFlag(goTabs));
    m_header->setSectionResizeMode(options & goColSizing ? QHeaderView::Interactive
                                                         : QHeaderView::Fixed);
    viewport()->update();
}

QColor TTitleStringGrid::Color() const
{
    return palette().color(QPalette::Base);
}

void TTitleStringGrid::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TTitleStringGrid::SetLineColor(const QColor &color)
{
    m_lineColor = color;
    viewport()->update();
}

QColor TTitleStringGrid::PaintedLineColor() const
{
    // Lines on a silver grid would vanish; they are drawn grey there.
    return Color() == kSilver ? kGray : m_lineColor;
}

void TTitleStringGrid::SetTitleColor(const QColor &color)
{
    m_titleColor = color;
    m_header->viewport()->update();
}

void TTitleStringGrid::SetTitleFont(const QFont &font)
{
    m_titleFont = font;
    // The header gets the font too, while the size and painting code read m_titleFont; both have
    // to be set before the titles are laid out again.
    m_header->setFont(font);
    RefreshTitles();
}

void TTitleStringGrid::SetTitle3D(bool raised)
{
    m_title3D = raised;
    m_header->viewport()->update();
}

QColor TTitleStringGrid::RowColor(int row) const
{
    const QVariant tag = m_model->Store().RowTag(row);
    return tag.isValid() ? tag.value<QColor>() : QColor();
}

void TTitleStringGrid::SetRowColor(int row, const QColor &color)
{
    // An invalid colour clears the tag, and RowColor() then returns an invalid colour again.
    m_model->SetRowTag(row, color.isValid() ? QVariant(color) : QVariant());
}

QList<QPair<int, int>> TTitleStringGrid::MergedRuns(int col) const
{
    TColumn *column = ColumnAt(col);
    // Merging is off in an editable grid, where each cell has to stay visible and reachable on its
    // own.
    if ((m_options & goEditing) || !column || !column->Merge() || col >= ColCount())
        return {};
    return m_model->Store().MergeRuns(col);
}

void TTitleStringGrid::PaintMergedRuns()
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    for (int c = 0; c < ColCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const QList<QPair<int, int>> runs = MergedRuns(c);
        // May be null, but then MergedRuns() has returned no runs and the loop below is not
        // entered.
        TColumn *column = ColumnAt(c);
        for (const auto &run : runs) {
            // Uniting the first and last cell covers the rows between: a run over rows 3 to 5 at
            // 24 pixels each gives a block 72 high. Positions outside the viewport are kept, so
            // the text stays centred on the whole run.
            const QRect r = visualRect(m_model->index(run.first - FixedRows(), c))
                                .united(visualRect(m_model->index(run.second - FixedRows(), c)));
            if (!r.intersects(area))
                continue;
            // The first row's colour and text stand for the whole run.
            const QColor background = RowColor(run.first);
            p.fillRect(r.adjusted(0, 0, -1, -1), background.isValid() ? background : Color());
            p.setPen(PaintedLineColor());
            if (m_options & goVertLine)
                p.drawLine(r.topRight(), r.bottomRight());
            if (m_options & goHorzLine)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            p.save();
            p.setClipRect(r);
            p.setFont(column->Font());
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                       Cells(c, run.first));
            p.restore();
        }
    }
}

QLineEdit *TTitleStringGrid::Editor() const
{
    // The state is checked because the view deletes a closed editor later, so the delegate's
    // pointer may still be set for a while.
    return state() == EditingState ? m_delegate->Editor() : nullptr;
}

bool TTitleStringGrid::EditorMode() const
{
    return Editor() != nullptr;
}

void TTitleStringGrid::SetEditorMode(bool on)
{
    // Switching on has no effect without goEditing or a current cell. Switching off commits the
    // text before closing.
    if (on && !EditorMode() && (m_options & goEditing) && currentIndex().isValid())
        edit(currentIndex());
    else if (!on)
        if (QLineEdit *editor = Editor())
            m_delegate->Finish(editor);
}

void TTitleStringGrid::MoveRightOnEnter(bool reopenEditor)
{
    // Hidden columns are passed over: from column 2 with 3 hidden, the next is 4. In the last
    // shown column the current cell stays, and no editor is reopened.
    int next = Col() + 1;
    while (next < ColCount() && isColumnHidden(next))
        ++next;
    if (next >= ColCount())
        return;
    SetCurrentCell(next, Row());
    if (reopenEditor && (m_options & goEditing))
        edit(currentIndex());
}

// --- Events ---------------------------------------------------------------

void TTitleStringGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Reached when the grid itself has the focus. The editor's own Return key goes through the
        // delegate's filter, which asks to reopen the editor.
        MoveRightOnEnter(false);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TTitleStringGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_columns.Count() == 0 && ColCount() > 0) {
        // A grid without column entries gets one per column once it is shown;
        // done after the paint, as adding them relays out the header.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Several paints can queue this call before the first one runs; the later ones
                // must not add a second set of entries.
                if (m_columns.Count() > 0)
                    return;
                m_columns.BeginUpdate();
                // The count is read once at the start, so the loop length does not depend on what
                // adding entries does to the grid.
                for (int c = ColCount(); c > 0; --c)
                    m_columns.Add();
                m_columns.EndUpdate();
            },
            Qt::QueuedConnection);
    }
    // Runs after the base paint, as the merged blocks have to cover the separate cells below them.
    PaintMergedRuns();
}

void TTitleStringGrid::mousePressEvent(QMouseEvent *event)
{
    // The cell is looked up before the base class runs, as its handling can scroll the view and
    // put another cell under the pointer.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (index.isValid())
        Q_EMIT CellMouseDown(index.column(), index.row() + FixedRows(), event->button());
    else
        Q_EMIT CellMouseDown(-1, -1, event->button());
}

void TTitleStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    // Unlike a single press, a double click on empty space is not reported.
    if (index.isValid())
        Q_EMIT CellDblClick(index.column(), index.row() + FixedRows());
}

void TTitleStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Sent for moves by key, mouse or program alike, but not when the grid is left without a
    // current cell.
    if (current.isValid())
        Q_EMIT CellSelected(current.column(), current.row() + FixedRows());
}

// --- Column list ----------------------------------------------------------

QString TTitleGridColumnList::ColumnTitle(int position) const
{
    TColumn *column = m_grid.ColumnAt(position);
    return column ? column->Title()->Caption() : QString();
}

int TTitleGridColumnList::ColumnWidth(int position) const
{
    TColumn *column = m_grid.ColumnAt(position);
    // A position without a column entry reports width 0, just as its title is empty and it counts
    // as not visible.
    return column ? column->ShownWidth() : 0;
}

void TTitleGridColumnList::SetColumnWidth(int position, int width)
{
    if (TColumn *column = m_grid.ColumnAt(position))
        column->SetShownWidth(width);
}

bool TTitleGridColumnList::ColumnVisible(int position) const
{
    TColumn *column = m_grid.ColumnAt(position);
    return column && column->Visible();
}

void TTitleGridColumnList::SetColumnVisible(int position, bool visible)
{
    if (TColumn *column = m_grid.ColumnAt(position))
        column->SetVisible(visible);
}

void TTitleGridColumnList::MoveColumn(int from, int to)
{
    const int count = ColumnCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // The grid moves its texts and widths first, then the entries with captions and formats
    // follow. Both steps are needed to keep them matched, and a slot on ColumnMoved runs while the
    // entries are still in the old order.
    m_grid.MoveColumn(from, to);
    m_grid.Columns().Move(from, to);
}
