#pragma once
// What a cell of an item view shows of its text, as the view's style lays it
// out: the whole text when its advance fits the cell's text rectangle;
// otherwise the text elided as the view elides, or, with no elision, the
// characters the cell keeps on the side it is aligned to (a right-aligned
// figure loses its front).
#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QModelIndex>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace ShownText {

// The cell's text rectangle as the style lays it out for the view's delegate.
inline QRect TextRect(const QAbstractItemView &view, const QModelIndex &index)
{
    QStyleOptionViewItem opt;
    opt.initFrom(view.viewport());
    opt.rect = view.visualRect(index);
    const QVariant font = index.data(Qt::FontRole);
    opt.font = font.isValid() ? font.value<QFont>() : view.font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.text = index.data(Qt::DisplayRole).toString();
    opt.features |= QStyleOptionViewItem::HasDisplay;
    const QVariant align = index.data(Qt::TextAlignmentRole);
    if (align.isValid())
        opt.displayAlignment = Qt::Alignment(align.toInt());
    opt.textElideMode = view.textElideMode();
    return view.style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, &view);
}

inline QString Cut(const QString &text, const QFont &font, qreal width, Qt::TextElideMode mode,
                   Qt::Alignment alignment)
{
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return text;
    if (mode != Qt::ElideNone)
        return fm.elidedText(text, mode, width);
    // Clipped: what stands inside the cell on its aligned side.
    const bool right = alignment & Qt::AlignRight;
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString more = right ? text.right(i + 1) : text.left(i + 1);
        if (fm.horizontalAdvance(more) > width)
            break;
        kept = more;
    }
    return kept;
}

inline QString OfCell(const QAbstractItemView &view, const QModelIndex &index)
{
    const QVariant font = index.data(Qt::FontRole);
    const QVariant align = index.data(Qt::TextAlignmentRole);
    return Cut(index.data(Qt::DisplayRole).toString(),
               font.isValid() ? font.value<QFont>() : view.font(),
               TextRect(view, index).width(), view.textElideMode(),
               align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft);
}

// "row column: shown" for each cell in a shown column that does not show
// its text whole.
inline QStringList CutCells(const QAbstractItemView &view)
{
    QStringList cut;
    const QAbstractItemModel *m = view.model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (auto *table = qobject_cast<const QTableView *>(&view);
            table && table->isColumnHidden(c))
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const QString shown = OfCell(view, i);
            if (shown != i.data().toString())
                cut << QStringLiteral("%1 %2: %3").arg(r).arg(c).arg(shown);
        }
    }
    return cut;
}

// A label's text as its contents rectangle shows it.
inline QString OfLabel(const QLabel &label)
{
    return Cut(label.text(), label.font(), label.contentsRect().width(), Qt::ElideNone,
               label.alignment());
}

} // namespace ShownText
