#include "gui_PrintLayout.h"

#include "PrintFace.h"
#include "TitleLayout.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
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
// A figure prints whole on one line: in a box too narrow for it even at
// kMinFontPt it takes smaller type still, down to this.
constexpr double kMinFigurePt = 4.0;
constexpr double kThinPen = 0.1;
constexpr double kGridPen = 0.2;

const QString kSerif = QStringLiteral("Noto Serif CJK SC");
const QString kSans = QStringLiteral("Noto Sans CJK SC");
// The print copies of the two faces (PrintFace.h), registered with the
// program alone.
const QString kPrintSerif = QStringLiteral("Pellam Print Serif");
const QString kPrintSans = QStringLiteral("Pellam Print Sans");

// The family printed text takes for an installed face: its print copy, made
// and registered the first time a weight of it is asked for. Qt's PDF writer
// names each glyph of the text layer by the lowest character mapping to it,
// and the installed faces give a radical and its ideograph one glyph: printed
// in them, 入 would copy and search as ⼊. Without a copy (the face missing,
// its tables unreadable) the installed face prints.
QString PrintFamily(const QString &installed, bool bold)
{
    static std::map<std::pair<QString, bool>, QString> families;
    const auto key = std::pair(installed, bold);
    if (auto it = families.find(key); it != families.end())
        return it->second;
    QString &family = families[key];
    family = installed;
    // The copies live while the program runs; Qt reads them from there.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pellam-print-faces-XXXXXX"));
    if (!folder.isValid())
        return family;
    QFont font(installed);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName() != installed)
        return family;
    PrintFace::TTables tables;
    for (const char *tag : {"BASE", "CFF ", "GDEF", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "cvt ",
                            "fpgm", "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post",
                            "prep", "vhea", "vmtx"}) {
        const QByteArray table = raw.fontTable(tag);
        if (!table.isEmpty())
            tables.insert(QByteArray(tag), table);
    }
    const QString copy = installed == kSerif ? kPrintSerif : kPrintSans;
    QString error;
    const QByteArray face = PrintFace::Build(tables, copy, bold, &error);
    if (face.isEmpty())
        return family;
    QFile file(folder.filePath(copy + (bold ? QStringLiteral("-Bold.otf") : QStringLiteral(".otf"))));
    if (!file.open(QIODevice::WriteOnly) || file.write(face) != face.size() || !file.flush())
        return family;
    file.close();
    const int id = QFontDatabase::addApplicationFont(file.fileName());
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(copy))
        family = copy;
    return family;
}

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
                                   QStringLiteral("serif"),
                                   kSerif,
                                   kPrintSerif};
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
                                   QStringLiteral("sans"),
                                   kSans,
                                   kPrintSans};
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

// Where a text too long for one line is broken: between words and
// ideographs, never inside a figure ("123456789.1200") or a code.
constexpr int kWrap = Qt::TextWordWrap;

