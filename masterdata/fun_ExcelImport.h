#pragma once
// The worksheet import of the master-data archives and of opening stock.
// One engine does what every import shares: the header test, the extent of
// the data rows, the row checks with their 20-line cut, and the write pass
// with skip or overwrite. A layout (fun_ImportLayouts) says what differs:
// the columns and their target columns, the checks and their messages, and
// the hooks of imports that do more than insert rows.
//
// The write pass runs in one transaction: a row that fails rolls the whole
// import back, so nothing is ever half imported. GUI-free: the result says
// which message the window shows.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TWorksheet;

enum class TImportMode
{
    Skip = 1,      // a row whose key exists is not imported
    Overwrite = 2, // the existing row is deleted and the worksheet's row inserted
};

struct TImportColumn
{
    QString header; // caption in row 1
    QString column; // target column; empty: the cell is only read (checks, hooks)
    bool trimmed = false;
    // Stored when the trimmed cell is empty; a null text stores the cell as
    // it is (an empty text, or a missing number that the checks report).
    QString whenEmpty = QString();
};

// One data row as the checks and hooks see it.
struct TImportRow
{
    int number = 0;    // the row number in the sheet
    QStringList cells; // the cells of the layout's columns, as read
    QString Cell(int column) const { return cells.value(column - 1); } // 1-based
    QString Trimmed(int column) const { return Cell(column).trimmed(); }
};

struct TImportLayout
{
    QString suffix; // the period table written, of the current period
    std::vector<TImportColumn> columns;
    int keyColumns = 1; // the key is the target columns of the first keyColumns columns
    QString heading;    // the heading of the problem message, without the line breaks

    // Before the checks: a refusal (message title "提示") ends the import.
    std::function<QString()> prepare;
    // The problem lines of one row, in the order of the layout's rules.
    std::function<void(const TImportRow &, QStringList &problems)> check;
    // Inside the write transaction: before an existing row is deleted for
    // overwrite, and after a row has been inserted. They throw EDatabaseError.
    std::function<void(const TImportRow &)> beforeReplace;
    std::function<void(const TImportRow &)> afterInsert;
};

struct TImportResult
{
    enum class TStatus
    {
        Done,    // the rows were written (possibly none); the window refreshes
        Refused, // nothing written; show text with title (information icon)
        Failed,  // a database error; nothing written; show text in the "错误" box
    };
    TStatus status = TStatus::Done;
    QString text;
    QString title;
    int rows = 0; // data rows of the sheet
    int inserted = 0;
    int replaced = 0;
    int skipped = 0;
};

// Told while writing: rows done, rows in all.
using TImportProgress = std::function<void(int done, int total)>;

// More problem lines than this ends the checks with two "……" lines.
constexpr int kImportMaxProblems = 20;

// A cell's text as a problem line quotes it: its first 100 characters, so a
// long cell cannot flood the message.
QString QuotedCell(const QString &text);

// Imports the sheet into the layout's table of the current period.
TImportResult ImportWorksheet(const TWorksheet &sheet, const TImportLayout &layout,
                              TImportMode mode, const TImportProgress &progress = {});

// The number of data rows: the consecutive non-empty cells of column 1 from
// row 1, less the header row.
int ImportDataRows(const TWorksheet &sheet);
