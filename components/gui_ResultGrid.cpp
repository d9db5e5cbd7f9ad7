/*
 * Shows a query's rows in one table view and a one-row footer in a second view beneath it, kept
 * alike in column order, width, visibility and horizontal scroll. Rows that replace others come in
 * through Open, SetTable or PutBackTable, which clear the sort indicator, fill the model and put
 * the layout back by column title. SyncFooter then copies the header's state to the footer and
 * widens columns that are too narrow. Between loads, header signals pass the operator's changes
 * on. Columns have two numberings: the model's logical index, and the display position, which the
 * layout methods take.
 */
#include "gui_ResultGrid.h"

#include "fun_Prompt.h"
#include "gui_CellWidth.h"
#include "fun_SearchPublic.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The footer row: one row over the columns of the result model.
class TFooterModel : public QAbstractTableModel
{
public:
    explicit TFooterModel(TResultModel *source, QObject *parent)
        : QAbstractTableModel(parent), m_source(source)
    {
        // The column count is read live from the source, so this model's reset has to enclose the
        // source's: begun before the columns change, ended after.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        // Without columns there is no valid index to report, hence the test before dataChanged.
        connect(source, &TResultModel::footersChanged, this, [this] {
            if (columnCount() > 0)
                Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1));
        });
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_source->columnCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return m_source->FooterText(index.column());
        if (role == Qt::TextAlignmentRole)
            return int(m_source->FooterAlignment(index.column()));
        return {};
    }

private:
    TResultModel *m_source;
};

} // namespace

// The footer model is built from m_model, so m_model must stay declared before m_footerModel:
// members are initialised in the order of their declaration.
TResultGrid::TResultGrid(QWidget *parent)
    : QWidget(parent), m_model(new TResultModel(this)),
      m_footerModel(new TFooterModel(m_model, this)), m_view(new QTableView(this)),
      m_footer(new QTableView(this))
{
    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Has to come before setSortingEnabled, which sorts at once by the indicated section; -1
    // indicates none.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setSortingEnabled(true);

    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setModel(m_footerModel);
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setSelectionMode(QAbstractItemView::NoSelection);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->horizontalHeader()->hide();
    m_footer->verticalHeader()->hide();
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    m_footer->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The frame takes room above and below the row: a row of 22 with a frame of 1 needs 24.
    m_footer->setFixedHeight(rowHeight + 2 * m_footer->frameWidth());
    QFont bold = m_footer->font();
    bold.setBold(true);
    // FitColumns measures the footer texts with this same font, so a sum in bold is not cut.
    m_footer->setFont(bold);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    // The footer follows the grid's columns and scrolling.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_view->horizontalHeader()->isSectionHidden(logical))
            m_footer->horizontalHeader()->resizeSection(logical, size);
    });
    // The move is passed on as display positions, which is right only while both headers hold the
    // same order; SyncFooter establishes that after each load.
    connect(header, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        m_footer->horizontalHeader()->moveSection(from, to);
    });
    // The footer's own bar is never shown but still sets its offset, so copying the value is
    // enough to scroll it.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_footer->horizontalScrollBar(), &QScrollBar::setValue);
    connect(header, &QHeaderView::customContextMenuRequested, this, &TResultGrid::ShowHeaderMenu);
    connect(m_model, &TResultModel::footersChanged, this, &TResultGrid::FitColumns);
    // What the cells need is measured once per set of rows.
    auto forget = [this] { m_contentWidths.clear(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, forget);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT rowActivated(index.row()); });
}

TResultGrid::~TResultGrid() = default;

void TResultGrid::Open(const QString &sql, const QVariantList &params)
{
    // Read while the old titles, widths and positions still exist; once the model has changed they
    // are gone.
    const QList<TSavedColumn> layout = CaptureLayout();
    // With sorting enabled, a change of the indicator makes the view sort the model. Done before
    // the new rows arrive, it leaves them in the order of the query.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    try {
        m_model->Open(sql, params);
    } catch (...) {
        // After a failure the footer is still lined up with the columns the model holds then; the
        // saved layout is not applied, and the caller gets the error.
        SyncFooter();
        throw;
    }
    RestoreLayout(layout);
    SyncFooter();
}

void TResultGrid::SetTable(TResultTable table)
{
    QList<TSavedColumn> layout = CaptureLayout();
    // The captured layout is empty when no columns are shown, as after TakeTable. The taken layout
    // is used then but not cleared, because PutBackTable may still need it.
    if (layout.isEmpty())
        layout = m_takenLayout;
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->SetTable(std::move(table));
    RestoreLayout(layout);
    SyncFooter();
}

TResultTable TResultGrid::TakeTable()
{
    // Captured before the model gives its table away, since titles and widths can't be read
    // afterwards.
    m_takenLayout = CaptureLayout();
    TResultTable shown = m_model->TakeTable();
    SyncFooter();
    return shown;
}

