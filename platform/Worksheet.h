#pragma once
// The worksheet the imports read: one sheet of a workbook file, each cell as
// the text the operator sees in it. An .xlsx file gives its active sheet, an
// .xls file (BIFF, through libfreexl) its first sheet.
//
// Cell texts: a text cell as it stands (rich-text runs joined, phonetic runs
// left out); a number in its shortest decimal form ("12", "0.13"); a cell
// formatted as a date as "yyyyMMdd", one with a time of day as
// "yyyyMMddHHmm", the form the tables keep dates in; a formula its cached
// value; a truth value "TRUE" or "FALSE"; an error value its text ("#N/A").
//
// What is not a workbook, a damaged file, an XML part with a DTD and an
// archive that unpacks to more than the limit are refused with a message
// that says so; the sheet is then empty. GUI-free.
#include <QString>
#include <utility>
#include <vector>

// Unpacked XML read from one .xlsx file at most: a 50,000-row sheet of
// twenty columns takes about 40 MB.
constexpr qint64 kWorksheetMaxUnpackedBytes = qint64(256) * 1024 * 1024;

class TWorksheet
{
public:
    // Rows and columns count from 1, as the import layouts address them.
    // An empty cell and a cell outside the sheet give an empty text.
    QString Cell(int row, int column) const;
    // The last row holding a cell (0 for an empty sheet).
    int RowCount() const { return int(m_rows.size()); }

    void SetCell(int row, int column, const QString &text);
    void Clear() { m_rows.clear(); }

private:
    // Sparse rows: (column, text) in column order. A sheet may address cell
    // XFD1048576 and nothing else, so nothing is kept per empty cell.
    using TRow = std::vector<std::pair<int, QString>>;
    std::vector<TRow> m_rows;
};

// Reads the worksheet of the workbook file at path into sheet. Returns an
// empty text on success, otherwise the reason (Chinese, for the operator).
QString ReadWorksheet(const QString &path, TWorksheet &sheet,
                      qint64 maxUnpackedBytes = kWorksheetMaxUnpackedBytes);