// A number as the bills and reports print one: sign, digits with their
// separators, decimals.
bool IsFigure(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral("^[-+]?\\d[\\d,]*(\\.\\d*)?%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// Whether the text, broken over lines where kWrap breaks it, goes into a box.
bool WrapsInto(const QFont &font, const QString &text, const QSizeF &boxMm)
{
    const QRectF r = Metrics(font).boundingRect(QRectF(0, 0, boxMm.width() / kPxToMm, 1e7),
                                                Qt::AlignLeft | kWrap, text);
    return r.width() * kPxToMm <= boxMm.width() && r.height() * kPxToMm <= boxMm.height();
}

// Makes a text fit its box instead of running over or losing characters: in
// smaller type on one line, or wrapped over the lines the box's height holds
// (between its words, a figure staying whole on one line), whichever keeps
// the larger type (never below kMinFontPt). Only a text that does not go in
// even so is cut with "…".
void FitText(TPrintItem *it)
{
    // A hair of slack: the printer's own metrics may round a little differently.
    const double width = it->rect.width() - 0.05;
    const double need = TextWidthMm(it->font, it->text);
    if (need <= width)
        return;
    const double size = it->font.pointSizeF();
    auto resized = [&](double pt) {
        QFont f(it->font);
        f.setPointSizeF(pt);
        return f;
    };
    // One line: the size the width allows, rounded down to a tenth of a point.
    double oneLine = std::floor(size * width / need * 10) / 10;
    while (oneLine >= kMinFontPt && TextWidthMm(resized(oneLine), it->text) > width)
        oneLine -= 0.1;
    for (double pt = size; pt >= kMinFontPt && pt > oneLine; pt -= 0.25) {
        const QFont f = resized(pt);
        if (WrapsInto(f, it->text, QSizeF(width, it->rect.height()))) {
            it->font = f;
            it->flags |= kWrap;
            return;
        }
    }
    if (oneLine >= kMinFontPt) {
        it->font = resized(oneLine);
        return;
    }
    if (IsFigure(it->text)) {
        while (oneLine >= kMinFigurePt && TextWidthMm(resized(oneLine), it->text) > width)
            oneLine -= 0.1;
        if (oneLine >= kMinFigurePt) {
            it->font = resized(oneLine);
            return;
        }
    }
    it->font = resized(kMinFontPt);
    it->text = ElidedText(it->font, it->text, it->rect.width());
}

class TPageWriter
{
public:
    explicit TPageWriter(TPrintPage *page) : m_page(page) {}

    // A text inside a box less the padding, made to fit (FitText).
    void Text(const QRectF &box, const QString &text, const QFont &font, int flags, double pad = 0)
    {
        if (text.isEmpty() || box.width() <= 2 * pad)
            return;
        TPrintItem it;
        it.kind = TPrintItem::Text;
        it.rect = box.adjusted(pad, 0, -pad, 0);
        it.text = text;
        it.font = font;
        it.flags = flags;
        FitText(&it);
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
// much its texts must shrink. Of the width, fixed is the padding of its
// cells, which stays as it is when the texts shrink.
struct TFit
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double scale = 1.0;
    double fixed = 0;
    // A column's width at this fit, of a natural width that holds 'pad'.
    double Width(double natural, double pad) const { return (natural - pad) * scale + pad; }
};

TFit FitTable(double width, double fixed, double marginsLR)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    TFit f;
    f.fixed = fixed;
    if (width <= a4.width() - marginsLR)
        return f;
    f.orientation = QPageLayout::Landscape;
    const double avail = a4.height() - marginsLR;
    if (width > avail)
        f.scale = qMax(0.05, (avail - fixed) / qMax(1e-6, width - fixed));
    return f;
}

// The room either side of a column's widest text, in a column's natural width.
constexpr double kColPad = 2 * kPad + 0.5;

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
        families << PrintFamily(kSans, bold) << kSerif;
    else if (IsSerifFace(name))
        families << PrintFamily(kSerif, bold) << kSans;
    else
        families << name << PrintFamily(kSans, bold) << kSerif;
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
    const double widest = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).height() - left - right;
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
        // As wide as the widest text, up to the width of a landscape page.
        widths << qBound(8.0, w + kColPad, widest);
    }
    // A band is at least as wide as its title: what it lacks goes to its free columns.
    for (const THeaderCell &h : header) {
        if (h.firstCol == h.lastCol)
            continue;
        const double need = TextWidthMm(headFont, h.text) + kColPad;
        const double have = Sum(widths, h.firstCol, h.lastCol);
        int free = 0;
        for (int c = h.firstCol; c <= h.lastCol; ++c)
            free += fixed.at(c) > 0 ? 0 : 1;
        if (need > have && free > 0)
            for (int c = h.firstCol; c <= h.lastCol; ++c)
                if (fixed.at(c) <= 0)
                    widths[c] += (need - have) / free;
    }
    // Shrinking scales the texts; the padding beside them stays, so a column
    // still holds its widest text in the smaller type.
    const double natural = Sum(widths, 0, cols - 1);
    const TFit fit = FitTable(natural, cols * kColPad, left + right);
    for (double &w : widths)
        w = fit.Width(w, kColPad);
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

// Type of the default bill layout, as font descriptions (ParseFontSpec).
QString FontSpec(double points, bool bold = false)
{
    return QStringLiteral("1, 0, 宋体, %1, %2, 0, 0")
        .arg(QString::number(points), bold ? QStringLiteral("1") : QStringLiteral("0"));
}

