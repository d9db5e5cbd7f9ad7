#pragma once
// The rows of a query result held compactly, column by column: numbers as
// doubles, texts as indexes into the column's own list of distinct texts (a
// result repeats its codes and names over and over). A million rows of a
// detail query fit in a few hundred bytes each; sorting compares numbers or
// the rank of a text, never the texts again. GUI-free; filled on any thread,
// read by the result model on the GUI thread once handed over.
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <QHash>
#include <vector>

class QSqlQuery;

class TResultTable
{
public:
    // Starts an empty table with these columns.
    void Reset(const QSqlRecord &fields);
    // Appends the current row of a query positioned on a row.
    void AppendRow(const QSqlQuery &query);
    void AppendRow(const QSqlRecord &row);

    // Adds the rows of a table of the same columns (a later part of one result).
    void Append(const TResultTable &other);

    const QSqlRecord &Fields() const { return m_fields; }
    int ColumnCount() const { return m_fields.count(); }
    qsizetype RowCount() const { return m_rows; }

    // A column is numeric when its type says so, or when it holds at least one
    // value and every value it holds is a number.
    bool IsNumeric(int column) const;
    bool IsNull(qsizetype row, int column) const;
    QVariant Value(qsizetype row, int column) const;
    double Number(qsizetype row, int column) const; // 0 for nulls and texts
    QString Text(qsizetype row, int column) const;

    // The distinct texts of a text column (empty for a numeric one), and the
    // smallest and largest number of a numeric column (0 when it has none).
    const QStringList &Texts(int column) const { return m_columns[size_t(column)].dict; }
    std::pair<double, double> Range(int column) const;

    // A key that orders the rows of a column: numbers by value, texts by the
    // rank of the text (compare decides the order of two texts); nulls first.
    using TTextCompare = int (*)(const QString &, const QString &);
    std::vector<double> SortKeys(int column, TTextCompare compare) const;

private:
    struct TColumn
    {
        bool typedNumeric = false;
        bool text = false;          // holds a text: every value is kept as text
        bool any = false;           // holds a value that is not null
        std::vector<double> numbers;  // NaN for null, while !text
        std::vector<qint32> codes;    // -1 for null, once text
        QStringList dict;
        QHash<QString, qint32> index;
        qint32 last = -1; // the code of the text appended last: rows repeat their neighbours
    };
    void Put(TColumn &c, const QVariant &value);
    qint32 Code(TColumn &c, const QString &text);
    void ToText(TColumn &c);

    QSqlRecord m_fields;
    std::vector<TColumn> m_columns;
    qsizetype m_rows = 0;
};
