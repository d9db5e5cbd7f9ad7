#include "fun_SQLPublic.h"

#include "dmd_DataModule.h"
#include "fun_DatabaseFailure.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QSqlError>

EDatabaseError::EDatabaseError(const QString &text)
    : std::runtime_error(text.toStdString()), m_text(text)
{
    NoteDatabaseFailure(text);
}

EInvalidPeriod::EInvalidPeriod(const QString &code)
    : EDatabaseError(QStringLiteral("会计期间代码无效：\"%1\"（应为六位数字）").arg(code))
{
}

QSqlQuery ExecSql(const QString &sql, const QVariantList &params)
{
    // The driver's own words for a closed connection mean nothing to an operator.
    if (!DM.IsOpen())
        throw EDatabaseError(kNoDatabaseText);
    QSqlQuery q(DM.g_conn);
    if (params.isEmpty()) {
        // Not prepared: the server cannot prepare DDL.
        if (!q.exec(sql))
            throw EDatabaseError(q.lastError().text());
        return q;
    }
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    for (const QVariant &p : params) {
        // A null text is bound as the empty text: the text columns are NOT NULL.
        if (p.typeId() == QMetaType::QString && p.toString().isNull())
            q.addBindValue(QStringLiteral(""));
        else
            q.addBindValue(p);
    }
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    return q;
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
    if (!DM.IsOpen())
        throw EDatabaseError(kNoDatabaseText);
    SqlDialect::BeginTransaction();
    m_open = true;
}

TTransaction::~TTransaction()
{
    if (m_open)
        DM.g_conn.rollback();
}

void TTransaction::Commit()
{
    if (!m_open)
        return;
    if (!DM.g_conn.commit()) {
        QString err = DM.g_conn.lastError().text();
        DM.g_conn.rollback();
        m_open = false;
        throw EDatabaseError(err);
    }
    m_open = false;
}

void TTransaction::Rollback()
{
    if (m_open)
        DM.g_conn.rollback();
    m_open = false;
}