// Positions of the default layout fall on half millimetres, where the
// designer's mouse puts items.
double Half(double mm)
{
    return std::round(mm * 2) / 2;
}

double HalfUp(double mm)
{
    return std::ceil(mm * 2 - 1e-6) / 2;
}

// What a line item usually holds, by a part of its name: the text its column
// is made wide enough for and how it is aligned. The first match counts.
struct TItemLook
{
    const char16_t *key;
    const char16_t *sample;
    int align;
};
const TItemLook kItemLooks[] = {
    {u"名称", u"不锈钢六角头螺栓", paLeft},  {u"规格", u"M12×180mm 8.8级", paLeft},
    {u"条码", u"6901234567892", paLeft},   {u"编码", u"001001000001", paLeft},
    {u"货号", u"HH-000001", paLeft},       {u"产地", u"江苏无锡", paLeft},
    {u"单位", u"千克", paLeft},            {u"日期", u"2003.01.01", paLeft},
    {u"批次", u"20030101-01", paLeft},     {u"仓位", u"A-01-01", paLeft},
    {u"税率", u"17", paRight},             {u"保质期", u"365", paRight},
    {u"数量", u"100000.00", paRight},      {u"单价", u"12345.6789", paRight},
    {u"金额", u"1234567.89", paRight},     {u"税金", u"1234567.89", paRight},
    {u"成本", u"1234567.89", paRight},
};

TItemLook LookOf(const QString &name)
{
    for (const TItemLook &l : kItemLooks)
        if (name.contains(QStringView(l.key)))
            return l;
    return {nullptr, nullptr, paLeft};
}

bool IsMaker(const QString &name)
{
    return name == QStringLiteral("制单人名称") || name == QStringLiteral("制单人");
}

// The bills hand their money totals over in the "…总计" items, each value
// carrying its own label ("价税总计：579.15"); the "…合计" items they leave empty.
bool IsTotal(const QString &name)
{
    return name.contains(QStringLiteral("总计"));
}
bool IsUnfilledTotal(const QString &name)
{
    return name.contains(QStringLiteral("合计"));
}

