#include "gui_PrintLayout.h"

#include "TitleLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;
// Texts are measured at this many pixels per point, so the metrics are fine
// enough for millimetres whatever screen the program runs on.
constexpr int kMeasureScale = 20;
constexpr double kPad = 1.2;    // space either side of a cell text
constexpr double kRowPad = 1.6; // added to the line height of a table row
constexpr double kGap = 2.0;    // between the blocks of a page
constexpr double kMinFontPt = 5.0;
constexpr double kThinPen = 0.1;
constexpr double kGridPen = 0.2;

const QString kSerif = QStringLiteral("Noto Serif CJK SC");
const QString kSans = QStringLiteral("Noto Sans CJK SC");

bool IsSerifFace(const QString &name)
{
    static const QStringList faces{QStringLiteral("宋体"),
                                   QStringLiteral("新宋体"),
                                   QStringLiteral("仿宋"),
                                   QStringLiteral("仿宋_GB2312"),
                                   QStringLiteral("楷体"),
                                   QStringLiteral("楷体_GB2312"),
                                   QStringLiteral("华文宋体"),
                                   QStringLiteral("华文仿宋"),
                                   QStringLiteral("华文楷体"),
                                   QStringLiteral("SimSun"),
                                   QStringLiteral("NSimSun"),
                                   QStringLiteral("FangSong"),
                                   QStringLiteral("FangSong_GB2312"),
                                   QStringLiteral("KaiTi"),
                                   QStringLiteral("KaiTi_GB2312"),
                                   QStringLiteral("STSong"),
                                   QStringLiteral("Times New Roman"),
                                   QStringLiteral("serif")};
    return faces.contains(name, Qt::CaseInsensitive);
}

bool IsSansFace(const QString &name)
{
    static const QStringList faces{QStringLiteral("黑体"),
                                   QStringLiteral("微软雅黑"),
                                   QStringLiteral("幼圆"),
                                   QStringLiteral("华文细黑"),
                                   QStringLiteral("SimHei"),
                                   QStringLiteral("Microsoft YaHei"),
                                   QStringLiteral("YouYuan"),
                                   QStringLiteral("Arial"),
                                   QStringLiteral("Tahoma"),
                                   QStringLiteral("MS Sans Serif"),
                                   QStringLiteral("Microsoft Sans Serif"),
                                   QStringLiteral("sans-serif"),
                                   QStringLiteral("sans")};
    return faces.contains(name, Qt::CaseInsensitive);
}

const QFontMetricsF &Metrics(const QFont &font)
{
    // Measuring is the bulk of a long report's layout: keep one metrics per font.
    static QHash<QString, QFontMetricsF> cache;
    const QString key = font.key();
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont m(font);
        m.setPixelSize(qMax(1, qRound(font.pointSizeF() * kMeasureScale)));
        it = cache.insert(key, QFontMetricsF(m));
    }
    return *it;
}

constexpr double kPxToMm = kMmPerPt / kMeasureScale;

int QtAlign(int code)
{
    switch (code) {
    case paRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    case paCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QFont Scaled(const QFont &font, double scale)
{
    if (scale >= 1.0)
        return font;
    QFont f(font);
    f.setPointSizeF(qMax(kMinFontPt, font.pointSizeF() * scale));
    return f;
}

double RowHeight(const QFont &font)
{
    return LineHeightMm(font) + kRowPad;
}

QString WithPage(QString text, int page, int pages)
{
    text.replace(kPageNoMark, QString::number(page));
    text.replace(kPageCountMark, QString::number(pages));
    return text;
}

bool HasPageMark(const QString &text)
{
    return text.contains(kPageNoMark) || text.contains(kPageCountMark);
}

QString PageLine(const QString &page, const QString &pages)
{
    return QStringLiteral("第 %1 页 共 %2 页").arg(page, pages);
}

class TPageWriter
{
public:
    explicit TPageWriter(TPrintPage *page) : m_page(page) {}

    // A text inside a box, cut to the box's width less the padding.
    void Text(const QRectF &box, const QString &text, const QFont &font, int flags, double pad = 0)
    {
        if (text.isEmpty() || box.width() <= 2 * pad)
            return;
        TPrintItem it;
        it.kind = TPrintItem::Text;
        it.rect = box.adjusted(pad, 0, -pad, 0);
        it.text = ElidedText(font, text, it.rect.width());
        it.font = font;
        it.flags = flags;
        m_page->items << it;
    }
    void Frame(const QRectF &box, double pen = kGridPen)
    {
        TPrintItem it;
        it.kind = TPrintItem::Frame;
        it.rect = box;
        it.pen = pen;
        m_page->items << it;
    }
    void Line(const QLineF &line, double pen, const QColor &color)
    {
        TPrintItem it;
        it.kind = TPrintItem::Line;
        it.line = line;
        it.pen = pen;
        it.color = color;
        m_page->items << it;
    }

private:
    TPrintPage *m_page;
};

// How a table of the given natural width goes on A4: which way round and how
// much it must shrink.
struct TFit
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double scale = 1.0;
};

TFit FitTable(double width, double marginsLR)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    TFit f;
    if (width <= a4.width() - marginsLR)
        return f;
    f.orientation = QPageLayout::Landscape;
    const double avail = a4.height() - marginsLR;
    if (width > avail)
        f.scale = avail / width;
    return f;
}

