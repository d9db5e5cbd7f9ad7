/*
 * Builds the two kinds of print input and carries text grids as single strings. ReportFromModel
 * reads captions, alignments and texts from an item model; BillFromSerialised turns two escaped,
 * comma-ended texts into a bill through ParseGrid, which undoes what SerialiseGrid writes. Parsing
 * failures come back as message text, an empty text meaning success, and the output object is
 * assigned only at the very end, so a failed call leaves the caller's grid or bill as it was.
 */
#include "PrintData.h"

#include <QAbstractItemModel>

namespace {

// Right is tested before centre, and vertical flags are ignored: AlignRight | AlignVCenter gives
// 2, while a missing value or AlignJustify gives 0.
int AlignCode(const QVariant &v)
{
    if (!v.isValid())
        return paLeft;
    const Qt::Alignment a = Qt::Alignment(v.toInt());
    if (a & Qt::AlignRight)
        return paRight;
    if (a & Qt::AlignHCenter)
        return paCenter;
    return paLeft;
}

QString Escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u',')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

TReportData ReportFromModel(const QAbstractItemModel &model, const QList<int> &columns)
{
    QList<int> cols = columns;
    if (cols.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            cols << c;
    TReportData r;
    for (int c : cols) {
        TReportColumn col;
        col.caption = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The first row stands for its whole column; later rows aligned otherwise change nothing.
        // An empty model has no row to ask, so the header decides.
        QVariant a =
            model.rowCount() > 0 ? model.index(0, c).data(Qt::TextAlignmentRole) : QVariant();
        if (!a.isValid())
            a = model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        col.align = AlignCode(a);
        r.columns << col;
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList texts;
        for (int c : cols)
            texts << model.index(row, c).data(Qt::DisplayRole).toString();
        r.rows << texts;
    }
    return r;
}

QString TTextGrid::Cell(int col, int row) const
{
    if (col < 0 || col >= cols || row < 0 || row >= rows)
        return QString();
    return cells.value(row * cols + col);
}

// Writes in place and does not grow the list, so cells must already hold cols x rows texts, as
// Sized makes it.
void TTextGrid::SetCell(int col, int row, const QString &text)
{
    if (col >= 0 && col < cols && row >= 0 && row < rows)
        cells[row * cols + col] = text;
}

TTextGrid TTextGrid::Sized(int cols, int rows)
{
    TTextGrid g;
    g.cols = qMax(0, cols);
    g.rows = qMax(0, rows);
    for (qsizetype i = 0; i < qsizetype(g.cols) * g.rows; ++i)
        g.cells << QString();
    return g;
}

// A 2 x 1 grid holding "a,b" and an empty text becomes 2,1,a\,b,, where the last two commas end
// the two cells.
QString SerialiseGrid(const TTextGrid &grid)
{
    QString out = QString::number(grid.cols) + u',' + QString::number(grid.rows) + u',';
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c)
            out += Escape(grid.Cell(c, r)) + u',';
    return out;
}

QString ParseGrid(const QString &text, TTextGrid *grid)
{
    // Split at the unescaped commas; every item, the last one too, ends with one.
    QStringList items;
    QString cur;
    bool escaped = false;
    for (QChar c : text) {
        if (escaped) {
            if (c != u',' && c != u'\\')
                return QStringLiteral("表格文本中有无效的转义符");
            cur += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u',') {
            items << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Leftover characters or a dangling backslash mean the text was cut inside an item. A cut
    // right after an item's closing comma passes here and is caught by the item counts below.
    if (escaped || !cur.isEmpty())
        return QStringLiteral("表格文本不完整");
    if (items.size() < 2)
        return QStringLiteral("表格文本缺少列数或行数");
    bool okC = false, okR = false;
    const int cols = items.at(0).toInt(&okC);
    const int rows = items.at(1).toInt(&okR);
    if (!okC || !okR || cols < 0 || rows < 0)
        return QStringLiteral("表格文本的列数或行数无效");
    // Compared before anything is sized, so a forged count allocates nothing.
    if (qint64(cols) * rows != items.size() - 2)
        return QStringLiteral("表格文本的单元格个数与列数、行数不符");
    TTextGrid g;
    g.cols = cols;
    g.rows = rows;
    g.cells = items.mid(2);
    *grid = g;
    return QString();
}

QString BillFromSerialised(const QString &headText, const QString &linesText,
                           const QString &kindName, TBillData *bill)
{
    TTextGrid head, lines;
    QString e = ParseGrid(headText, &head);
    if (!e.isEmpty())
        return QStringLiteral("单据表头：") + e;
    e = ParseGrid(linesText, &lines);
    if (!e.isEmpty())
        return QStringLiteral("单据明细：") + e;
    TBillData b;
    b.kindName = kindName;
    for (int r = 0; r < head.rows; ++r)
        b.head << head.Cell(0, r);
    // cells is one flat list: with 5 columns, row 2 is the slice from index 10 to 14.
    for (int r = 0; r < lines.rows; ++r)
        b.lines << lines.cells.mid(qsizetype(r) * lines.cols, lines.cols);
    *bill = b;
    return QString();
}
