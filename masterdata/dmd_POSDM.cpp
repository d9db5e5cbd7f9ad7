/*
 * Creates the shared pair of queries on demand and runs single statements for it. Open drops the
 * result held before and steps onto the first row. Next moves on from there, and the readers give
 * an invalid value once no row is current.
 */
#include "dmd_POSDM.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QSqlError>
#include <QSqlRecord>
#include <memory>

TPOSDM *POSDM = nullptr;

void CreatePOSDM()
{
    static std::unique_ptr<TPOSDM> instance;
    if (!instance)
        instance = std::make_unique<TPOSDM>();
    POSDM = instance.get();
}

void TArchiveQuery::Open(const QString &sql, const QVariantList &params)
{
    Close();
    // A server connection that broke (a restart) is opened again first.
    ReopenLostConnection();
    QSqlQuery q(DM.g_conn);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &p : params) {
                // A null QString would reach the database as NULL, which equals nothing in a
                // comparison.
                if (p.typeId() == QMetaType::QString && p.toString().isNull())
                    q.addBindValue(QStringLiteral(""));
                else
                    q.addBindValue(p);
            }
            ok = q.exec();
        }
    }
    if (!ok)
        ThrowDatabaseError(q.lastError().text());
    m_onRow = q.isSelect() && q.next();
    // Kept even without rows, so Active() can be true while Eof() is true as well.
    m_query.emplace(std::move(q));
}

void TArchiveQuery::Close()
{
    m_query.reset();
    m_onRow = false;
}

void TArchiveQuery::Next()
{
    if (m_onRow)
        m_onRow = m_query->next();
}

QVariant TArchiveQuery::Value(int i) const
{
    return m_onRow ? m_query->value(i) : QVariant();
}

QVariant TArchiveQuery::FieldByName(const QString &name) const
{
    if (!m_onRow)
        return {};
    const QSqlRecord r = m_query->record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_query->value(i);
    return {};
}
