/*
 * Saves, loads and deletes one record of a period table without knowing its columns in advance.
 * The derived class supplies a list pairing column names with pointers to its strings, and the
 * table definition supplies types and primary key. KeyCondition builds the WHERE clause that Save,
 * Load and Delete share, and BindValue turns each text into the type its column needs. The key
 * fields must therefore be filled in before any of the three is called.
 */
#include "cls_Documents.h"

#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"

#include <QStringList>

namespace {

const TColumnDef *FindColumn(const TTableDef &def, const QString &column)
{
    for (const TColumnDef &c : def.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool IsKey(const TTableDef &def, const QString &column)
{
    return def.primaryKey.contains(column, Qt::CaseInsensitive);
}

bool Is(const QString &column, const char *name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace // namespace

TDocuments::TDocuments(TArchiveQuery &query, QString tableInfix)
    : m_query(query), m_infix(std::move(tableInfix))
{
}

QString TDocuments::TableName() const
{
    return PeriodTable(m_infix, TableSuffix());
}

const TTableDef &TDocuments::TableDef() const
{
    const TTableDef *def = FindPeriodTableDef(TableSuffix());
    // Throwing here lets the callers use the reference without a test of their own.
    if (!def)
        throw EDatabaseError(QStringLiteral("没有表定义：") + TableSuffix());
    return *def;
}

QString *TDocuments::Field(const QString &column)
{
    // The list is a temporary, but its pointers lead to the record's own strings, so the returned
    // pointer stays valid as long as the record does.
    for (const TRecordField &f : Fields())
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return f.value;
    return nullptr;
}

QVariant TDocuments::BindValue(const QString &column, const QString &text) const
{
    const TColumnDef *c = FindColumn(TableDef(), column);
    // Text columns and columns missing from the definition are bound unchanged, spaces included.
    // Otherwise " 12 " in an int column is bound as the integer 12, and other types go through
    // double. An empty text is no number, so it ends in the EConvertError below.
    if (!c || c->type.startsWith(QLatin1String("varchar")))
        return text;
    bool ok = false;
    const QString t = text.trimmed();
    if (c->type == QLatin1String("int")) {
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
    } else {
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
    }
    throw EConvertError(QStringLiteral("\"%1\" 不是有效的数值（%2）").arg(text, column));
}

QString TDocuments::KeyCondition(QVariantList &params)
{
    QStringList terms;
    // A key of two columns a and b gives "a = ? AND b = ?", with the values appended to params in
    // the same order.
    for (const QString &key : TableDef().primaryKey) {
        const QString column = key.toLower();
        const QString *value = Field(column);
        terms << column + QStringLiteral(" = ?");
        params << BindValue(column, value ? *value : QString());
    }
    return terms.join(QStringLiteral(" AND "));
}

int TDocuments::Save()
{
    return AnswerFailure(0, m_query, [this] {
        const TTableDef &def = TableDef();
        const QString table = TableName();
        QVariantList keyParams;
        const QString where = KeyCondition(keyParams);
        m_query.Close();
        m_query.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                         .arg(def.primaryKey.first().toLower(), table, where),
                     keyParams);
        // The answer has to be taken before Close, which ends the result set it depends on.
        const bool exists = !m_query.Eof();
        m_query.Close();

        QStringList columns;
        QVariantList params;
        if (!exists) {
            for (const TRecordField &f : Fields()) {
                columns << f.column;
                // A new row has no children yet.
                params << BindValue(f.column, Is(f.column, "f_mj") ? QStringLiteral("1") : *f.value);
            }
            // One question mark is produced per column, so three columns give "?, ?, ?" and match
            // params in number and order.
            ExecArchiveStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, columns.join(QStringLiteral(", ")),
                                          QStringList(columns.size(), QStringLiteral("?"))
                                              .join(QStringLiteral(", "))),
                                 params);
            // The result tells the caller what happened: 1 for an inserted row, 2 for an existing
            // one, and 0 is handed to AnswerFailure as the answer for a failure.
            return 1;
        }
        // Key columns are left out because they already select the row in the WHERE clause; a
        // changed key therefore addresses another row rather than renaming this one.
        for (const TRecordField &f : Fields()) {
            // Level and leaf flag follow the codes, never an edited record.
            if (IsKey(def, f.column) || Is(f.column, "f_jb") || Is(f.column, "f_mj"))
                continue;
            columns << f.column + QStringLiteral(" = ?");
            params << BindValue(f.column, *f.value);
        }
        // A table with nothing but key, level and flag columns has nothing to set, and an empty
        // SET list would be invalid SQL. The new values come before the key values because SET
        // precedes WHERE in the statement.
        if (!columns.isEmpty())
            ExecArchiveStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                     .arg(table, columns.join(QStringLiteral(", ")), where),
                                 params + keyParams);
        return 2;
    });
}

int TDocuments::Load()
{
    return AnswerFailure(0, m_query, [this] {
        QStringList columns;
        // One list serves both the SELECT and the copying below, so result column i belongs to
        // fields[i].
        const TRecordFields fields = Fields();
        for (const TRecordField &f : fields)
            columns << f.column;
        QVariantList keyParams;
        const QString where = KeyCondition(keyParams);
        m_query.Close();
        m_query.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                         .arg(columns.join(QStringLiteral(", ")), TableName(), where),
                     keyParams);
        // With no matching row the record keeps its present contents, and 0 is returned.
        if (m_query.Eof()) {
            m_query.Close();
            return 0;
        }
        for (size_t i = 0; i < fields.size(); ++i)
            *fields[i].value = m_query.Text(int(i));
        m_query.Close();
        return 1;
    });
}

bool TDocuments::Delete()
{
    // This comes first because POSDM is dereferenced already in the arguments of the next call.
    CreatePOSDM();
    return AnswerFailure(false, POSDM->POSUpdate, [this] {
        QVariantList keyParams;
        const QString where = KeyCondition(keyParams);
        ExecArchiveStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TableName(), where),
                             keyParams);
        return true;
    });
}
