#include "cls_ResultModel.h"

#include "cls_DataSet.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"

#include <QSqlField>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {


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

enum TSortKind { skText, skNumber, skBillNo };

// Nulls first, then by the column's kind.
int CompareValues(const QVariant &a, const QVariant &b, TSortKind kind)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (kind) {
    case skNumber: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case skBillNo: return CompareBillNo(a.toString(), b.toString());
    case skText: break;
    }
    return a.toString().compare(b.toString());
}

} // namespace

TResultModel::TResultModel(QObject *parent) : QAbstractTableModel(parent) {}

void TResultModel::Open(const QString &sql, const QVariantList &params)
{
    TDataSet ds;
    try {
        ds.Open(sql, params);
    } catch (...) {
        Close();
        throw;
    }
    SetRows(ds);
}

void TResultModel::SetRows(const TDataSet &dataSet)
{
    Load(dataSet.Fields(), dataSet.Rows());
}

void TResultModel::Close()
{
    Load(QSqlRecord(), {});
}

void TResultModel::Load(const QSqlRecord &fields, QList<QSqlRecord> rows)
{
    beginResetModel();
    m_fields = fields;
    m_rows = std::move(rows);
    m_order.resize(m_rows.size());
    for (int i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    m_numeric.clear();
    for (int c = 0; c < m_fields.count(); ++c) {
        // The desktop database reports no type for computed columns: the
        // values decide then.
        bool numeric = IsNumericType(m_fields.field(c).metaType().id());
        if (!numeric) {
            bool any = false, all = true;
            for (const QSqlRecord &r : m_rows) {
                const QVariant v = r.value(c);
                if (v.isNull())
                    continue;
                any = true;
                if (!IsNumericType(v.typeId())) {
                    all = false;
                    break;
                }
            }
            numeric = any && all;
        }
        m_numeric << numeric;
    }
    endResetModel();
    Q_EMIT footersChanged();
}

int TResultModel::FieldIndex(const QString &field) const
{
    return m_fields.indexOf(field);
}

QString TResultModel::FieldName(int column) const
{
    return m_fields.fieldName(column);
}

bool TResultModel::IsNumeric(int column) const
{
    return m_numeric.value(column, false);
}

const TResultModel::TColumnSetting *TResultModel::Setting(int column) const
{
    auto it = m_settings.constFind(FieldName(column).toLower());
    return it == m_settings.constEnd() ? nullptr : &*it;
}

void TResultModel::ColumnChanged(const QString &field)
{
    const int c = FieldIndex(field);
    if (c < 0)
        return;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, c), index(int(m_rows.size()) - 1, c));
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

double TResultModel::Sum(int column) const
{
    double sum = 0;
    if (column < 0 || column >= m_fields.count())
        return sum;
    for (const QSqlRecord &r : m_rows)
        sum += r.value(column).toDouble();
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
    if (!format.isEmpty() && (IsNumeric(column) || IsNumericType(value.typeId()))) {
        // Halves round away from zero, as the bills' own formatting does.
        const int n = Decimals(format);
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
        return QString::number(v, 'g', 15);
    }
    return value.toString();
}

QVariant TResultModel::Value(int row, int column) const
{
    if (row < 0 || row >= m_order.size())
        return {};
    return m_rows.at(m_order.at(row)).value(column);
}

QString TResultModel::DisplayText(int row, int column) const
{
    return Format(column, Value(row, column));
}

int TResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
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
        return section >= 0 && section < m_fields.count() ? QVariant(Title(section)) : QVariant();
    return section + 1;
}

void TResultModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> sourceRows;
    for (const QModelIndex &i : before)
        sourceRows << m_order.at(i.row());

    if (column < 0 || column >= m_fields.count()) {
        std::sort(m_order.begin(), m_order.end());
    } else {
        const TColumnSetting *s = Setting(column);
        const TSortKind kind = IsNumeric(column) ? skNumber
                               : s && s->billNoSort ? skBillNo
                                                    : skText;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = CompareValues(m_rows.at(a).value(column), m_rows.at(b).value(column),
                                        kind);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }

    QList<int> where(m_order.size());
    for (int i = 0; i < m_order.size(); ++i)
        where[m_order.at(i)] = i;
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k)
        after << index(where.at(sourceRows.at(k)), before.at(k).column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
