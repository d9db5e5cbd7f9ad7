/*
 * Stores each column either as doubles, with NaN for null, or as codes into its list of distinct
 * texts, with -1 for null. A column starts as numbers, and Put changes it to texts for good when
 * the first value that is no number arrives; Append does the same when two tables differ. Each
 * AppendRow adds one entry to every column, so row positions stay aligned across the columns.
 * Reset must set up the columns before AppendRow is used.
 */
#include "cls_ResultTable.h"

#include "cls_DataSet.h"

#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

QString NumberText(double v)
{
    return QString::number(v, 'g', 15);
}
} // namespace

void TResultTable::Reset(const QSqlRecord &fields)
{
    m_fields = fields;
    m_columns.assign(size_t(fields.count()), TColumn());
    // Known from the field type, so a column with no values yet can already count as numeric.
    for (int c = 0; c < fields.count(); ++c)
        m_columns[size_t(c)].typedNumeric = IsNumericType(fields.field(c).metaType().id());
    m_rows = 0;
}

// A repeat of the previous text is answered without hashing. Otherwise a known text returns its
// code and a new one gets the next: A, A, B, A gives 0, 0, 1, 0.
qint32 TResultTable::Code(TColumn &c, const QString &text)
{
    if (c.last >= 0 && c.dict.at(c.last) == text)
        return c.last;
    auto it = c.index.constFind(text);
    if (it != c.index.constEnd())
        return c.last = *it;
    const qint32 code = qint32(c.dict.size());
    c.dict << text;
    c.index.insert(text, code);
    return c.last = code;
}

// Rewrites the column row by row: 1, null, 2.5 becomes the codes 0, -1, 1 with the texts "1" and
// "2.5". The swap empties c.numbers, since values are read from c.codes from then on.
void TResultTable::ToText(TColumn &c)
{
    std::vector<double> numbers;
    numbers.swap(c.numbers);
    c.codes.reserve(numbers.capacity());
    c.text = true;
    for (double v : numbers)
        c.codes.push_back(std::isnan(v) ? -1 : Code(c, NumberText(v)));
}

void TResultTable::Put(TColumn &c, const QVariant &value)
{
    if (value.isNull()) {
        if (c.text)
            c.codes.push_back(-1);
        else
            c.numbers.push_back(kNull);
        return;
    }
    c.any = true;
    if (!c.text && IsNumericType(value.typeId())) {
        c.numbers.push_back(value.toDouble());
        return;
    }
    if (!c.text)
        ToText(c);
    c.codes.push_back(Code(c, value.toString()));
}

void TResultTable::AppendRow(const QSqlQuery &query)
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        Put(m_columns[size_t(i)], query.value(i));
    ++m_rows;
}

void TResultTable::AppendRow(const QSqlRecord &row)
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        Put(m_columns[size_t(i)], row.value(i));
    ++m_rows;
}

bool TResultTable::IsNumeric(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return false;
    const TColumn &c = m_columns[size_t(column)];
    // A text found in the data outweighs the field type; a column of nothing but nulls is numeric
    // only by its type.
    return !c.text && (c.typedNumeric || c.any);
}

bool TResultTable::IsNull(qsizetype row, int column) const
{
    // No bounds check here: row and column must be valid, unlike for Value.
    const TColumn &c = m_columns[size_t(column)];
    return c.text ? c.codes[size_t(row)] < 0 : std::isnan(c.numbers[size_t(row)]);
}

QVariant TResultTable::Value(qsizetype row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= int(m_columns.size()))
        return {};
    const TColumn &c = m_columns[size_t(column)];
    if (c.text) {
        const qint32 code = c.codes[size_t(row)];
        return code < 0 ? QVariant() : QVariant(c.dict.at(code));
    }
    const double v = c.numbers[size_t(row)];
    return std::isnan(v) ? QVariant() : QVariant(v);
}

double TResultTable::Number(qsizetype row, int column) const
{
    const TColumn &c = m_columns[size_t(column)];
    if (c.text)
        return 0;
    const double v = c.numbers[size_t(row)];
    return std::isnan(v) ? 0 : v;
}

QString TResultTable::Text(qsizetype row, int column) const
{
    return Value(row, column).toString();
}

std::vector<double> TResultTable::SortKeys(int column, TTextCompare compare) const
{
    std::vector<double> keys(static_cast<size_t>(m_rows));
    const TColumn &c = m_columns[size_t(column)];
    if (!c.text) {
        for (qsizetype r = 0; r < m_rows; ++r) {
            const double v = c.numbers[size_t(r)];
            // A NaN key would break the sort, so null becomes the lowest double.
            keys[size_t(r)] = std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
        }
        return keys;
    }
    // The rank of every distinct text, then each row's rank; equal texts share one.
    std::vector<qint32> order(size_t(c.dict.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qint32 a, qint32 b) { return compare(c.dict.at(a), c.dict.at(b)) < 0; });
    std::vector<double> rank(order.size());
    double r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where neighbours differ under compare, so different texts that
        // compare as equal tie. For b, a, c the codes 0, 1, 2 get the ranks 1, 0, 2.
        if (i > 0 && compare(c.dict.at(order[i - 1]), c.dict.at(order[i])) != 0)
            ++r;
        rank[size_t(order[i])] = r;
    }
    for (qsizetype row = 0; row < m_rows; ++row) {
        const qint32 code = c.codes[size_t(row)];
        // Ranks start at 0, so -1 puts nulls first.
        keys[size_t(row)] = code < 0 ? -1 : rank[size_t(code)];
    }
    return keys;
}

std::pair<double, double> TResultTable::Range(int column) const
{
    const TColumn &c = m_columns[size_t(column)];
    double lo = 0, hi = 0;
    bool first = true;
    for (double v : c.numbers) {
        if (std::isnan(v))
            continue;
        if (first || v < lo)
            lo = v;
        if (first || v > hi)
            hi = v;
        first = false;
    }
    return {lo, hi};
}

void TResultTable::Append(const TResultTable &other)
{
    if (m_columns.empty()) {
        *this = other;
        return;
    }
    for (size_t i = 0; i < m_columns.size() && i < other.m_columns.size(); ++i) {
        TColumn &c = m_columns[i];
        const TColumn &o = other.m_columns[i];
        c.any = c.any || o.any;
        if (!c.text && !o.text) {
            c.numbers.insert(c.numbers.end(), o.numbers.begin(), o.numbers.end());
            continue;
        }
        // From here on at least one side is text, so this side must be too before codes are added.
        if (!c.text)
            ToText(c);
        if (!o.text) {
            for (double v : o.numbers)
                c.codes.push_back(std::isnan(v) ? -1 : Code(c, NumberText(v)));
            continue;
        }
        // The other table's texts by their codes here.
        std::vector<qint32> map(size_t(o.dict.size()));
        // Each distinct text is looked up once and the rows are then translated by index: with
        // only y stored here, as 0, the other table's x, y map to 1, 0.
        for (qsizetype k = 0; k < o.dict.size(); ++k)
            map[size_t(k)] = Code(c, o.dict.at(k));
        for (qint32 code : o.codes)
            c.codes.push_back(code < 0 ? -1 : map[size_t(code)]);
    }
    m_rows += other.m_rows;
}
