#pragma once
// Statement helpers on the shared connection. A failed statement throws
// EDatabaseError with the database's own text; operations that windows call
// catch it at their boundary and report it by return value.
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &text);
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// Raised for a period code that is not exactly six digits, before any SQL runs.
class EInvalidPeriod : public EDatabaseError
{
public:
    explicit EInvalidPeriod(const QString &code);
};

// What an operation meets when the connection to the database server broke
// (the server restarted, the network dropped). Whatever it did in its
// transaction is gone; the next operation opens the connection again with
// the same settings, so the operator may simply repeat it.
inline const QString kConnectionLostText = QStringLiteral("与数据库服务器的连接已中断，请重试");
class EConnectionLost : public EDatabaseError
{
public:
    // cause: the driver's own text, for the log.
    explicit EConnectionLost(const QString &cause);
    QString Cause() const { return m_cause; }

private:
    QString m_cause;
};

// The error of a failed statement or transaction command on DM.g_conn:
// EConnectionLost when the connection broke, else EDatabaseError with text.
[[noreturn]] void ThrowDatabaseError(const QString &text);

// Before an operation: a server connection that broke is opened again with
// the settings it was opened with, unless a TTransaction is open on it (that
// transaction is lost: its statements fail with EConnectionLost). Throws
// EConnectionLost when the server cannot be reached.
void ReopenLostConnection();

// What a statement meets when there is no database: none was created yet, or
// the account set was deleted.
inline const QString kNoDatabaseText = QStringLiteral("请先建立数据库");

// Runs a statement with bound positional parameters ("?"), throws on failure;
// without an open database, with kNoDatabaseText.
// A null QString is bound as the empty text; pass QVariant() for SQL NULL.
QSqlQuery ExecSql(const QString &sql, const QVariantList &params = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant SelectValue(const QString &sql, const QVariantList &params = {});

// Statements run again and again (a bill save's), on DM.g_conn. PrepareSql
// hands out the connection's prepared statement for the text, preparing it
// on first use: preparing costs more than executing (on the server a round
// trip of its own). The statements live as long as the connection. A caller
// binds every parameter before each exec and finishes a SELECT before the
// next use of the same text. A null text is bound as the empty text. They
// throw as ExecSql does.
QSqlQuery &PrepareSql(const QString &sql);
void BindText(QSqlQuery &q, int pos, const QString &s);
void ExecPrepared(QSqlQuery &q);

// True for exactly six ASCII digits.
bool IsValidPeriodCode(const QString &code);
// "tb" + period + "_" + suffix; throws EInvalidPeriod for a bad period code.
// The suffix is always a constant of the program, never input.
QString PeriodTable(const QString &period, const QString &suffix);
// The table of the current period g_sCurPeriod.
QString CurTable(const QString &suffix);

// Scoped transaction on DM.g_conn: rolls back unless Commit() was called.
class TTransaction
{
public:
    TTransaction();
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void Commit();
    void Rollback();

private:
    bool m_open = false;
};
