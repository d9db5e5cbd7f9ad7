/*
 * Feeds a Qt view from a column-wise result table through m_order, which maps each displayed row
 * to its row in the table. Whole results arrive through Load, which resets the model, while
 * AppendTable only adds rows at the end. Sorting rearranges m_order and leaves the table
 * untouched. Titles, formats and footers sit in m_settings and may be set before a query is
 * opened. Sums are worked out on first request and cached until the rows or the skip rule change.
 */
#include "cls_ResultModel.h"

#include "cls_DataSet.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"

#include "GbText.h"

#include <QSet>
#include <QSqlField>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {


// Counts the 0 and # marks directly after the first point and stops at any other character: "0.00"
// gives 2, "0.0#" also 2, and "0" without a point gives 0.
int Decimals(const QString &format)
{
    const qsizetype dot = format.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < format.size() && (format.at(i) == u'0' || format.at(i) == u'#');
         ++i)
        ++n;
    return n;
}

int CompareTexts(const QString &a, const QString &b)
{
    return a.compare(b);
}

} // namespace

TResultModel::TResultModel(QObject *parent) : QAbstractTableModel(parent) {}

void TResultModel::Open(const QString &sql, const QVariantList &params)
{
    TDataSet ds;
    try {
        ds.Open(sql, params);
    } catch (...) {
        // Rows of an earlier query must not stay on show after a failed one, so the model is
        // emptied before the error goes on to the caller.
        Close();
        throw;
    }
    SetRows(ds);
}

void TResultModel::SetRows(const TDataSet &dataSet)
{
    TResultTable table;
    table.Reset(dataSet.Fields());
    for (const QSqlRecord &r : dataSet.Rows())
        table.AppendRow(r);
    Load(std::move(table));
}

void TResultModel::SetTable(TResultTable table)
{
    Load(std::move(table));
}

void TResultModel::AppendTable(const TResultTable &table)
{
    if (table.RowCount() == 0)
        return;
    // New rows join at the end of the display order even when the rows are sorted, until the next
    // sort(). With 100 rows shown and 20 added, rows 100 to 119 are announced, as the last index
    // is inclusive.
    const int first = int(m_order.size());
    beginInsertRows(QModelIndex(), first, first + int(table.RowCount()) - 1);
    m_table.Append(table);
    m_sums.clear();
    for (int i = first; i < int(m_table.RowCount()); ++i)
        m_order << i;
    endInsertRows();
    Q_EMIT footersChanged();
}

TResultTable TResultModel::TakeTable()
{
    TResultTable out = std::move(m_table);
    Load(TResultTable());
    return out;
}

void TResultModel::Close()
{
    Load(TResultTable());
}