void TResultGrid::PutBackTable(TResultTable table)
{
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->SetTable(std::move(table));
    // Uses the layout from TakeTable and not the one on screen, which may belong to other rows. It
    // serves once and is then cleared.
    RestoreLayout(m_takenLayout);
    m_takenLayout.clear();
    SyncFooter();
}

void TResultGrid::AppendTable(const TResultTable &table)
{
    // The columns stay, so no layout is restored, but longer cells or larger sums may need more
    // width, which SyncFooter sees to.
    m_model->AppendTable(table);
    SyncFooter();
}

void TResultGrid::Close()
{
    m_model->Close();
    // With both forgotten, rows shown later can't inherit widths from before the close.
    m_hiddenWidths.clear();
    m_takenLayout.clear();
    SyncFooter();
}

void TResultGrid::SetFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool TResultGrid::FooterVisible() const
{
    // isHidden reports the footer's own setting, so the answer is right even while the window
    // around it is not on screen.
    return !m_footer->isHidden();
}

int TResultGrid::LogicalColumn(int position) const
{
    // Gives -1 for a position outside the header; the setters below test for that.
    return m_view->horizontalHeader()->logicalIndex(position);
}

int TResultGrid::PositionOf(int logicalColumn) const
{
    return m_view->horizontalHeader()->visualIndex(logicalColumn);
}

int TResultGrid::ColumnCount() const
{
    return m_model->columnCount();
}

QString TResultGrid::ColumnTitle(int position) const
{
    return m_model->Title(LogicalColumn(position));
}

int TResultGrid::ColumnWidth(int position) const
{
    const int l = LogicalColumn(position);
    // A hidden section has size 0 in the header, so its real width is looked up in m_hiddenWidths.
    if (m_view->horizontalHeader()->isSectionHidden(l))
        return m_hiddenWidths.value(l, m_view->horizontalHeader()->defaultSectionSize());
    return m_view->horizontalHeader()->sectionSize(l);
}

void TResultGrid::SetColumnWidth(int position, int width)
{
    const int l = LogicalColumn(position);
    if (l < 0)
        return;
    // A width set on a hidden column is only remembered; SetColumnVisible applies it when the
    // column is shown again.
    if (m_view->horizontalHeader()->isSectionHidden(l))
        m_hiddenWidths[l] = width;
    else
        m_view->horizontalHeader()->resizeSection(l, width);
}

bool TResultGrid::ColumnVisible(int position) const
{
    return !m_view->horizontalHeader()->isSectionHidden(LogicalColumn(position));
}

void TResultGrid::SetColumnVisible(int position, bool visible)
{
    const int l = LogicalColumn(position);
    if (l < 0)
        return;
    QHeaderView *h = m_view->horizontalHeader();
    // Without this return, hiding a column twice would save size 0 over its real width.
    if (visible == !h->isSectionHidden(l))
        return;
    if (!visible) {
        m_hiddenWidths[l] = h->sectionSize(l);
        h->setSectionHidden(l, true);
        m_footer->horizontalHeader()->setSectionHidden(l, true);
        return;
    }
    // Both sections are shown before the resize, because the sectionResized handler skips hidden
    // columns and the footer would miss the new width. A column hidden at 80 and set to 120
    // meanwhile comes back at 120, or wider if FitColumns finds that its texts need more.
    h->setSectionHidden(l, false);
    m_footer->horizontalHeader()->setSectionHidden(l, false);
    h->resizeSection(l, m_hiddenWidths.take(l));
    FitColumns();
}

void TResultGrid::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= ColumnCount() || to >= ColumnCount())
        return;
    m_view->horizontalHeader()->moveSection(from, to);
}

bool TResultGrid::SaveLayout(const QString &widthsKey, const QString &orderKey,
                             const QString &visibilityKey) const
{
    // The order and visibility are saved only if saving the widths succeeded.
    return SaveGridColWidths(*this, widthsKey, BoxPrompter()) &&
           SaveGridOrderAndVisibility(*this, orderKey, visibilityKey);
}

void TResultGrid::LoadLayout(const QString &widthsKey, const QString &orderKey,
                             const QString &visibilityKey)
{
    LoadGridLayout(*this, widthsKey, orderKey, visibilityKey);
    // Stored widths may be too small for the rows now shown.
    FitColumns();
}

QList<TResultGrid::TSavedColumn> TResultGrid::CaptureLayout() const
{
    // Listed in display order, on which RestoreLayout relies, and with hidden columns included.
    QList<TSavedColumn> layout;
    for (int p = 0; p < ColumnCount(); ++p)
        layout.append({ColumnTitle(p), ColumnWidth(p), ColumnVisible(p)});
    return layout;
}

