#pragma once
// TDocuments: one row of a master-data table of a period, read and written
// through a query of the master-data data module. A subclass names its table
// and lays its row record out by column; the key, the column types and so the
// statements come from the table's schema definition.
//
// A caller fills the record, calls one operation and frees the object; record
// objects are never kept between commands. The operations run in the
// connection's own commit mode: a caller that needs several statements to
// stand or fall together wraps them in a transaction.
#include "dmd_POSDM.h"
#include "fun_SQLPublic.h"

#include <QString>
#include <vector>

struct TTableDef;

// One column of a record: the column's name and the record's text for it.
struct TRecordField
{
    QString column;
    QString *value;
};
using TRecordFields = std::vector<TRecordField>;

class TDocuments
{
public:
    // query: the read query through which Save looks the key up and Load
    // reads the row (the POSelect of POSDM); tableInfix: the period code.
    TDocuments(TArchiveQuery &query, QString tableInfix);
    virtual ~TDocuments() = default;
    TDocuments(const TDocuments &) = delete;
    TDocuments &operator=(const TDocuments &) = delete;

    // 1 a row was inserted, 2 the row of the key was updated, 0 failure (the
    // query is left closed; nothing is shown). An insert stores a level-coded
    // row as a leaf (f_mj 1); an update changes neither f_jb nor f_mj.
    virtual int Save();
    // 1 the row of the key was copied into the record, 0 no such row or failure.
    virtual int Load();
    // Deletes the row of the key; false on failure.
    virtual bool Delete();

    // "tb" + infix + "_" + suffix. Throws EInvalidPeriod for a bad infix.
    QString TableName() const;

protected:
    // The table's suffix in the schema ("clda").
    virtual QString TableSuffix() const = 0;
    // The record's fields in the table's column order.
    virtual TRecordFields Fields() = 0;

    const TTableDef &TableDef() const;
    // The record's text of a column; nullptr when the record has no such column.
    QString *Field(const QString &column);
    // The record's text of a column as the statement binds it: a number for
    // the schema's numeric columns. Throws EConvertError for a text that is
    // no number.
    QVariant BindValue(const QString &column, const QString &text) const;
    // "f_a = ? AND f_b = ?" over the key and the values it binds.
    QString KeyCondition(QVariantList &params);

    // An operation's failure is its own answer (0, false, an empty text),
    // after the query it used is closed. A lost server connection is not the
    // record's failure: it goes on to the caller's slot guard, the one place
    // that tells the operator to repeat the action.
    template <typename T, typename Body>
    static T AnswerFailure(T failed, TArchiveQuery &query, Body body)
    {
        try {
            return body();
        } catch (const EConnectionLost &) {
            query.Close();
            throw;
        } catch (const std::exception &) {
            query.Close();
            return failed;
        }
    }

    TArchiveQuery &m_query;
    const QString m_infix;
};