// The rows start in query order, so an earlier sort is lost, while the column settings stay.
// m_sums is keyed by column number and would otherwise answer with the sums of the old rows.
void TResultModel::Load(TResultTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_sums.clear();
    m_order.resize(m_table.RowCount());
    for (int i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    endResetModel();
    Q_EMIT footersChanged();
}

int TResultModel::FieldIndex(const QString &field) const
{
    return m_table.Fields().indexOf(field);
}

QString TResultModel::FieldName(int column) const
{
    return m_table.Fields().fieldName(column);
}

bool TResultModel::IsNumeric(int column) const
{
    return m_table.IsNumeric(column);
}

// The pointer leads into m_settings and holds only until that hash is next changed; null means
// nothing was set for the field.
const TResultModel::TColumnSetting *TResultModel::Setting(int column) const
{
    auto it = m_settings.constFind(FieldName(column).toLower());
    return it == m_settings.constEnd() ? nullptr : &*it;
}

void TResultModel::ColumnChanged(const QString &field)
{
    // A field the present result lacks has nothing to repaint; its setting waits in m_settings for
    // a result that has it.
    const int c = FieldIndex(field);
    if (c < 0)
        return;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
    if (!m_order.isEmpty())
        Q_EMIT dataChanged(index(0, c), index(int(m_order.size()) - 1, c));
    Q_EMIT footersChanged();
}

void TResultModel::SetTitle(const QString &field, const QString &title)
{
    m_settings[field.toLower()].title = title;
    ColumnChanged(field);
}

QString TResultModel::Title(int column) const
{
    const TColumnSetting *s = Setting(column);
    return s && !s->title.isEmpty() ? s->title : FieldName(column);
}

void TResultModel::SetDisplayFormat(const QString &field, const QString &format)
{
    m_settings[field.toLower()].format = format;
    ColumnChanged(field);
}

QString TResultModel::DisplayFormat(int column) const
{
    const TColumnSetting *s = Setting(column);
    return s ? s->format : QString();
}

// Emits nothing and moves no rows: the flag is read when sort() next runs.
void TResultModel::SetSortAsBillNo(const QString &field, bool on)
{
    m_settings[field.toLower()].billNoSort = on;
}

void TResultModel::SetFooterSum(const QString &field, bool on)
{
    TColumnSetting &s = m_settings[field.toLower()];
    s.footer = on ? fkSum : fkNone;
    s.footerText.clear();
    ColumnChanged(field);
}

void TResultModel::SetSumSkip(const QString &field, const QString &value)
{
    m_sumSkipField = field;
    m_sumSkipValue = value;
    m_sums.clear();
    Q_EMIT footersChanged();
}

void TResultModel::SetFooterText(const QString &field, const QString &text)
{
    TColumnSetting &s = m_settings[field.toLower()];
    s.footer = fkText;
    s.footerText = text;
    ColumnChanged(field);
}

void TResultModel::ClearFooter(const QString &field)
{
    TColumnSetting &s = m_settings[field.toLower()];
    s.footer = fkNone;
    s.footerText.clear();
    ColumnChanged(field);
}

TResultModel::TFooterKind TResultModel::FooterKind(int column) const
{
    const TColumnSetting *s = Setting(column);
    return s ? s->footer : fkNone;
}

// Adds over the table rows, not the displayed ones, so a sort leaves the cached value valid. Nulls
// add 0, and in a text column a text that is no number adds 0 too.
double TResultModel::Sum(int column) const
{
    double sum = 0;
    if (column < 0 || column >= m_table.ColumnCount())
        return sum;
    if (const auto it = m_sums.constFind(column); it != m_sums.cend())
        return *it;
    const int skip = m_sumSkipField.isEmpty() ? -1 : FieldIndex(m_sumSkipField);
    const bool numeric = m_table.IsNumeric(column);
    for (qsizetype r = 0; r < m_table.RowCount(); ++r) {
        // The comparison is by text also for a number column: a stored 1.0 reads "1".
        if (skip >= 0 && m_table.Text(r, skip) == m_sumSkipValue)
            continue;
        sum += numeric ? m_table.Number(r, column) : m_table.Value(r, column).toDouble();
    }
    m_sums.insert(column, sum);
    return sum;
}

QString TResultModel::FooterText(int column) const
{
    switch (FooterKind(column)) {
    case fkSum: return Format(column, Sum(column));
    case fkText: return Setting(column)->footerText;
    case fkNone: break;
    }
    return QString();
}

Qt::Alignment TResultModel::FooterAlignment(int column) const
{
    if (FooterKind(column) == fkText)
        return Qt::AlignCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

QString TResultModel::Format(int column, const QVariant &value) const
{
    if (value.isNull())
        return QString();
    const QString format = DisplayFormat(column);
    // The value's own type counts too, so a sum shown under a text column still gets that column's
    // decimals.
    if (!format.isEmpty() && (IsNumeric(column) || IsNumericType(value.typeId()))) {
        // Halves round away from zero, as the bills' own formatting does.
        const int n = Decimals(format);
        // The factor just above 1 lifts halves that binary storage left slightly low: 1.005 with
        // two decimals scales to 100.49999999999999, is nudged past 100.5, rounds to 101 and shows
        // as 1.01.
        const double scale = std::pow(10.0, n);
        double r = std::round(value.toDouble() * scale *
                              (1 + 4 * std::numeric_limits<double>::epsilon())) /
                   scale;
        if (r == 0)
            r = 0; // no "-0.00"
        return QString::number(r, 'f', n);
    }
    if (value.typeId() == QMetaType::Double) {
        const double v = value.toDouble();
        // Fifteen digits hide the binary tail, so 0.1 + 0.2 shows as 0.3.
        return QString::number(v, 'g', 15);
    }
    return value.toString();
}

QVariant TResultModel::Value(int row, int column) const
{
    if (row < 0 || row >= m_order.size())
        return {};
    return m_table.Value(m_order.at(row), column);
}

int TResultModel::LongestTextBytes(int column) const
{
    if (column < 0 || column >= m_table.ColumnCount() || m_table.RowCount() == 0)
        return 0;
    int bytes = 0;
    if (m_table.IsNumeric(column)) {
        // With fixed decimals the length grows with the magnitude, so one of the extremes is the
        // longest; the smallest counts because of its minus sign, as -100.00 is longer than 99.00.
        const auto [lo, hi] = m_table.Range(column);
        for (double v : {lo, hi})
            bytes = std::max(bytes, GbByteLength(Format(column, v)));
        return bytes;
    }
    for (const QString &t : m_table.Texts(column))
        bytes = std::max(bytes, GbByteLength(Format(column, t)));
    return bytes;
}

QStringList TResultModel::WidthCandidates(int column) const
{
    if (column < 0 || column >= m_table.ColumnCount() || m_table.RowCount() == 0)
        return {};
    // A text shows as it is; only numbers take a format.
    if (!m_table.IsNumeric(column))
        return m_table.Texts(column);
    const QString format = DisplayFormat(column);
    if (!format.isEmpty()) {
        const auto [lo, hi] = m_table.Range(column);
        return {Format(column, lo), Format(column, hi)};
    }
    // Numbers as they come (Format: 15 significant digits). Of the whole
    // ones the smallest and the largest are the longest; a fraction is
    // written out, and the longest of them kept (a digit is as wide as any
    // other).
    QStringList texts;
    bool whole = false;
    double lo = 0, hi = 0;
    qsizetype longest = 0;
    char buffer[64];
    QSet<double> fractions;
    for (qsizetype row = 0; row < m_table.RowCount(); ++row) {
        if (m_table.IsNull(row, column))
            continue;
        const double v = m_table.Number(row, column);
        // Below 1e15 a whole number is written with all its digits; from there on the 15-digit
        // form can turn to an exponent, so such values are measured like fractions.
        if (v == std::trunc(v) && std::abs(v) < 1e15) {
            lo = whole ? std::min(lo, v) : v;
            hi = whole ? std::max(hi, v) : v;
            whole = true;
            continue;
        }
        // Rows repeat their prices: each fraction is written out once.
        if (fractions.contains(v))
            continue;
        fractions.insert(v);
        // The length is tested in a stack buffer first, so a QString is built only for a text that
        // may be kept. At most 16 texts of the greatest length are collected.
        const int n = std::snprintf(buffer, sizeof buffer, "%.15g", v);
        if (n < longest || (n == longest && texts.size() >= 16))
            continue;
        const QString t = QString::number(v, 'g', 15);
        // A longer text makes the shorter ones pointless: 1.5 is dropped once 2.25 comes, and 3.75
        // then joins it.
        if (n > longest) {
            longest = n;
            texts.clear();
        }
        if (!texts.contains(t))
            texts << t;
    }
    // The whole numbers are added last, since the clearing in the loop would otherwise drop them.
    if (whole)
        texts << QString::number(lo, 'g', 15) << QString::number(hi, 'g', 15);
    return texts;
}

QString TResultModel::DisplayText(int row, int column) const
{
    return Format(column, Value(row, column));
}

int TResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int TResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.ColumnCount();
}

QVariant TResultModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole: return DisplayText(index.row(), index.column());
    case Qt::EditRole: return Value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(IsNumeric(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_table.ColumnCount() ? QVariant(Title(section)) : QVariant();
    return section + 1;
}

void TResultModel::sort(int column, Qt::SortOrder order)
{
    // Views may save selections as persistent indexes while this signal runs, so the list is read
    // only after it. The table rows behind them must be noted before m_order changes.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> sourceRows;
    for (const QModelIndex &i : before)
        sourceRows << m_order.at(i.row());

    if (column < 0 || column >= m_table.ColumnCount()) {
        std::sort(m_order.begin(), m_order.end());
    } else {
        // Ranks of the column once, then a sort of numbers: a million rows
        // sort without comparing their texts again.
        const TColumnSetting *s = Setting(column);
        // Keys are indexed by table row, which is what m_order holds. Nulls come as low values,
        // not as NaN, so the comparisons below stay consistent.
        const std::vector<double> keys = m_table.SortKeys(
            column, s && s->billNoSort ? &CompareBillNo : &CompareTexts);
        // Stable sorting keeps ties as displayed: sorting by date and then by customer leaves each
        // customer's rows in date order. Descending compares with > instead of reversing the
        // result, which would turn ties around.
        if (order == Qt::AscendingOrder)
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        else
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
    }

    // The inverse of m_order: for {2, 0, 1} it becomes {1, 2, 0}, so table row 2 is found at
    // displayed row 0.
    QList<int> where(m_order.size());
    for (int i = 0; i < m_order.size(); ++i)
        where[m_order.at(i)] = i;
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k)
        after << index(where.at(sourceRows.at(k)), before.at(k).column());
    // Selections and the current cell follow their rows only if the indexes are replaced before
    // layoutChanged.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