// Puts the columns found by title back where they were, in that order, at
// their widths and visibility; new columns follow.
void TResultGrid::RestoreLayout(const QList<TSavedColumn> &layout)
{
    // Positions below next are settled, so the search starts there and equal titles are matched
    // one after another. With A, B, C saved and C, A, D now shown, A moves to 0, B is skipped as
    // missing, C is found at 1, and D is left behind them.
    int next = 0;
    for (const TSavedColumn &c : layout) {
        int found = -1;
        for (int p = next; p < ColumnCount(); ++p)
            if (ColumnTitle(p) == c.title) {
                found = p;
                break;
            }
        if (found < 0)
            continue;
        MoveColumn(found, next);
        // The width goes first: if the column is then hidden, the size just set is saved, and if
        // it is then shown, the remembered width is taken.
        SetColumnWidth(next, c.width);
        SetColumnVisible(next, c.visible);
        ++next;
    }
    // The keys are logical columns, which may mean other columns after a load, so entries for
    // columns that are gone or not hidden are dropped.
    for (auto it = m_hiddenWidths.begin(); it != m_hiddenWidths.end();) {
        if (it.key() >= ColumnCount() || !m_view->horizontalHeader()->isSectionHidden(it.key()))
            it = m_hiddenWidths.erase(it);
        else
            ++it;
    }
}

void TResultGrid::SyncFooter()
{
    QHeaderView *h = m_view->horizontalHeader();
    QHeaderView *f = m_footer->horizontalHeader();
    // Works from left to right: each section is fetched from its present place to its final one,
    // so the places already filled are not disturbed.
    for (int visual = 0; visual < h->count() && visual < f->count(); ++visual) {
        const int l = h->logicalIndex(visual);
        f->moveSection(f->visualIndex(l), visual);
    }
    for (int l = 0; l < h->count() && l < f->count(); ++l) {
        f->resizeSection(l, h->sectionSize(l));
        f->setSectionHidden(l, h->isSectionHidden(l));
    }
    FitColumns();
}

void TResultGrid::FitColumns()
{
    QHeaderView *h = m_view->horizontalHeader();
    // The smallest count keeps each index valid if a header and the model differ for a moment.
    const int columns = std::min({h->count(), m_footer->horizontalHeader()->count(),
                                  m_model->columnCount()});
    for (int l = 0; l < columns; ++l) {
        if (h->isSectionHidden(l))
            continue;
        // The footer's text in its bold font.
        const int needed = std::max(ContentWidth(l), CellWidthFor(*m_footer, m_footer->font(),
                                                                  m_model->FooterText(l)));
        // Only ever widens: a section of 60 whose cells need 72 and footer 85 becomes 85, and one
        // of 100 stays. The resize signal carries the new width to the footer.
        if (h->sectionSize(l) < needed)
            h->resizeSection(l, needed);
    }
}

int TResultGrid::ContentWidth(int logicalColumn) const
{
    if (m_model->rowCount() == 0)
        return 0;
    // A footer or a title changed leaves the cells as they were; a format not.
    const QString format = m_model->DisplayFormat(logicalColumn);
    if (const auto it = m_contentWidths.constFind(logicalColumn);
        it != m_contentWidths.cend() && it->first == format)
        return it->second;
    // A column may hold a hundred thousand distinct names: each is summed from
    // the advances of its characters, and the widest of them measured whole.
    const QFontMetrics fm(m_view->font());
    // Each distinct character is measured once per call and then looked up, which keeps long
    // columns cheap.
    QHash<char16_t, int> advances;
    int widest = 0;
    QString widestText;
    for (const QString &text : m_model->WidthCandidates(logicalColumn)) {
        int width = 0;
        for (const QChar c : text) {
            auto it = advances.find(c.unicode());
            if (it == advances.end())
                it = advances.insert(c.unicode(), fm.horizontalAdvance(c));
            width += *it;
        }
        if (width > widest || widestText.isEmpty()) {
            widest = width;
            widestText = text;
        }
    }
    // Kerning and shaping can make a whole text wider or narrower than the sum of its characters,
    // so the larger result counts. A column with only empty texts needs 0.
    const int needed = widest > 0 ? std::max(CellWidthForAdvance(*m_view, widest),
                                             CellWidthFor(*m_view, m_view->font(), widestText))
                                  : 0;
    m_contentWidths.insert(logicalColumn, {format, needed});
    return needed;
}

void TResultGrid::ShowHeaderMenu(const QPoint &pos)
{
    // Offers one checkable entry per column, in display order; the count of shown columns decides
    // whether an entry may be unticked.
    QMenu menu(this);
    int shown = 0;
    for (int p = 0; p < ColumnCount(); ++p)
        shown += ColumnVisible(p) ? 1 : 0;
    for (int p = 0; p < ColumnCount(); ++p) {
        QAction *a = menu.addAction(ColumnTitle(p));
        a->setCheckable(true);
        a->setChecked(ColumnVisible(p));
        // The last shown column stays.
        a->setEnabled(!(ColumnVisible(p) && shown == 1));
        // Connected after setChecked, so building the menu toggles nothing. The captured position
        // stays right because hiding a column does not move it.
        connect(a, &QAction::toggled, this, [this, p](bool on) { SetColumnVisible(p, on); });
    }
    // exec returns only when the menu has closed, so the local menu and its actions outlive the
    // choice.
    menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
}
