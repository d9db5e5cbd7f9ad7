#pragma once
// The print schemes and the print dictionary as the print tables hold them,
// read through the connection the caller passes in. GUI-free.
//
// Units of the schemes: every position, size, margin and distance is in
// millimetres, measured from the top left corner of the paper; y grows down.
// Alignment columns use the codes of TPrintAlign (0 left, 1 centred, 2 right).
// Font columns hold a font description (ParseFontSpec).
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// A font description: comma-separated items, the third the font name and the
// fourth the size in points, the fifth and sixth non-zero for bold and italic;
// the other items are kept by the designer and not used for printing.
// "1, 0, 宋体, 14, 0, 0, 255" is 宋体 14 pt.
struct TFontSpec
{
    QString family;
    double pointSize = 0; // 0: not given
    bool bold = false;
    bool italic = false;
};
TFontSpec ParseFontSpec(const QString &spec);

// ---- bill print schemes (tbPrnProject, tbPrnCell, tbPrnFormCol, tbPrnLine, tbPrnLabel)

struct TBillProject
{
    QString invKind;
    int prjNo = 0;
    QString name;
    // Paper: InvPaperSize holds the printer's paper code (8 A3, 9 A4, 11 A5,
    // 12 B4, 13 B5, 1 Letter); any other code takes InvWidth x InvHeight, and
    // A4 when those are not positive. InvOrientation 2 is landscape.
    double width = 0;
    double height = 0;
    int paperSize = 0;
    int orientation = 1;
    // Shifts the whole bill on the paper, to match a printer's feed.
    double top = 0;
    double left = 0;
};

struct TBillCell
{
    int dataNo = 0; // the head item (tbPrnCellData.DataNo)
    QRectF rect;
    int align = 0;
    QString font;
};

// One column of the line table. Every column row carries the table's frame
// (FormLTX..FormRBY) and its row count per page; the table is taken from the
// column with the lowest ColNo. A column runs from its ColLeft to the next
// column's ColLeft (the last one to the frame's right edge).
struct TBillFormCol
{
    int colNo = 0;
    int dataNo = 0; // the line item (tbPrnFormData.DataNo)
    QRectF frame;
    int formRows = 0;
    double colLeft = 0;
    int align = 0;
    QString font;
};

struct TPrintSchemeLine
{
    QPointF begin;
    QPointF end;
    int width = 0; // in points; 0 is the thinnest line
    int color = 0; // 0x00BBGGRR
};

struct TBillLabel
{
    QString text; // may hold the page placeholders of PrintData.h
    QRectF rect;
    int align = 0;
    QString font;
};

struct TBillScheme
{
    TBillProject project;
    QList<TBillCell> cells;
    QList<TBillFormCol> columns; // by ColNo
    QList<TPrintSchemeLine> lines;
    QList<TBillLabel> labels;
};

// The print dictionary of one bill kind.
struct TPrintDictionary
{
    QString invKind; // "001" ... ; empty when tbPrnInv does not know the kind
    QString sourceName;
    QStringList cellNames; // index = DataNo; "" where the dictionary has a gap
    QStringList formNames;

    // The head items that take the page number and the page count ("页号", "总页数"); -1: none.
    int PageNoItem() const { return cellNames.indexOf(QStringLiteral("页号")); }
    int PageCountItem() const { return cellNames.indexOf(QStringLiteral("总页数")); }
};

// Reads the dictionary of a kind, given by its name (tbPrnInv.InvName or
// SourceName) or its code (InvKind). An unknown kind gives an empty dictionary.
// Returns an error text, empty on success.
QString LoadPrintDictionary(const QSqlDatabase &db, const QString &kind, TPrintDictionary *dict);

// Reads the bill scheme of a kind code: the project flagged CurPrj, else the
// one with the lowest PrjNo; nullopt when the kind has no project.
QString LoadBillScheme(const QSqlDatabase &db, const QString &invKind,
                       std::optional<TBillScheme> *scheme);

// ---- list-print schemes (tbStdPrnPrj, tbStdPrnHead, tbStdPrnFoot, tbStdPrnCol)

struct TReportSchemeLine
{
    QString content; // may hold the page placeholders of PrintData.h
    QString font;
    int align = 0;
    double lrDist = 0; // indent from the left (right) margin of a left (right) aligned line
    double dist = 0;   // head: space above the line; foot: space below it
};

struct TReportSchemeCol
{
    int col = 0;      // the printed column, counted from 0
    double width = 0; // 0: by content
    int align = 0;
    int headAlign = 1;
};

struct TReportScheme
{
    int formId = 0;
    int prjId = 0;
    QString name;
    int rows = 0;                                    // data rows per page; 0: as many as fit
    double top = 0, bottom = 0, left = 0, right = 0; // margins
    QString colHeadFont;
    QString dataFont;
    QList<TReportSchemeLine> heads; // visible lines only, by F_Index
    QList<TReportSchemeLine> foots;
    QList<TReportSchemeCol> cols;
};

// Reads the list-print scheme of a form: the project flagged F_DefPrj, else
// the one with the lowest F_PrjID; nullopt when the form has none.
QString LoadReportScheme(const QSqlDatabase &db, int formId, std::optional<TReportScheme> *scheme);

// ---- editing bill schemes (the bill-print designer)

struct TPrintBillKind
{
    QString invKind; // "001"
    QString name;    // tbPrnInv.InvName
};
// The bill kinds of tbPrnInv, by InvKind.
QString LoadBillKinds(const QSqlDatabase &db, QList<TPrintBillKind> *kinds);

// The features of the store room that decide which line items a bill prints:
// without batch accounting no batch column, without position management no
// position column (the items are told by their names, "…批次", "…仓位").
struct TBillPrintFeatures
{
    bool batches = true;
    bool positions = true;
    bool Shows(const QString &lineItem) const
    {
        return (batches || !lineItem.contains(QStringLiteral("批次"))) &&
               (positions || !lineItem.contains(QStringLiteral("仓位")));
    }
};

// Writes the scheme's project (its number and kind) and replaces its cells,
// line-table columns, lines and labels, in one transaction on db. A new
// project becomes the kind's current one when the kind has no other.
// Returns an error text, empty on success; on failure nothing is changed.
QString SaveBillScheme(const QSqlDatabase &db, const TBillScheme &scheme);
