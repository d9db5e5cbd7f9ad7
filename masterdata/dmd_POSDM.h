#pragma once
// The master-data data module: the two queries that the record classes, the
// shared archive routines and the archive windows share. POSUpdate runs the
// writing statements and the shared routines' reads, POSelect is the read
// query every record object is given.
//
// A query here runs one statement on DM.g_conn and is read forward only. A
// user reads all it needs from a result before it runs the next statement on
// the connection, and closes the query (CloseAdoQuery) before reusing it.
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

class TArchiveQuery
{
public:
    // Runs the statement with bound positional parameters ("?"); a SELECT's
    // first row becomes current when there is one. A null text is bound as the
    // empty text. Throws EDatabaseError, leaving the query closed.
    void Open(const QString &sql, const QVariantList &params = {});
    void Close();
    bool Active() const { return m_query.has_value(); }

    // True while a row is current; Next moves on.
    bool Eof() const { return !m_onRow; }
    void Next();
    // Column i of the current row; invalid without one.
    QVariant Value(int i) const;
    QString Text(int i) const { return Value(i).toString(); }
    // Column by name, without regard to letter case.
    QVariant FieldByName(const QString &name) const;

private:
    std::optional<QSqlQuery> m_query;
    bool m_onRow = false;
};

class TPOSDM
{
public:
    TArchiveQuery POSUpdate;
    TArchiveQuery POSelect;
};

// Absent until the first window that needs it creates it; lives until exit.
extern TPOSDM *POSDM;
// Creates POSDM when it does not exist yet.
void CreatePOSDM();
