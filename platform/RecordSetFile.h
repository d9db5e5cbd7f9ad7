#pragma once
// Record-set files: one table, or the result of one SELECT, saved to a file
// and loaded back. Backups, print-scheme archives, exchange packages and the
// default print schemes all carry their tables in this form. The layout is
// described in docs/recordset-format.md.
//
// Every value comes back exactly as it was read from the database: integers,
// doubles bit for bit, text (Chinese included), blobs, and NULL apart from
// the empty text. A truncated, damaged, foreign or newer-version file is an
// error, and a table it was to fill stays as it was.
//
// GUI-free and independent of the program's data module: the connection to
// use is a parameter. Errors come back as text.
#include "FileResult.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace RecordSetFile {

// The newest layout this program writes and the newest it reads.
constexpr quint16 kFormatVersion = 1;

// What kind of values a column was declared to hold where it was saved.
enum class TColumnKind : quint8
{
    Other = 0,
    Text = 1,
    Integer = 2,
    Float = 3,
    Blob = 4
};

struct TColumn
{
    QString name;
    TColumnKind kind = TColumnKind::Other;
};

// A record set in memory, for callers that merge row by row.
// A NULL is a null QVariant; text is QString, integers qint64, doubles double,
// blobs QByteArray.
struct TRecordSet
{
    std::vector<TColumn> columns;
    std::vector<QVariantList> rows;

    // The column's position, its name compared without regard to case; -1 when missing.
    int ColumnIndex(const QString &name) const;
};

// What a load does with a NULL for a column of the target table.
enum class TNullRule
{
    Keep,       // stays NULL
    EmptyOrZero // the empty text for a text column, 0 for a number column, NULL otherwise
};

// Files are created readable by their owner only (they hold the business's
// data), under a temporary name beside the target that replaces it when
// complete.
// Saves every row and column of table. The table name must be a plain
// identifier (letters, digits, "_"); the caller builds it, never the operator.
TFileResult SaveTable(QSqlDatabase db, const QString &table, const QString &file);
// Saves the result of a SELECT; every value that comes from outside the
// program goes into params and is bound to a "?" of the statement.
TFileResult SaveQuery(QSqlDatabase db, const QString &sql, const QVariantList &params,
                      const QString &file);

// Read holds the whole set in memory, where a value takes far more room than
// in the file (a NULL takes one byte there and a QVariant here, a text twice
// its UTF-8 length): rows of NULLs grow about thirty times. A file whose rows
// would take more than maxBytes there is refused rather than read; a table of
// that size is loaded with ReplaceTable, which goes through the file row by row.
constexpr qint64 kMaxReadBytes = qint64(256) * 1024 * 1024;

// No text or blob of a file is longer than kMaxValueBytes, and the texts and
// blobs of one row together are no longer than kMaxRowBytes. A reader checks
// each length before it allocates the value, in the checking pass of
// ReplaceTable as in every read, so a file that claims more costs no memory;
// a writer refuses such a value rather than make a file that no reader takes.
constexpr qint64 kMaxValueBytes = qint64(16) * 1024 * 1024;
constexpr qint64 kMaxRowBytes = qint64(32) * 1024 * 1024;

// The widest value each column of a table may hold, by its name in lower
// case: the most characters of a text, the most bytes of a blob.
using TColumnWidths = QHash<QString, int>;

// Reads a file a row at a time, for a caller that takes a table of any size
// in batches and holds no more than one. The trailer is checked after the
// last row: a row read counts only once Next has returned 0.
class TRowReader
{
public:
    TRowReader();
    ~TRowReader();
    // Reads the header; an error text, empty when the rows can be read.
    QString Open(const QString &file);
    // After Open: holds the rows to the widths of the table they go into,
    // for a caller whose batches are to be bounded in bytes as well as in
    // rows. From then on a text or blob longer than its column's width makes
    // Next fail, naming the column (WideColumn), before more than the width
    // is allocated (four UTF-8 bytes a character); the texts and blobs of a
    // column that widths does not name are read past, never held, and come
    // back NULL. No row then takes more than the widths allow.
    void LimitWidths(const TColumnWidths &widths);
    // The column whose value was too wide when Next failed for that; empty
    // when it failed for another reason or has not failed.
    QString WideColumn() const;
    const std::vector<TColumn> &Columns() const;
    // The column's position, its name compared without regard to case; -1 when missing.
    int ColumnIndex(const QString &name) const;
    // 1: row holds the next row; 0: no more rows, the file checked out
    // whole; -1: the file is bad, see Error().
    int Next(QVariantList &row);
    QString Error() const;

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

// Writes and reads a record set held in memory.
TFileResult Write(const QString &file, const TRecordSet &set);
TFileResult Read(const QString &file, TRecordSet &set, qint64 maxBytes = kMaxReadBytes);

// Replaces the rows of table with the rows of file. Columns are matched by name
// without regard to case; file columns that the table lacks are ignored, table
// columns that the file lacks take their defaults. A file without rows leaves
// the table as it is.
//
// The whole file is checked (every value, the row count and the checksum)
// before the first statement runs, so a damaged file changes nothing and costs
// no transaction. The load itself is one unit: if a row is refused, the table
// keeps its old rows. Inside a transaction the caller has open, the
// load runs under a savepoint: a failed load is undone alone, the caller's
// transaction stays usable, and the caller's commit or rollback decides for
// every load made in it. Without an open transaction the load runs in a
// transaction of its own and commits it.
TFileResult ReplaceTable(QSqlDatabase db, const QString &table, const QString &file,
                         TNullRule nulls = TNullRule::Keep);

} // namespace RecordSetFile