// The dictionary with a name for every item the bill fills, so that a bill of
// a kind the dictionary lacks still prints all it holds.
TPrintDictionary Completed(const TPrintDictionary &dict, const TBillData &bill)
{
    TPrintDictionary d = dict;
    if (d.sourceName.isEmpty())
        d.sourceName = bill.kindName;
    auto name = [](QStringList &names, int i) {
        while (names.size() <= i)
            names << QString();
        if (names.at(i).isEmpty())
            names[i] = QStringLiteral("第%1项").arg(i + 1);
    };
    for (int i = 0; i < bill.head.size(); ++i)
        if (!bill.head.at(i).trimmed().isEmpty())
            name(d.cellNames, i);
    for (const QStringList &line : bill.lines)
        for (int j = 0; j < line.size(); ++j)
            if (!line.at(j).trimmed().isEmpty())
                name(d.formNames, j);
    return d;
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

TBillScheme DefaultBillScheme(const TPrintDictionary &dict, const QString &invKind,
                              const TBillPrintFeatures &features)
{
    TBillScheme s;
    s.project.invKind = invKind;
    s.project.prjNo = 1;
    s.project.name = QStringLiteral("默认方案");
    s.project.paperSize = 9;
    const double top = 12, bottom = 12, margin = 15;
    constexpr double kTablePt = 9;
    const QString titleFont = FontSpec(18, true), smallFont = FontSpec(9),
                  fieldFont = FontSpec(10);
    const QFont field = PrintFont(fieldFont, QFont());

    // The line table's columns: wide enough for their title and what the item
    // usually holds, in smaller type when they do not go across the paper.
    QList<int> items;
    QList<double> natural;
    const QFont tableHead = PrintFont(QStringLiteral("宋体"), kTablePt, true);
    const QFont tableData = PrintFont(QStringLiteral("宋体"), kTablePt);
    for (int i = 0; i < dict.formNames.size(); ++i) {
        const QString &name = dict.formNames.at(i);
        if (name.isEmpty() || !features.Shows(name))
            continue;
        const TItemLook look = LookOf(name);
        items << i;
        natural << qMax(TextWidthMm(tableHead, name),
                        look.sample ? TextWidthMm(tableData, QString::fromUtf16(look.sample)) : 0) +
                       kColPad;
    }
    const TFit fit = FitTable(Sum(natural, 0, int(natural.size()) - 1), items.size() * kColPad,
                              2 * margin);
    s.project.orientation = fit.orientation == QPageLayout::Landscape ? 2 : 1;
    const bool landscape = s.project.orientation == 2;
    const double paperW = landscape ? 297 : 210, paperH = landscape ? 210 : 297;
    const double left = margin, right = paperW - margin, width = right - left;
    const double tablePt = qMax(kMinFontPt, std::floor(kTablePt * fit.scale * 10) / 10);
    const QString headSpec = FontSpec(tablePt, true), dataSpec = FontSpec(tablePt);

    auto label = [&](const QString &text, const QRectF &r, int align, const QString &font) {
        s.labels << TBillLabel{text, r, align, font};
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        s.lines << TPrintSchemeLine{QPointF(x1, y1), QPointF(x2, y2), 0, 0};
    };
    const double titleH = HalfUp(LineHeightMm(PrintFont(titleFont, QFont())) * 1.3);
    const double smallH = HalfUp(LineHeightMm(PrintFont(smallFont, QFont())) * 1.25);
    const double fieldH = HalfUp(RowHeight(field));
    double y = top;
    label(dict.sourceName, QRectF(left, y, width, titleH), paCenter, titleFont);
    y += titleH;
    label(QStringLiteral("第%1页 共%2页").arg(kPageNoMark, kPageCountMark),
          QRectF(left, y, width, smallH), paRight, smallFont);
    y += smallH;

    // Head items three to a row, each its name and its value; the year, month
    // and day items of one date as one date. The totals and the maker go apart.
    struct THeadField
    {
        QString name;
        QList<int> items; // one, or year, month and day
    };
    QList<THeadField> head;
    QList<int> totals;
    int maker = -1;
    for (int i = 0; i < dict.cellNames.size(); ++i) {
        const QString &name = dict.cellNames.at(i);
        if (name.isEmpty() || i == dict.PageNoItem() || i == dict.PageCountItem())
            continue;
        if (IsMaker(name)) {
            maker = i;
        } else if (IsTotal(name)) {
            totals << i;
        } else if (IsUnfilledTotal(name)) {
            continue;
        } else if (const QString stem = name.chopped(1);
                   name.endsWith(u'年') && !stem.isEmpty() &&
                   dict.cellNames.value(i + 1) == stem + u'月' &&
                   dict.cellNames.value(i + 2) == stem + u'日') {
            head << THeadField{stem + QStringLiteral("日期"), {i, i + 1, i + 2}};
            i += 2;
        } else {
            head << THeadField{name, {i}};
        }
    }
    const double third = width / 3;
    for (int k = 0; k < head.size(); ++k) {
        const THeadField &f = head.at(k);
        const double x = Half(left + (k % 3) * third), fy = y + (k / 3) * fieldH;
        const double end = Half(left + (k % 3 + 1) * third);
        const QString caption = f.name + QStringLiteral("：");
        double cx = x + HalfUp(TextWidthMm(field, caption) + 0.1);
        label(caption, QRectF(x, fy, cx - x, fieldH), paLeft, fieldFont);
        if (f.items.size() == 1) {
            s.cells << TBillCell{f.items.first(), QRectF(cx, fy, end - cx, fieldH), paLeft,
                                 fieldFont};
            continue;
        }
        // A date: each part's value in a cell as wide as the part needs, then its unit.
        const QStringList widest{QStringLiteral("0000"), QStringLiteral("00"), QStringLiteral("00")};
        const QStringList units{QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
        for (int p = 0; p < 3; ++p) {
            const double cw = HalfUp(TextWidthMm(field, widest.at(p)) + 1.1);
            s.cells << TBillCell{f.items.at(p), QRectF(cx, fy, cw, fieldH), paRight, fieldFont};
            cx += cw;
            const double uw = HalfUp(TextWidthMm(field, units.at(p)) + 0.1);
            label(units.at(p), QRectF(cx, fy, uw, fieldH), paLeft, fieldFont);
            cx += uw;
        }
    }
    y += ((head.size() + 2) / 3) * fieldH + kGap;

    // From the foot up: the signatures, the totals, then the line table fills
    // what is left with whole rows.
    const double signTop = paperH - bottom - fieldH;
    const int totalRows = int((totals.size() + 2) / 3);
    const double totalsTop = signTop - kGap - totalRows * fieldH;
    const double titleRowH = HalfUp(RowHeight(PrintFont(headSpec, QFont())));
    // Rows hold two lines of the smallest type, so a long name wraps instead of being cut.
    const double rowH = HalfUp(qMax(RowHeight(PrintFont(dataSpec, QFont())),
                                     2 * LineHeightMm(PrintFont(QStringLiteral("宋体"), kMinFontPt)) +
                                         0.6));
    const double frameTop = y + titleRowH;
    const int rows = qMax(1, int(std::floor((totalsTop - kGap - frameTop) / rowH + 1e-9)));
    const QRectF frame(left, frameTop, width, rows * rowH);
    if (!items.isEmpty()) {
        // What the paper has to spare widens the text columns, where long
        // names and descriptions need it, each by its share.
        QList<double> widths;
        double textWidth = 0;
        for (int c = 0; c < items.size(); ++c) {
            widths << fit.Width(natural.at(c), kColPad);
            if (LookOf(dict.formNames.at(items.at(c))).align == paLeft)
                textWidth += widths.last();
        }
        const double spare = width - Sum(widths, 0, int(widths.size()) - 1);
        for (int c = 0; c < items.size(); ++c) {
            const bool text = LookOf(dict.formNames.at(items.at(c))).align == paLeft;
            if (textWidth <= 0)
                widths[c] += spare / items.size();
            else if (text)
                widths[c] += spare * widths.at(c) / textWidth;
        }
        double x = left;
        for (int c = 0; c < items.size(); ++c) {
            const double next = c + 1 < items.size() ? Half(x + widths.at(c)) : right;
            const QString &title = dict.formNames.at(items.at(c));
            s.columns << TBillFormCol{c + 1, items.at(c), frame, rows, x,
                                      LookOf(title).align, dataSpec};
            label(title, QRectF(x, y, next - x, titleRowH), paCenter, headSpec);
            line(x, y, x, frame.bottom());
            x = next;
        }
        line(right, y, right, frame.bottom());
        line(left, y, right, y);
        for (int r = 0; r <= rows; ++r)
            line(left, frameTop + r * rowH, right, frameTop + r * rowH);
    }
    // The totals print as the bill hands them over, with their own labels.
    for (int k = 0; k < totals.size(); ++k) {
        const double x = Half(left + (k % 3) * third);
        s.cells << TBillCell{totals.at(k),
                             QRectF(x, totalsTop + (k / 3) * fieldH,
                                    Half(left + (k % 3 + 1) * third) - x, fieldH),
                             paLeft, fieldFont};
    }

    const QStringList signs{QStringLiteral("制单人："), QStringLiteral("审核人："),
                            QStringLiteral("经手人：")};
    for (int k = 0; k < signs.size(); ++k) {
        const double x = Half(left + k * third), end = Half(left + (k + 1) * third);
        const double lw = HalfUp(TextWidthMm(field, signs.at(k)) + 0.1);
        const bool withCell = k == 0 && maker >= 0;
        label(signs.at(k), QRectF(x, signTop, withCell ? lw : end - x, fieldH), paLeft, fieldFont);
        if (withCell)
            s.cells << TBillCell{maker, QRectF(x + lw, signTop, end - x - lw, fieldH), paLeft,
                                 fieldFont};
    }
    return s;
}

TPrintDocument LayoutBill(const TBillData &bill, const TPrintDictionary &dict,
                          const TBillScheme *scheme, const TBillPrintFeatures &features)
{
    if (scheme)
        return SchemeBill(bill, dict, *scheme);
    const TPrintDictionary completed = Completed(dict, bill);
    return SchemeBill(bill, completed, DefaultBillScheme(completed, dict.invKind, features));
}
