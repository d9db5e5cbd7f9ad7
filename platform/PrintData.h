#pragma once
// What the print layer is asked to print: a report (a list under title and
// footer lines) or a bill (head items and line rows numbered by the print
// dictionary), and the serialised grid text in which the bill bridge hands its
// two grids over. GUI-free: the print bridges fill these from their grids and
// models, the layout in gui_PrintLayout turns them into pages.
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// Alignment codes of the print layer, of report lines and of the print schemes'
// alignment columns: 0 left, 1 centred, 2 right (any other value: left).
enum TPrintAlign
{
    paLeft = 0,
    paCenter = 1,
    paRight = 2
};

// Placeholders of title, footer, head-line and label texts, replaced on every page.
inline const QString kPageNoMark = QStringLiteral("<当前页号>");
inline const QString kPageCountMark = QStringLiteral("<总页号>");

// One title or footer line of a report.
struct TReportLine
{
    QString text;
    int level = 1; // 1: the report title (large type); 2, 3: condition lines (small type)
    int align = paLeft;
    QString fontSpec; // a font description (see ParseFontSpec); empty: the level's font
};

struct TReportColumn
{
    // "|"-separated levels of a multi-level title: "增加|数量" and "增加|单价"
    // stand under one "增加" band when they are neighbours.
    QString caption;
    int align = paLeft;
};

struct TReportData
{
    int formId = -1;              // the list-print scheme (tbStdPrnPrj.F_FormID); -1: none
    QList<TReportLine> titles;    // above the table on every page
    QList<TReportLine> footers;   // at the foot of every page
    QList<TReportColumn> columns; // the printed columns, in order
    QList<QStringList> rows;      // one text per column
    QStringList sums;             // the sums row under the last row; empty: none
};

// The printed columns of a model: the given columns in that order (every
// column when the list is empty), captions from the horizontal header and the
// alignment from the first row's (else the header's) text alignment.
TReportData ReportFromModel(const QAbstractItemModel &model, const QList<int> &columns = {});

// A bill as the bill windows hand it over. Head item n and line column n are the
// data items numbered n (DataNo) in tbPrnCellData and tbPrnFormData of the kind.
struct TBillData
{
    QString kindName; // the data-source name: "入库单", "出库单", "移位单", "损溢单", "盘点表"
    QString title; // the printed title; the kind name when empty
    QStringList head;
    QList<QStringList> lines;
};

// A text grid as the bill bridge serialises it: C, R, then the R x C cell texts
// row by row, every item followed by ",". A "," or "\" inside a cell text is
// written as "\," or "\\", so a cell text never shifts the fields after it.
struct TTextGrid
{
    int cols = 0;
    int rows = 0;
    QStringList cells; // row by row, cols x rows texts

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    static TTextGrid Sized(int cols, int rows);
};

QString SerialiseGrid(const TTextGrid &grid);
// Empty text on success, else why the text is not a serialised grid.
QString ParseGrid(const QString &text, TTextGrid *grid);

// The bill of two serialised grids: the head grid (one column, row n = head
// item n) and the line grid (one row per line, column n = line item n).
QString BillFromSerialised(const QString &headText, const QString &linesText,
                           const QString &kindName, TBillData *bill);
