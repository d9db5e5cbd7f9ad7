#pragma once
// The worksheet the imports read: one sheet of a workbook file (the active
// one, of an .xlsx or an .xls file), each cell as the text the operator sees
// in it (the forms are listed in sheetreader/WorksheetParse.h).
//
// Workbook files come from outside and the .xls parser is not safe against a
// damaged one, so the file is parsed in a separate reader process
// (Pellam-sheetreader) whose memory and CPU time are bounded; its cells come
// back over a pipe. A reader that crashes, passes a limit or runs out of
// time gives "Excel文件已损坏，无法读取". What is not a workbook, an XML
// part with a DTD and an archive that unpacks to more than the limit are
// refused with a message that says so; the sheet is then empty. GUI-free.
#include <QString>
#include <functional>
#include <set>
#include <utility>
#include <vector>

// Unpacked XML read from one .xlsx file at most: a 50,000-row sheet of
// twenty columns takes about 40 MB.
constexpr qint64 kWorksheetMaxUnpackedBytes = qint64(256) * 1024 * 1024;

struct TWorksheetLimits
{
    qint64 maxUnpackedBytes = kWorksheetMaxUnpackedBytes;
    // The reader's data memory (heap and anonymous mappings).
    qint64 memoryBytes = qint64(768) * 1024 * 1024;
    int cpuSeconds = 60;
    int wallSeconds = 120;
    // The cell texts taken into this process (UTF-8 bytes), so a few shared
    // strings repeated over a million cells cannot fill it.
    qint64 maxTextBytes = qint64(192) * 1024 * 1024;
};

class TWorksheet
{
public:
    // Rows and columns count from 1, as the import layouts address them.
    // An empty cell and a cell outside the sheet give an empty text.
    QString Cell(int row, int column) const;
    // The last row holding a cell (0 for an empty sheet).
    int RowCount() const { return int(m_rows.size()); }
    // A formula saved without its result: the cell reads as empty, and an
    // import that needs it says so.
    bool IsUncomputed(int row, int column) const { return m_uncomputed.count({row, column}) > 0; }

    void SetCell(int row, int column, const QString &text);
    void SetUncomputed(int row, int column) { m_uncomputed.insert({row, column}); }
    void Clear()
    {
        m_rows.clear();
        m_uncomputed.clear();
    }

private:
    // Sparse rows: (column, text) in column order. A sheet may address cell
    // XFD1048576 and nothing else, so nothing is kept per empty cell.
    using TRow = std::vector<std::pair<int, QString>>;
    std::vector<TRow> m_rows;
    std::set<std::pair<int, int>> m_uncomputed;
};

// Told while reading: the rows received so far. Returning false stops the
// reading (the result is then "已取消读取Excel文件").
using TWorksheetProgress = std::function<bool(int rows)>;

// Reads the worksheet of the workbook file at path into sheet. Returns an
// empty text on success, otherwise the reason (Chinese, for the operator).
QString ReadWorksheet(const QString &path, TWorksheet &sheet, const TWorksheetLimits &limits = {},
                      const TWorksheetProgress &progress = {});

// The reader program started by ReadWorksheet; empty when it is missing.
QString WorksheetReaderProgram();
