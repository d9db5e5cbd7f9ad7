#pragma once
// Page layout of reports and bills, apart from any printer or dialog: a layout
// yields a document of pages that hold placed texts, lines and frames in
// millimetres from the paper's top left corner; gui_Print paints such a
// document on a preview, a printer or a PDF file.
#include "PrintData.h"
#include "PrintSchemes.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>

struct TPrintItem
{
    enum Kind
    {
        Text,
        Line,
        Frame
    };
    Kind kind = Text;
    QRectF rect; // Text and Frame
    QLineF line; // Line
    QString text;
    QFont font;
    int flags = 0;    // Qt alignment flags of a text
    double pen = 0.2; // line width
    QColor color = Qt::black;
};

struct TPrintPage
{
    QList<TPrintItem> items;
    // The texts of the page in the order they were placed.
    QStringList Texts() const;
};

struct TPrintDocument
{
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<TPrintPage> pages;

    // The paper as it lies under the layout (landscape: the long side across).
    QSizeF PaperMm() const;
};

// The interface's Chinese type faces: "宋体" and the other Song, Fangsong and
// Kai faces map to Noto Serif CJK SC, "黑体" and the sans faces to Noto Sans CJK SC
// (their print copies, PrintFace.h, whose text copies from a PDF as printed);
// any other name is tried first, with the CJK faces behind it for the glyphs it lacks.
QFont PrintFont(const QString &family, double pointSize, bool bold = false, bool italic = false);
// The font of a font description (ParseFontSpec); what it leaves out comes from fallback.
QFont PrintFont(const QString &fontSpec, const QFont &fallback);

double TextWidthMm(const QFont &font, const QString &text);
double LineHeightMm(const QFont &font);
// The text cut with "…" to fit the width.
QString ElidedText(const QFont &font, const QString &text, double widthMm);

// One cell of a multi-level column title, laid out as the bill grid lays out
// its header (TitleLayout.h): neighbouring columns that share the upper parts
// are joined into one band, and the last part of a shorter caption reaches
// down to the bottom. A top caption of fewer levels than the deepest one
// splits the height into its own bands, so a cell may start or end between
// title rows.
struct THeaderCell
{
    int level = 0;  // the title row it starts in, rounded, from 0
    int levels = 1; // the title rows it spans, rounded
    int firstCol = 0;
    int lastCol = 0;
    QString text;
    double top = 0;    // exact start, in title rows
    double height = 1; // exact height, in title rows
    bool operator==(const THeaderCell &o) const
    {
        return level == o.level && levels == o.levels && firstCol == o.firstCol &&
               lastCol == o.lastCol && text == o.text;
    }
};
QList<THeaderCell> HeaderCells(const QStringList &captions, int *depth);

// A report: the title lines, the scheme's head lines and the column titles (every
// level) on every page, the rows page by page, the sums row after the last row,
// the footer lines and the scheme's foot lines at the foot of every page. Page
// placeholders are replaced on each page; when no line holds one, a line
// "第 n 页 共 m 页" is added at the foot. A column is as wide as its title and
// its widest text (at most a landscape page) unless the scheme sets its width.
// The table takes A4 portrait, turns to landscape when it is too wide, and its
// type is scaled down when it is still too wide; a text that still does not
// fit its cell prints smaller or wrapped.
TPrintDocument LayoutReport(const TReportData &report, const TReportScheme *scheme = nullptr);

// The default scheme of a bill kind: what a bill of a kind without a saved
// scheme prints by, and what the designer opens such a kind with, so that a
// default saved unchanged prints as before. On A4 (landscape when the line
// table needs it): the title, the page line, the head items three to a row as
// name and value, the line table of the items the features show, with column
// titles and ruled rows, the money totals under it (the bills hand them over
// labelled), and the signatures at the foot. Columns are as wide as their
// title and what such an item usually holds, numbers right-aligned; its
// project is number 1, "默认方案".
TBillScheme DefaultBillScheme(const TPrintDictionary &dict, const QString &invKind,
                              const TBillPrintFeatures &features = {});

// A bill by its scheme, or by the kind's default scheme when none is given.
// The head items "页号" and "总页数" take the page number and the page count.
// A text too long for its box prints in smaller type or wrapped between its
// words; a figure prints whole on one line, in smaller type.
TPrintDocument LayoutBill(const TBillData &bill, const TPrintDictionary &dict,
                          const TBillScheme *scheme = nullptr,
                          const TBillPrintFeatures &features = {});
