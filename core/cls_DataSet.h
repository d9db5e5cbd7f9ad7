#pragma once
// A read-only data set with a static cursor: the rows of one SELECT fetched
// whole, walked with a current row. Windows and the lookup engine hand it
// around where the program speaks of "the caller's data set".
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

class TDataSet
{
public:
    // Runs the statement on DM.g_conn with bound parameters and fetches every
    // row; the first row becomes current. Throws EDatabaseError, leaving the
    // data set closed.
    void Open(const QString &sql, const QVariantList &params = {});
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // Index of the current row; RecordCount() once Next() has walked past the end.
    int RecNo() const { return m_pos; }
    void First() { m_pos = 0; }
    void Next()
    {
        if (m_pos < RecordCount())
            ++m_pos;
    }
    void Seek(int row) { m_pos = qBound(0, row, RecordCount()); }
    bool Eof() const { return m_pos >= RecordCount(); }

    // Field of the current row, found without regard to letter case (the
    // server folds column names to lower case). Invalid without a current row
    // or without such a field.
    QVariant FieldByName(const QString &name) const;
    QString Text(const QString &name) const { return FieldByName(name).toString(); }
    double Number(const QString &name) const { return FieldByName(name).toDouble(); }

    // Field names and types of the result (also for an empty result).
    const QSqlRecord &Fields() const { return m_fields; }
    const QSqlRecord &Row(int index) const { return m_rows.at(index); }
    const QList<QSqlRecord> &Rows() const { return m_rows; }

private:
    bool m_active = false;
    int m_pos = 0;
    QSqlRecord m_fields;
    QList<QSqlRecord> m_rows;
};

// A new, closed data set on DM.g_conn; the caller owns it.
std::unique_ptr<TDataSet> CreateReadOnlyDataSet();

// True for the integer and floating-point value types a query column can hold.
bool IsNumericType(int typeId);
