/*
 * Runs a SELECT and holds its whole result in memory, so that later cursor moves and field reads
 * need no query; Open replaces the earlier rows, and Close empties them.
 */
#include "cls_DataSet.h"

#include "fun_SQLPublic.h"

#include <QSqlQuery>

void TDataSet::Open(const QString &sql, const QVariantList &params)
{
    Close();
    QSqlQuery q = ExecSql(sql, params);
    QList<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    // Read after the loop, the record names the columns even when no row came; its values are
    // cleared so that it describes the columns alone.
    m_fields = q.record();
    for (int i = 0; i < m_fields.count(); ++i)
        m_fields.setValue(i, QVariant());
    m_rows = std::move(rows);
    m_pos = 0;
    m_active = true;
}

void TDataSet::Close()
{
    m_rows.clear();
    m_fields.clear();
    m_pos = 0;
    m_active = false;
}

QVariant TDataSet::FieldByName(const QString &name) const
{
    if (Eof())
        return {};
    return m_rows.at(m_pos).value(name);
}

std::unique_ptr<TDataSet> CreateReadOnlyDataSet()
{
    return std::make_unique<TDataSet>();
}

bool IsNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}
