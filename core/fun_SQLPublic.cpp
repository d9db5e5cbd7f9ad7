#include "fun_SQLPublic.h"

#include "dmd_DataModule.h"
#include "fun_DatabaseFailure.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>

#include <memory>
#include <unordered_map>

EDatabaseError::EDatabaseError(const QString &text)
    : std::runtime_error(text.toStdString()), m_text(text)
{
    NoteDatabaseFailure(text);
}

EConnectionLost::EConnectionLost(const QString &cause)
    : EDatabaseError(kConnectionLostText), m_cause(cause)
{
}

namespace {
// TTransactions open on DM.g_conn; a lost connection is not reopened under one.
int g_openTransactions = 0;
} // namespace

void ThrowDatabaseError(const QString &text)
{
    // The driver may hand over the server's last words ("terminating
    // connection due to administrator command") before it has seen the
    // connection close, so its state alone comes too late.
    if (DM.ConnectionBroken() || (DM.Kind() == TDM::kServer && IsConnectionLossFailure(text)))
        throw EConnectionLost(text);
    throw EDatabaseError(text);
}

void ReopenLostConnection()
{
    if (!DM.ConnectionBroken() || g_openTransactions > 0)
        return;
    QString error;
    if (!DM.Reconnect(&error))
        throw EConnectionLost(error);
}

namespace {
// Before a statement or a transaction: a broken connection opened again, or
// the reason there is none to run on.
void RequireConnection()
{
    ReopenLostConnection();
    if (DM.IsOpen())
        return;
    // Broken under an open transaction, which went with it: the operator
    // repeats the action, there is a database all the same.
    if (DM.ConnectionBroken())
        throw EConnectionLost(QStringLiteral("the connection broke during a transaction"));
    // The driver's own words for a closed connection mean nothing to an operator.
    throw EDatabaseError(kNoDatabaseText);
}
} // namespace

EInvalidPeriod::EInvalidPeriod(const QString &code)
    : EDatabaseError(QStringLiteral("会计期间代码无效：\"%1\"（应为六位数字）").arg(code))
{
}

QSqlQuery ExecSql(const QString &sql, const QVariantList &params)
{
    RequireConnection();
    QSqlQuery q(DM.g_conn);
    if (params.isEmpty()) {
        // Not prepared: the server cannot prepare DDL.
        if (!q.exec(sql))
            ThrowDatabaseError(q.lastError().text());
        return q;
    }
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError().text());
    for (const QVariant &p : params) {
        // A null text is bound as the empty text: the text columns are NOT NULL.
        if (p.typeId() == QMetaType::QString && p.toString().isNull())
            q.addBindValue(QStringLiteral(""));
        else
            q.addBindValue(p);
    }
    if (!q.exec())
        ThrowDatabaseError(q.lastError().text());
    return q;
}

namespace {
// The prepared statements of one connection. A child of the connection's
// driver, so it goes with the connection: the program's own reconnection and
// every test database leave no statement behind on a closed connection.
class TStatementCache : public QObject
{
public:
    explicit TStatementCache(QSqlDriver *driver) : QObject(driver) {}
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
};
} // namespace

QSqlQuery &PrepareSql(const QString &sql)
{
    static QPointer<TStatementCache> cache;
    ReopenLostConnection();
    QSqlDriver *driver = DM.g_conn.driver();
    if (!driver)
        throw EDatabaseError(QStringLiteral("no database connection"));
    if (!cache || cache->parent() != driver)
        cache = new TStatementCache(driver);
    std::unique_ptr<QSqlQuery> &q = cache->statements[sql];
    if (!q) {
        auto fresh = std::make_unique<QSqlQuery>(DM.g_conn);
        fresh->setForwardOnly(true);
        if (!fresh->prepare(sql))
            ThrowDatabaseError(fresh->lastError().text());
        q = std::move(fresh);
    }
    return *q;
}

void BindText(QSqlQuery &q, int pos, const QString &s)
{
    q.bindValue(pos, s.isNull() ? QStringLiteral("") : s);
}

void ExecPrepared(QSqlQuery &q)
{
    if (!q.exec())
        ThrowDatabaseError(q.lastError().text());
}


QVariant SelectValue(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = ExecSql(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

bool IsValidPeriodCode(const QString &code)
{
    if (code.size() != 6)
        return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString PeriodTable(const QString &period, const QString &suffix)
{
    if (!IsValidPeriodCode(period))
        throw EInvalidPeriod(period);
    return QStringLiteral("tb") + period + u'_' + suffix;
}

QString CurTable(const QString &suffix)
{
    return PeriodTable(g_sCurPeriod, suffix);
}

TTransaction::TTransaction()
{
    RequireConnection();
    try {
        SqlDialect::BeginTransaction();
    } catch (const EConnectionLost &) {
        // The server went away since the last statement (a restart): nothing
        // of this transaction has run yet, so it begins again on a new connection.
        ReopenLostConnection();
        SqlDialect::BeginTransaction();
    }
    m_open = true;
    ++g_openTransactions;
}

TTransaction::~TTransaction()
{
    Rollback();
}

void TTransaction::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    --g_openTransactions;
    if (!DM.g_conn.commit()) {
        const QString err = DM.g_conn.lastError().text();
        if (!DM.ConnectionBroken())
            DM.g_conn.rollback();
        ThrowDatabaseError(err);
    }
}

void TTransaction::Rollback()
{
    if (!m_open)
        return;
    // A broken connection took the transaction with it.
    if (!DM.ConnectionBroken())
        DM.g_conn.rollback();
    m_open = false;
    --g_openTransactions;
}
