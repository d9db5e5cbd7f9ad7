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

// What a statement meets when there is no database: none was created yet, or
// the account set was deleted.
inline const QString kNoDatabaseText = QStringLiteral("请先建立数据库");

// Runs a statement with bound positional parameters ("?"), throws on failure;
// without an open database, with kNoDatabaseText.
// A null QString is bound as the empty text; pass QVariant() for SQL NULL.
QSqlQuery ExecSql(const QString &sql, const QVariantList &params = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant SelectValue(const QString &sql, const QVariantList &params = {});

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