double Sum(const QList<double> &v, int from, int to)
{
    double s = 0;
    for (int i = from; i <= to && i < v.size(); ++i)
        s += v.at(i);
    return s;
}

// Page chunks of n rows, capacity rows a page, the last page keeping room for
// reserve rows. Always at least one page.
QList<int> Chunks(int n, int capacity, int reserve)
{
    capacity = qMax(1, capacity);
    const int lastCap = capacity - reserve;
    QList<int> counts;
    int rest = n;
    while (rest > lastCap && rest > 0) {
        const int take = qMin(capacity, rest);
        counts << take;
        rest -= take;
    }
    if (rest > 0)
        counts << rest;
    else if (counts.isEmpty() || (reserve > 0 && counts.last() > lastCap))
        counts << 0;
    return counts;
}

} // namespace

QStringList TPrintPage::Texts() const
{
    QStringList out;
    for (const TPrintItem &it : items)
        if (it.kind == TPrintItem::Text)
            out << it.text;
    return out;
}

QSizeF TPrintDocument::PaperMm() const
{
    return QPageLayout(pageSize, orientation, QMarginsF()).fullRect(QPageLayout::Millimeter).size();
}

QFont PrintFont(const QString &family, double pointSize, bool bold, bool italic)
{
    const QString name = family.trimmed();
    QStringList families;
    if (name.isEmpty() || IsSansFace(name))
        families << kSans << kSerif;
    else if (IsSerifFace(name))
        families << kSerif << kSans;
    else
        families << name << kSans << kSerif;
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(pointSize > 0 ? pointSize : 10.0);
    f.setBold(bold);
    f.setItalic(italic);
    // Printed text is laid out in millimetres: metrics must not snap to screen pixels.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Chinese and Latin text need no shaping; shaped, the CJK faces swap the digits
    // after a letter ("D0001") for glyphs that a PDF's text layer cannot name,
    // and copying or searching the PDF loses them.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QFont PrintFont(const QString &fontSpec, const QFont &fallback)
{
    if (fontSpec.trimmed().isEmpty())
        return fallback;
    const TFontSpec s = ParseFontSpec(fontSpec);
    const QStringList fams = fallback.families();
    return PrintFont(s.family.isEmpty() && !fams.isEmpty() ? fams.first() : s.family,
                     s.pointSize > 0 ? s.pointSize : fallback.pointSizeF(), s.bold, s.italic);
}

double TextWidthMm(const QFont &font, const QString &text)
{
    return Metrics(font).horizontalAdvance(text) * kPxToMm;
}

double LineHeightMm(const QFont &font)
{
    return Metrics(font).height() * kPxToMm;
}

QString ElidedText(const QFont &font, const QString &text, double widthMm)
{
    // A hair of slack: the printer's own metrics may round a little differently.
    if (TextWidthMm(font, text) <= widthMm - 0.05)
        return text;
    return Metrics(font).elidedText(text, Qt::ElideRight, qMax(0.0, widthMm - 0.05) / kPxToMm);
}

QList<THeaderCell> HeaderCells(const QStringList &captions, int *depth)
{
    // The bill grid's layout on a header of 1000 units per title row, so the
    // bands fall where the grid draws them.
    constexpr int kUnit = 1000;
    QList<TTitleColumnGeom> geometry;
    for (int c = 0; c < captions.size(); ++c)
        geometry.append({c, captions.at(c), c, 1});
    const THeadTreeNode root = BuildTitleTree(geometry);
    const int d = qMax(1, TitleLevelCount(root));
    QList<THeaderCell> cells;
    for (const TTitleCell &t : LayoutTitleTree(root, d * kUnit)) {
        THeaderCell cell;
        cell.top = double(t.rect.top()) / kUnit;
        cell.height = double(t.rect.height()) / kUnit;
        cell.level = qRound(cell.top);
        cell.levels = qMax(1, qRound(cell.height));
        cell.firstCol = t.firstColumn;
        cell.lastCol = t.lastColumn;
        cell.text = t.text;
        cells << cell;
    }
    // Row by row, as the rows are printed.
    std::stable_sort(cells.begin(), cells.end(), [](const THeaderCell &a, const THeaderCell &b) {
        return a.top < b.top;
    });
    if (depth)
        *depth = d;
    return cells;
}

// ---------------------------------------------------------------- reports

namespace {

struct TLineSpec
{
    QString text;
    QFont font;
    int align = paLeft;
    double indent = 0;
    double space = 0; // above a head line, below a foot line
};

double LineBlockHeight(const QList<TLineSpec> &lines)
{
    double h = 0;
    for (const TLineSpec &l : lines)
        h += l.space + LineHeightMm(l.font) * 1.25;
    return h;
}

// Writes the lines down from y; returns the y under them.
double WriteLines(TPageWriter &w, const QList<TLineSpec> &lines, double y, double left,
                  double width, int page, int pages, bool spaceAbove)
{
    for (const TLineSpec &l : lines) {
        if (spaceAbove)
            y += l.space;
        const double h = LineHeightMm(l.font) * 1.25;
        QRectF box(left, y, width, h);
        if (l.align == paLeft)
            box.adjust(l.indent, 0, 0, 0);
        else if (l.align == paRight)
            box.adjust(0, 0, -l.indent, 0);
        w.Text(box, WithPage(l.text, page, pages), l.font, QtAlign(l.align));
        y += h;
        if (!spaceAbove)
            y += l.space;
    }
    return y;
}

} // namespace

TPrintDocument LayoutReport(const TReportData &report, const TReportScheme *scheme)
{
    const int cols = int(report.columns.size());
    const QFont titleFont = PrintFont(QStringLiteral("宋体"), 14);
    const QFont smallFont = PrintFont(QStringLiteral("宋体"), 10);
    QFont headFont = PrintFont(QStringLiteral("宋体"), 10, true);
    QFont dataFont = PrintFont(QStringLiteral("宋体"), 10);
    double top = 15, bottom = 15, left = 15, right = 15;
    if (scheme) {
        headFont = PrintFont(scheme->colHeadFont, headFont);
        dataFont = PrintFont(scheme->dataFont, dataFont);
        top = qMax(0.0, scheme->top);
        bottom = qMax(0.0, scheme->bottom);
        left = qMax(0.0, scheme->left);
        right = qMax(0.0, scheme->right);
    }

    // Column titles, alignment and the widths the texts ask for.
    QStringList captions;
    QList<int> align, headAlign;
    QList<double> fixed; // widths the scheme sets, 0 where it sets none
    for (int c = 0; c < cols; ++c) {
        captions << report.columns.at(c).caption;
        align << report.columns.at(c).align;
        headAlign << paCenter;
        fixed << 0.0;
    }
    if (scheme)
        for (const TReportSchemeCol &sc : scheme->cols)
            if (sc.col >= 0 && sc.col < cols) {
                align[sc.col] = sc.align;
                headAlign[sc.col] = sc.headAlign;
                fixed[sc.col] = qMax(0.0, sc.width);
            }
    int depth = 1;
    const QList<THeaderCell> header = HeaderCells(captions, &depth);
    QList<double> widths;
    for (int c = 0; c < cols; ++c) {
        if (fixed.at(c) > 0) {
            widths << fixed.at(c);
            continue;
        }
        double w = 0;
        for (const THeaderCell &h : header)
            if (h.firstCol == c && h.lastCol == c)
                w = qMax(w, TextWidthMm(headFont, h.text));
        for (const QStringList &row : report.rows)
            w = qMax(w, TextWidthMm(dataFont, row.value(c)));
        w = qMax(w, TextWidthMm(headFont, report.sums.value(c)));
        widths << qBound(8.0, w + 2 * kPad + 0.5, 90.0);
    }
    // A band is at least as wide as its title: what it lacks goes to its free columns.
    for (const THeaderCell &h : header) {
        if (h.firstCol == h.lastCol)
            continue;
        const double need = TextWidthMm(headFont, h.text) + 2 * kPad + 0.5;
        const double have = Sum(widths, h.firstCol, h.lastCol);
        int free = 0;
        for (int c = h.firstCol; c <= h.lastCol; ++c)
            free += fixed.at(c) > 0 ? 0 : 1;
        if (need > have && free > 0)
            for (int c = h.firstCol; c <= h.lastCol; ++c)
                if (fixed.at(c) <= 0)
                    widths[c] += (need - have) / free;
    }
    const double natural = Sum(widths, 0, cols - 1);
    const TFit fit = FitTable(natural, left + right);
    for (double &w : widths)
        w *= fit.scale;
    headFont = Scaled(headFont, fit.scale);
    dataFont = Scaled(dataFont, fit.scale);
    QFont sumFont(dataFont);
    sumFont.setBold(true);

    TPrintDocument doc;
    doc.title = report.titles.isEmpty() ? QString() : report.titles.first().text;
    doc.orientation = fit.orientation;
    const QSizeF paper = doc.PaperMm();
    const double contentW = qMax(10.0, paper.width() - left - right);

    // Head block: the caller's titles, then the scheme's head lines.
    QList<TLineSpec> heads, foots;
    bool marks = false;
    for (const TReportLine &t : report.titles) {
        const QFont f = PrintFont(t.fontSpec, t.level == 1 ? titleFont : smallFont);
        heads << TLineSpec{t.text, f, t.align, 0, 0};
        marks = marks || HasPageMark(t.text);
    }
    for (const TReportLine &t : report.footers) {
        foots << TLineSpec{t.text, PrintFont(t.fontSpec, smallFont), t.align, 0, 0};
        marks = marks || HasPageMark(t.text);
    }
    if (scheme) {
        for (const TReportSchemeLine &l : scheme->heads) {
            heads << TLineSpec{l.content, PrintFont(l.font, smallFont), l.align, l.lrDist, l.dist};
            marks = marks || HasPageMark(l.content);
        }
        for (const TReportSchemeLine &l : scheme->foots) {
            foots << TLineSpec{l.content, PrintFont(l.font, smallFont), l.align, l.lrDist, l.dist};
            marks = marks || HasPageMark(l.content);
        }
    }
    // Written with the marks, so it is filled page by page like the caller's lines.
    if (!marks)
        foots << TLineSpec{PageLine(kPageNoMark, kPageCountMark), smallFont, paCenter, 0, 0};

    const double headRowH = RowHeight(headFont);
    const double dataRowH = RowHeight(dataFont);
    const double tableTop = top + LineBlockHeight(heads) + kGap;
    const double dataTop = tableTop + depth * headRowH;
    const double footTop = paper.height() - bottom - LineBlockHeight(foots);
    int perPage = int(std::floor((footTop - kGap - dataTop) / dataRowH + 1e-9));
    if (scheme && scheme->rows > 0)
        perPage = qMin(perPage, scheme->rows);
    perPage = qMax(1, perPage);

    const int rowCount = int(report.rows.size()) + (report.sums.isEmpty() ? 0 : 1);
    const QList<int> chunks = Chunks(rowCount, perPage, 0);
    const int pages = int(chunks.size());
    const double x0 = left + qMax(0.0, (contentW - Sum(widths, 0, cols - 1)) / 2);
    auto colX = [&](int c) { return x0 + Sum(widths, 0, c - 1); };

    int next = 0;
    for (int p = 0; p < pages; ++p) {
        TPrintPage page;
        TPageWriter w(&page);
        WriteLines(w, heads, top, left, contentW, p + 1, pages, true);
        for (const THeaderCell &h : header) {
            const QRectF box(colX(h.firstCol), tableTop + h.top * headRowH,
                             Sum(widths, h.firstCol, h.lastCol), h.height * headRowH);
            w.Frame(box);
            const bool leaf = h.firstCol == h.lastCol && h.top + h.height > depth - 1e-6;
            w.Text(box, h.text, headFont, QtAlign(leaf ? headAlign.at(h.firstCol) : paCenter),
                   kPad);
        }
        double y = dataTop;
        for (int i = 0; i < chunks.at(p); ++i, ++next, y += dataRowH) {
            const bool isSum = next >= report.rows.size();
            const QStringList &row = isSum ? report.sums : report.rows.at(next);
            for (int c = 0; c < cols; ++c) {
                const QRectF box(colX(c), y, widths.at(c), dataRowH);
                w.Frame(box);
                w.Text(box, row.value(c), isSum ? sumFont : dataFont, QtAlign(align.at(c)), kPad);
            }
        }
        WriteLines(w, foots, footTop, left, contentW, p + 1, pages, false);
        doc.pages << page;
    }
    return doc;
}

// ---------------------------------------------------------------- bills

namespace {

struct TField
{
    QString caption;
    QString value;
    // A value that already carries its label ("价税总计：579.15" under
    // "价税总计（小写）") prints as it is, so the label shows once.
    QString Text() const
    {
        const qsizetype colon = value.indexOf(u'：');
        if (caption.isEmpty() || (colon > 0 && caption.startsWith(value.left(colon))))
            return value;
        return caption + QStringLiteral("：") + value;
    }
};

bool IsNumber(const QString &s)
{
    bool ok = false;
    QString t = s.trimmed();
    t.remove(u',');
    t.toDouble(&ok);
    return ok;
}

void SortFields(const TBillData &bill, const TPrintDictionary &dict, QList<TField> *head,
                QList<TField> *totals, QString *maker)
{
    const int pageNo = dict.PageNoItem();
    const int pageCount = dict.PageCountItem();
    const QString yearSuffix = QStringLiteral("年");
    for (int i = 0; i < bill.head.size(); ++i) {
        if (i == pageNo || i == pageCount)
            continue;
        const QString name = dict.cellNames.value(i);
        TField f{name, bill.head.at(i).trimmed()};
        // Year, month and day items of one date print as one date.
        if (name.endsWith(yearSuffix) && name.size() > 1) {
            const QString stem = name.chopped(1);
            if (dict.cellNames.value(i + 1) == stem + QStringLiteral("月") &&
                dict.cellNames.value(i + 2) == stem + QStringLiteral("日")) {
                QStringList parts;
                for (int k = 0; k < 3; ++k)
                    if (!bill.head.value(i + k).trimmed().isEmpty())
                        parts << bill.head.value(i + k).trimmed();
                f = TField{stem + QStringLiteral("日期"), parts.join(u'-')};
                i += 2;
            }
        }
        if (f.value.isEmpty())
            continue;
        if (name == QStringLiteral("制单人名称") || name == QStringLiteral("制单人"))
            *maker = f.value;
        else if (name.contains(QStringLiteral("合计")) || name.contains(QStringLiteral("总计")))
            *totals << f;
        else
            *head << f;
    }
}

TPrintDocument DefaultBill(const TBillData &bill, const TPrintDictionary &dict)
{
    const double top = 12, bottom = 12, left = 15, right = 15;
    const QFont titleFont = PrintFont(QStringLiteral("宋体"), 18, true);
    const QFont smallFont = PrintFont(QStringLiteral("宋体"), 9);
    const QFont fieldFont = PrintFont(QStringLiteral("宋体"), 10);
    QFont headFont = PrintFont(QStringLiteral("宋体"), 9, true);
    QFont dataFont = PrintFont(QStringLiteral("宋体"), 9);

    QList<TField> fields, totals;
    QString maker;
    SortFields(bill, dict, &fields, &totals, &maker);

    // The line items that any line fills, with their titles and widths.
    int items = 0;
    for (const QStringList &l : bill.lines)
        items = qMax(items, int(l.size()));
    QList<int> cols;
    QList<int> align;
    QStringList captions;
    QList<double> widths;
    for (int j = 0; j < items; ++j) {
        bool used = false, numeric = true;
        double w = 0;
        for (const QStringList &l : bill.lines) {
            const QString v = l.value(j).trimmed();
            if (v.isEmpty())
                continue;
            used = true;
            numeric = numeric && IsNumber(v);
            w = qMax(w, TextWidthMm(dataFont, v));
        }
        if (!used)
            continue;
        QString caption = dict.formNames.value(j);
        if (caption.isEmpty())
            caption = QStringLiteral("第%1项").arg(j + 1);
        cols << j;
        captions << caption;
        align << (numeric ? paRight : paLeft);
        widths << qBound(8.0, qMax(w, TextWidthMm(headFont, caption)) + 2 * kPad + 0.5, 70.0);
    }
    const TFit fit = FitTable(Sum(widths, 0, int(widths.size()) - 1), left + right);
    for (double &w : widths)
        w *= fit.scale;
    headFont = Scaled(headFont, fit.scale);
    dataFont = Scaled(dataFont, fit.scale);

    TPrintDocument doc;
    doc.title = bill.title.isEmpty() ? bill.kindName : bill.title;
    doc.orientation = fit.orientation;
    const QSizeF paper = doc.PaperMm();
    const double contentW = paper.width() - left - right;

    const double titleH = LineHeightMm(titleFont) * 1.3;
    const double smallH = LineHeightMm(smallFont) * 1.25;
    const double fieldH = RowHeight(fieldFont);
    const int fieldRows = int((fields.size() + 2) / 3);
    const int totalRows = int((totals.size() + 1) / 2);
    const double tableTop = top + titleH + smallH + fieldRows * fieldH + kGap;
    const double headRowH = RowHeight(headFont);
    const double rowH = RowHeight(dataFont);
    const double dataTop = tableTop + (cols.isEmpty() ? 0 : headRowH);
    const double signTop = paper.height() - bottom - fieldH;
    const int capacity = qMax(1, int(std::floor((signTop - kGap - dataTop) / rowH + 1e-9)));
    const int reserve =
        totalRows > 0 ? int(std::ceil((kGap + totalRows * fieldH) / rowH - 1e-9)) : 0;
    const QList<int> chunks = Chunks(int(bill.lines.size()), capacity, reserve);
    const int pages = int(chunks.size());
    const double x0 = left + qMax(0.0, (contentW - Sum(widths, 0, int(widths.size()) - 1)) / 2);

    int next = 0;
    for (int p = 0; p < pages; ++p) {
        TPrintPage page;
        TPageWriter w(&page);
        double y = top;
        w.Text(QRectF(left, y, contentW, titleH), doc.title, titleFont, QtAlign(paCenter));
        y += titleH;
        w.Text(QRectF(left, y, contentW, smallH),
               PageLine(QString::number(p + 1), QString::number(pages)), smallFont,
               QtAlign(paRight));
        y += smallH;
        for (int i = 0; i < fields.size(); ++i)
            w.Text(
                QRectF(left + (i % 3) * contentW / 3, y + (i / 3) * fieldH, contentW / 3, fieldH),
                fields.at(i).Text(), fieldFont, QtAlign(paLeft), kPad);
        y = tableTop;
        if (!cols.isEmpty()) {
            double x = x0;
            for (int c = 0; c < cols.size(); ++c) {
                const QRectF box(x, y, widths.at(c), headRowH);
                w.Frame(box);
                w.Text(box, captions.at(c), headFont, QtAlign(paCenter), kPad);
                x += widths.at(c);
            }
            y += headRowH;
        }
        for (int i = 0; i < chunks.at(p); ++i, ++next, y += rowH) {
            double x = x0;
            for (int c = 0; c < cols.size(); ++c) {
                const QRectF box(x, y, widths.at(c), rowH);
                w.Frame(box);
                w.Text(box, bill.lines.at(next).value(cols.at(c)).trimmed(), dataFont,
                       QtAlign(align.at(c)), kPad);
                x += widths.at(c);
            }
        }
        if (p == pages - 1) {
            y += kGap;
            for (int i = 0; i < totals.size(); ++i)
                w.Text(QRectF(left + (i % 2) * contentW / 2, y + (i / 2) * fieldH, contentW / 2,
                              fieldH),
                       totals.at(i).Text(), fieldFont, QtAlign(paLeft), kPad);
        }
        const QStringList signs{QStringLiteral("制单人：") + maker, QStringLiteral("审核人："),
                                QStringLiteral("经手人：")};
        for (int i = 0; i < signs.size(); ++i)
            w.Text(QRectF(left + i * contentW / 3, signTop, contentW / 3, fieldH), signs.at(i),
                   fieldFont, QtAlign(paLeft), kPad);
        doc.pages << page;
    }
    return doc;
}

void PaperOf(const TBillProject &p, TPrintDocument *doc)
{
    QPageSize::PageSizeId id = QPageSize::Custom;
    switch (p.paperSize) {
    case 1:
        id = QPageSize::Letter;
        break;
    case 8:
        id = QPageSize::A3;
        break;
    case 9:
        id = QPageSize::A4;
        break;
    case 11:
        id = QPageSize::A5;
        break;
    case 12:
        id = QPageSize::JisB4;
        break;
    case 13:
        id = QPageSize::JisB5;
        break;
    default:
        break;
    }
    bool landscape = p.orientation == 2;
    if (id != QPageSize::Custom) {
        doc->pageSize = QPageSize(id);
    } else if (p.width > 0 && p.height > 0) {
        // The page size keeps the short side across; the orientation lays it as designed.
        doc->pageSize = QPageSize(QSizeF(qMin(p.width, p.height), qMax(p.width, p.height)),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        landscape = landscape || p.width > p.height;
    } else {
        doc->pageSize = QPageSize(QPageSize::A4);
    }
    doc->orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QColor ColorOf(int colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

TPrintDocument SchemeBill(const TBillData &bill, const TPrintDictionary &dict, const TBillScheme &s)
{
    TPrintDocument doc;
    doc.title = bill.title.isEmpty() ? bill.kindName : bill.title;
    PaperOf(s.project, &doc);
    const QPointF shift(s.project.left, s.project.top);
    const QFont base = PrintFont(QStringLiteral("宋体"), 10);

    // The line table: frame and rows from the first column, the columns by their left edges.
    struct TCol
    {
        double left, right;
        int dataNo, align;
        QFont font;
    };
    QList<TCol> cols;
    QRectF frame;
    int perPage = 1;
    if (!s.columns.isEmpty()) {
        const TBillFormCol &first = *std::min_element(
            s.columns.begin(), s.columns.end(),
            [](const TBillFormCol &a, const TBillFormCol &b) { return a.colNo < b.colNo; });
        frame = first.frame;
        perPage = first.formRows;
        if (perPage <= 0)
            perPage = qMax(1, int(frame.height() / 6.0));
        QList<TBillFormCol> byLeft = s.columns;
        std::stable_sort(
            byLeft.begin(), byLeft.end(),
            [](const TBillFormCol &a, const TBillFormCol &b) { return a.colLeft < b.colLeft; });
        for (int i = 0; i < byLeft.size(); ++i) {
            const TBillFormCol &c = byLeft.at(i);
            const double r = i + 1 < byLeft.size() ? byLeft.at(i + 1).colLeft : frame.right();
            if (r > c.colLeft)
                cols << TCol{c.colLeft, r, c.dataNo, c.align, PrintFont(c.font, base)};
        }
    }
    const int lineCount = int(bill.lines.size());
    const int pages = s.columns.isEmpty() ? 1 : qMax(1, (lineCount + perPage - 1) / perPage);
    const double rowH = frame.height() / perPage;
    const int pageNo = dict.PageNoItem();
    const int pageCount = dict.PageCountItem();

    for (int p = 0; p < pages; ++p) {
        TPrintPage page;
        TPageWriter w(&page);
        for (const TPrintSchemeLine &l : s.lines)
            w.Line(QLineF(l.begin + shift, l.end + shift), qMax(kThinPen, l.width * kMmPerPt),
                   ColorOf(l.color));
        for (const TBillLabel &l : s.labels)
            w.Text(l.rect.translated(shift), WithPage(l.text, p + 1, pages),
                   PrintFont(l.font, base), QtAlign(l.align));
        for (const TBillCell &c : s.cells) {
            QString text = bill.head.value(c.dataNo);
            if (c.dataNo == pageNo)
                text = QString::number(p + 1);
            else if (c.dataNo == pageCount)
                text = QString::number(pages);
            w.Text(c.rect.translated(shift), text, PrintFont(c.font, base), QtAlign(c.align), 0.5);
        }
        for (int r = 0; r < perPage && !cols.isEmpty(); ++r) {
            const int n = p * perPage + r;
            if (n >= lineCount)
                break;
            const double y = frame.top() + r * rowH;
            for (const TCol &c : cols)
                w.Text(QRectF(c.left, y, c.right - c.left, rowH).translated(shift),
                       bill.lines.at(n).value(c.dataNo), c.font, QtAlign(c.align), 0.5);
        }
        doc.pages << page;
    }
    return doc;
}

} // namespace

TPrintDocument LayoutBill(const TBillData &bill, const TPrintDictionary &dict,
                          const TBillScheme *scheme)
{
    return scheme ? SchemeBill(bill, dict, *scheme) : DefaultBill(bill, dict);
}
